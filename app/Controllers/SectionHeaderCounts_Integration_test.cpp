// The section headers' counts and badges against a Python count over the rows of the same saved
// database, read with sqlite3: for every folder and project under each view style, and the
// badges of every context and of the inbox. The script applies the counting rules to the stored
// rows (statuses, flags, parents, the projects' stored totals) with its own availability codes, so
// a header that reads a stale or wrongly filtered set of objects disagrees with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/Action/ActionEditorInfoTab.h"
#include "app/Controllers/InboxOutlineNode.h"
#include "app/Controllers/OutlineController.h"
#include "app/Controllers/SectionHeaderCounts.h"
#include "app/TestSupport/OutlineListFixture.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMSettingWrapper.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSDate.h"

namespace {

using Lines = std::vector<std::string>;

// Input: the cache's path. Output: "folder NAME STYLE COUNT DUESOON OVERDUE",
// "project NAME STYLE COUNT DUESOON OVERDUE OWN" (OWN: the project's own task is "overdue",
// "due-soon" or "-"), "context NAME DUESOON OVERDUE" and "inbox DUESOON OVERDUE".
const char* const countModel = R"PY(
import sqlite3, sys

cache = sys.stdin.readline().strip()
db = sqlite3.connect("file:%s?mode=ro" % cache, uri=True)
db.row_factory = sqlite3.Row
tasks = {r["persistentIdentifier"]: r for r in db.execute("SELECT * FROM Task")}
projects = {r["pk"]: r for r in db.execute("SELECT * FROM ProjectInfo")}
folders = {r["persistentIdentifier"]: r for r in db.execute("SELECT * FROM Folder")}
contexts = {r["persistentIdentifier"]: r for r in db.execute("SELECT * FROM Context")}

own_task_of = {p["task"]: key for key, p in projects.items()}
next_tasks = {p["nextTask"] for p in projects.values() if p["nextTask"]}
children = {}
for key, t in tasks.items():
    children.setdefault(t["parent"], []).append(key)

NOT_AVAILABLE, AVAILABLE, NEXT, COMPLETED, DUE_SOON, OVERDUE = range(6)

def code(key):
    t = tasks[key]
    if t["dateCompleted"] is not None:
        return COMPLETED
    if not t["effectiveContainingProjectInfoActive"] and not t["inInbox"]:
        return NOT_AVAILABLE
    if t["isOverdue"]:
        return OVERDUE
    if t["blockedByFutureStartDate"]:
        return NOT_AVAILABLE
    if t["isDueSoon"]:
        return DUE_SOON
    if key in next_tasks:
        return NEXT
    return NOT_AVAILABLE if t["blocked"] else AVAILABLE

def project_code(p):
    if p["status"] == "done":
        return COMPLETED
    own = code(p["task"])
    if own != AVAILABLE:
        return own
    if p["status"] in ("inactive", "dropped"):
        return NOT_AVAILABLE
    return AVAILABLE if p["containsSingletonActions"] or p["nextTask"] else NOT_AVAILABLE

def tree(root):
    found, work = [], [root]
    while work:
        key = work.pop()
        found.append(key)
        work.extend(children.get(key, []))
    return found

def project_badges(p):
    codes = [code(key) for key in tree(p["task"])]
    return codes.count(DUE_SOON), codes.count(OVERDUE)

def project_count(key, style, counts_itself):
    p = projects[key]
    singletons = bool(p["containsSingletonActions"])
    itself = 1 if counts_itself and not singletons else 0
    if style in (0, 1):
        if p["status"] != "active":
            return 0
        total = 0
        if style == 0:
            if p["nextTask"] and p["nextTask"] not in own_task_of:
                total = 1
            elif singletons:
                total = p["numberOfAvailableTasks"]
        else:
            total = p["numberOfAvailableTasks"]
        return total + (itself if project_code(p) != NOT_AVAILABLE else 0)
    if style == 2:
        if p["status"] not in ("active", "inactive"):
            return 0
        return p["numberOfRemainingTasks"] + itself
    actions = sum(1 for t in tasks.values() if t["containingProjectInfo"] == key
                  and t["persistentIdentifier"] not in own_task_of)
    return actions + itself

def folder_count(key, style):
    if style == 2 and not folders[key]["active"]:
        return 0
    total = sum(folder_count(sub, style) for sub, f in folders.items() if f["parent"] == key)
    return total + sum(project_count(p, style, True) for p, info in projects.items() if info["folder"] == key)

def effectively_active(key):
    while key is not None:
        if not folders[key]["active"]:
            return False
        key = folders[key]["parent"]
    return True

def folder_badges(key):
    if not effectively_active(key):
        return 0, 0
    due_soon = overdue = 0
    for p in projects.values():
        if p["folder"] == key and p["status"] == "active":
            s, o = project_badges(p)
            due_soon, overdue = due_soon + s, overdue + o
    for sub, f in folders.items():
        if f["parent"] == key:
            s, o = folder_badges(sub)
            due_soon, overdue = due_soon + s, overdue + o
    return due_soon, overdue

def name(key):
    return tasks[key]["name"]

for style in range(4):
    for key, f in folders.items():
        s, o = folder_badges(key)
        print("folder %s %d %d %d %d" % (f["name"], style, folder_count(key, style), s, o))
    for key, p in projects.items():
        s, o = project_badges(p)
        own = code(p["task"])
        if own == DUE_SOON:
            s, mark = s - 1, "due-soon"
        elif own == OVERDUE:
            o, mark = o - 1, "overdue"
        else:
            mark = "-"
        print("project %s %d %d %d %d %s" % (name(p["task"]), style, project_count(key, style, False), s, o, mark))

singleton_roots = {p["task"] for p in projects.values() if p["containsSingletonActions"]}
for key, c in contexts.items():
    s = o = 0
    for task_key, t in tasks.items():
        if t["context"] != key or t["dateCompleted"] is not None or not t["effectiveContainingProjectInfoRemaining"]:
            continue
        if task_key in singleton_roots or task_key in own_task_of or children.get(task_key):
            continue
        if t["isOverdue"]:
            o += 1
        elif t["isDueSoon"] and not t["blockedByFutureStartDate"]:
            s += 1
    print("context %s %d %d" % (c["name"], s, o))

inbox = [code(key) for key, t in tasks.items() if t["effectiveInInbox"] and t["dateCompleted"] is None]
print("inbox %d %d" % (inbox.count(DUE_SOON), inbox.count(OVERDUE)))
)PY";

class SectionHeaderCounts_Integration : public vorn_test::OutlineListFixture {
protected:
    Ref<NSDate> hoursFromNow(double hours) { return NSDate::dateWithTimeIntervalSinceNow(hours * 3600); }
    Ref<NSNumber> yes() { return NSNumber::numberWithBool(true); }

    // The headers' lines for the folders and projects under each view style, the places' badges
    // and the inbox's, as the Python count prints them.
    Lines headerLines(const std::vector<NSObject*>& folders, const std::vector<NSObject*>& projects,
                      const std::vector<NSObject*>& places) {
        Lines ours;
        auto number = [](NSInteger value) { return " " + std::to_string(value); };
        auto nameOf = [](NSObject* object) {
            auto* project = cast<TQMProjectInfo>(object);
            NSObject* named = project ? static_cast<NSObject*>(project->task()) : object;
            return std::string(named->valueForKey(NS("name"))->description()->UTF8String());
        };
        for (NSInteger style = AppViewStyleNext; style <= AppViewStyleAll; ++style) {
            for (NSObject* folder : folders) {
                Ref<OutlineNode> node = make<OutlineNode>(list.get(), folder, nullptr);
                SectionHeaderCounts counts = SectionHeaderCounting::countsForNode(node, style);
                ours.push_back("folder " + nameOf(folder) + number(style) + number(counts.count) +
                               number(counts.dueSoon) + number(counts.overdue));
            }
            for (NSObject* project : projects) {
                Ref<OutlineNode> node = make<OutlineNode>(list.get(), project, nullptr);
                SectionHeaderCounts counts = SectionHeaderCounting::countsForNode(node, style);
                ours.push_back("project " + nameOf(project) + number(style) + number(counts.count) +
                               number(counts.dueSoon) + number(counts.overdue) +
                               (counts.projectOverdue ? " overdue" : counts.projectDueSoon ? " due-soon" : " -"));
            }
        }
        for (NSObject* place : places) {
            Ref<OutlineNode> node = make<OutlineNode>(list.get(), place, nullptr);
            SectionHeaderCounts counts = SectionHeaderCounting::countsForNode(node, AppViewStyleRemaining);
            ours.push_back("context " + nameOf(place) + number(counts.dueSoon) + number(counts.overdue));
        }
        Ref<OutlineNode> inbox = make<InboxOutlineNode>(list.get(), NS("Inbox"));
        SectionHeaderCounts inboxCounts = SectionHeaderCounting::countsForNode(inbox, AppViewStyleRemaining);
        ours.push_back("inbox" + number(inboxCounts.dueSoon) + number(inboxCounts.overdue));
        std::sort(ours.begin(), ours.end());
        return ours;
    }

    // Compares the lines with the Python count's over the saved rows.
    void expectTheLinesOfAPythonCount(const Lines& ours) {
        int status = -1;
        Lines python =
            vorn_test::runPython(countModel, {store->database()->connectedURL()->path()->UTF8String()}, &status);
        ASSERT_EQ(status, 0) << "the count model failed";
        std::sort(python.begin(), python.end());
        Lines oursOnly, pythonOnly;
        std::set_difference(ours.begin(), ours.end(), python.begin(), python.end(), std::back_inserter(oursOnly));
        std::set_difference(python.begin(), python.end(), ours.begin(), ours.end(), std::back_inserter(pythonOnly));
        EXPECT_EQ(oursOnly, pythonOnly) << "the headers' lines against the Python count's";
    }

    Ref<OutlineController> list = make<OutlineController>();
};

TEST_F(SectionHeaderCounts_Integration, CountsAndBadgesAgreeWithAPythonCountOverTheSavedRows) {
    host.clock().set(1000000);
    // A day is "due soon", whatever an earlier test left in the settings.
    TQMSettingWrapper::settingWrapperForEditingContext(context)->setValue_forKey(NSNumber::numberWithInt(86400),
                                                                                 TQMDueSoonIntervalSetting);
    TQMContext* shop = contextObject("Shop");
    TQMContext* phone = contextObject("Phone");
    TQMFolder* desk = folderObject("Desk");
    // One sub-folder is put in place as the list's "New Folder" puts it, the other by key, as the
    // reorganize picker and the editors set a parent.
    TQMFolder* drawer = folderObject("Drawer", {{TQMParentKey, desk}});
    TQMFolder* attic = folderObject("Attic", {{TQMActiveKey, NSNumber::numberWithBool(false)}});
    TQMFolder* box = folderObject("Box");
    TQMAddObjectAtEndOfFolder(context, attic, box);
    std::vector<NSObject*> folders{desk, drawer, attic, box};

    // A parallel project with an overdue, a due-soon, a plain, a completed action and a group.
    TQMProjectInfo* paint = project("Paint", desk);
    action("overdue paint", paint->task(), {{TQMDateDueKey, hoursFromNow(-5)}, {TQMContextKey, shop}});
    TQMTask* soonPaint = action("soon paint", paint->task(), {{TQMDateDueKey, hoursFromNow(1)}, {TQMContextKey, shop}});
    action("plain paint", paint->task());
    action("done paint", paint->task(), {{TQMDateCompletedKey, hoursFromNow(-1)}});
    TQMTask* group = action("brushes", paint->task(), {{TQMContextKey, shop}, {TQMDateDueKey, hoursFromNow(-2)}});
    action("wash brushes", group);
    action("dry brushes", group, {{TQMContextKey, shop}});
    // A sequential project whose first action starts later.
    TQMProjectInfo* tiles = project("Tiles", drawer);
    tiles->task()->setValue_forKey(yes(), TQMSequentialKey);
    action("order tiles", tiles->task(), {{TQMDateToStartKey, hoursFromNow(30)}});
    action("lay tiles", tiles->task(), {{TQMContextKey, phone}, {TQMDateDueKey, hoursFromNow(2)}});
    action("grout tiles", tiles->task());
    // A group repeating daily on fixed dates, due 9 hours ago, whose step was due an hour before.
    TQMTask* sweep = action("sweep", tiles->task(),
                            {{TQMDateDueKey, hoursFromNow(-9)}, {TQMRepetitionMethodStringKey, NS("fixed")},
                             {TQMRepetitionRuleStringKey, NS("FREQ=DAILY")}});
    action("broom", sweep, {{TQMDateDueKey, hoursFromNow(-10)}});
    // Single actions, one overdue.
    TQMProjectInfo* errands = project("Errands", desk, {{TQMContainsSingletonActionsKey, yes()}});
    action("stamps", errands->task());
    action("bank", errands->task(), {{TQMDateDueKey, hoursFromNow(-3)}, {TQMContextKey, shop}});
    // On hold, dropped and done projects.
    TQMProjectInfo* shelf = project("Shelf", desk, {{TQMStatusKey, TQMStatusInactive}});
    action("screws", shelf->task(), {{TQMDateDueKey, hoursFromNow(-4)}, {TQMContextKey, shop}});
    TQMProjectInfo* roof = project("Roof", drawer, {{TQMStatusKey, TQMStatusDropped}});
    action("ladder", roof->task());
    TQMProjectInfo* old = project("Old", desk, {{TQMStatusKey, TQMStatusDone}});
    action("old step", old->task(), {{TQMDateCompletedKey, hoursFromNow(-9)}});
    // A project overdue itself, at the top level; and one in a folder of an inactive folder.
    TQMProjectInfo* late = project("Late");
    late->task()->setValue_forKey(hoursFromNow(-6), TQMDateDueKey);
    action("late step", late->task(), {{TQMDateDueKey, hoursFromNow(-7)}});
    action("later step", late->task(), {{TQMDateDueKey, hoursFromNow(1.5)}});
    TQMProjectInfo* cellar = project("Cellar", box);
    action("sweep cellar", cellar->task(), {{TQMDateDueKey, hoursFromNow(-1)}});
    std::vector<NSObject*> projects{paint, tiles, errands, shelf, roof, old, late, cellar};
    std::vector<NSObject*> places{shop, phone};
    // The inbox: overdue, due soon, plain and completed actions.
    inboxAction("overdue inbox", {{TQMDateDueKey, hoursFromNow(-8)}, {TQMContextKey, phone}});
    inboxAction("soon inbox", {{TQMDateDueKey, hoursFromNow(3)}});
    inboxAction("plain inbox");
    inboxAction("done inbox", {{TQMDateCompletedKey, hoursFromNow(-1)}});
    save();

    Lines ours = headerLines(folders, projects, places);
    expectTheLinesOfAPythonCount(ours);
    // The library reaches the rule of a project overdue itself: two remaining steps, both overdue
    // through the project's own due date, and the project itself out of the badge.
    EXPECT_NE(std::find(ours.begin(), ours.end(), "project Late 2 2 0 2 overdue"), ours.end());

    // Then two edits that set parents by key. "Clear Project", as the action editor's Info tab
    // does it, sends the due-soon paint step to the inbox; completing the repeating group makes
    // its next copy, whose step, copied under it, is due soon now.
    Ref<ActionEditor> editor = make<ActionEditor>();
    editor->setAction(soonPaint);
    editor->view();
    cast<ActionEditorInfoTab>(editor->editorTabWithTag(1))->clearProject(nullptr);
    sweep->setDateCompleted_updateProjectState(hoursFromNow(0), true);
    save();

    ours = headerLines(folders, projects, places);
    expectTheLinesOfAPythonCount(ours);
    // Desk's due-soon badge has lost the cleared step and counts Drawer's three: "lay tiles" and
    // the group's copy with its step's.
    EXPECT_NE(std::find(ours.begin(), ours.end(), "folder Desk 3 23 3 5"), ours.end());
    EXPECT_NE(std::find(ours.begin(), ours.end(), "folder Drawer 3 10 3 0"), ours.end());
}

}  // namespace
