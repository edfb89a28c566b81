// The task model's standing views against SQLite driven by hand, on one database of 10,000 tasks,
// 100 contexts and 200 projects, in the same run:
// - flagging one task, which the flagged live fetch follows, against re-selecting the flagged
//   tasks with a prepared SELECT;
// - moving one task to another context, which the two contexts' remaining-task caches follow,
//   against re-selecting both contexts' remaining tasks;
// - filling the relationship caches of a database in one pass over its objects, against filling
//   them with one fetch per source object;
// - a context-mode perspective's fetch of available actions, all registered already, against
//   its WHERE clause written by hand.
// "Follow" times what the views do for one edit: the value changes and the editing context's
// change notice reaches them. "Edit" times the whole edit as the application makes it, the
// editing context's processing of the change included (without an undo manager), which the edit
// costs whether or not views follow it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/OpenModelStore.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMPerspectiveWrapper.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "object-database/VYVObject.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

using vorn_bench::insert;

// Tasks are dealt out by remainder, so these numbers fix the shape of the data: 10000 / 200 gives
// 50 tasks a project and 10000 / 100 gives 100 a context. As 200 is a multiple of 100, all tasks
// of one project share one context: p101 holds t101, t301 and so on, all in c1. The title "10,000
// actions" in main() is plain text and does not follow kTasks.
constexpr int kTasks = 10000, kContexts = 100, kProjects = 200, kFolders = 20;

// Meant to be appended to another condition with AND. The parentheses matter, since AND binds
// tighter than OR in SQL and a bare OR would let rows through that fail the conditions before it.
const char* const kRemaining = "dateCompleted IS NULL AND effectiveContainingProjectInfoRemaining = 1 AND "
                               "(projectInfo IS NULL OR containingProjectContainsSingletons = 0)";
const char* const kFlagged = "dateCompleted IS NULL AND (inInbox = 1 OR effectiveContainingProjectInfoActive = 1) AND "
                             "(projectInfo IS NULL OR containingProjectContainsSingletons = 0) AND "
                             "effectiveFlagged = 1 AND blockedByFutureStartDate = 0";

// What a context-mode perspective of available actions selects, written by hand.
const char* const kAvailableActionsWhere =
    "SELECT persistentIdentifier FROM Task WHERE dateCompleted IS NULL AND blocked = 0 AND "
    "(projectInfo IS NULL OR containingProjectContainsSingletons = 0) AND projectInfo IS NULL AND childrenCount = 0";

using vorn_bench::fail;

// Answers a borrowed pointer. The static list holds a reference to each string until the process
// ends, and when it grows it moves only the references, so pointers handed out earlier stay valid.
// key("t", 1) makes "t1", the key the benchmarks look up.
NSString* key(const char* prefix, int index) {
    static std::vector<Ref<NSString>> made;
    made.push_back(NSString::stringWithFormat(NS("%s%d"), prefix, index));
    return made.back();
}

// The saved database that every benchmark opens, made once.
class Document {
public:
    // The first caller pays for building the database, and does so outside the timed span. The
    // object is never deleted, so the path stays good for each later benchmark.
    static Document& shared() {
        static Document* document = new Document;
        return *document;
    }
    std::string path() const { return _folder.path("bench.db"); }

private:
    // Inserts in the order of dependence, folders and contexts, then projects, then tasks, because
    // each later object is given pointers to earlier ones. One save at the end writes them all.
    // The store is local to the constructor; benchmarks open stores of their own on the saved
    // file.
    Document() {
        TQMUseSourceTreeResources();
        Ref<TQMTestDataStoreOwner> owner = make<TQMTestDataStoreOwner>(nullptr);
        Ref<TQMTestDataStore> store = make<TQMTestDataStore>(owner.get());
        if (!store->isUsable() || !store->connectToURL_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path())), nullptr))
            fail("cannot make the database");
        TQMEditingContext* context = store->editingContext();
        context->setUndoManager(nullptr);
        Ref<NSNumber> yes = NSNumber::numberWithBool(true), no = NSNumber::numberWithBool(false);
        // Borrowed pointers: the editing context keeps what it inserts, and the store that owns
        // the context lives to the end of this constructor.
        std::vector<VYVObject*> folders, contexts, roots;
        for (int index = 0; index < kFolders; ++index)
            folders.push_back(insert(context, TQMFolderEntityName, key("f", index), {{TQMNameKey, NS("folder")}}));
        // Every tenth context is top-level and the nine after it are its children. For index 37,
        // 37 / 10 * 10 is 30, so c37 goes under c30; index 30 has remainder 0 and gets no parent.
        // The parent's index is always the smaller, so it is already in the list.
        for (int index = 0; index < kContexts; ++index)
            contexts.push_back(insert(context, TQMContextEntityName, key("c", index),
                                      {{TQMNameKey, NS("context")}, {TQMParentKey, index % 10 ? contexts[index / 10 * 10] : nullptr}}));
        // A project is two objects, a root task and a project info that points at it. Both may use
        // the key "p0" because they belong to different entities.
        for (int index = 0; index < kProjects; ++index) {
            VYVObject* root = insert(context, TQMTaskEntityName, key("p", index),
                                     {{TQMNameKey, NS("project")}, {TQMSequentialKey, no}, {TQMCompleteWhenChildrenCompleteKey, no}});
            // Indexes divisible by 4 become inactive, 50 of the 200, which gives the perspective
            // benchmark actions to leave out.
            insert(context, TQMProjectInfoEntityName, key("p", index),
                   {{TQMStatusKey, index % 4 ? TQMStatusActive : TQMStatusInactive}, {TQMFolderEffectiveActiveKey, yes},
                    {TQMTaskKey, root}, {TQMFolderKey, folders[index % kFolders]}});
            roots.push_back(root);
        }
        // t1, which the edit benchmarks change, lands in project p1, which is active, and in
        // context c1, and starts unflagged because 1 % 20 is not 0. The flagged tasks are t0, t20,
        // t40 and so on, 500 in all; they fall in projects p0, p20 up to p180, whose indexes are
        // all divisible by 4. The effective values are set here directly, not left to follow from
        // the project's status.
        for (int index = 0; index < kTasks; ++index)
            insert(context, TQMTaskEntityName, key("t", index),
                   {{TQMNameKey, NS("action")}, {TQMSequentialKey, no}, {TQMCompleteWhenChildrenCompleteKey, no},
                    {TQMParentKey, roots[index % kProjects]}, {TQMContextKey, contexts[index % kContexts]},
                    {TQMEffectiveContainingProjectInfoActiveKey, yes}, {TQMEffectiveContainingProjectInfoRemainingKey, yes},
                    {TQMEffectiveFlaggedKey, index % 20 ? no : yes}, {TQMFlaggedKey, index % 20 ? no : yes}});
        if (!context->saveWithDate_error(NSDate::date(), nullptr))
            fail("cannot save the database");
    }

    // Initialised before the constructor's body runs, which already needs path().
    vorn_test::TemporaryFolder _folder{"tqm-bench"};
};

// Steps a prepared SELECT of primary keys to its end, answering the rows it stepped.
NSUInteger stepAll(sqlite3_stmt* statement) {
    // Rewinds the statement, so one prepared statement serves every iteration without being
    // compiled again.
    sqlite3_reset(statement);
    NSUInteger rows = 0;
    // Reading the key makes the baseline pay for producing the value as well as for finding the
    // row, and DoNotOptimize keeps the unused answer from being dropped.
    for (; sqlite3_step(statement) == SQLITE_ROW; ++rows)
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
    return rows;
}

// Prepares on the store's own connection, so both sides read through the same SQLite handle. The
// caller finalizes the statement while the document is still open.
sqlite3_stmt* prepare(vorn_bench::OpenModelStore& document, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(document.store->database()->_sqlite(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        fail(sql.c_str());
    return statement;
}

// Announces the task as updated, as the editing context does when it processes a change.
void announceUpdate(vorn_bench::OpenModelStore& document, VYVObject* task) {
    Ref<NSDictionary> info =
        VYVEditingContextMakeChangeUserInfo(document.context, nullptr, NSSet::setWithObject(task), nullptr);
    // Posted with the context as sender, so observers registered for this context receive it. They
    // run before the call returns, which puts their work inside the timed iteration.
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
        VYVEditingContextObjectsDidChangeNotification, document.context, info);
}

// With followOnly the primitive setter changes the value and the notice is posted by hand, which
// leaves the context's own processing out of the time. Otherwise the ordinary setter records the
// change and processPendingChanges() handles it at once, not at some later point outside the
// iteration. Neither form saves, so the file still has t1 unflagged for the next benchmark.
template <bool followOnly>
void BM_FlagOne(benchmark::State& state) {
    vorn_bench::OpenModelStore document(Document::shared().path());
    TQMLiveFetch* flagged = document.store->caches()->flaggedTaskFetch();
    // Counted while t1 is still unflagged; the check after the loop relies on that.
    NSUInteger before = flagged->objects()->count();
    Ref<VYVObject> task = document.object(TQMTaskEntityName, NS("t1"));
    bool on = false;
    for (auto _ : state) {
        // Flipping makes every iteration a real change: odd ones add the task to the fetch, even
        // ones remove it.
        on = !on;
        if (followOnly) {
            task->setPrimitiveValue_forKey(NSNumber::numberWithBool(on), TQMEffectiveFlaggedKey);
            announceUpdate(document, task);
        } else {
            task->setValue_forKey(NSNumber::numberWithBool(on), TQMEffectiveFlaggedKey);
            document.context->processPendingChanges();
        }
    }
    // The expected count depends on where the flipping stopped: after 3 iterations the task is
    // flagged and the count is before + 1, after 4 it is before again.
    if (flagged->objects()->count() != before + (on ? 1 : 0))
        fail("the flagged fetch did not follow");
}

void BM_FlagOneReselect(benchmark::State& state) {
    vorn_bench::OpenModelStore document(Document::shared().path());
    // The text is built and compiled once, ahead of the loop, so only running the query is timed.
    sqlite3_stmt* select = prepare(document, std::string("SELECT persistentIdentifier FROM Task WHERE ") + kFlagged);
    for (auto _ : state)
        stepAll(select);
    sqlite3_finalize(select);
}

template <bool followOnly>
void BM_MoveOne(benchmark::State& state) {
    vorn_bench::OpenModelStore document(Document::shared().path());
    TQMQualifiedRelationshipCacheManager* manager =
        document.store->caches()->contextToRemainingTasksInRemainingProjectsCacheManager();
    Ref<VYVObject> home = document.object(TQMContextEntityName, NS("c1"));
    Ref<VYVObject> work = document.object(TQMContextEntityName, NS("c2"));
    // Both caches are held through the loop, so that each move has one cache to leave and one to
    // enter.
    Ref<TQMQualifiedRelationshipCache> homeCache = manager->newCacheForSourceObject(home);
    Ref<TQMQualifiedRelationshipCache> workCache = manager->newCacheForSourceObject(work);
    NSUInteger homeCount = homeCache->objects()->count();
    // t1 starts in c1, as 1 % 100 is 1, so the first iteration moves it to c2 and later ones
    // alternate.
    Ref<VYVObject> task = document.object(TQMTaskEntityName, NS("t1"));
    bool atWork = false;
    for (auto _ : state) {
        atWork = !atWork;
        if (followOnly) {
            task->setPrimitiveValue_forKey(atWork ? work : home, TQMContextKey);
            announceUpdate(document, task);
        } else {
            task->setValue_forKey(atWork ? work : home, TQMContextKey);
            document.context->processPendingChanges();
        }
    }
    // After an odd number of moves the task is in c2 and the home cache must be one short: from
    // 100, say, to 99.
    if (homeCache->objects()->count() != homeCount - (atWork ? 1 : 0))
        fail("the caches did not follow");
}

void BM_MoveOneReselect(benchmark::State& state) {
    vorn_bench::OpenModelStore document(Document::shared().path());
    sqlite3_stmt* select =
        prepare(document, std::string("SELECT persistentIdentifier FROM Task WHERE context = ? AND ") + kRemaining);
    for (auto _ : state) {
        for (const char* context : {"c1", "c2"}) {
            sqlite3_bind_text(select, 1, context, -1, SQLITE_STATIC);
            stepAll(select);
        }
    }
    sqlite3_finalize(select);
}

// The sources that the save of a new database fills caches for.
template <class Fill>
void fillCaches(benchmark::State& state, Fill fill) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            // Each iteration needs a store whose caches are not yet filled, so a new one is opened
            // while the clock is stopped.
            vorn_bench::OpenModelStore document(Document::shared().path());
            state.ResumeTiming();
            fill(document);
            // Stops the clock before the inner scope closes, so that tearing down the store is not
            // counted.
            state.PauseTiming();
        }
        // The library expects a running timer when an iteration ends, since the next PauseTiming()
        // or the end of the loop stops it.
        state.ResumeTiming();
    }
}

void BM_BatchPopulation(benchmark::State& state) {
    fillCaches(state, [](vorn_bench::OpenModelStore& document) { document.context->_batchPopulateCaches(); });
}

void BM_FetchPerSource(benchmark::State& state) {
    fillCaches(state, [](vorn_bench::OpenModelStore& document) {
        TQMDataStoreCaches* caches = document.store->caches();
        std::vector<Ref<TQMQualifiedRelationshipCache>> filled;
        for (TQMQualifiedRelationshipCacheManager* manager :
             {caches->allFolderCacheManager(), caches->folderToActiveProjectInfoCacheManager(),
              caches->activeContextCacheManager(), caches->contextToRemainingTasksInRemainingProjectsCacheManager()}) {
            // The null source gets a cache too, besides those of the registered objects.
            filled.push_back(manager->newCacheForSourceObject(nullptr));
            for (const id& object : document.registered) {
                // The registered list mixes folders, contexts, projects and tasks, so each manager
                // picks out the objects of its own entity's class.
                if (object->isKindOfClass(manager->entity()->instanceClass()))
                    filled.push_back(manager->newCacheForSourceObject(object));
            }
        }
    });
}

// A context-mode perspective showing available actions, as its list fetches them, against the
// same WHERE run by hand, both in each iteration (PairedComparison.h).
void BM_PerspectiveFetch(benchmark::State& state) {
    vorn_bench::OpenModelStore document(Document::shared().path());
    // Built from the inside out: the filter setting goes under the context mode, that under the
    // mode states, and that, beside the chosen mode, under the view state. The mode chosen and the
    // mode the setting is filed under must be the same key.
    Ref<NSMutableDictionary> settings = NSMutableDictionary::dictionary();
    settings->setObject_forKey(NS("available"), TQMPerspectiveActionCompletionFilterKey);
    Ref<NSDictionary> modes = NSDictionary::dictionaryWithObject_forKey(settings, TQMPerspectiveContextMode);
    Ref<NSMutableDictionary> viewState = NSMutableDictionary::dictionary();
    viewState->setObject_forKey(TQMPerspectiveContextMode, TQMPerspectiveViewModeKey);
    viewState->setObject_forKey(modes, TQMPerspectiveViewModeStateKey);
    Ref<NSDictionary> value = NSDictionary::dictionaryWithObject_forKey(viewState, TQMPerspectiveViewStateKey);
    TQMPerspectiveWrapper* wrapper = document.context->perspectiveWrapper();
    wrapper->setObject_forKey(value, NS("bench"));
    TQMPerspective* perspective = wrapper->perspectiveForKey(NS("bench"));
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(document.store->model()->entityNamed(TQMTaskEntityName));
    sqlite3_stmt* select = prepare(document, kAvailableActionsWhere);
    // Both lambdas write these by reference, so after the run they hold the counts of the last
    // iteration.
    NSUInteger found = 0, expected = 0;
    auto ours = [&] {
        return vorn_bench::secondsOf([&] {
            // The predicate is asked for inside the timed span, so deriving it from the
            // perspective's settings counts towards the fetch.
            request->setPredicate(perspective->actionFilterPredicate());
            Ref<NSMutableArray> actions = document.context->executeFetchRequest_error(request, nullptr);
            // A failed fetch counts as 0, which the check at the end rejects.
            found = actions ? actions->count() : 0;
        });
    };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] { expected = stepAll(select); });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    sqlite3_finalize(select);
    // The projects on hold block their actions, so the count is the plain WHERE's, not every action.
    if (found == 0 || found != expected)
        fail("the perspective and the plain WHERE select different actions");
}

}  // namespace

// Manual time, because the two lambdas time themselves and both sides run within one iteration.
BENCHMARK(BM_PerspectiveFetch)->Name("PerspectiveFetch")->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);
BENCHMARK(BM_FlagOne<true>)->Name("FlagOneFollow")->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_FlagOne<false>)->Name("FlagOneEdit")->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_FlagOneReselect)->Name("FlagOneReselect")->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_MoveOne<true>)->Name("MoveOneFollow")->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_MoveOne<false>)->Name("MoveOneEdit")->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_MoveOneReselect)->Name("MoveOneReselect")->Unit(benchmark::kMicrosecond)->Repetitions(5);
// The iteration count is fixed because opening the store happens off the clock: left to choose,
// the library would go by the timed part alone and could repeat the costly opening many times.
BENCHMARK(BM_BatchPopulation)->Name("BatchPopulation")->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_FetchPerSource)->Name("FetchPerSource")->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

int main(int argc, char** argv) {
    // The benchmark names here must match those given to Name() above. Each reselect benchmark
    // serves as the baseline of two rows, the follow and the whole edit.
    return vorn_bench::runWithRatios(argc, argv, {
        {"flag one task, flagged live fetch follows", "FlagOneFollow", "FlagOneReselect", "SQLite re-select", 1.0},
        {"flag one task, whole edit with processing", "FlagOneEdit", "FlagOneReselect", "SQLite re-select", 1.0},
        {"move one task, two context caches follow", "MoveOneFollow", "MoveOneReselect", "SQLite re-select", 1.0},
        {"move one task, whole edit with processing", "MoveOneEdit", "MoveOneReselect", "SQLite re-select", 1.0},
        {"fill the caches of a new database", "BatchPopulation", "FetchPerSource", "one fetch per source", 2.0},
        {"context-mode perspective fetch of 10,000 actions", "PerspectiveFetch", "", "plain SQLite WHERE", 2.0},
    });
}
