/*
 * Checks the loaded task model against tables written out by hand, then checks how objects built
 * on it behave. The first group asks TQMModel() for its entities and compares classes, keys,
 * derived names, delete rules and status words. The TQMModelObjects group works in a store
 * supplied by TQMStoreTest: it builds objects, saves, changes them and reads back values,
 * references, dates and save notifications. The shared model lasts for the whole process, so the
 * check of a failed load runs in a child process.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/NSObject+TQMExtensions.h"
#include "model/TQMAttachment.h"
#include "model/TQMModel.h"
#include "model/TQMPerspective.h"
#include "model/TQMSetting.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "object-database/VYVAttribute.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVRelationship.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNotificationCenter.h"

using namespace tqm_test;

namespace {

using Names = std::set<std::string>;

// Copies a set of NSString objects into sorted std::string values, so that comparisons go by text
// and a failure prints readable names.
Names namesOf(NSSet* set) {
    Names names;
    for (const id& name : *set)
        names.insert(cast<NSString>(name)->UTF8String());
    return names;
}

// Union. The left side is taken by value, so the shared constants below stay unchanged.
Names operator+(Names a, const Names& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// Difference; a name that is absent is passed over without error. The two operators have equal
// precedence and run from left to right, so a + b - c removes c from the union.
Names operator-(Names a, const Names& b) {
    for (const std::string& name : b)
        a.erase(name);
    return a;
}

VYVEntity* entityNamed(NSString* name) {
    TQMUseSourceTreeResources();
    VYVModel* model = TQMModel();
    return model ? model->entityNamed(name) : nullptr;
}

// Derived by the class operations of TQMNamedObject, hence shared by tasks, contexts and folders.
const Names kNamed = {"rankPath", "hierarchicalName"};
const Names kTree = {"childrenCount"};
// Written out as literals rather than taken from the key constants, so that a misspelt constant
// shows up as a difference.
const Names kTaskDerived = {"containingProjectInfo", "nextTaskOfProjectInfo", "childrenCountAvailable",
                            "childrenCountCompleted", "hasCompletedDescendant", "hasFlaggedTaskInTree",
                            "minimumEstimateInTree", "maximumEstimateInTree", "hasUnestimatedLeafTaskInTree",
                            "blocked", "blockedByFutureStartDate", "isDueSoon", "isOverdue", "containsNextTask",
                            "containingProjectContainsSingletons", "effectiveDateToStart", "effectiveDateDue",
                            "effectiveFlagged", "effectiveInInbox", "effectiveContainingProjectInfoActive",
                            "effectiveContainingProjectInfoRemaining"};
const Names kProjectDerived = {"minimumDueDate", "numberOfOverdueTasks", "numberOfDueSoonTasks",
                               "numberOfAvailableTasks", "numberOfRemainingTasks", "folderEffectiveActive",
                               "taskDateToStart", "taskBlocked", "taskBlockedByFutureStartDate", "nextTask"};
const Names kContextCounts = {"remainingTaskCount", "availableTaskCount", "localNumberOfDueSoonTasks",
                              "localNumberOfOverdueTasks", "totalNumberOfDueSoonTasks", "totalNumberOfOverdueTasks"};
const Names kFolderCounts = {"numberOfDueSoonTasks", "numberOfOverdueTasks", "numberOfAvailableTasks"};

}  // namespace

// The table fixes the class and key of each entity; the count of 7 afterwards rules out an eighth
// entity that the table would not notice.
TEST(TQMModel, LoadsTheSevenEntitiesWithTheirClassesAndKeys) {
    struct Case {
        NSString* entity;
        Class* instanceClass;
        const char* primaryKey;
    };
    const Case cases[] = {
        {TQMTaskEntityName, TQMTask::classObject(), "persistentIdentifier"},
        {TQMProjectInfoEntityName, TQMProjectInfo::classObject(), "pk"},
        {TQMContextEntityName, TQMContext::classObject(), "persistentIdentifier"},
        {TQMFolderEntityName, TQMFolder::classObject(), "persistentIdentifier"},
        {TQMAttachmentEntityName, TQMAttachment::classObject(), "persistentIdentifier"},
        {TQMSettingEntityName, TQMSetting::classObject(), "persistentIdentifier"},
        {TQMPerspectiveEntityName, TQMPerspective::classObject(), "persistentIdentifier"},
    };
    for (const Case& c : cases) {
        VYVEntity* entity = entityNamed(c.entity);
        ASSERT_TRUE(entity) << c.entity->UTF8String();
        EXPECT_EQ(entity->instanceClass(), c.instanceClass) << c.entity->UTF8String();
        EXPECT_EQ(entity->primaryKeyAttribute()->name()->UTF8String(), c.primaryKey);
        EXPECT_EQ(entity->primaryKeyAttribute()->type(), VYVAttributeTypeString);
    }
    EXPECT_EQ(TQMModel()->entitiesByName()->count(), 7u);
    EXPECT_EQ(TQMModel(), TQMModel());
    // The model's names are the program's constants, so names compare by identity.
    EXPECT_EQ(entityNamed(TQMTaskEntityName)->propertyNamed(NS("flagged"))->name(), TQMFlaggedKey);
    // EXPECT_EQ compares the two pointers here, so an equal string at another address would fail.
    EXPECT_EQ(entityNamed(TQMFolderEntityName)->propertyNamed(NS("projectInfos"))->name(), TQMProjectInfosKey);
}

// The derived and the non-date-modifying names nearly coincide, and the differences are what
// matters here. rank, parent and folder are set directly yet do not move the date, while children,
// and projectInfos of a folder, are derived yet do.
TEST(TQMModel, DerivedAndNonDateModifyingNamesFollowTheClassChain) {
    struct Case {
        NSString* entity;
        Names derived;
        Names nonDateModifying;
    };
    // 2 + 2 + 1 + 21 names, 26 in all. The non-date-modifying set in the table adds rank and
    // parent and drops children, which makes 27.
    const Names taskDerived = Names{"children", "attachments"} + kNamed + kTree + kTaskDerived;
    const Names projectDerived = Names{"containedTasks"} + kProjectDerived;
    const Names contextDerived =
        Names{"children", "attachments", "tasks", "effectiveActive"} + kNamed + kTree + kContextCounts;
    // Ten names, and the non-date-modifying set has ten as well: two are added, and children and
    // projectInfos are dropped.
    const Names folderDerived =
        Names{"children", "attachments", "projectInfos", "effectiveActive"} + kNamed + kTree + kFolderCounts;
    const Case cases[] = {
        {TQMTaskEntityName, taskDerived, taskDerived + Names{"rank", "parent"} - Names{"children"}},
        {TQMProjectInfoEntityName, projectDerived, projectDerived + Names{"folder"}},
        {TQMContextEntityName, contextDerived, contextDerived + Names{"rank", "parent"} - Names{"children"}},
        {TQMFolderEntityName, folderDerived,
         folderDerived + Names{"rank", "parent"} - Names{"children", "projectInfos"}},
        {TQMAttachmentEntityName, {"containingTransactionHint"}, {"containingTransactionHint"}},
        {TQMSettingEntityName, {}, {}},
        {TQMPerspectiveEntityName, {"attachments"}, {"attachments"}},
    };
    for (const Case& c : cases) {
        VYVEntity* entity = entityNamed(c.entity);
        ASSERT_TRUE(entity);
        EXPECT_EQ(namesOf(entity->derivedPropertyNameSet()), c.derived) << c.entity->UTF8String();
        EXPECT_EQ(namesOf(entity->nonDateModifyingPropertyNameSet()), c.nonDateModifying) << c.entity->UTF8String();
    }
    // The sizes guard the tables themselves: a literal listed twice would be merged silently by
    // the set.
    EXPECT_EQ(kTaskDerived.size(), 21u);
    EXPECT_EQ(kProjectDerived.size(), 10u);
}

// Contexts and folders nullify, so deleting one clears the references to it. Tasks cascade to
// their children, and a task and its project info cascade to each other, so deleting either one
// deletes both.
TEST(TQMModel, DeletingAContextOrFolderKeepsWhatItHeld) {
    struct Case {
        NSString* entity;
        const char* relationship;
        int32_t rule;
    };
    const Case cases[] = {
        {TQMContextEntityName, "children", VYVDeleteRuleNullify},
        {TQMContextEntityName, "tasks", VYVDeleteRuleNullify},
        {TQMFolderEntityName, "children", VYVDeleteRuleNullify},
        {TQMFolderEntityName, "projectInfos", VYVDeleteRuleNullify},
        {TQMTaskEntityName, "children", VYVDeleteRuleCascade},
        {TQMTaskEntityName, "projectInfo", VYVDeleteRuleCascade},
        {TQMProjectInfoEntityName, "task", VYVDeleteRuleCascade},
        {TQMPerspectiveEntityName, "attachments", VYVDeleteRuleCascade},
    };
    for (const Case& c : cases) {
        auto* relationship = cast<VYVRelationship>(
            entityNamed(c.entity)->relationshipsByName()->objectForKey(NSString::stringWithUTF8String(c.relationship)));
        ASSERT_TRUE(relationship) << c.relationship;
        EXPECT_EQ(relationship->deleteRule(), c.rule) << c.entity->UTF8String() << "." << c.relationship;
    }
}

TEST(TQMModel, ForwardedTaskKeysAreTheTaskAttributesAndSixComputedKeys) {
    TQMUseSourceTreeResources();
    NSArray* keys = TQMForwardedTaskKeys();
    ASSERT_TRUE(keys);
    VYVEntity* task = entityNamed(TQMTaskEntityName);
    // The count is taken from the array, where a key listed twice would show; the set comparisons
    // below would hide it.
    EXPECT_EQ(keys->count(), task->attributesByName()->count() + 6);
    Names expected = {"estimatedTimeSpan", "flaggedEffectiveBooleanState", "repeats", "noteXMLElement",
                      "noteExists", "plainTextNote"};
    for (const auto& entry : *task->attributesByName())
        expected.insert(cast<NSString>(entry.key)->UTF8String());
    EXPECT_EQ(namesOf(NSSet::setWithArray(keys)), expected);
    EXPECT_EQ(namesOf(TQMForwardedTaskKeySet()), expected);
    // context is a relationship of the task, not an attribute, so a project info does not forward
    // it.
    EXPECT_FALSE(TQMForwardedTaskKeySet()->containsObject(NS("context")));
}

TEST(TQMModel, StatusChoicesNarrowForContextsAndFolders) {
    // Joining the words checks their order as well as their presence.
    auto words = [](NSArray* statuses) { return std::string(statuses->componentsJoinedByString(NS(","))->UTF8String()); };
    EXPECT_EQ(words(allowedStatuses(TQMProjectInfo::classObject())), "active,inactive,done,dropped");
    EXPECT_EQ(words(allowedStatuses(TQMTask::classObject())), "active,inactive,done,dropped");
    // A class outside the model gets the full list; the narrowing is specific to contexts and
    // folders.
    EXPECT_EQ(words(allowedStatuses(NSString::classObject())), "active,inactive,done,dropped");
    EXPECT_EQ(words(allowedStatuses(TQMContext::classObject())), "active,inactive,dropped");
    EXPECT_EQ(words(allowedStatuses(TQMFolder::classObject())), "active,dropped");
}

TEST(TQMModel, FailsCleanlyWithoutTheModelFileAndTriesAgainLater) {
    // The shared model is made once per process, so the failure is watched in a fresh child
    // process that runs this test alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child first points the main bundle at an empty folder, where both the model and the
    // forwarded keys must be null, then at the real resources, where the next request must
    // succeed. It exits with 0 when both hold. The pattern is matched against the child's error
    // output, so the failed load must also have been logged there. std::exit leaves without
    // running the destructors of the block's locals.
    EXPECT_EXIT(
        {
            vorn_test::TemporaryFolder empty;
            NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(empty.root())));
            bool failed = TQMModel() == nullptr && TQMForwardedTaskKeys() == nullptr;
            NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
            bool loaded = TQMModel() != nullptr;
            std::exit(failed && loaded ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "Error loading '.*Vornix.xvyv'");
}

class TQMModelObjects : public TQMStoreTest {};

TEST_F(TQMModelObjects, NewObjectsTakeTheModelDefaults) {
    TQMContext* context = contextObject("c");
    TQMFolder* folder = folderObject("f");
    TQMTask* action = task("t");
    // Read before the save on purpose: the default is false and the save changes it, as checked
    // further down.
    EXPECT_FALSE(cast<NSNumber>(action->valueForKey(TQMInInboxKey))->boolValue());
    ASSERT_TRUE(save());
    for (VYVObject* active : std::initializer_list<VYVObject*>{context, folder}) {
        EXPECT_TRUE(cast<NSNumber>(active->valueForKey(TQMActiveKey))->boolValue());
        EXPECT_TRUE(cast<NSNumber>(active->valueForKey(TQMEffectiveActiveKey))->boolValue());
    }
    EXPECT_TRUE(cast<NSNumber>(context->valueForKey(TQMAllowsNextActionKey))->boolValue());
    // In no project and under no parent, the save files it in the inbox.
    EXPECT_TRUE(cast<NSNumber>(action->valueForKey(TQMInInboxKey))->boolValue());
    EXPECT_FALSE(cast<NSNumber>(action->valueForKey(TQMFlaggedKey))->boolValue());
    EXPECT_FALSE(action->valueForKey(TQMDateCompletedKey));
    EXPECT_EQ(cast<NSNumber>(action->valueForKey(TQMRankKey))->intValue(), 0);
}

TEST_F(TQMModelObjects, AnObjectWithoutDatesOrOrdinalStillSaves) {
    task("t", {{TQMDateAddedKey, nullptr}, {TQMDateModifiedKey, nullptr}, {TQMCreationOrdinalKey, nullptr}});
    Ref<NSError> error;
    EXPECT_TRUE(save(&error)) << (error ? error->description()->UTF8String() : "");
}

TEST_F(TQMModelObjects, DeletingAContextOrFolderLeavesItsContentsBehind) {
    TQMContext* parentContext = contextObject("parent");
    TQMContext* childContext = contextObject("child", {{TQMParentKey, parentContext}});
    TQMTask* action = task("action", {{TQMContextKey, parentContext}});
    TQMFolder* parentFolder = folderObject("folder");
    TQMFolder* childFolder = folderObject("subfolder", {{TQMParentKey, parentFolder}});
    TQMProjectInfo* filed = project("project", {{TQMFolderKey, parentFolder}});
    ASSERT_TRUE(save());
    Ref<NSError> error;
    ASSERT_TRUE(context->deleteObject_error(parentContext, &error));
    ASSERT_TRUE(context->deleteObject_error(parentFolder, &error));
    ASSERT_TRUE(save(&error)) << (error ? error->description()->UTF8String() : "");
    for (VYVObject* kept : std::initializer_list<VYVObject*>{childContext, action, childFolder, filed})
        EXPECT_FALSE(kept->isDeleted() || kept->isInvalid()) << keyOf(kept);
    // Surviving is not enough: the references to the deleted objects must be cleared too.
    EXPECT_FALSE(action->valueForKey(TQMContextKey));
    EXPECT_FALSE(childContext->valueForKey(TQMParentKey));
    EXPECT_FALSE(filed->valueForKey(TQMFolderKey));
}

TEST_F(TQMModelObjects, RankParentAndFolderChangesLeaveTheModificationDateAlone) {
    TQMFolder* folderA = folderObject("A");
    TQMFolder* folderB = folderObject("B");
    TQMProjectInfo* info = project("p", {{TQMFolderKey, folderA}});
    Ref<TQMTask> root = cast<TQMTask>(info->valueForKey(TQMTaskKey));
    // Actions of another project, which the save would otherwise send to the inbox.
    id holder = project("holder")->valueForKey(TQMTaskKey);
    TQMTask* parent = task("parent", {{TQMParentKey, holder}});
    TQMTask* child = task("child", {{TQMParentKey, holder}});
    // The save ends the insertion, so the checks below see the changes made after it and nothing
    // of the objects' creation.
    ASSERT_TRUE(save());

    root->setValue_forKey(NSNumber::numberWithInt(7), TQMRankKey);
    info->setValue_forKey(folderB, TQMFolderKey);
    child->setValue_forKey(parent, TQMParentKey);
    EXPECT_FALSE(root->shouldChangeDateModified());
    EXPECT_FALSE(info->shouldChangeDateModified());
    EXPECT_FALSE(child->shouldChangeDateModified());
    // Gaining a child or a project is a change of the container.
    EXPECT_TRUE(parent->shouldChangeDateModified());
    EXPECT_TRUE(folderB->shouldChangeDateModified());
    // Losing a project counts as well as gaining one.
    EXPECT_TRUE(folderA->shouldChangeDateModified());
}

TEST_F(TQMModelObjects, DerivedChangesAreNoMaterialUpdate) {
    TQMTask* action = task("a");
    ASSERT_TRUE(save());
    Ref<NSSet> materiallyUpdated;
    Ref<NSObject> observer = make<NSObject>();
    // Catches the set of materially updated objects that a save of this context posts; a later
    // save replaces the earlier set.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer,
        [&](NSNotification* notification) {
            materiallyUpdated = cast<NSSet>(notification->userInfo()->objectForKey(VYVMateriallyUpdatedObjectsKey));
        },
        VYVEditingContextDidSaveNotification, context);
    // Three derived properties of different types, a flag, a count and a date, go into one save,
    // and the posted set must be empty.
    action->setValue_forKey(yes(), TQMBlockedKey);
    action->setValue_forKey(NSNumber::numberWithInt(3), TQMChildrenCountKey);
    action->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(5), TQMEffectiveDateDueKey);
    ASSERT_TRUE(save());
    EXPECT_EQ(keysOf(materiallyUpdated.get()), Keys{});
    // flagged is an ordinary attribute, so the task must now be reported. This also shows that the
    // empty set above was not due to a deaf observer.
    action->setValue_forKey(yes(), TQMFlaggedKey);
    ASSERT_TRUE(save());
    EXPECT_EQ(keysOf(materiallyUpdated.get()), Keys{"a"});
    // The block holds a local of this test by reference, so it must be gone before the test
    // returns.
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

TEST_F(TQMModelObjects, ASettingExistsOnceUnderItsName) {
    insert(TQMSettingEntityName, "DueSoonInterval");
    ASSERT_TRUE(save());
    {
        // A second store on the same database file, with an editing context of its own. The insert
        // of the same primary key succeeds there, and the clash appears at the save, as a false
        // result with an error.
        Ref<TQMTestDataStore> second = make<TQMTestDataStore>(owner.get());
        ASSERT_TRUE(second->connectToURL_error(folder.url("cache.db"), nullptr));
        Ref<VYVObject> duplicate = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            TQMSettingEntityName, second->editingContext(), NS("DueSoonInterval"));
        ASSERT_TRUE(duplicate);
        Ref<NSError> error;
        EXPECT_FALSE(second->editingContext()->saveWithDate_error(NSDate::date(), &error));
        EXPECT_TRUE(error);
    }
}

TEST_F(TQMModelObjects, ManagedPropertiesByKindOfObject) {
    TQMProjectInfo* info = project("p");
    Ref<TQMTask> root = cast<TQMTask>(info->valueForKey(TQMTaskKey));
    TQMContext* place = contextObject("c");
    struct Case {
        NSObject* object;
        NSString* key;
        bool managed;
    };
    // A project info also accepts its task's attributes and computed keys, such as rank and
    // plainTextNote, but not context, which is a relationship. The task itself refuses
    // plainTextNote while accepting noteXMLElement. An object outside the model and a null key
    // both answer false.
    const Case cases[] = {
        {root, TQMFlaggedKey, true},          {root, TQMNoteXMLElementKey, true}, {root, TQMStatusKey, false},
        {root, NS("plainTextNote"), false},   {place, TQMStatusKey, true},        {place, TQMNoteXMLElementKey, true},
        {place, TQMFlaggedKey, false},        {info, TQMStatusKey, true},         {info, TQMRankKey, true},
        {info, TQMFlaggedKey, true},          {info, NS("plainTextNote"), true},  {info, TQMContextKey, false},
        {NS("a string"), TQMNameKey, false},  {root, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasManagedProperty(c.object, c.key), c.managed)
            << c.object->description()->UTF8String() << " " << (c.key ? c.key->UTF8String() : "null");
}
