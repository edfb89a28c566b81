/*
 * Drives projects through key-value coding, moves, deletion and saves, and checks how the project
 * and its root task keep in step. Values set on a project are read back from the root task, and
 * edits of a task below it are read back from the project's counts. The tests build small trees of
 * tasks, folders and contexts through the store fixture. Several save in the middle, so that what
 * follows starts from stored objects or sees the summaries brought up to date.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/NSObject+TQMExtensions.h"
#include "model/TQMContainerDescription.h"
#include "model/TQMErrors.h"
#include "model/TQMNamedObject.h"
#include "model/TQMObject+Names.h"
#include "model/VYVObject+TQMExtensions.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "outline-types/DataTypes/ZWPopulation.h"
#include "platform/Foundation/NSNull.h"

using namespace tqm_test;

namespace {

class TQMProjectInfoForwardingTest : public TQMStoreTest {
protected:
    // The rank is given as the task is made, so it is already in place when the task joins its
    // parent.
    TQMTask* child(const char* key, TQMTask* parent, int rank) {
        TQMTask* made = task(key, {{TQMRankKey, NSNumber::numberWithInt(rank)}});
        made->setParent(parent);
        return made;
    }
    // A null and a value that is not a string both read as "(null)", so a failed expectation
    // prints something instead of crashing.
    static std::string text(NSObject* object, NSString* key) {
        id value = object->valueForKey(key);
        auto* string = cast<NSString>(value.get());
        return string ? string->UTF8String() : "(null)";
    }
    // A missing value reads as false, just like a stored false.
    static bool flag(NSObject* object, NSString* key) {
        id value = object->valueForKey(key);
        auto* number = cast<NSNumber>(value.get());
        return number && number->boolValue();
    }
    // One of one stands for completed and zero of one for open; one of three is partly on.
    static Ref<ZWPopulation> population(uint64_t on, uint64_t total) {
        return ZWPopulation::newPopulation_ofTotal(on, total);
    }
};

}  // namespace

TEST_F(TQMProjectInfoForwardingTest, TaskKeysReadAndWriteTheRootTaskWithOneNoticeEach) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* root = project->task();
    // Both recorders watch the project, not the root task. The name is a task key and the status
    // is the project's own, so a count of one on each shows that neither path announces a change
    // twice.
    ChangeRecorder nameChanges, statusChanges;
    nameChanges.observe(project, TQMNameKey);
    statusChanges.observe(project, TQMStatusKey);

    project->setValue_forKey(NS("Garden"), TQMNameKey);
    project->setValue_forKey(yes(), TQMFlaggedKey);
    project->setValue_forKey(TQMStatusInactive, TQMStatusKey);
    EXPECT_EQ(text(root, TQMNameKey), "Garden");
    EXPECT_TRUE(flag(root, TQMFlaggedKey));
    EXPECT_EQ(text(project, TQMNameKey), "Garden");
    EXPECT_EQ(nameChanges.changes.size(), 1u) << "the root task announces the change for its project";
    EXPECT_EQ(statusChanges.changes.size(), 1u) << "the setter announces the status once";
    nameChanges.stop();
    statusChanges.stop();

    // Forwarding does not swallow unknown keys: one that neither the project nor its root task has
    // still raises, on reads and on writes.
    EXPECT_THROW(project->valueForKey(NS("noSuchKey")), NSException);
    EXPECT_THROW(project->setValue_forKey(yes(), NS("noSuchKey")), NSException);
}

TEST_F(TQMProjectInfoForwardingTest, KeyValueSetsRunTheProjectSetters) {
    TQMFolder* shelf = folderObject("shelf", {{TQMActiveKey, no()}});
    TQMProjectInfo* project = this->project("p");
    ASSERT_TRUE(save());

    // Only setStatus completes the root task, so a completed task shows that the set by key did
    // not go straight to the stored value.
    project->setValue_forKey(TQMStatusDone, TQMStatusKey);
    EXPECT_TRUE(project->task()->completed()) << "a done project completes its root task";
    project->setValue_forKey(shelf, TQMFolderKey);
    EXPECT_FALSE(flag(project, TQMFolderEffectiveActiveKey)) << "the project follows its new folder's state";

    // A next review moved by hand stays when the interval changes by key.
    project->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(86400 * 400.5), TQMNextReviewDateKey);
    // Read back instead of built, because the setter moves noon of day 400 to the start of a day.
    // That day is in February 2002, long before any date calculated from today, so the change of
    // interval takes it as moved by hand.
    id moved = project->valueForKey(TQMNextReviewDateKey);
    project->setValue_forKey(NS("@3d"), TQMReviewRepetitionStringKey);
    EXPECT_TRUE(project->valueForKey(TQMNextReviewDateKey)->isEqual(moved));
    EXPECT_EQ(cast<NSNumber>(project->valueForKey(NS("reviewRepetitionCount")).get())->intValue(), 3);
}

TEST_F(TQMProjectInfoForwardingTest, AGoneProjectAnswersNothing) {
    TQMProjectInfo* project = this->project("p");
    project->task()->setPlainTextNote(NS("seeds"));
    EXPECT_TRUE(project->noteExists());
    // The project and its root task name the same owner, the task, so the note exists once.
    EXPECT_EQ(noteOwner(project), project->task());
    EXPECT_EQ(noteOwner(project->task()), project->task());
    ASSERT_TRUE(save());

    Ref<NSError> error;
    ASSERT_TRUE(context->deleteObject_error(project, &error));
    // After the deletion the object can still be asked: reads give null and sets are dropped,
    // where a living project would pass both on to its root task.
    EXPECT_FALSE(project->valueForKey(TQMNameKey));
    project->setValue_forKey(NS("ignored"), TQMNameKey);
    EXPECT_FALSE(project->noteExists());
    EXPECT_FALSE(noteOwner(project));
    EXPECT_FALSE(project->canBeContainedBy(nullptr));
}

TEST_F(TQMProjectInfoForwardingTest, NamesAndLookupByIdentifier) {
    TQMProjectInfo* project = this->project("p", {{TQMNameKey, NS("")}});
    // Starts false, so that a true afterwards can only come from the call.
    bool placeholder = false;
    EXPECT_EQ(std::string(TQMNameOrEmptyNameString(project, &placeholder)->UTF8String()), "untitled project");
    EXPECT_TRUE(placeholder);
    TQMTask* plain = task("t");
    ASSERT_TRUE(save());

    Ref<NSError> error;
    auto lookup = [&](const char* key) {
        return TQMProjectInfo::lookupObjectWithPersistentIdentifier_entityName_inContext_error(
            NSString::stringWithUTF8String(key), TQMProjectInfoEntityName, context, &error);
    };
    EXPECT_EQ(lookup("p").get(), project);
    // The answer here is the lookup's own, which may be null or some other object, so the check is
    // only that it is no project, and the message prints what came back.
    id missing = lookup("missing");
    EXPECT_FALSE(cast<TQMProjectInfo>(missing.get())) << (missing ? missing->description()->UTF8String() : "nil");
    EXPECT_FALSE(lookup("t")) << "a task that is no project has none";
    // Not saved afterwards: the lookup has to notice a deletion that is still pending. The same
    // identifier gave null while the task was alive.
    ASSERT_TRUE(context->deleteObject_error(plain, &error));
    EXPECT_TRUE(cast<NSNull>(lookup("t").get())) << "a deleted task answers the null object";
}

TEST_F(TQMProjectInfoForwardingTest, MovingAProjectMovesItsRootTask) {
    TQMFolder* shelf = folderObject("shelf");
    TQMProjectInfo* project = this->project("p");
    TQMTask* action = child("a", project->task(), 1);
    ASSERT_TRUE(save());

    // The action is a child of the project's root task, so this move would put the project beneath
    // itself.
    EXPECT_FALSE(canBeContainedBy(project, action)) << "not into its own subtree";
    EXPECT_TRUE(canBeContainedBy(project, shelf));
    Ref<NSArray> moving = NSArray::arrayWithObject(project);
    ASSERT_TRUE(moveObjects_toIndex_ofContainer_containerEntityName_amongVisibleObjects_allContainedObjects_sortedByIntegerKey(
        moving, 0, shelf, TQMFolderEntityName, NSArray::array(), NSArray::array(), TQMRankKey));
    // The folder is set on the project, and the root task must still have its project info: a move
    // into a folder does not turn the project into an action.
    EXPECT_EQ(project->folder(), shelf);
    EXPECT_EQ(project->task()->projectInfo(), project);
    ASSERT_TRUE(save());
}

TEST_F(TQMProjectInfoForwardingTest, AProjectBecomesAnActionOfAnotherProject) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* inner = child("inner", project->task(), 1);
    TQMProjectInfo* other = this->project("q");
    TQMTask* first = child("first", other->task(), 10);
    ASSERT_TRUE(save());

    // Held from before the call, since the call deletes the project through which the task is
    // reached.
    Ref<TQMTask> root = project->task();
    // Index 0 places the root task before "first", so its new rank must come out below 10.
    Ref<NSArray> siblings = NSArray::arrayWithObject(first);
    project->becomeChildOfTask_atIndex_inChildTasks(other->task(), 0, siblings);
    EXPECT_TRUE(project->isDeleted());
    EXPECT_FALSE(root->projectInfo());
    EXPECT_EQ(root->parent(), other->task());
    EXPECT_LT(cast<NSNumber>(root->valueForKey(TQMRankKey).get())->intValue(),
              cast<NSNumber>(first->valueForKey(TQMRankKey).get())->intValue());
    // Checked before the save: the subtree must know its new project at once. The root task's own
    // link is checked after it.
    EXPECT_EQ(inner->storedContainingProjectInfo(), other) << "the moved subtree joins the other project";
    ASSERT_TRUE(save());
    EXPECT_EQ(root->storedContainingProjectInfo(), other);
}

TEST_F(TQMProjectInfoForwardingTest, ADatingChangeOfTheProjectDatesItsRootTask) {
    TQMFolder* shelf = folderObject("shelf");
    TQMProjectInfo* project = this->project("p");
    ASSERT_TRUE(save());
    auto modified = [&] {
        return cast<NSDate>(project->task()->valueForKey(TQMDateModifiedKey).get())->timeIntervalSinceReferenceDate();
    };
    // The fixture's save leaves the date at 1000, and the later saves carry 2000 and 3000, so the
    // value tells which save last dated the root task.
    ASSERT_EQ(modified(), 1000);

    // The folder is among the names that leave the modification date alone, while the status below
    // is not.
    project->setFolder(shelf);
    ASSERT_TRUE(context->saveWithDate_error(NSDate::dateWithTimeIntervalSinceReferenceDate(2000), nullptr));
    EXPECT_EQ(modified(), 1000) << "moving to another folder leaves the dates alone";

    project->setStatus(TQMStatusInactive);
    ASSERT_TRUE(context->saveWithDate_error(NSDate::dateWithTimeIntervalSinceReferenceDate(3000), nullptr));
    EXPECT_EQ(modified(), 3000);
}

TEST_F(TQMProjectInfoForwardingTest, CompletionPopulations) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* action = child("a", project->task(), 1);
    TQMContext* place = contextObject("c");
    ChangeRecorder changes;
    // The population follows from the completion date, so its observers must hear of a change made
    // to that date.
    changes.observe(action, TQMCompletedPopulationKey);

    EXPECT_TRUE(action->completedPopulation()->isEqual(population(0, 1)));
    action->setValue_forKey(population(1, 1), TQMCompletedPopulationKey);
    EXPECT_TRUE(action->completed());
    EXPECT_TRUE(action->completedPopulation()->isEqual(population(1, 1)));
    EXPECT_FALSE(changes.changes.empty()) << "the population changes with the completion date";
    action->setCompletedPopulation(population(1, 3));
    EXPECT_FALSE(action->completed()) << "anything but all on reopens";
    changes.stop();

    EXPECT_TRUE(place->valueForKey(TQMCompletedPopulationKey)->isEqual(population(0, 1)));

    project->setValue_forKey(population(1, 1), NS("projectCompletedPopulation"));
    EXPECT_EQ(std::string(project->status()->UTF8String()), "done");
    EXPECT_TRUE(project->task()->completed());
    // Leaving "done" reopens the root task, but as the change comes from the status, the status
    // stays "dropped" and is not set to "active". A dropped project counts as 0 of 1, which is why
    // setting that population next does nothing.
    project->setStatus(TQMStatusDropped);
    project->setProjectCompletedPopulation(population(0, 1));
    EXPECT_EQ(std::string(project->status()->UTF8String()), "dropped") << "the same population changes nothing";
    // Zero of zero differs from the current 0 of 1, and although it has no member that is off, it
    // makes the project active, not done.
    project->setProjectCompletedPopulation(population(0, 0));
    EXPECT_EQ(std::string(project->status()->UTF8String()), "active");
}

TEST_F(TQMProjectInfoForwardingTest, ValidatedSetsOfIntervals) {
    TQMProjectInfo* project = this->project("p", {{TQMReviewRepetitionStringKey, NS("@1w")}});
    Ref<NSError> error;
    EXPECT_FALSE(setValidatedValue_forKey_error(project, NS("every so often"), TQMReviewRepetitionStringKey, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 2);
    // A refused value must leave the stored interval untouched.
    EXPECT_EQ(text(project, TQMReviewRepetitionStringKey), "@1w");

    // Cleared so that the error tested further down must come from the later failure.
    error = nullptr;
    EXPECT_TRUE(setValidatedValue_forKey_error(project, NS("~2m"), TQMReviewRepetitionStringKey, &error));
    EXPECT_EQ(text(project, TQMReviewRepetitionStringKey), "~2m");

    TQMTask* action = task("a");
    EXPECT_FALSE(setValidatedValue_forKey_error(action, NS("2 fortnights"), TQMRepetitionStringKey, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 2);
    // A task cannot be its own parent. The error is not cleared first; the code going from 2 to 1
    // shows that a new one was written.
    EXPECT_FALSE(setValidatedValue_forKey_error(action, action, TQMParentKey, &error)) << "parents are validated too";
    EXPECT_EQ(error->code(), 1);
}

TEST_F(TQMProjectInfoForwardingTest, NotesFromPlainTextAloneAreNotMade) {
    auto* operations = static_cast<TQMNamedObjectClassOperations*>(TQMObjectClassOperations::forClass(TQMTask::classObject()));
    ASSERT_TRUE(operations);
    EXPECT_THROW(operations->opaqueXMLDataFromPlainText_whitespaceBehavior(NS("text"), nullptr), NSException);
}

TEST_F(TQMProjectInfoForwardingTest, KeyValueEditsOfTaskInputsRecomputeTheProject) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* action = child("a", project->task(), 1);
    TQMContext* place = contextObject("c");
    action->setContext(place);
    ASSERT_TRUE(save());
    // The starting count, so that the 1 below is due to the date set by key.
    ASSERT_EQ(cast<NSNumber>(project->valueForKey(TQMNumberOfOverdueTasksKey).get())->intValue(), 0);

    // As an editor bound to the keys would set them.
    action->setValue_forKey(NSDate::dateWithTimeIntervalSinceNow(-3600), TQMDateDueKey);
    ASSERT_TRUE(save());
    EXPECT_EQ(cast<NSNumber>(project->valueForKey(TQMNumberOfOverdueTasksKey).get())->intValue(), 1);

    // An action in a context that allows no next action is blocked. The due date is cleared as
    // well, so one save has to bring the overdue count back to 0 and block the action.
    TQMContext* waiting = contextObject("w", {{NS("allowsNextAction"), no()}});
    ASSERT_TRUE(save());
    action->setValue_forKey(nullptr, TQMDateDueKey);
    action->setValue_forKey(waiting, TQMContextKey);
    ASSERT_TRUE(save());
    EXPECT_EQ(cast<NSNumber>(project->valueForKey(TQMNumberOfOverdueTasksKey).get())->intValue(), 0);
    EXPECT_TRUE(flag(action, TQMBlockedKey));
}
