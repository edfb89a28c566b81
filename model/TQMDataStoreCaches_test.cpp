/*
 * Checks a store's standing views twice over: that each is made once with the right identity, and
 * that each holds the right objects. Two tables of member-function pointers drive the first test,
 * so a row is enough to cover an accessor. The second test fills a store with objects that each
 * differ in a telling way, saves, then compares the keys found in each view with a list. The
 * fixture opens the store with its own live-fetch class before each test, which lets the first
 * test see which fetches follow that class and which ignore it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/TQMLiveFetch.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/Foundation/Class.h"

using namespace tqm_test;

namespace {

// Adds no behaviour: its class object alone tells a fetch made with the class given to the caches
// from one made with the base class. It has to derive from TQMLiveFetch, since the caches accept
// no other kind.
class CustomLiveFetch : public TQMLiveFetch {
    VORN_DECLARE_CLASS(CustomLiveFetch)
};
VORN_DEFINE_CLASS(CustomLiveFetch, TQMLiveFetch)

using ManagerAccessor = TQMQualifiedRelationshipCacheManager* (TQMDataStoreCaches::*)();
using FetchAccessor = TQMLiveFetch* (TQMDataStoreCaches::*)();

struct ManagerCase {
    ManagerAccessor accessor;
    // Holds just the ending; the test puts the common prefix before it. The fetch table below
    // spells its identifiers out in full, because the one for attachments is built differently
    // from the rest.
    const char* identifier;
    const char* entity;
    const char* relationship;
};

const ManagerCase kManagers[] = {
    {&TQMDataStoreCaches::allFolderCacheManager, "all_folders", "Folder", "children"},
    {&TQMDataStoreCaches::allContextCacheManager, "all_contexts", "Context", "children"},
    {&TQMDataStoreCaches::activeContextCacheManager, "active_contexts", "Context", "children"},
    {&TQMDataStoreCaches::allActionsInTaskCacheManager, "actions_in_task", "Task", "children"},
    {&TQMDataStoreCaches::folderToAllProjectInfoCacheManager, "projects_in_folder", "Folder", "projectInfos"},
    {&TQMDataStoreCaches::folderToActiveProjectInfoCacheManager, "active_projects_in_folder", "Folder", "projectInfos"},
    {&TQMDataStoreCaches::contextToRemainingTasksInRemainingProjectsCacheManager,
     "context_to_remaining_tasks_in_remaining_projects", "Context", "tasks"},
    {&TQMDataStoreCaches::contextToAvailableTasksInActiveProjectsCacheManager,
     "context_to_available_tasks_in_active_projects", "Context", "tasks"},
    {&TQMDataStoreCaches::contextToAllTasksInAllProjectsCacheManager, "context_to_all_tasks_in_all_projects",
     "Context", "tasks"},
};

struct FetchCase {
    FetchAccessor accessor;
    const char* identifier;
    const char* entity;
    // True where the fetch must be a plain TQMLiveFetch whatever class the caches were given, as
    // for due soon, overdue and flagged.
    bool ownClass;
};

const FetchCase kFetches[] = {
    {&TQMDataStoreCaches::inboxTaskFetch, "com.tarvelworks.vornix.live_fetch.inbox", "Task", false},
    {&TQMDataStoreCaches::flattenedInboxTaskFetch, "com.tarvelworks.vornix.live_fetch.flattened_inbox", "Task", false},
    {&TQMDataStoreCaches::assignableContainingProjectTaskFetch,
     "com.tarvelworks.vornix.live_fetch.assignable_containing_project_tasks", "Task", false},
    {&TQMDataStoreCaches::assignableProjectFetch, "com.tarvelworks.vornix.live_fetch.assignable_projects",
     "ProjectInfo", false},
    {&TQMDataStoreCaches::assignableContextFetch, "com.tarvelworks.vornix.live_fetch.assignable_contexts", "Context",
     false},
    {&TQMDataStoreCaches::emptyTasksFetch, "com.tarvelworks.vornix.live_fetch.empty_projects", "Task", false},
    {&TQMDataStoreCaches::activeSingletonProjectsFetch, "com.tarvelworks.vornix.live_fetch.active_singleton_projects",
     "ProjectInfo", false},
    {&TQMDataStoreCaches::activeFoldersFetch, "com.tarvelworks.vornix.live_fetch.active_folders", "Folder", false},
    {&TQMDataStoreCaches::attachmentsFetch, "com.tarvelworks.Vornix.document.attachments", "Attachment", false},
    {&TQMDataStoreCaches::dueSoonTaskFetch, "com.tarvelworks.vornix.live_fetch.dueSoon", "Task", true},
    {&TQMDataStoreCaches::overdueTaskFetch, "com.tarvelworks.vornix.live_fetch.overdue", "Task", true},
    {&TQMDataStoreCaches::flaggedTaskFetch, "com.tarvelworks.vornix.live_fetch.flagged", "Task", true},
};

}  // namespace

class TQMDataStoreCachesTest : public TQMStoreTest {
protected:
    void SetUp() override { openStore(CustomLiveFetch::classObject()); }
};

TEST_F(TQMDataStoreCachesTest, EachViewIsMadeOnceUnderItsName) {
    for (const ManagerCase& c : kManagers) {
        // The table holds pointers to member functions, so the call needs the raw pointer out of
        // the smart one and the parentheses around the whole selection.
        TQMQualifiedRelationshipCacheManager* manager = (caches.get()->*c.accessor)();
        ASSERT_TRUE(manager) << c.identifier;
        // A second request must give back the same pointer, not an equal manager made anew.
        EXPECT_EQ((caches.get()->*c.accessor)(), manager);
        EXPECT_EQ(std::string(manager->persistentIdentifier()->UTF8String()),
                  std::string("com.tarvelworks.Vornix.QRC.") + c.identifier);
        EXPECT_EQ(std::string(manager->entityName()->UTF8String()), c.entity) << c.identifier;
        EXPECT_EQ(std::string(manager->relationship()->name()->UTF8String()), c.relationship) << c.identifier;
    }
    for (const FetchCase& c : kFetches) {
        TQMLiveFetch* fetch = (caches.get()->*c.accessor)();
        ASSERT_TRUE(fetch) << c.identifier;
        EXPECT_EQ((caches.get()->*c.accessor)(), fetch);
        EXPECT_EQ(std::string(fetch->persistentIdentifier()->UTF8String()), c.identifier);
        EXPECT_EQ(std::string(fetch->entityName()->UTF8String()), c.entity) << c.identifier;
        // Compares class objects by address, so a CustomLiveFetch does not pass for a TQMLiveFetch
        // even though it derives from it.
        EXPECT_EQ(fetch->objectClass(),
                  c.ownClass ? TQMLiveFetch::classObject() : CustomLiveFetch::classObject()) << c.identifier;
    }
}

TEST_F(TQMDataStoreCachesTest, TheViewsSelectWhatTheListsShow) {
    auto date = NSDate::dateWithTimeIntervalSinceReferenceDate(1);
    auto active = std::pair<NSString*, id>{TQMEffectiveContainingProjectInfoActiveKey, yes()};
    auto remainingProject = std::pair<NSString*, id>{TQMEffectiveContainingProjectInfoRemainingKey, yes()};
    TQMContext* place = contextObject("place");
    // Inactive, so it belongs among all contexts but neither among the active nor the assignable
    // ones.
    contextObject("hidden", {{TQMActiveKey, no()}, {TQMEffectiveActiveKey, no()}});
    TQMFolder* shelf = folderObject("shelf");
    folderObject("dropped", {{TQMActiveKey, no()}, {TQMEffectiveActiveKey, no()}});
    TQMProjectInfo* singles = project("singles", {{TQMContainsSingletonActionsKey, yes()}});
    // Inactive but not done: it can still be assigned to, yet is missing from the active projects.
    TQMProjectInfo* held = project("held", {{TQMStatusKey, TQMStatusInactive}});
    project("finished", {{TQMStatusKey, TQMStatusDone}});
    // Only its folder is inactive. That keeps it out of the assignable projects, while the
    // folder-to-active-projects cache still lists it.
    project("stored", {{TQMFolderEffectiveActiveKey, no()}});
    Ref<TQMTask> root = cast<TQMTask>(singles->valueForKey(TQMTaskKey));
    root->setValue_forKey(yes(), TQMContainingProjectContainsSingletonsKey);
    root->setValue_forKey(yes(), TQMEffectiveContainingProjectInfoActiveKey);
    // Actions stand in a project, which the save would otherwise send them out of to the inbox.
    auto filed = std::pair<NSString*, id>{TQMParentKey, held->valueForKey(TQMTaskKey)};
    task("inbox", {{TQMInInboxKey, yes()}, {TQMEffectiveInInboxKey, yes()}, {TQMContextKey, place}});
    task("flagged", {active, remainingProject, {TQMEffectiveFlaggedKey, yes()}, {TQMContextKey, place},
                     {TQMParentKey, root}});
    // Flagged and in an active project like the task above, but waiting for a future start date,
    // and expected in no flagged list. Having no context, it stays out of the context caches too.
    task("flaggedLater", {active, filed, {TQMEffectiveFlaggedKey, yes()}, {TQMBlockedByFutureStartDateKey, yes()}});
    // The save derives due soon and overdue from the due dates of actions in active projects.
    NSTimeInterval now = make<NSDate>()->timeIntervalSinceReferenceDate();
    // The due dates are set from the present time because the save weighs them against the clock.
    // An hour either way leaves a wide margin: 3600 seconds ahead lands in due soon alone, 3600
    // seconds back in overdue alone.
    task("soon", {{TQMParentKey, root}, {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(now + 3600)}});
    task("late", {{TQMParentKey, root}, {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(now - 3600)}});
    // The name is replaced here, yet the expected list still says "blank": keysOf reports the
    // first argument, not the name.
    task("blank", {filed, {TQMNameKey, NS("")}});
    // Shares its context with "flagged" but has a completion date, so of the three context caches
    // only the one for all tasks holds it.
    task("completed", {active, filed, remainingProject, {TQMDateCompletedKey, date}, {TQMContextKey, place}});
    insert(TQMAttachmentEntityName, "file", {{TQMFolderKey, shelf}});
    ASSERT_TRUE(save());

    struct Case {
        // A function rather than a set, so each view is requested only when the loop reaches its
        // case.
        std::function<NSSet*()> objects;
        Keys expected;
    };
    // The accessor is captured by copy, since the parameter is gone by the time the returned
    // function runs.
    auto fetched = [&](FetchAccessor accessor) { return [this, accessor] { return (caches.get()->*accessor)()->objects(); }; };
    // A null source stands for the top level: with it the context manager gives the contexts that
    // have no parent.
    auto cached = [&](ManagerAccessor accessor, NSObject* source) {
        return [this, accessor, source] {
            return (caches.get()->*accessor)()->newCacheForSourceObject(source)->objects();
        };
    };
    const Case cases[] = {
        {fetched(&TQMDataStoreCaches::inboxTaskFetch), {"inbox"}},
        {fetched(&TQMDataStoreCaches::flattenedInboxTaskFetch), {"inbox"}},
        {fetched(&TQMDataStoreCaches::assignableContainingProjectTaskFetch),
         {"finished", "held", "singles", "stored"}},
        {fetched(&TQMDataStoreCaches::assignableProjectFetch), {"held", "singles"}},
        {fetched(&TQMDataStoreCaches::assignableContextFetch), {"place"}},
        {fetched(&TQMDataStoreCaches::emptyTasksFetch), {"blank"}},
        {fetched(&TQMDataStoreCaches::activeSingletonProjectsFetch), {"singles"}},
        {fetched(&TQMDataStoreCaches::activeFoldersFetch), {"shelf"}},
        {fetched(&TQMDataStoreCaches::attachmentsFetch), {"file"}},
        {fetched(&TQMDataStoreCaches::dueSoonTaskFetch), {"soon"}},
        {fetched(&TQMDataStoreCaches::overdueTaskFetch), {"late"}},
        {fetched(&TQMDataStoreCaches::flaggedTaskFetch), {"flagged"}},
        {cached(&TQMDataStoreCaches::activeContextCacheManager, nullptr), {"place"}},
        {cached(&TQMDataStoreCaches::allContextCacheManager, nullptr), {"hidden", "place"}},
        {cached(&TQMDataStoreCaches::allActionsInTaskCacheManager, root), {"flagged", "late", "soon"}},
        {cached(&TQMDataStoreCaches::folderToAllProjectInfoCacheManager, nullptr),
         {"finished", "held", "singles", "stored"}},
        {cached(&TQMDataStoreCaches::folderToActiveProjectInfoCacheManager, nullptr), {"singles", "stored"}},
        // The inbox counts as an active project while the setting "InboxIsActive" is on.
        {cached(&TQMDataStoreCaches::contextToRemainingTasksInRemainingProjectsCacheManager, place),
         {"flagged", "inbox"}},
        {cached(&TQMDataStoreCaches::contextToAvailableTasksInActiveProjectsCacheManager, place),
         {"flagged", "inbox"}},
        {cached(&TQMDataStoreCaches::contextToAllTasksInAllProjectsCacheManager, place),
         {"completed", "flagged", "inbox"}},
    };
    // The number in a failure counts from 0 in the order above: 0 to 11 are the live fetches and
    // 12 to 19 the managers, so "case 12" is the active contexts.
    for (size_t index = 0; index < std::size(cases); ++index)
        EXPECT_EQ(keysOf(cases[index].objects()), cases[index].expected) << "case " << index;
    // These are root tasks, not projects, yet they give the same keys as case 3. The set is
    // narrower than case 2, which also has "finished" and "stored".
    EXPECT_EQ(keysOf(caches->assignableProjectTaskSet().get()), (Keys{"held", "singles"}));
    EXPECT_EQ(keysOf(caches->activeFoldersSet().get()), Keys{"shelf"});
}
