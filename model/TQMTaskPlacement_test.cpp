/*
 * Checks how moving a task in the hierarchy changes its parent, inbox flag, project link, context
 * and effective flag, and how those values spread to the tasks below it. The tests build a small
 * tree in the fixture's editing context, change it through a setter, a key or a drop, and read the
 * outcome back. Many effects must show right after the change, while the repairs of lost tasks and
 * of project roots are checked only once save() has run. That makes the position of a save between
 * a change and its checks part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/TQMContainerDescription.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "model/VYVObject+TQMExtensions.h"

using namespace tqm_test;

namespace {

class TQMTaskPlacementTest : public TQMStoreTest {
protected:
    // The task is created alone and attached afterwards, so every tree built with this helper also
    // runs the work of setParent(): the child can take its parent's context and project link, and
    // an open child can reopen a completed parent.
    TQMTask* child(const char* key, TQMTask* parent) {
        TQMTask* made = task(key);
        made->setParent(parent);
        return made;
    }
    TQMTask* inboxItem(const char* key) { return task(key, {{TQMInInboxKey, yes()}}); }

    // Moves the task by container plus entity name. The name is needed besides the object because
    // a placement may have no container at all, as with the inbox.
    static void drop(TQMTask* task, NSObject* container, NSString* entityName) {
        task->setContainerFromDescription(
            TQMContainerDescription::containerDescriptionWithContainer_entityName(container, entityName));
    }
    // A missing value reads as false, so a false result does not tell an unset key from a stored
    // no.
    static bool flag(VYVObject* object, NSString* key) {
        Ref<NSNumber> number = cast<NSNumber>(object->valueForKey(key));
        return number && number->boolValue();
    }
    // There is no null check here, unlike in flag(), so the object must already have a rank.
    static int32_t rankOf(VYVObject* object) { return cast<NSNumber>(object->valueForKey(TQMRankKey))->intValue(); }
    static std::string keyOrNone(NSObject* object) { return object ? keyOf(object) : "(none)"; }
    static TQMProjectInfo* containingOf(TQMTask* task) { return task->storedContainingProjectInfo(); }
};

TEST_F(TQMTaskPlacementTest, ActionsAreCreatedOnlyUnderTasksAndProjects) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* item = inboxItem("i");
    // Creation refuses a folder, a context and a null parent by returning null. This is stricter
    // than dropping: an existing task dropped on a folder is accepted and becomes a project.
    EXPECT_FALSE(TQMTask::createActionInParent_editingContext(folderObject("f"), context));
    EXPECT_FALSE(TQMTask::createActionInParent_editingContext(contextObject("c"), context));
    EXPECT_FALSE(TQMTask::createActionInParent_editingContext(nullptr, context));

    Ref<TQMTask> underProject = TQMTask::createActionInParent_editingContext(project, context);
    ASSERT_TRUE(underProject);
    // Given a project info, the new action hangs below that project's root task, since parents are
    // tasks and never the info itself.
    EXPECT_EQ(underProject->parent(), project->task());
    EXPECT_EQ(containingOf(underProject), project);
    Ref<TQMTask> underAction = TQMTask::createActionInParent_editingContext(underProject, context);
    ASSERT_TRUE(underAction);
    EXPECT_EQ(containingOf(underAction), project);
    Ref<TQMTask> underItem = TQMTask::createActionInParent_editingContext(item, context);
    ASSERT_TRUE(underItem);
    EXPECT_EQ(underItem->parent(), item);
    // The new action has no inbox flag of its own. It still counts as in the inbox because
    // inInbox() takes the item above it into account, so the two checks must differ here.
    EXPECT_FALSE(underItem->ownInInbox());
    EXPECT_TRUE(TQMTask::inInbox(underItem));
    EXPECT_FALSE(containingOf(underItem));
}

TEST_F(TQMTaskPlacementTest, ANewInboxItemGoesAfterEveryOtherOne) {
    inboxItem("i1")->setRank(NSNumber::numberWithInt(100));
    // The largest 32-bit rank is 2147483647, which leaves 147483647 above this one. The new item's
    // rank has to land in that gap, or it would not read back as greater.
    inboxItem("i2")->setRank(NSNumber::numberWithInt(2000000000));
    ASSERT_TRUE(save());
    Ref<TQMTask> item = TQMTask::createInboxInEditingContext(context);
    EXPECT_TRUE(item->ownInInbox());
    EXPECT_GT(rankOf(item), 2000000000);
}

TEST_F(TQMTaskPlacementTest, DroppingOnAFolderMakesAProjectAndOnATaskMakesItAnActionAgain) {
    TQMProjectInfo* home = project("home");
    TQMTask* action = child("a", home->task());
    TQMTask* below = child("a1", action);
    TQMFolder* folder = folderObject("f");

    drop(action, folder, TQMFolderEntityName);
    TQMProjectInfo* made = action->projectInfo();
    ASSERT_TRUE(made);
    // The project info takes over the key of the task it was made from, so both are found under
    // "a".
    EXPECT_EQ(keyOf(made), "a");
    EXPECT_EQ(made->valueForKey(TQMFolderKey).get(), folder);
    ASSERT_TRUE(save());
    EXPECT_FALSE(action->parent());
    EXPECT_FALSE(action->ownInInbox());
    EXPECT_EQ(containingOf(below), made);

    // Going back to an action removes the project info at once, before any save. The pointer made
    // is therefore read only ahead of the save that ends the test.
    drop(action, home, TQMProjectInfoEntityName);
    EXPECT_FALSE(action->projectInfo());
    EXPECT_TRUE(made->isDeleted());
    EXPECT_EQ(action->parent(), home->task());
    EXPECT_EQ(containingOf(action), home);
    // This task was never moved itself. Its link went from home to the new project and back only
    // because its parent did.
    EXPECT_EQ(containingOf(below), home);
    ASSERT_TRUE(save());
}

TEST_F(TQMTaskPlacementTest, DroppingOnAContextChangesOnlyTheContext) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* action = child("a", project->task());
    TQMContext* errands = contextObject("errands");
    drop(action, errands, TQMContextEntityName);
    EXPECT_EQ(action->valueForKey(TQMContextKey).get(), errands);
    EXPECT_EQ(action->parent(), project->task());
    EXPECT_EQ(containingOf(action), project);
}

TEST_F(TQMTaskPlacementTest, MovesIntoTheTasksOwnSubtreeChangeNothing) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* action = child("a", project->task());
    TQMTask* below = child("b", action);
    for (NSObject* target : {static_cast<NSObject*>(action), static_cast<NSObject*>(below)}) {
        // The drop reports nothing to its caller, so a refused move shows only in the unchanged
        // parent.
        EXPECT_FALSE(action->canBeContainedBy(target));
        drop(action, target, TQMTaskEntityName);
        EXPECT_EQ(action->parent(), project->task());
    }
    // A project can not be dropped into its own actions either.
    EXPECT_FALSE(project->task()->canBeContainedBy(below));
    // Dropping on a project means going below its root task, so for the root itself this would be
    // a cycle.
    EXPECT_FALSE(project->task()->canBeContainedBy(project));
    EXPECT_TRUE(action->canBeContainedBy(folderObject("f")));
    // Null is an acceptable container, as the description of an inbox item's placement carries
    // none.
    EXPECT_TRUE(action->canBeContainedBy(nullptr));
}

TEST_F(TQMTaskPlacementTest, TheSaveSendsLostTasksToTheInboxAndRepairsProjectRoots) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* lost = child("lost", project->task());
    TQMTask* kept = child("kept", project->task());
    ASSERT_TRUE(save());
    // The task now has no parent and was never flagged for the inbox, so it belongs nowhere until
    // the save places it.
    lost->setValue_forKey(nullptr, TQMParentKey);
    // A root task given a parent and the inbox flag behind the operations' back.
    TQMTask* other = task("other");
    // A project's root has neither parent nor inbox flag. The primitive writes break both rules
    // without the setters' follow-up work, which leaves the repair to the save.
    VYVObjectSetPrimitiveValueIfChanged(project->task(), TQMParentKey, other, nullptr);
    VYVObjectSetPrimitiveValueIfChanged(project->task(), TQMInInboxKey, yes(), nullptr);
    ASSERT_TRUE(save());
    EXPECT_TRUE(lost->ownInInbox());
    EXPECT_FALSE(containingOf(lost));
    // The sibling shows that the repair stays narrow: it keeps its project although the root above
    // it was damaged during the same save.
    EXPECT_FALSE(kept->ownInInbox());
    EXPECT_EQ(containingOf(kept), project);
    EXPECT_FALSE(project->task()->parent());
    EXPECT_FALSE(project->task()->ownInInbox());
    EXPECT_EQ(containingOf(project->task()), project);
}

TEST_F(TQMTaskPlacementTest, OpenChildrenReopenTheirNewParent) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* done = child("done", project->task());
    done->setDateCompleted(NSDate::dateWithTimeIntervalSinceReferenceDate(500));
    // Attaching an open task clears the parent's completion date; the child is not completed to
    // match.
    TQMTask* added = child("added", done);
    EXPECT_FALSE(done->completed());
    EXPECT_FALSE(added->completed());

    TQMTask* doneAgain = child("doneAgain", project->task());
    doneAgain->setDateCompleted(NSDate::dateWithTimeIntervalSinceReferenceDate(500));
    // An inbox item assigned to an action stays in the inbox until it is filed there.
    TQMTask* item = inboxItem("item");
    item->setParent(doneAgain);
    EXPECT_TRUE(item->ownInInbox());
    EXPECT_TRUE(doneAgain->completed());
    EXPECT_FALSE(containingOf(item));
    // Clearing the flag is what files the item. The parent was set earlier, but only now does it
    // reopen and pass on its project.
    item->setValue_forKey(no(), TQMInInboxKey);
    EXPECT_FALSE(doneAgain->completed());
    EXPECT_EQ(containingOf(item), project);
}

TEST_F(TQMTaskPlacementTest, MovingUnderAnInboxItemLeavesTheInboxFlagToTheTopItem) {
    TQMContext* phone = contextObject("phone");
    TQMTask* top = inboxItem("top");
    top->setValue_forKey(phone, TQMContextKey);
    TQMTask* moved = inboxItem("moved");
    // Here the new parent is itself in the inbox, so the moved item gives up its own flag
    // immediately. Under a project's action it would keep the flag until filed.
    moved->setParent(top);
    EXPECT_FALSE(moved->ownInInbox());
    EXPECT_TRUE(TQMTask::inInbox(moved));
    // An inbox task takes no context from its parent; an action under a project does.
    EXPECT_FALSE(moved->valueForKey(TQMContextKey));
    TQMProjectInfo* project = this->project("p");
    project->task()->setValue_forKey(phone, TQMContextKey);
    TQMTask* action = child("a", project->task());
    EXPECT_EQ(action->valueForKey(TQMContextKey).get(), phone);
    // The inbox and project placements answer their containers.
    id among;
    Ref<TQMContainerDescription> description = top->parentContainerDescription(&among);
    // With no container to return, the entity name alone identifies the placement.
    EXPECT_FALSE(description->container());
    EXPECT_TRUE(description->entityName()->isEqualToString(TQMTaskEntityName));
    TQMFolder* folder = folderObject("f");
    project->setValue_forKey(folder, TQMFolderKey);
    description = project->task()->parentContainerDescription(&among);
    EXPECT_EQ(description->container(), folder);
    // The folder holds the project info, not the root task, so the info comes back as the member
    // even though the root was asked.
    EXPECT_EQ(among.get(), project);
    EXPECT_EQ(action->assignedProjectTask(), project->task());
}

TEST_F(TQMTaskPlacementTest, ProjectLinksFollowMovesThroughTheWholeSubtree) {
    TQMProjectInfo* first = project("first");
    TQMProjectInfo* singles = project("singles", {{TQMContainsSingletonActionsKey, yes()}});
    TQMTask* action = child("a", first->task());
    TQMTask* below = child("b", action);
    EXPECT_EQ(containingOf(below), first);
    EXPECT_FALSE(flag(below, TQMContainingProjectContainsSingletonsKey));
    action->setParent(singles->task());
    EXPECT_EQ(containingOf(action), singles);
    EXPECT_EQ(containingOf(below), singles);
    // The single-actions value is readable on each task under its own key, so a move has to renew
    // it down the subtree together with the project link.
    EXPECT_TRUE(flag(below, TQMContainingProjectContainsSingletonsKey));
    // A null project task sends the action to the inbox, and the task below loses both the link
    // and the single-actions value.
    action->setContainingProjectTask(nullptr);
    EXPECT_TRUE(action->ownInInbox());
    EXPECT_FALSE(containingOf(below));
    EXPECT_FALSE(flag(below, TQMContainingProjectContainsSingletonsKey));
    // A single-actions project's root task turns parallel at the next save.
    singles->task()->setValue_forKey(yes(), TQMSequentialKey);
    ASSERT_TRUE(save());
    EXPECT_FALSE(flag(singles->task(), TQMSequentialKey));
}

TEST_F(TQMTaskPlacementTest, FlaggingByKeyRenewsTheEffectiveFlagBelow) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* action = child("a", project->task());
    TQMTask* below = child("b", action);
    action->setValue_forKey(yes(), TQMFlaggedKey);
    // The lower task is not flagged itself, so its effective flag can only come from the action
    // above.
    EXPECT_TRUE(flag(below, TQMEffectiveFlaggedKey));
    EXPECT_EQ(below->flaggedEffectiveBooleanState(), 2);
    action->setValue_forKey(no(), TQMFlaggedKey);
    EXPECT_FALSE(flag(below, TQMEffectiveFlaggedKey));
    // A task moved under a flagged parent is effectively flagged at once.
    action->setValue_forKey(yes(), TQMFlaggedKey);
    TQMTask* moved = task("moved");
    // The direct parent is only effectively flagged, through action. The new child must therefore
    // take over the parent's effective flag, not its own one.
    moved->setParent(below);
    EXPECT_TRUE(flag(moved, TQMEffectiveFlaggedKey));
}

TEST_F(TQMTaskPlacementTest, ObserversOfAProjectSeeItsRootTasksChanges) {
    TQMProjectInfo* project = this->project("p");
    ChangeRecorder recorder;
    recorder.observe(project, TQMFlaggedKey);
    recorder.observe(project, TQMStatusKey);
    project->task()->setValue_forKey(yes(), TQMFlaggedKey);
    // Both keys report to the same recorder, so a single entry also shows that flagging is not
    // announced a second time as a status change.
    EXPECT_EQ(recorder.changes, std::vector<std::string>{"="});
    EXPECT_TRUE(flag(project, TQMFlaggedKey));
    recorder.stop();
}

TEST_F(TQMTaskPlacementTest, BecomingAProjectPlacesItAmongTheFoldersSections) {
    TQMFolder* folder = folderObject("f");
    TQMProjectInfo* first = project("first", {{TQMFolderKey, folder}});
    TQMProjectInfo* last = project("last", {{TQMFolderKey, folder}});
    first->task()->setRank(NSNumber::numberWithInt(0));
    last->task()->setRank(NSNumber::numberWithInt(100));
    TQMTask* item = inboxItem("item");
    item->setDateCompleted(NSDate::dateWithTimeIntervalSinceReferenceDate(500));
    // Index 1 lies between first with rank 0 and last with rank 100, so the rank must fall
    // strictly inside, from 1 to 99.
    Ref<TQMProjectInfo> made = item->becomeProjectInFolder_atIndex_amongSections(
        folder, 1, NSArray::arrayWithObjects({first, last}));
    EXPECT_EQ(keyOf(made), "item");
    EXPECT_EQ(item->projectInfo(), made);
    EXPECT_FALSE(item->ownInInbox());
    EXPECT_EQ(made->valueForKey(TQMFolderKey).get(), folder);
    EXPECT_GT(rankOf(item), 0);
    EXPECT_LT(rankOf(item), 100);
    // The completion date set before the conversion carries over as the project's done status.
    EXPECT_TRUE(made->status()->isEqualToString(TQMStatusDone));
    EXPECT_TRUE(item->representsObject(made));
    EXPECT_FALSE(item->representsObject(first));
    ASSERT_TRUE(save());
}

TEST_F(TQMTaskPlacementTest, ContextsComeDownToOpenTasksThatHaveNone) {
    TQMContext* desk = contextObject("desk");
    TQMContext* phone = contextObject("phone");
    TQMProjectInfo* project = this->project("p");
    TQMTask* top = child("top", project->task());
    top->setValue_forKey(desk, TQMContextKey);
    TQMTask* plain = child("plain", top);
    TQMTask* own = child("own", top);
    TQMTask* done = child("done", top);
    TQMTask* underDone = child("underDone", done);
    // Attaching the children to top may already have given them its context. Without this reset,
    // plain could hold desk beforehand and the later check would prove nothing.
    for (TQMTask* t : {plain, own, done, underDone})
        t->setValue_forKey(nullptr, TQMContextKey);
    own->setValue_forKey(phone, TQMContextKey);
    // A completed task is passed over with its subtree, open or not.
    done->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(500), TQMDateCompletedKey);
    top->recursivelyTakeContextFromParentIfMissing();
    EXPECT_EQ(plain->valueForKey(TQMContextKey).get(), desk);
    EXPECT_EQ(own->valueForKey(TQMContextKey).get(), phone);
    EXPECT_FALSE(done->valueForKey(TQMContextKey));
    EXPECT_FALSE(underDone->valueForKey(TQMContextKey));

    // An inbox item assigned to an action offers the action's context name as its default.
    TQMTask* item = inboxItem("item");
    EXPECT_FALSE(item->defaultNameForKey(TQMNameKey));
    item->setParent(top);
    EXPECT_TRUE(item->defaultNameForKey(TQMNameKey)->isEqualToString(NS("desk")));
}

TEST_F(TQMTaskPlacementTest, DeletingAnActionLeavesItsProjectConsistent) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* action = child("a", project->task());
    // Deleting the action takes this task along, so a counted reference keeps the object readable
    // after the save. The action's own pointer is not used again.
    Ref<TQMTask> below = child("b", action);
    ASSERT_TRUE(save());
    ASSERT_TRUE(context->deleteObject_error(action, nullptr));
    ASSERT_TRUE(save());
    EXPECT_TRUE(below->hasBeenDeletedOrInvalidated());
    EXPECT_FALSE(project->task()->hasChildren());
}

}  // namespace
