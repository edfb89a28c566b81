// Random edits and saves, checked after every save against Python's own reading of the database
// file: every live fetch and relationship cache of the store holds what the script's SQL selects,
// and the editing context's dump equals the script's dump of the file.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMLiveFetch.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVProperty.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/Foundation/NSData.h"

using namespace tqm_test;

namespace {

// Makes random edits in rounds, saves, and after each save copies the database file and writes
// down what the fetches, relationship caches and dump hold in memory. The edits draw on four pools
// of objects, which are cleared of deleted ones before the views are read. Python then reads all
// the copies in one run, and its lines are compared round by round. Order counts as much as
// content: fetches, managers, sources and keys must be listed in the same sequence here and in the
// script.
const char* const kCachesOracle = R"PY(
import plistlib, sqlite3, sys

def keys(sql, args=()):
    return ' '.join(sorted(row[0] for row in db.execute(sql, args)))

def report(path):
    global db
    db = sqlite3.connect(path)
    remaining = ("dateCompleted IS NULL AND (inInbox = 1 OR effectiveContainingProjectInfoActive = 1)"
                 " AND (projectInfo IS NULL OR containingProjectContainsSingletons = 0)")
    not_single_root = "(projectInfo IS NULL OR containingProjectContainsSingletons = 0)"
    fetches = [
        ('inbox', "SELECT persistentIdentifier FROM Task WHERE inInbox = 1"),
        ('flattened_inbox', "SELECT persistentIdentifier FROM Task WHERE effectiveInInbox = 1"),
        ('assignable_containing_project_tasks', "SELECT persistentIdentifier FROM Task WHERE projectInfo IS NOT NULL"),
        ('assignable_projects', "SELECT pk FROM ProjectInfo WHERE status IN ('active', 'inactive') AND folderEffectiveActive = 1"),
        ('assignable_contexts', "SELECT persistentIdentifier FROM Context WHERE effectiveActive = 1"),
        ('empty_projects', "SELECT persistentIdentifier FROM Task WHERE projectInfo IS NULL AND name = '' AND childrenCount = 0"
                           " AND noteXMLData IS NULL AND inInbox = 0"),
        ('active_singleton_projects', "SELECT pk FROM ProjectInfo WHERE folderEffectiveActive = 1 AND containsSingletonActions = 1"
                                      " AND status = 'active'"),
        ('active_folders', "SELECT persistentIdentifier FROM Folder WHERE effectiveActive = 1"),
        ('attachments', "SELECT persistentIdentifier FROM Attachment"),
        ('dueSoon', "SELECT persistentIdentifier FROM Task WHERE isDueSoon = 1 AND isOverdue = 0 AND " + remaining +
                    " AND blockedByFutureStartDate = 0"),
        ('overdue', "SELECT persistentIdentifier FROM Task WHERE isOverdue = 1 AND " + remaining),
        ('flagged', "SELECT persistentIdentifier FROM Task WHERE " + remaining + " AND effectiveFlagged = 1"
                    " AND blockedByFutureStartDate = 0"),
    ]
    for name, sql in fetches:
        print('%s||%s' % (name, keys(sql)))

    # Relationship caches: source table, destination table and key, inverse column, condition.
    managers = [
        ('all_folders', 'Folder', 'Folder', 'persistentIdentifier', 'parent', '1'),
        ('all_contexts', 'Context', 'Context', 'persistentIdentifier', 'parent', '1'),
        ('active_contexts', 'Context', 'Context', 'persistentIdentifier', 'parent', 'active = 1'),
        ('actions_in_task', 'Task', 'Task', 'persistentIdentifier', 'parent', 'projectInfo IS NULL AND inInbox = 0'),
        ('projects_in_folder', 'Folder', 'ProjectInfo', 'pk', 'folder', '1'),
        ('active_projects_in_folder', 'Folder', 'ProjectInfo', 'pk', 'folder', "status = 'active'"),
        ('context_to_remaining_tasks_in_remaining_projects', 'Context', 'Task', 'persistentIdentifier', 'context',
         'dateCompleted IS NULL AND effectiveContainingProjectInfoRemaining = 1 AND ' + not_single_root),
        ('context_to_available_tasks_in_active_projects', 'Context', 'Task', 'persistentIdentifier', 'context',
         'dateCompleted IS NULL AND blocked = 0 AND effectiveContainingProjectInfoActive = 1 AND ' + not_single_root),
        ('context_to_all_tasks_in_all_projects', 'Context', 'Task', 'persistentIdentifier', 'context', not_single_root),
    ]
    for name, source, destination, key, inverse, condition in managers:
        sources = [None] + sorted(row[0] for row in db.execute('SELECT persistentIdentifier FROM ' + source))
        for value in sources:
            test = inverse + (' IS NULL' if value is None else ' = ?')
            sql = 'SELECT %s FROM %s WHERE %s AND (%s)' % (key, destination, test, condition)
            print('%s|%s|%s' % (name, '-' if value is None else value, keys(sql, () if value is None else (value,))))

    def canonical(value):
        if isinstance(value, str):
            return 't:' + value.encode('utf-8').hex()
        if isinstance(value, bytes):
            return 'b:' + value.hex()
        if isinstance(value, bool):
            value = int(value)
        if isinstance(value, float) and value.is_integer() and abs(value) < 2**63:
            value = int(value)
        if isinstance(value, int):
            return 'n:%d' % value
        return 'n:%.17g' % value

    for key, blob in sorted(db.execute('SELECT key, value FROM VYVMetadata')):
        print('dump|__metadata__|%s=%s' % (key, canonical(plistlib.loads(blob))))
    tables = [row[0] for row in db.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'VYVMetadata'")]
    for table in sorted(tables):
        cursor = db.execute('SELECT * FROM ' + table)
        names = [column[0] for column in cursor.description]
        for row in sorted(cursor.fetchall()):
            values = ['%s=%s' % (names[i], canonical(row[i])) for i in sorted(range(1, len(row)), key=lambda i: names[i])
                      if row[i] is not None]
            print('dump|%s|%s|%s' % (table, row[0], ' '.join(values)))
    print('=====')

for line in sys.stdin:
    report(line.strip())
)PY";

// The length is passed along, so zero bytes inside the data are kept.
std::string hex(NSData* data) {
    return vorn_test::hexOf(std::string_view(reinterpret_cast<const char*>(data->bytes()), data->length()));
}

// Writes a value exactly as the script's canonical() does. The prefix keeps the text "1" apart
// from the number 1, and hex keeps spaces and bars in a text from being taken for separators. A
// value that is not text, data or a date must be a number, as the last cast is used unchecked.
std::string canonical(NSObject* value) {
    if (auto* text = cast<NSString>(value))
        return "t:" + vorn_test::hexOf(text->UTF8String());
    if (auto* data = cast<NSData>(value))
        return "b:" + hex(data);
    // A date counts as its seconds since the reference date, so it can be compared with the number
    // in the file.
    double number = cast<NSDate>(value) ? cast<NSDate>(value)->timeIntervalSinceReferenceDate()
                                        : cast<NSNumber>(value)->doubleValue();
    char buffer[64];
    // Whole values print as integers whether they were stored as such or not: 3.0 gives n:3.
    // Others get 17 digits, enough to tell any two doubles apart, so 5.25 gives n:5.25. The bound
    // keeps the cast inside the range of int64_t, which ends near 9.22e18.
    if (std::trunc(number) == number && std::fabs(number) < 9.2e18)
        snprintf(buffer, sizeof buffer, "n:%" PRId64, static_cast<int64_t>(number));
    else
        snprintf(buffer, sizeof buffer, "n:%.17g", number);
    return buffer;
}

// A dictionary promises no order, so the keys are sorted by their bytes, which for UTF-8 agrees
// with Python's order by code point.
std::vector<std::string> sortedKeys(NSDictionary* dictionary) {
    std::vector<std::string> keys;
    for (const auto& entry : *dictionary)
        keys.push_back(cast<NSString>(entry.key)->UTF8String());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Does no sorting, so Keys must already come in the script's order, that of text and not of
// numbers: t10 stands before t2. An empty set gives an empty text, as in Python.
std::string join(const Keys& keys) {
    std::string text;
    for (const std::string& key : keys)
        text += (text.empty() ? "" : " ") + key;
    return text;
}

}  // namespace

// The parameter is the seed, so a failing sequence of edits can be run again. Each test has its
// own generator, counter, pools and held caches.
class TQMCachesOracle_Integration : public TQMStoreTest, public ::testing::WithParamInterface<int> {
protected:
    using FetchAccessor = TQMLiveFetch* (TQMDataStoreCaches::*)();
    using ManagerAccessor = TQMQualifiedRelationshipCacheManager* (TQMDataStoreCaches::*)();

    // Which pool of objects is the source of a manager's caches.
    enum Pool { Tasks, Contexts, Folders, Projects };

    // Answers null for an empty pool, as happens in the first steps of a run. Callers either store
    // that null as an empty relationship or test for it.
    NSObject* pick(Pool pool) {
        std::vector<Ref<VYVObject>>& objects = pools[pool];
        if (objects.empty())
            return nullptr;
        // Both bounds are included, hence the minus one, and hence the check for an empty pool
        // before it.
        return objects[std::uniform_int_distribution<size_t>(0, objects.size() - 1)(random)];
    }
    bool coin() { return std::bernoulli_distribution(0.5)(random); }
    id flag() { return coin() ? yes() : no(); }
    // One counter serves all kinds of object, giving keys such as c1, f2, t3. A key is not used
    // again after its object is deleted, so a cache held under an old key cannot be mistaken for a
    // new object's.
    std::string newKey(const char* prefix) { return prefix + std::to_string(++counter); }

    // Sets each value by its own coin, in combinations that need not make sense together, so that
    // every condition of the fetches gets both outcomes. If a save works some of them out anew,
    // the comparison still holds, as both sides are read after it.
    void randomTaskValues(VYVObject* task) {
        for (NSString* key : {TQMInInboxKey, TQMEffectiveInInboxKey, TQMFlaggedKey, TQMEffectiveFlaggedKey,
                              TQMIsDueSoonKey, TQMIsOverdueKey, TQMBlockedByFutureStartDateKey, TQMBlockedKey,
                              TQMEffectiveContainingProjectInfoActiveKey, TQMEffectiveContainingProjectInfoRemainingKey,
                              TQMContainingProjectContainsSingletonsKey})
            task->setValue_forKey(flag(), key);
        // The added quarter makes the date a fraction, which sends it through the 17-digit form
        // instead of the integer one.
        task->setValue_forKey(coin() ? nullptr : NSDate::dateWithTimeIntervalSinceReferenceDate(counter + 0.25),
                              TQMDateCompletedKey);
        // The empty name matters: empty_projects selects tasks whose name is the empty text, not
        // null.
        task->setValue_forKey(coin() ? NS("") : NS("named"), TQMNameKey);
        // An invented count that need not match the real children; empty_projects looks at the
        // stored number.
        task->setValue_forKey(NSNumber::numberWithInt(coin() ? 0 : 1), TQMChildrenCountKey);
        task->setValue_forKey(coin() ? pick(Contexts) : nullptr, TQMContextKey);
    }

    // Makes one random change, with ten equally likely draws. Two of them add an action, so tasks
    // grow faster than contexts, folders or projects. A draw that finds its pool empty changes
    // nothing.
    void edit() {
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0: {
            VYVObject* place = contextObject(newKey("c").c_str(), {{TQMActiveKey, flag()}, {TQMEffectiveActiveKey, flag()}});
            // The parent is picked before the new context joins the pool, so it cannot be its own
            // parent. Folders and actions below do the same, and as no later edit changes a
            // parent, no cycles arise.
            place->setValue_forKey(coin() ? pick(Contexts) : nullptr, TQMParentKey);
            // Most sevenths have no exact double, so this tests that all digits reach the file:
            // 1/7 prints as n:0.14285714285714285. When the counter is a multiple of seven, the
            // value is whole and takes the integer form.
            place->setValue_forKey(NSNumber::numberWithDouble(counter / 7.0), TQMLatitudeKey);
            pools[Contexts].push_back(place);
            break;
        }
        case 1: {
            VYVObject* shelf = folderObject(newKey("f").c_str(), {{TQMActiveKey, flag()}, {TQMEffectiveActiveKey, flag()}});
            shelf->setValue_forKey(coin() ? pick(Folders) : nullptr, TQMParentKey);
            pools[Folders].push_back(shelf);
            break;
        }
        case 2: {
            static NSString* const statuses[] = {TQMStatusActive, TQMStatusInactive, TQMStatusDone, TQMStatusDropped};
            TQMProjectInfo* info = project(newKey("p").c_str(),
                                           {{TQMStatusKey, statuses[std::uniform_int_distribution<int>(0, 3)(random)]},
                                            {TQMFolderEffectiveActiveKey, flag()},
                                            {TQMContainsSingletonActionsKey, flag()}});
            info->setValue_forKey(coin() ? pick(Folders) : nullptr, TQMFolderKey);
            // The project comes with a root task, which is given random values and put in the task
            // pool too. It can then be edited, deleted or made a parent like any other task, and
            // it has a row in the Task table that needs a source line.
            Ref<VYVObject> root = cast<VYVObject>(info->valueForKey(TQMTaskKey));
            randomTaskValues(root);
            pools[Projects].push_back(info);
            pools[Tasks].push_back(root);
            break;
        }
        case 3:
        case 4: {
            VYVObject* action = task(newKey("t").c_str());
            randomTaskValues(action);
            // Any task can be the parent, including a project's root; without one the action
            // stands at the top level.
            action->setValue_forKey(coin() ? pick(Tasks) : nullptr, TQMParentKey);
            // A note takes the task out of empty_projects, which wants noteXMLData to be null, and
            // puts a binary value into the dump.
            if (coin())
                action->setValue_forKey(NSData::dataWithBytes_length("note", 4), TQMNoteXMLDataKey);
            pools[Tasks].push_back(action);
            break;
        }
        case 5:
            // Gives an existing task new values, so it can enter some fetches and leave others
            // instead of just being added.
            if (NSObject* action = pick(Tasks))
                randomTaskValues(static_cast<VYVObject*>(action));
            break;
        case 6:
            // Changes the context alone, so a task moves from one source's cache to another's
            // while its own conditions stay as they are.
            if (NSObject* action = pick(Tasks))
                action->setValue_forKey(coin() ? pick(Contexts) : nullptr, TQMContextKey);
            break;
        case 7:
            // Can move a project to another folder and change its status in one step, so a cache
            // may have to drop it for either reason or both.
            if (NSObject* info = pick(Projects)) {
                info->setValue_forKey(flag(), TQMFolderEffectiveActiveKey);
                info->setValue_forKey(coin() ? TQMStatusActive : TQMStatusInactive, TQMStatusKey);
                info->setValue_forKey(coin() ? pick(Folders) : nullptr, TQMFolderKey);
            }
            break;
        case 8:
            // The two coins are independent: the first chooses context or folder, the second the
            // active or the effective flag. active_contexts tests the first flag,
            // assignable_contexts and active_folders the second.
            if (NSObject* place = pick(coin() ? Contexts : Folders))
                place->setValue_forKey(flag(), coin() ? TQMActiveKey : TQMEffectiveActiveKey);
            break;
        case 9: {
            // The pool is drawn first and may be empty, so the victim can be null.
            auto* victim = static_cast<VYVObject*>(pick(static_cast<Pool>(std::uniform_int_distribution<int>(0, 3)(random))));
            if (victim) {
                ASSERT_TRUE(context->deleteObject_error(victim, nullptr));
                // Gone with what its delete rules took along, for the rest of the round.
                for (auto& pool : pools)
                    std::erase_if(pool, [](const Ref<VYVObject>& object) { return object->isDeleted(); });
            }
            // The task is picked after the deletion and the clearing of the pools, so a task
            // deleted in this step cannot be chosen. Attachments join no pool, so a later edit can
            // remove one just as a result of deleting something else.
            if (coin())
                insert(TQMAttachmentEntityName, newKey("a").c_str(), {{TQMTaskKey, pick(Tasks)}});
            break;
        }
        }
    }

    // Drops the objects that the last save deleted, and their caches.
    void forgetDeleted() {
        // Objects deleted by edit() have already left the pools; this takes out those found
        // invalid once the save is done.
        for (auto& pool : pools)
            std::erase_if(pool, [](const Ref<VYVObject>& object) { return object->isInvalid(); });
        // The cache for sources without a parent, context or folder has no source object, so it
        // fails the test below and is kept for later rounds.
        std::erase_if(heldCaches, [](const auto& entry) {
            auto* source = cast<VYVObject>(entry.second->sourceObject());
            return source && source->isInvalid();
        });
    }

    // What the store's views hold now, in the oracle's lines.
    std::vector<std::string> ourLines() {
        std::vector<std::string> lines;
        // The names and their order must match the script's list, since each line is compared with
        // the one at the same place.
        const std::pair<const char*, FetchAccessor> fetches[] = {
            {"inbox", &TQMDataStoreCaches::inboxTaskFetch},
            {"flattened_inbox", &TQMDataStoreCaches::flattenedInboxTaskFetch},
            {"assignable_containing_project_tasks", &TQMDataStoreCaches::assignableContainingProjectTaskFetch},
            {"assignable_projects", &TQMDataStoreCaches::assignableProjectFetch},
            {"assignable_contexts", &TQMDataStoreCaches::assignableContextFetch},
            {"empty_projects", &TQMDataStoreCaches::emptyTasksFetch},
            {"active_singleton_projects", &TQMDataStoreCaches::activeSingletonProjectsFetch},
            {"active_folders", &TQMDataStoreCaches::activeFoldersFetch},
            {"attachments", &TQMDataStoreCaches::attachmentsFetch},
            {"dueSoon", &TQMDataStoreCaches::dueSoonTaskFetch},
            {"overdue", &TQMDataStoreCaches::overdueTaskFetch},
            {"flagged", &TQMDataStoreCaches::flaggedTaskFetch},
        };
        // The field between the bars is empty because a fetch has no source, as in inbox||t3 t7. A
        // task that is both due soon and overdue appears under overdue but not under dueSoon,
        // whose condition rules it out.
        for (const auto& [name, accessor] : fetches)
            lines.push_back(std::string(name) + "||" + join(keysOf((caches.get()->*accessor)()->objects())));
        // The pool says which objects the manager is asked about, and has to match the source
        // table that the script names for it. The conditions narrow the objects found, not the
        // sources.
        const std::tuple<const char*, ManagerAccessor, Pool> managers[] = {
            {"all_folders", &TQMDataStoreCaches::allFolderCacheManager, Folders},
            {"all_contexts", &TQMDataStoreCaches::allContextCacheManager, Contexts},
            {"active_contexts", &TQMDataStoreCaches::activeContextCacheManager, Contexts},
            {"actions_in_task", &TQMDataStoreCaches::allActionsInTaskCacheManager, Tasks},
            {"projects_in_folder", &TQMDataStoreCaches::folderToAllProjectInfoCacheManager, Folders},
            {"active_projects_in_folder", &TQMDataStoreCaches::folderToActiveProjectInfoCacheManager, Folders},
            {"context_to_remaining_tasks_in_remaining_projects",
             &TQMDataStoreCaches::contextToRemainingTasksInRemainingProjectsCacheManager, Contexts},
            {"context_to_available_tasks_in_active_projects",
             &TQMDataStoreCaches::contextToAvailableTasksInActiveProjectsCacheManager, Contexts},
            {"context_to_all_tasks_in_all_projects", &TQMDataStoreCaches::contextToAllTasksInAllProjectsCacheManager,
             Contexts},
        };
        for (const auto& [name, accessor, pool] : managers) {
            // Begins with the null source, written as a dash. The script asks about every row of
            // the source table, so each such object must be in its pool, or a line would be
            // missing here.
            std::vector<std::pair<std::string, VYVObject*>> sources = {{"-", nullptr}};
            for (const Ref<VYVObject>& source : pools[pool])
                sources.push_back({keyOf(source), source});
            // The dash sorts before all letters, so the null source stays first, where the script
            // puts None. Keys within a pool differ, so the pointers are not compared.
            std::sort(sources.begin(), sources.end());
            for (const auto& [sourceKey, source] : sources) {
                // Caches made once and then only followed, so that every later check tests the
                // incremental rules.
                Ref<TQMQualifiedRelationshipCache>& cache = heldCaches[{name, sourceKey}];
                // The lookup leaves a null entry for a pair seen for the first time, and assigning
                // through the reference stores the new cache in the map.
                if (!cache)
                    cache = (caches.get()->*accessor)()->newCacheForSourceObject(source);
                lines.push_back(std::string(name) + "|" + sourceKey + "|" + join(keysOf(cache->objects())));
            }
        }
        Ref<NSError> error;
        Ref<NSDictionary> dump = context->dumpAsDictionary(&error);
        EXPECT_TRUE(dump);
        // Taken out first because the script prints the metadata before the tables; the loop over
        // the entities then skips it.
        auto* metadata = cast<NSDictionary>(dump->objectForKey(NS("__metadata__")));
        for (const std::string& key : sortedKeys(metadata))
            lines.push_back("dump|__metadata__|" + key + "=" +
                            canonical(metadata->objectForKey(NSString::stringWithUTF8String(key))));
        for (const std::string& entity : sortedKeys(dump)) {
            if (entity == "__metadata__")
                continue;
            auto* objects = cast<NSDictionary>(dump->objectForKey(NSString::stringWithUTF8String(entity)));
            // An entity without objects adds no line, just as the script prints none for an empty
            // table.
            for (const std::string& key : sortedKeys(objects)) {
                auto* values = cast<NSDictionary>(objects->objectForKey(NSString::stringWithUTF8String(key)));
                // The key stands in its own field and the values follow by name. An object with no
                // values to show ends in the bar, as the script's empty join does.
                std::string line = "dump|" + entity + "|" + key + "|";
                bool first = true;
                // The model is needed to tell stored properties from transient ones, which would
                // have no column to be compared with.
                VYVEntity* described = store->model()->entityNamed(NSString::stringWithUTF8String(entity));
                for (const std::string& name : sortedKeys(values)) {
                    // The file holds no transient values (rank paths, hierarchical names).
                    if (described->propertyNamed(NSString::stringWithUTF8String(name))->isTransient())
                        continue;
                    line += (first ? "" : " ") + name + "=" + canonical(values->objectForKey(NSString::stringWithUTF8String(name)));
                    first = false;
                }
                lines.push_back(line);
            }
        }
        return lines;
    }

    std::mt19937 random;
    // Rises with each new key and also feeds dates and latitudes, so those values vary through a
    // run.
    int counter = 0;
    // Indexed by Pool. The references keep the objects alive between edits, even a deleted one
    // until it is cleared out.
    std::vector<Ref<VYVObject>> pools[4];
    // Keyed by manager name and source key, with a dash for the null source.
    std::map<std::pair<std::string, std::string>, Ref<TQMQualifiedRelationshipCache>> heldCaches;
};

// The file is copied after each save, and one run of the oracle reads every copy.
TEST_P(TQMCachesOracle_Integration, EveryViewAndTheDumpMatchTheFileAfterEachSave) {
    const int rounds = 25;
    // Seeded before the first draw, so the parameter alone settles the sequence of choices.
    random.seed(static_cast<unsigned>(GetParam()));
    // Puts a text of known form into the metadata, so the dump's metadata lines have something
    // that differs from seed to seed.
    store->setObject_forMetadataKey(NSString::stringWithFormat(NS("seed %d"), GetParam()), NS("seed"));
    std::vector<std::vector<std::string>> ours;
    std::vector<std::string> copies;
    for (int round = 0; round < rounds; ++round) {
        for (int step = 0; step < 8; ++step)
            edit();
        Ref<NSError> error;
        // The error is described just when the save fails, so a null error on success is not
        // touched.
        ASSERT_TRUE(save(&error)) << "round " << round << ": " << error->description()->UTF8String();
        // Must come before ourLines(), which prints a line for each object in the pools, while the
        // script finds no row for a deleted one.
        forgetDeleted();
        copies.push_back(folder.path("round-" + std::to_string(round) + ".db"));
        // Each round needs its own file name, as copy_file fails on an existing target. The copy
        // keeps this round's state, since the next save changes the original.
        std::filesystem::copy_file(folder.path("cache.db"), copies.back());
        // Memory is read now because the next edits will change it; the copied file can wait for
        // Python.
        ours.push_back(ourLines());
    }
    int status = -1;
    std::vector<std::string> output = vorn_test::runPython(kCachesOracle, copies, &status);
    ASSERT_EQ(status, 0) << "the oracle did not run";
    // Starts with one empty list, and each line of equals signs opens another. The script prints
    // that line after every file, so 25 rounds leave 26 lists, the last one empty.
    std::vector<std::vector<std::string>> theirs(1);
    for (const std::string& line : output) {
        if (line == "=====")
            theirs.emplace_back();
        else
            theirs.back().push_back(line);
    }
    // Holds before the loop below indexes the lists, and catches a script that stopped short.
    ASSERT_EQ(theirs.size(), static_cast<size_t>(rounds) + 1);
    // Stops at the first round that differs, the one closest to the edit that caused it.
    for (int round = 0; round < rounds; ++round)
        ASSERT_EQ(ours[round], theirs[round]) << "round " << round;
    // The fixture's members outlive its tear-down, so the caches and objects are let go here,
    // while the store is still in place.
    heldCaches.clear();
    for (auto& pool : pools)
        pool.clear();
}

// Three runs of 25 rounds with eight edits each, 200 edits to a seed.
INSTANTIATE_TEST_SUITE_P(Seeds, TQMCachesOracle_Integration, ::testing::Values(1, 2, 3));
