// The rows of a project list against a model of the flattening written in Python from the rules
// alone: it reads the saved folders, projects and actions with sqlite3, is told which identifiers
// are collapsed and which view style filters the actions, and answers the sections with their
// rows' identifiers and heights. The library holds an expanded folder with an expanded project
// whose action has a sub-action and a collapsed folder, nested folders, a collapsed nested
// project, a collapsed and an empty top-level node, and a completed action whose open sub-action
// the "remaining" style hides with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Controllers/FlattenedSection.h"
#include "app/Controllers/OutlineController.h"
#include "app/Controllers/OutlineNodeExpansionContext.h"
#include "app/TestSupport/OutlineListFixture.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSDate.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"

namespace {

using Lines = std::vector<std::string>;

// Input: the cache's path, the style ("all" or "remaining"), then the collapsed identifiers, one
// a line. Output: "section ID" for each section, each followed by "row ID HEIGHT" for its rows.
const char* const rowModel = R"PY(
import sqlite3, sys

lines = sys.stdin.read().split("\n")
cache, style = lines[0], lines[1]
collapsed = {line for line in lines[2:] if line}
db = sqlite3.connect("file:%s?mode=ro" % cache, uri=True)
db.row_factory = sqlite3.Row
tasks = {r["persistentIdentifier"]: r for r in db.execute("SELECT * FROM Task")}
folders = {r["persistentIdentifier"]: r for r in db.execute("SELECT * FROM Folder")}
projects = {r["pk"]: r for r in db.execute("SELECT * FROM ProjectInfo")}

def order(key_rank_added):
    return [key for key, _, _ in sorted(key_rank_added, key=lambda item: (item[1], item[2] or 0))]

def passes(task):
    return style == "all" or task["dateCompleted"] is None

def children_of_task(key):
    return order([(k, t["rank"], t["dateAdded"]) for k, t in tasks.items() if t["parent"] == key])

def flattened(keys):
    found = []
    def visit(key):
        if passes(tasks[key]):
            found.append(key)
            for child in children_of_task(key):
                visit(child)
    for key in keys:
        visit(key)
    return found

class Node:
    def __init__(self, kind, key, depth):
        self.kind, self.key, self.depth = kind, key, depth
        self.expanded = key not in collapsed
        self.actions, self.children = [], []
        if kind == "folder":
            self.children = [Node(k, c, depth + 1) for k, c in folder_children(key)]
        else:
            self.actions = flattened(children_of_task(projects[key]["task"]))

def folder_children(parent):
    items = [(("folder", k), f["rank"], f["dateAdded"]) for k, f in folders.items() if f["parent"] == parent]
    items += [(("project", k), tasks[p["task"]]["rank"], tasks[p["task"]]["dateAdded"])
              for k, p in projects.items() if p["folder"] == parent]
    return order(items)

def fill(node, depth, rows):
    if node.expanded and node.children:
        rows.append(("cap", node, depth))
    if node.expanded:
        rows.extend(("action", key, depth) for key in node.actions)
        for child in node.children:
            rows.append(("node", child, depth))
            fill(child, depth + 1, rows)
    if node.depth != 0:
        rows.append(("footer", node, depth))

def child_array(node):
    rows = []
    fill(node, 0, rows)
    if rows and rows[0][0] == "node":
        rows.insert(0, ("cap", node, 0))
    return rows

def describe(row):
    kind, item, _ = row
    if kind == "action":
        return "row %s 52" % item
    if kind == "node":
        return "row %s 58" % item.key
    if kind == "cap":
        return "row %s [cap row] 8" % item.key
    return "row %s [footer row] 26" % item.key

for kind, key in folder_children(None):
    node = Node(kind, key, 0)
    print("section", key)
    for row in child_array(node):
        print(describe(row))
    print("row %s [empty row] 0" % key)
    print("section %s cap" % key)
    print("row %s cap [empty row] 0" % key)
)PY";

class OutlineRowsModel_Integration : public vorn_test::OutlineListFixture {
protected:
    ~OutlineRowsModel_Integration() override { setCollapsed(false); }

    // The main lists' expansion state, shared by the process: the test's identifiers are taken
    // out again at its end.
    void setCollapsed(bool collapsed) {
        for (const std::string& identifier : collapsedIdentifiers)
            OutlineNodeExpansionContext::defaultExpansionContext()->setCollapsed_forIdentifier(
                collapsed, NSString::stringWithUTF8String(identifier));
    }
    const Lines collapsedIdentifiers{"G", "R", "Hidden"};

    // Ranks set outright, so that the order never rests on two objects made in the same instant.
    template <class Object>
    Object* ranked(Object* object, int rank) {
        object->setValue_forKey(NSNumber::numberWithInt(rank), TQMRankKey);
        return object;
    }
    TQMTask* step(const char* key, TQMTreeObject* parent, int rank,
                  std::initializer_list<std::pair<NSString*, id>> values = {}) {
        return ranked(action(key, parent, values), rank);
    }
    TQMProjectInfo* rankedProject(const char* key, TQMFolder* in, int rank) {
        TQMProjectInfo* made = project(key, in);
        ranked(made->task(), rank);
        return made;
    }

    // The list's sections and rows, as the table is asked for them.
    Lines listRows() {
        Ref<OutlineController> list = showList(nullptr);
        UITableView* table = list->tableView();
        Lines lines;
        for (NSInteger section = 0; section < list->numberOfSectionsInTableView(table); ++section) {
            auto* flattened = cast<FlattenedSection>(list->flattenedSections()->objectAtIndex(NSUInteger(section)));
            lines.push_back(std::string("section ") + flattened->persistentIdentifier()->UTF8String());
            for (NSInteger row = 0; row < list->tableView_numberOfRowsInSection(table, section); ++row) {
                Ref<NSIndexPath> path = indexPathForRow_inSection(row, section);
                id object = list->_rowObjectAtIndexPath_inTableView(path, table);
                lines.push_back("row " + std::string(object->valueForKey(NS("persistentIdentifier"))->description()->UTF8String()) +
                                " " + std::to_string(int(list->tableView_heightForRowAtIndexPath(table, path))));
            }
        }
        list->view()->removeFromSuperview();
        return lines;
    }
};

TEST_F(OutlineRowsModel_Integration, SectionsRowsIdentifiersAndHeightsAgreeWithAPythonModel) {
    TQMFolder* f = ranked(folderObject("F"), 1);
    TQMProjectInfo* p = rankedProject("P", f, 1);
    TQMTask* a = step("a", p->task(), 1);
    step("b", a, 1);
    TQMTask* c = step("c", p->task(), 2, {{TQMDateCompletedKey, NSDate::date()}});
    step("d", c, 1);
    step("e", p->task(), 3);
    TQMFolder* g = ranked(folderObject("G", {{TQMParentKey, f}}), 2);
    step("q1", rankedProject("Q", g, 1)->task(), 1);
    TQMFolder* h = ranked(folderObject("H", {{TQMParentKey, f}}), 3);
    step("r1", rankedProject("R", h, 1)->task(), 1);
    TQMProjectInfo* solo = rankedProject("Solo", nullptr, 2);
    step("s1", solo->task(), 1);
    step("s2", solo->task(), 2);
    step("h1", rankedProject("Hidden", nullptr, 3)->task(), 1);
    ranked(folderObject("Empty"), 4);
    save();
    setCollapsed(true);

    for (auto [style, word] : {std::pair{AppViewStyleAll, "all"}, std::pair{AppViewStyleRemaining, "remaining"}}) {
        controller->setProjectViewStyle(style);
        Lines input{store->database()->connectedURL()->path()->UTF8String(), word};
        input.insert(input.end(), collapsedIdentifiers.begin(), collapsedIdentifiers.end());
        int status = -1;
        Lines python = vorn_test::runPython(rowModel, input, &status);
        ASSERT_EQ(status, 0) << "the row model failed";
        EXPECT_EQ(listRows(), python) << word;
    }
}

}  // namespace
