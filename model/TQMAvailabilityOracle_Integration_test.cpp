// Availability, blocking, due flags, next actions and project counts of a small library described
// in XML, against a Python script that derives them from the same XML by the rules on its own and
// reads what the summary pass stored from the saved database with sqlite3.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/TestSupport/PythonOracle.h"
#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLElement.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTaskAvailability.h"
#include "model/TestSupport/TQMStoreTest.h"

using namespace tqm_test;

namespace {

// Dates are hours from the moment the library is made, far enough from every threshold that the
// time the save takes cannot move a task across one.
const char* const kLibrary = R"XML(<library>
  <context id="home"/>
  <context id="waiting" allowsNextAction="0"/>
  <context id="gone" active="0"/>
  <context id="under" parent="gone"/>
  <folder id="desk"/>
  <folder id="attic" active="0"/>
  <folder id="box" parent="attic"/>
  <project id="seq" status="active" sequential="1" folder="desk">
    <task id="seq1" context="home" completed="-10"/>
    <task id="seq2" context="home" due="30"/>
    <task id="seq3" context="home" due="-2"/>
    <task id="seq4" context="home"/>
  </project>
  <project id="par" status="active" folder="desk" due="100">
    <task id="par1" context="waiting"/>
    <task id="par2" context="gone"/>
    <task id="par3" context="under" due="-1"/>
    <task id="par4" context="home" start="5"/>
    <task id="grp" sequential="1" due="10">
      <task id="grp1" context="home" start="-3" due="200"/>
      <task id="grp2" context="home"/>
    </task>
    <task id="par5" context="home" due="1"/>
    <task id="par6" context="home" due="150"/>
  </project>
  <project id="hold" status="inactive">
    <task id="hold1" context="home"/>
    <task id="hold2" context="home" due="-5"/>
  </project>
  <project id="drop" status="dropped">
    <task id="drop1" context="home"/>
  </project>
  <project id="done" status="done">
    <task id="done1" context="home" completed="-20"/>
  </project>
  <project id="shelved" status="active" folder="box">
    <task id="shelved1" context="home"/>
  </project>
  <project id="single" status="active" singletons="1">
    <task id="single1" context="waiting"/>
    <task id="single2" context="home"/>
  </project>
  <project id="empty" status="active" context="home"/>
  <project id="later" status="active" start="48">
    <task id="later1" context="home"/>
  </project>
  <project id="finished" status="active">
    <task id="finished1" context="home" completed="-30"/>
  </project>
</library>
)XML";

// Reads four lines: XML path, database path, now, and the due soon interval. It prints its own
// answers, a line with --, then the same lines made from the saved columns. A first pass hands
// down the later start and the earlier due date, a second walks the tasks in order to find blocked
// tasks, counts and next action. In project seq, seq1 is completed and passed over, seq2 is
// available and becomes next, and being sequential the project then blocks seq3 and seq4:
// available=1, remaining=3, overdue=1 for seq3.
const char* const kOracle = R"PY(
import sqlite3, sys
import xml.etree.ElementTree as ET

xml_path, db_path, now, due_soon = [line.strip() for line in sys.stdin][:4]
now = float(now)
due_soon = max(float(due_soon), 0.0)
library = ET.parse(xml_path).getroot()

def table(tag):
    return {e.get('id'): dict(parent=e.get('parent'), active=e.get('active', '1') == '1',
                              allows=e.get('allowsNextAction', '1') == '1') for e in library.iter(tag)}
contexts, folders = table('context'), table('folder')

def chain_active(rows, key):
    seen = set()
    while key is not None and key not in seen:
        seen.add(key)
        if not rows[key]['active']:
            return False
        key = rows[key]['parent']
    return True

def hours(element, name):
    value = element.get(name)
    return None if value is None else now + float(value) * 3600

class Task:
    pass

def build(element):
    t = Task()
    t.id = element.get('id')
    t.start, t.due = hours(element, 'start'), hours(element, 'due')
    t.completed = element.get('completed') is not None
    t.sequential = element.get('sequential') == '1'
    t.context = element.get('context')
    t.blocked = False
    t.children = [build(child) for child in element.findall('task')]
    return t

def walk_tree(t):
    yield t
    for child in t.children:
        yield from walk_tree(child)

def code(completed, active, overdue, future, soon, is_next, blocked):
    if completed: return 3
    if not active: return 0
    if overdue: return 5
    if future: return 0
    if soon: return 4
    if is_next: return 2
    return 0 if blocked else 1

def project_code(status, singletons, has_next, root_code):
    if status == 'done': return 3
    if root_code != 1: return root_code
    if status in ('inactive', 'dropped'): return 0
    return 1 if singletons or has_next else 0

def later(a, b): return b if a is None else a if b is None else max(a, b)
def earlier(a, b): return b if a is None else a if b is None else min(a, b)

expected = []
for element in library.findall('project'):
    root = build(element)
    status, singletons = element.get('status'), element.get('singletons') == '1'
    if status == 'done':
        root.completed = True
    folder_active = chain_active(folders, element.get('folder'))
    active = status == 'active' and folder_active
    counts = {'over': 0, 'soon': 0}

    def dates(t, start, due):
        start, due = later(t.start, start), earlier(t.due, due)
        t.effective_start = start
        t.future = start is not None and now < start
        t.overdue = due is not None and now >= due
        t.soon = due is not None and due - now <= due_soon
        c = code(t.completed, active, t.overdue, t.future, t.soon, False, True)
        counts['over'] += c == 5
        counts['soon'] += c == 4
        for child in t.children:
            dates(child, start, due)
    dates(root, None, None)

    def context_blocks(t):
        return not chain_active(contexts, t.context) or not contexts[t.context]['allows']

    def block_all(t, state):
        t.blocked = True
        state['remaining'] += 1
        t.future = t.effective_start is not None and now < t.effective_start
        for child in t.children:
            block_all(child, state)

    def clear(t):
        for u in walk_tree(t):
            if getattr(u, 'blocked', False):
                u.blocked = u.future = False

    def walk(t, incoming):
        state = dict(next=incoming['next'], blocked=incoming['blocked'], saw=False, available=0, remaining=0)
        for child in t.children:
            if child.completed:
                clear(child)
            elif state['blocked']:
                block_all(child, state)
            else:
                result = walk(child, state)
                state['saw'] = True
                state['available'] += result['available']
                state['remaining'] += result['remaining']
                if result['next'] is not None:
                    state['next'] = result['next']
                if t.sequential:
                    state['blocked'] = True
        if not t.children and not state['blocked']:
            state['blocked'] = context_blocks(t)
        state['blocked'] = state['blocked'] or t.future
        blocked = (state['saw'] or t.future) if t.children else state['blocked']
        if t is not root:
            state['available'] += not blocked
            state['remaining'] += 1
        t.blocked = blocked
        if state['next'] is None and not blocked:
            state['next'] = t
        return state

    result = walk(root, dict(next=None, blocked=status != 'active' or not folder_active))
    next_task = None if singletons else result['next']
    for t in walk_tree(root):
        c = code(t.completed, active, t.overdue, t.future, t.soon, t is next_task, t.blocked)
        expected.append('task %s blocked=%d future=%d overdue=%d soon=%d code=%d' %
                        (t.id, t.blocked, t.future, t.overdue, t.soon, c))
        if t is root:
            root_code = c
    expected.append('project %s next=%s available=%d remaining=%d overdue=%d soon=%d code=%d' %
                    (root.id, next_task.id if next_task else '-', result['available'], result['remaining'],
                     counts['over'], counts['soon'], project_code(status, singletons, next_task is not None, root_code)))

db = sqlite3.connect(db_path)
tasks = {row[0]: row[1:] for row in db.execute(
    'SELECT persistentIdentifier, blocked, blockedByFutureStartDate, isOverdue, isDueSoon, dateCompleted, '
    'effectiveContainingProjectInfoActive FROM Task')}
projects = {row[0]: row[1:] for row in db.execute(
    'SELECT pk, status, containsSingletonActions, nextTask, numberOfAvailableTasks, '
    'numberOfRemainingTasks, numberOfOverdueTasks, numberOfDueSoonTasks FROM ProjectInfo')}
next_tasks = {row[2] for row in projects.values() if row[2] is not None}
stored = []
for element in library.findall('project'):
    root = build(element)
    for t in walk_tree(root):
        blocked, future, overdue, soon, completed, active = tasks[t.id]
        c = code(completed is not None, active, overdue, future, soon, t.id in next_tasks, blocked)
        stored.append('task %s blocked=%d future=%d overdue=%d soon=%d code=%d' %
                      (t.id, blocked, future, overdue, soon, c))
        if t is root:
            root_code = c
    status, singletons, next_task, available, remaining, overdue, soon = projects[root.id]
    stored.append('project %s next=%s available=%d remaining=%d overdue=%d soon=%d code=%d' %
                  (root.id, next_task or '-', available, remaining, overdue, soon,
                   project_code(status, singletons, next_task is not None, root_code)))
print('\n'.join(expected))
print('--')
print('\n'.join(stored))
)PY";

// Derives from the store fixture but is made as a plain object inside a test, so it needs an empty
// TestBody to be concrete, and the using lines open up the members that the test calls. The
// framework runs no set-up or tear-down for it: openStore comes first, then build, a save, lines,
// and closeStore.
class Library : public TQMStoreTest {
public:
    void TestBody() override {}
    using TQMStoreTest::closeStore;
    using TQMStoreTest::context;
    using TQMStoreTest::folder;
    using TQMStoreTest::openStore;

    // Builds the library from the XML with every date an hour offset from now.
    void build(TQXMLElement* library, NSTimeInterval now) {
        // Kept before the first element is read, since hours() adds every offset to it.
        _now = now;
        // One pass in document order. A parent, folder or context must stand above the element
        // that names it, because looking up an unknown key in the maps yields a null pointer and
        // the link would silently be left out.
        for (NSObject* node : childrenOf(library)) {
            auto* element = cast<TQXMLElement>(node);
            // Child nodes that are not elements carry no name or id and are passed over.
            if (!element)
                continue;
            std::string kind = element->name()->UTF8String();
            std::string key = attribute(element, "id");
            if (kind == "context") {
                TQMContext* made = contextObject(key.c_str());
                _contexts[key] = made;
                if (has(element, "parent"))
                    made->setParent(_contexts[attribute(element, "parent")]);
                // The mere presence of the attribute switches the context off, whatever its value,
                // while the script compares the value with 1. The two agree as long as the XML
                // writes active just as "0" and leaves it out otherwise; allowsNextAction below
                // follows the same rule.
                if (has(element, "active"))
                    made->setActive(no());
                if (has(element, "allowsNextAction"))
                    made->setAllowsNextAction(no());
            } else if (kind == "folder") {
                TQMFolder* made = folderObject(key.c_str());
                _folders[key] = made;
                if (has(element, "parent"))
                    made->setParent(_folders[attribute(element, "parent")]);
                // As with contexts, presence alone counts. The folder box has no such attribute
                // but lies in attic, which has, so project shelved tests that inactivity comes
                // down from a parent folder.
                if (has(element, "active"))
                    made->setActive(no());
            } else if (kind == "project") {
                TQMProjectInfo* made = project(key.c_str());
                _projects.push_back(made);
                // The project's start, due date, context and order type belong to its root task,
                // and the same call builds the tasks below it.
                fill(made->task(), element);
                if (has(element, "folder"))
                    made->setFolder(_folders[attribute(element, "folder")]);
                // Such a project has no next action: single prints next=- although single2 is
                // available, with available=1 and remaining=2.
                if (has(element, "singletons"))
                    made->setContainsSingletonActions(yes());
                // The XML gives the root of project done no completed date, yet the script counts
                // that root as completed, so its completion has to follow from the status set
                // here.
                made->setStatus(NSString::stringWithUTF8String(attribute(element, "status").c_str()));
            }
        }
    }

    // Our own reading of every task and project, in the order of the XML.
    std::vector<std::string> lines() {
        // The text must match the script's to the letter, as whole lines are compared.
        std::vector<std::string> out;
        for (TQMProjectInfo* made : _projects) {
            // The root task and everything below it come before the project's own line, as in the
            // script.
            appendTree(made->task(), out);
            // The next action can be the root task itself. Project empty has no tasks and an
            // allowed context, so its root, which shares the project's key, is named: next=empty.
            id next = made->valueForKey(TQMNextTaskKey);
            // The overdue and due soon counts follow the availability code, not the bare flags. In
            // the inactive project hold, hold2 prints overdue=1 but has code 0, so the project
            // still prints overdue=0.
            out.push_back("project " + keyOf(made) + " next=" + (next ? keyOf(next) : "-") +
                          " available=" + count(made, TQMNumberOfAvailableTasksKey) +
                          " remaining=" + count(made, TQMNumberOfRemainingTasksKey) +
                          " overdue=" + count(made, TQMNumberOfOverdueTasksKey) +
                          " soon=" + count(made, TQMNumberOfDueSoonTasksKey) +
                          " code=" + std::to_string(TQMProjectAvailabilityCode(made)));
        }
        return out;
    }

private:
    static NSArray& childrenOf(TQXMLElement* element) {
        // An element without children may answer null, and the callers loop over a reference. The
        // shared empty array is leaked on purpose, so the reference stays valid for the whole run.
        static NSArray* const none = NSArray::array().leakRef();
        return element->children() ? *element->children() : *none;
    }
    // Tells a missing attribute from one that is present but empty, which attribute() cannot do,
    // as it answers "" for both.
    static bool has(TQXMLElement* element, const char* name) {
        return element->attributeNamed(NSString::stringWithUTF8String(name)) != nullptr;
    }
    // Copies the text into a std::string, so the result does not depend on the element's lifetime.
    static std::string attribute(TQXMLElement* element, const char* name) {
        NSString* value = element->attributeNamed(NSString::stringWithUTF8String(name));
        return value ? value->UTF8String() : "";
    }
    // Call it after has() has found the attribute: a missing one reads as "", on which std::stod
    // throws. The sum is the script's own, so due="-2" lands 7200 seconds before now on both
    // sides.
    Ref<NSDate> hours(TQXMLElement* element, const char* name) {
        return NSDate::dateWithTimeIntervalSinceReferenceDate(_now + std::stod(attribute(element, name)) * 3600);
    }
    // A value that is missing or not a number prints as 0, so a flag that was not filled in looks
    // the same as a false one.
    static std::string flag(NSObject* object, NSString* key) {
        id value = object->valueForKey(key);
        auto* number = cast<NSNumber>(value.get());
        return number && number->boolValue() ? "1" : "0";
    }
    // Reads a missing count as 0, in the same way as flag().
    static std::string count(NSObject* object, NSString* key) {
        id value = object->valueForKey(key);
        auto* number = cast<NSNumber>(value.get());
        return std::to_string(number ? number->unsignedIntValue() : 0);
    }

    // Works on a task that already exists, so it serves the root that comes with a project as well
    // as the tasks made in the loop, and calls itself for each level of nesting.
    void fill(TQMTask* made, TQXMLElement* element) {
        // Set when the attribute is present, whatever its value; the XML writes it just as "1".
        if (has(element, "sequential"))
            made->setValue_forKey(yes(), TQMSequentialKey);
        if (has(element, "context"))
            made->setContext(_contexts[attribute(element, "context")]);
        if (has(element, "start"))
            made->setDateToStart(hours(element, "start"));
        // Sets the task's own date and leaves inheritance to the code under test. grp1 asks for
        // 200 hours, but grp above it has 10 and the project 100, so the date that counts for grp1
        // is the earliest, 10.
        if (has(element, "due"))
            made->setDateDue(hours(element, "due"));
        // Siblings get ranks 10, 20, 30 in XML order, starting over under each parent. Which task
        // of a sequential group is open, and which is the next action, depends on that order.
        int rank = 0;
        for (NSObject* node : childrenOf(element)) {
            auto* child = cast<TQXMLElement>(node);
            // Skips nodes that are not task elements, so they use up no rank.
            if (!child || !child->name()->isEqualToString(NS("task")))
                continue;
            TQMTask* below = task(attribute(child, "id").c_str(), {{TQMRankKey, NSNumber::numberWithInt(rank += 10)}});
            // The link to the parent is made before the task's own children are added, so the tree
            // grows from the top down.
            below->setParent(made);
            fill(below, child);
        }
        if (has(element, "completed"))
            made->setDateCompleted(hours(element, "completed"));
    }

    // Prints a task before its children and the children in rank order, the same walk as the
    // script's walk_tree, so both lists line up without being sorted.
    void appendTree(TQMTask* made, std::vector<std::string>& out) {
        // The four flags are read as stored on the object, while the code is worked out now by the
        // function under test. A wrong flag and a wrong code therefore show up separately in one
        // line.
        out.push_back("task " + keyOf(made) + " blocked=" + flag(made, TQMBlockedKey) +
                      " future=" + flag(made, TQMBlockedByFutureStartDateKey) +
                      " overdue=" + flag(made, TQMIsOverdueKey) + " soon=" + flag(made, TQMIsDueSoonKey) +
                      " code=" + std::to_string(TQMTaskAvailabilityCode(made)));
        std::vector<std::pair<int, TQMTask*>> children;
        // A task without children may answer null, which becomes an empty array for the loop
        // below.
        Ref<NSArray> all = made->childrenArray();
        if (!all)
            all = NSArray::array();
        // The array's own order is not relied on: each child is paired with its rank and sorted by
        // it. Every child needs a rank, which fill() gives it, since a missing one would be a null
        // number here.
        for (NSObject* child : *all)
            children.push_back({cast<NSNumber>(child->valueForKey(TQMRankKey).get())->intValue(), cast<TQMTask>(child)});
        // Pairs compare by rank first; siblings have different ranks, so the pointers do not
        // decide the order.
        std::sort(children.begin(), children.end());
        for (const auto& [rank, child] : children)
            appendTree(child, out);
    }

    // The moment that all offsets count from, in seconds since the reference date.
    NSTimeInterval _now = 0;
    // Bare pointers that keep nothing alive: the objects must be held elsewhere for as long as
    // build() and lines() use them.
    std::map<std::string, TQMContext*> _contexts;
    std::map<std::string, TQMFolder*> _folders;
    // A vector, unlike the two maps, because lines() has to follow the order of the XML and not
    // that of the keys.
    std::vector<TQMProjectInfo*> _projects;
};

TEST(TQMAvailability_Integration, TheSummaryPassAgreesWithAnIndependentReading) {
    Library library;
    library.openStore();
    // The objects are built from the same text that is written out for the script, so the two
    // readings cannot start from different libraries.
    Ref<TQXMLDocument> document = vorn_test::parseDocument(kLibrary);
    ASSERT_TRUE(document);
    std::string xmlPath = library.folder.path("library.xml");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(xmlPath) << kLibrary;

    // Taken once and given to both sides. The save below passes a slightly later date, which the
    // hour-sized gaps in the library allow for.
    NSTimeInterval now = NSDate::date()->timeIntervalSinceReferenceDate();
    library.build(document->rootElement(), now);
    Ref<NSError> error;
    // Nothing in build() sets the blocked flags, counts or next actions, so the lines compared
    // below rest on what this save works out. It must come before both the script and lines().
    ASSERT_TRUE(library.context->saveWithDate_error(NSDate::date(), &error));
    // Read from the store rather than assumed, so the script uses the same interval as the code
    // under test. A missing setting goes over as 0, and the script raises a negative one to 0.
    id dueSoon = library.context->settingWrapper()->objectForKey(NS("DueSoonInterval"));
    auto* dueSoonNumber = cast<NSNumber>(dueSoon.get());

    int status = -1;
    // The order of these lines is the order in which the script unpacks them. std::to_string keeps
    // six decimals of now, and a difference below a microsecond cannot carry a date across a
    // threshold here.
    std::vector<std::string> answer = vorn_test::runPython(
        kOracle,
        {xmlPath, library.folder.path("cache.db"), std::to_string(now),
         std::to_string(dueSoonNumber ? dueSoonNumber->doubleValue() : 0)},
        &status);
    ASSERT_EQ(status, 0) << "the oracle did not run";
    auto separator = std::find(answer.begin(), answer.end(), "--");
    // Has to hold before the next line, which steps one past the separator.
    ASSERT_NE(separator, answer.end());
    std::vector<std::string> expected(answer.begin(), separator), stored(separator + 1, answer.end());
    // This checks the saved columns, with the codes worked out by the script; the next check
    // covers the objects in memory and the C++ code functions. In project par both must name grp1
    // as next, the first open task in depth-first order, with available=3 for grp1, par5 and par6,
    // and remaining=9.
    EXPECT_EQ(stored, expected) << "what the cache holds";
    EXPECT_EQ(library.lines(), expected) << "what the objects and the availability codes answer";
    // Closed by hand, since this object has no tear-down run for it.
    library.closeStore();
}

}  // namespace
