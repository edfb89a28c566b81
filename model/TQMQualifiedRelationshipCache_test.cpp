/*
 * Checks that the relationship caches handed out by one manager stay in step with an editing
 * context backed by a test store. A typical case saves some objects, asks a manager for the caches
 * of a few sources, attaches recorders and then edits the objects. The edits reach the caches once
 * pending changes are processed, so the expectations come after that call. Membership is compared
 * by object keys, notifications as "+key" and "-key" strings, and fetching by counting selects.
 * Cases about ageing replace the time with a virtual clock and save, since unused caches are
 * dropped at a save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/NSSortDescriptor.h"
#include "platform/Foundation/VirtualClock.h"

using namespace tqm_test;

// Adds to the store fixture a factory for the manager that most cases share; every call builds a
// separate manager with no caches yet.
class TQMRelationshipCacheTest : public TQMStoreTest {
protected:
    // Tasks of a context that are not completed (required), and not flagged (filter).
    Ref<TQMQualifiedRelationshipCacheManager> openTasksManager() {
        // Comparing the completion date with null makes an unset date the required condition, so
        // setting any date takes a task out.
        return make<TQMQualifiedRelationshipCacheManager>()
            ->initWithEditingContext_entityName_relationshipKey_requiredPredicate_filterPredicate_persistentIdentifier(
                context, TQMContextEntityName, TQMTasksKey, VYVKeyPathEqualToValue(TQMDateCompletedKey, nullptr),
                VYVKeyPathIsFalse(TQMFlaggedKey), NS("test.open_tasks"));
    }
};

TEST_F(TQMRelationshipCacheTest, AMovedTaskLeavesOneContextAndEntersTheOtherInOneChange) {
    TQMContext* home = contextObject("home");
    TQMContext* work = contextObject("work");
    TQMTask* call = task("call", {{TQMContextKey, home}});
    task("mail", {{TQMContextKey, home}});
    ASSERT_TRUE(save());
    Ref<TQMQualifiedRelationshipCacheManager> manager = openTasksManager();
    Ref<TQMQualifiedRelationshipCache> homeCache = manager->newCacheForSourceObject(home);
    Ref<TQMQualifiedRelationshipCache> workCache = manager->newCacheForSourceObject(work);
    EXPECT_EQ(keysOf(homeCache->objects()), (Keys{"call", "mail"}));
    // The recorders are attached after both fetches, so their lists start empty and hold only what
    // the later edits cause.
    ChangeRecorder homeChanges, workChanges;
    homeChanges.observe(homeCache, NS("objects"));
    workChanges.observe(workCache, NS("objects"));

    // Only the task's own side of the relationship is set; home's cache has to learn of its loss
    // although the task no longer points to home.
    call->setValue_forKey(work, TQMContextKey);
    context->processPendingChanges();
    EXPECT_EQ(homeChanges.changes, std::vector<std::string>{"-call"});
    EXPECT_EQ(workChanges.changes, std::vector<std::string>{"+call"});
    EXPECT_EQ(keysOf(workCache->objects()), Keys{"call"});

    // By now only work's cache holds the task, so the removal must be found there and adds one
    // entry to that recorder.
    ASSERT_TRUE(context->deleteObject_error(call, nullptr));
    context->processPendingChanges();
    EXPECT_EQ(workChanges.changes, (std::vector<std::string>{"+call", "-call"}));
}

// Many changes at once against several caches: each cache hears of exactly the objects it gains
// or loses, whichever way the manager finds them.
TEST_F(TQMRelationshipCacheTest, ManySimultaneousChangesReachOnlyTheCachesTheyConcern) {
    TQMContext* home = contextObject("home");
    TQMContext* work = contextObject("work");
    TQMContext* shop = contextObject("shop");
    // This context never gets a cache, so a task moved to it should leave its old cache and enter
    // none.
    TQMContext* uncached = contextObject("uncached");
    TQMContext* idle = contextObject("idle");
    std::map<std::string, TQMTask*> tasks;
    for (auto [name, place] : std::vector<std::pair<const char*, TQMContext*>>{
             {"h1", home}, {"h2", home}, {"h3", home}, {"w1", work}, {"w2", work}, {"s1", shop}, {"s2", shop}})
        tasks[name] = task(name, {{TQMContextKey, place}});
    ASSERT_TRUE(save());
    Ref<TQMQualifiedRelationshipCacheManager> manager = openTasksManager();
    std::map<std::string, Ref<TQMQualifiedRelationshipCache>> cachesByName;
    // The recorders live inside a std::map, whose elements keep their address while others are
    // added, so one that is already observing is not moved.
    std::map<std::string, ChangeRecorder> changes;
    for (auto [name, place] : std::vector<std::pair<std::string, TQMContext*>>{
             {"home", home}, {"work", work}, {"shop", shop}, {"idle", idle}}) {
        cachesByName[name] = manager->newCacheForSourceObject(place);
        changes[name].observe(cachesByName[name], NS("objects"));
    }

    // Six edits are gathered before a single processing pass. For example, h1 gives home "-h1" and
    // work "+h1", while h2 gives only "-h2" because its new context has no cache.
    tasks["h1"]->setValue_forKey(work, TQMContextKey);
    tasks["h2"]->setValue_forKey(uncached, TQMContextKey);
    // A completion date fails the required predicate, so h3 leaves home's cache although its
    // context is unchanged.
    tasks["h3"]->setValue_forKey(NSDate::date(), TQMDateCompletedKey);
    // The flag fails only the filter, which is not applied to a change of a member: w1 stays in
    // work's cache and causes no entry.
    tasks["w1"]->setValue_forKey(yes(), TQMFlaggedKey);
    tasks["w2"]->setValue_forKey(shop, TQMContextKey);
    // The task becomes one without a source. No cache was made for the null source, so only shop
    // hears of it.
    tasks["s1"]->setValue_forKey(nullptr, TQMContextKey);
    context->processPendingChanges();
    // The changed objects come in no particular order.
    auto sorted = [&](const std::string& name) {
        std::vector<std::string> heard = changes[name].changes;
        // '+' sorts before '-' in ASCII, which is why additions come first in the expected lists.
        std::sort(heard.begin(), heard.end());
        return heard;
    };
    EXPECT_EQ(sorted("home"), (std::vector<std::string>{"-h1", "-h2", "-h3"}));
    EXPECT_EQ(sorted("work"), (std::vector<std::string>{"+h1", "-w2"}));
    EXPECT_EQ(sorted("shop"), (std::vector<std::string>{"+w2", "-s1"}));
    EXPECT_EQ(sorted("idle"), std::vector<std::string>{});
    EXPECT_EQ(keysOf(cachesByName["home"]->objects()), Keys{});
    // Work began with w1 and w2, gained h1 and lost w2; the flagged w1 is still counted.
    EXPECT_EQ(keysOf(cachesByName["work"]->objects()), (Keys{"h1", "w1"}));
    EXPECT_EQ(keysOf(cachesByName["shop"]->objects()), (Keys{"s2", "w2"}));

    // These four are all the remaining members of the work and shop caches, including two that
    // arrived by a move, so both must end up empty.
    for (const char* name : {"h1", "w1", "s2", "w2"})
        ASSERT_TRUE(context->deleteObject_error(tasks[name], nullptr));
    context->processPendingChanges();
    EXPECT_EQ(keysOf(cachesByName["work"]->objects()), Keys{});
    EXPECT_EQ(keysOf(cachesByName["shop"]->objects()), Keys{});
}

TEST_F(TQMRelationshipCacheTest, TheFilterWaitsForARequestWhileTheRequiredPredicateActsAtOnce) {
    TQMContext* home = contextObject("home");
    TQMTask* call = task("call", {{TQMContextKey, home}});
    TQMTask* mail = task("mail", {{TQMContextKey, home}});
    ASSERT_TRUE(save());
    Ref<TQMQualifiedRelationshipCacheManager> manager = openTasksManager();
    Ref<TQMQualifiedRelationshipCache> cache = manager->newCacheForSourceObject(home);

    // The task now fails the filter but still passes the required predicate, so processing the
    // change must leave it in the cache.
    call->setValue_forKey(yes(), TQMFlaggedKey);
    context->processPendingChanges();
    EXPECT_EQ(keysOf(cache->objects()), (Keys{"call", "mail"}));
    mail->setValue_forKey(NSDate::date(), TQMDateCompletedKey);
    context->processPendingChanges();
    EXPECT_EQ(keysOf(cache->objects()), Keys{"call"});
    // The request makes the caches apply the filter again before the next line reads them; call,
    // flagged earlier, drops out here.
    context->postDelayedFilteringRequest();
    EXPECT_EQ(keysOf(cache->objects()), Keys{});

    // An inserted object must pass the filter at once.
    task("flagged", {{TQMContextKey, home}, {TQMFlaggedKey, yes()}});
    // Two tasks are inserted in one pass and differ only in the flag, so the filter alone decides
    // that plain enters and flagged does not.
    task("plain", {{TQMContextKey, home}});
    context->processPendingChanges();
    EXPECT_EQ(keysOf(cache->objects()), Keys{"plain"});
}

TEST_F(TQMRelationshipCacheTest, CachesAreMadeOnRequestAndFetchOnce) {
    TQMContext* home = contextObject("home");
    ASSERT_TRUE(save());
    Ref<TQMQualifiedRelationshipCacheManager> manager = openTasksManager();
    // A new task reads its default settings; the count starts after that.
    task("call", {{TQMContextKey, home}});
    QueryCounter queries(store->database());
    context->processPendingChanges();
    EXPECT_EQ(queries.selects, 0) << "an insertion for a source without a cache makes none";

    // The task is still unsaved, yet it must be in the result of this one select.
    Ref<TQMQualifiedRelationshipCache> cache = manager->newCacheForSourceObject(home);
    EXPECT_EQ(queries.selects, 1);
    EXPECT_EQ(keysOf(cache->objects()), Keys{"call"});
    // Asking again returns the same cache object, and reading all objects through the manager uses
    // it too, so the count stays at 1.
    EXPECT_EQ(manager->newCacheForSourceObject(home), cache);
    EXPECT_EQ(keysOf(manager->allObjectsForSourceObject(home).get()), Keys{"call"});
    EXPECT_EQ(queries.selects, 1);
}

// Caches filled together hold what each would have fetched, unsaved changes included, and follow
// later changes like fetched ones.
TEST_F(TQMRelationshipCacheTest, CachesPreparedTogetherFetchOnceAndHoldWhatEachWouldFetch) {
    TQMContext* home = contextObject("home");
    TQMContext* work = contextObject("work");
    TQMContext* shop = contextObject("shop");
    TQMContext* idle = contextObject("idle");
    TQMTask* call = task("call", {{TQMContextKey, home}});
    task("mail", {{TQMContextKey, home}});
    task("milk", {{TQMContextKey, shop}, {TQMFlaggedKey, yes()}});
    task("bread", {{TQMContextKey, shop}, {TQMDateCompletedKey, NSDate::date()}});
    task("eggs", {{TQMContextKey, shop}});
    ASSERT_TRUE(save());
    // This task is not saved before the caches are filled, so the shared fetch has to take account
    // of objects the database does not hold yet.
    task("report", {{TQMContextKey, work}});
    context->processPendingChanges();
    Ref<TQMQualifiedRelationshipCacheManager> manager = openTasksManager();
    // Shop's cache is made before the counter starts, so its own select is not counted and the
    // preparation meets a source that already has a cache.
    Ref<TQMQualifiedRelationshipCache> shopFetched = manager->newCacheForSourceObject(shop);

    QueryCounter queries(store->database());
    // Home is listed twice and shop is already cached, so home, work and idle are the sources left
    // to fill, with one select for all three.
    manager->prepareCachesForSourceObjects(NSArray::arrayWithObjects({home, work, shop, idle, home}));
    EXPECT_EQ(queries.selects, 1);
    // Of shop's three tasks, milk fails the filter and bread the required predicate, leaving eggs.
    // Idle has no tasks but must still get a cache, or asking for it below would cost another
    // select.
    const std::pair<TQMContext*, Keys> expected[] = {
        {home, Keys{"call", "mail"}}, {work, Keys{"report"}}, {shop, Keys{"eggs"}}, {idle, Keys{}}};
    for (const auto& [place, keys] : expected)
        EXPECT_EQ(keysOf(manager->newCacheForSourceObject(place)->objects()), keys) << keyOf(place);
    EXPECT_EQ(manager->newCacheForSourceObject(shop), shopFetched) << "a cache already there stays";
    // The count is still 1 after asking for all four caches, so each was found already filled.
    EXPECT_EQ(queries.selects, 1);

    Ref<TQMQualifiedRelationshipCache> homeCache = manager->newCacheForSourceObject(home);
    Ref<TQMQualifiedRelationshipCache> idleCache = manager->newCacheForSourceObject(idle);
    ChangeRecorder homeChanges, idleChanges;
    homeChanges.observe(homeCache, NS("objects"));
    idleChanges.observe(idleCache, NS("objects"));
    // The move goes from a prepared cache with members to a prepared empty one, so both the loss
    // and the gain are checked.
    call->setValue_forKey(idle, TQMContextKey);
    context->processPendingChanges();
    EXPECT_EQ(homeChanges.changes, std::vector<std::string>{"-call"});
    EXPECT_EQ(idleChanges.changes, std::vector<std::string>{"+call"});
    homeChanges.stop();
    idleChanges.stop();
}

TEST_F(TQMRelationshipCacheTest, TheTopLevelIsTheNullSource) {
    TQMFolder* shelf = folderObject("shelf");
    folderObject("inner", {{TQMParentKey, shelf}});
    folderObject("other");
    ASSERT_TRUE(save());
    TQMQualifiedRelationshipCacheManager* folders = caches->allFolderCacheManager();
    // Folders without a parent belong to the null source; inner has one and appears only under
    // shelf.
    EXPECT_EQ(keysOf(folders->allObjectsForSourceObject(nullptr).get()), (Keys{"other", "shelf"}));
    EXPECT_EQ(keysOf(folders->allObjectsForSourceObject(shelf).get()), Keys{"inner"});
    // The order is descending by name, so shelf comes before other.
    Ref<NSArray> sorted = folders->allObjectsForSourceObject_sortedUsingDescriptors(
        nullptr, NSArray::arrayWithObject(NSSortDescriptor::sortDescriptorWithKey_ascending(TQMNameKey, false)));
    EXPECT_EQ(keyOf(sorted->objectAtIndex(0)), "shelf");
}

TEST_F(TQMRelationshipCacheTest, UnusedCachesWithoutObserversGoAfterAMinute) {
    VirtualClock clock(1000);
    TQMContext* home = contextObject("home");
    TQMContext* work = contextObject("work");
    ASSERT_TRUE(save());
    Ref<TQMQualifiedRelationshipCacheManager> manager = openTasksManager();
    Ref<TQMQualifiedRelationshipCache> watchedCache = manager->newCacheForSourceObject(home);
    // Only the manager may hold the idle cache: the pointer kept here is compared, never used.
    TQMQualifiedRelationshipCache* idleCache = nullptr;
    {
        // The inner scope releases this reference at its end, leaving the manager's list to keep
        // the cache alive.
        Ref<TQMQualifiedRelationshipCache> made = manager->newCacheForSourceObject(work);
        idleCache = made;
    }
    ChangeRecorder watcher;
    watcher.observe(watchedCache, NS("objects"));

    // Exactly 60 seconds is not yet too old. Renaming home gives the save something to write
    // without changing any task.
    clock.advance(60);
    home->setValue_forKey(NS("Home"), TQMNameKey);
    ASSERT_TRUE(save());
    // Besides checking the pointer, this call touches the cache, so its minute starts again at
    // 1060.
    EXPECT_EQ(manager->newCacheForSourceObject_deferFetching(work, true).get(), idleCache) << "still in use at 60 s";

    // The clock now stands at 1121, which is 61 seconds after the last touch, and the next save
    // lets the cache go.
    clock.advance(61);
    home->setValue_forKey(NS("At home"), TQMNameKey);
    QueryCounter queries(store->database());
    ASSERT_TRUE(save());
    EXPECT_EQ(manager->newCacheForSourceObject(home).get(), watchedCache);
    // The select count shows that the cache is new; comparing pointers could mislead, since a new
    // cache may be allocated at the old address.
    Ref<TQMQualifiedRelationshipCache> fresh = manager->newCacheForSourceObject(work);
    EXPECT_EQ(queries.selects, 1) << "the idle cache went and its source fetched anew";
    EXPECT_TRUE(fresh->hasCachedObjects());
}

// The manager knows which caches hold each object: a cache that has gone must drop out of that,
// or the next change of one of its objects would reach it.
TEST_F(TQMRelationshipCacheTest, AnObjectOfACacheThatWentReachesOnlyTheCachesThatHoldItNow) {
    VirtualClock clock(1000);
    TQMContext* home = contextObject("home");
    TQMContext* work = contextObject("work");
    TQMTask* call = task("call", {{TQMContextKey, work}});
    ASSERT_TRUE(save());
    Ref<TQMQualifiedRelationshipCacheManager> manager = openTasksManager();
    Ref<TQMQualifiedRelationshipCache> homeCache = manager->newCacheForSourceObject(home);
    // The temporary reference ends with this statement, so nothing in the test keeps work's cache
    // alive when the save drops it.
    EXPECT_EQ(keysOf(manager->newCacheForSourceObject(work)->objects()), Keys{"call"});
    clock.advance(61);
    home->setValue_forKey(NS("Home"), TQMNameKey);
    ASSERT_TRUE(save());

    ChangeRecorder homeChanges;
    homeChanges.observe(homeCache, NS("objects"));
    // The task moves away from a source whose cache is gone, so home's gain is the only change to
    // report.
    call->setValue_forKey(home, TQMContextKey);
    context->processPendingChanges();
    EXPECT_EQ(homeChanges.changes, std::vector<std::string>{"+call"});
    // The move is not saved yet, but the new fetch for work must already leave the task out.
    Ref<TQMQualifiedRelationshipCache> workAgain = manager->newCacheForSourceObject(work);
    EXPECT_EQ(keysOf(workAgain->objects()), Keys{});
    // Home's cache is the only holder, and its recorder must show exactly one removal.
    ASSERT_TRUE(context->deleteObject_error(call, nullptr));
    context->processPendingChanges();
    EXPECT_EQ(homeChanges.changes, (std::vector<std::string>{"+call", "-call"}));
    homeChanges.stop();
}

TEST_F(TQMRelationshipCacheTest, AResetEmptiesEveryCacheAndFillsItAgain) {
    TQMContext* home = contextObject("home");
    task("call", {{TQMContextKey, home}});
    ASSERT_TRUE(save());
    Ref<TQMQualifiedRelationshipCacheManager> manager = openTasksManager();
    Ref<TQMQualifiedRelationshipCache> cache = manager->newCacheForSourceObject(home);
    ChangeRecorder changes;
    changes.observe(cache, NS("objects"));
    context->reset();
    // The same cache object stays in use, so its recorder remains attached and sees the removal
    // first and then the refill.
    EXPECT_EQ(changes.changes, (std::vector<std::string>{"-call", "+call"}));
    changes.stop();
}

TEST_F(TQMRelationshipCacheTest, AFailedFetchKeepsTheObjectsAndRecordsTheError) {
    TQMContext* home = contextObject("home");
    task("call", {{TQMContextKey, home}});
    ASSERT_TRUE(save());
    Ref<TQMQualifiedRelationshipCacheManager> manager = openTasksManager();
    Ref<TQMQualifiedRelationshipCache> cache = manager->newCacheForSourceObject(home);
    ChangeRecorder errors;
    errors.observe(cache, NS("lastError"));
    // Without its table the next fetch of tasks must fail, while the objects already in the cache
    // remain in memory.
    ASSERT_TRUE(store->database()->executeSQLWithoutResults_error(NS("DROP TABLE Task"), nullptr));
    cache->refetch();
    EXPECT_TRUE(cache->lastError());
    EXPECT_EQ(keysOf(cache->objects()), Keys{"call"});
    // One failed fetch reports one change of the error.
    EXPECT_EQ(errors.changes.size(), 1u);
    errors.stop();
}

TEST_F(TQMRelationshipCacheTest, AManagerNeedsAToManyRelationshipOfAKnownEntity) {
    // The initializer returns a null reference when it refuses its arguments, and that converts to
    // false in the expectations.
    auto make_ = [&](NSString* entity, NSString* key) {
        return make<TQMQualifiedRelationshipCacheManager>()
            ->initWithEditingContext_entityName_relationshipKey_persistentIdentifier(context, entity, key, NS("x"));
    };
    EXPECT_TRUE(make_(TQMContextEntityName, TQMTasksKey));
    EXPECT_FALSE(make_(NS("Nothing"), TQMTasksKey));
    EXPECT_FALSE(make_(TQMContextEntityName, TQMParentKey));
    EXPECT_FALSE(make_(TQMContextEntityName, NS("nothing")));
}

// A manager that goes while its caches and the objects live on leaves nothing registered.
TEST_F(TQMRelationshipCacheTest, AnInvalidatedManagerLetsItsCachesBe) {
    TQMContext* home = contextObject("home");
    TQMTask* call = task("call", {{TQMContextKey, home}});
    ASSERT_TRUE(save());
    Ref<TQMQualifiedRelationshipCacheManager> manager = openTasksManager();
    Ref<TQMQualifiedRelationshipCache> cache = manager->newCacheForSourceObject(home);
    // This drops the test's only reference to the manager, while the cache lives on through its
    // own.
    manager = nullptr;
    EXPECT_FALSE(cache->manager());
    // With a manager, this edit would remove call and the insertion below would add mail; the
    // cache must do neither.
    call->setValue_forKey(nullptr, TQMContextKey);
    task("mail", {{TQMContextKey, home}});
    context->processPendingChanges();
    context->postDelayedFilteringRequest();
    ASSERT_TRUE(save());
    context->reset();
    // The change, the filter request, the save and the reset have all passed without altering the
    // members.
    EXPECT_EQ(keysOf(cache->objects()), Keys{"call"});
    // Both calls must also be harmless on a cache whose manager is gone; the case only requires
    // that they return.
    cache->refetch();
    cache->refilter();
}
