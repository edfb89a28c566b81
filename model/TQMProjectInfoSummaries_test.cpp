/*
 * Checks project summaries, folder state, the default single-actions project, placement in a
 * folder and review intervals against a test store. Most tests build a few objects, change one of
 * them and save, because the saved summaries are what they compare. Where an expectation stands
 * before the save, the setter itself must have done the work. Inconsistent values are planted by
 * writing a key directly, so that the next summary update has something to repair.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/TQMSettingWrapper.h"
#include "model/TestSupport/TQMStoreTest.h"

using namespace tqm_test;

namespace {

class TQMProjectInfoSummariesTest : public TQMStoreTest {
protected:
    // The rank is given when the task is made and the parent is set afterwards.
    TQMTask* child(const char* key, TQMTask* parent, int rank) {
        TQMTask* made = task(key, {{TQMRankKey, NSNumber::numberWithInt(rank)}});
        made->setParent(parent);
        return made;
    }
    // Answers the key of the next task, or an empty string when there is none, so that both cases
    // can be compared as text.
    static std::string nextOf(TQMProjectInfo* project) {
        id next = project->valueForKey(TQMNextTaskKey);
        return next ? keyOf(next) : "";
    }
    // A missing value or one that isn't a number reads as false, so an expected false also passes
    // for a key never set.
    static bool flag(NSObject* object, NSString* key) {
        id value = object->valueForKey(key);
        auto* number = cast<NSNumber>(value.get());
        return number && number->boolValue();
    }
    id setting() { return caches->settingWrapper()->objectForKey(TQMDefaultSingletonProjectPersistentIdentifierSetting); }
};

}  // namespace

TEST_F(TQMProjectInfoSummariesTest, ASingleActionsProjectIsParallelWithoutANextTask) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* root = project->task();
    root->setValue_forKey(yes(), TQMSequentialKey);
    TQMTask* action = child("a", root, 1);
    ASSERT_TRUE(save());
    EXPECT_EQ(nextOf(project), "a");

    // The sequential flag and the flag on the action change at once, inside the setter. The next
    // task goes only with the save, which is why it is checked after it.
    project->setContainsSingletonActions(yes());
    EXPECT_FALSE(flag(root, TQMSequentialKey));
    EXPECT_TRUE(flag(action, TQMContainingProjectContainsSingletonsKey));
    ASSERT_TRUE(save());
    EXPECT_EQ(nextOf(project), "");
    // The action is still counted as available although it is no longer offered as the next task.
    EXPECT_EQ(cast<NSNumber>(project->valueForKey(TQMNumberOfAvailableTasksKey).get())->intValue(), 1);
}

TEST_F(TQMProjectInfoSummariesTest, FolderStateAndInconsistentNextTasks) {
    TQMFolder* shelf = folderObject("shelf");
    TQMProjectInfo* project = this->project("p");
    TQMTask* action = child("a", project->task(), 1);
    ASSERT_TRUE(save());

    // The folder is made inactive before the project joins it, so the project must pick up the
    // state on joining rather than from a later change of the folder.
    shelf->setActive(no());
    project->setFolder(shelf);
    EXPECT_FALSE(flag(project, TQMFolderEffectiveActiveKey));
    ASSERT_TRUE(save());
    EXPECT_TRUE(flag(action, TQMBlockedKey)) << "a project in an inactive folder blocks its actions";
    EXPECT_FALSE(flag(action, TQMEffectiveContainingProjectInfoActiveKey));

    // A next task that moved to another project is cleared and found again.
    project->setFolder(nullptr);
    TQMProjectInfo* other = this->project("other");
    ASSERT_TRUE(save());
    // Plants a task of "p" as the next task of "other". The direct write bypasses the project's
    // own methods, so the summary update is asked for by hand.
    VYVObjectSetPrimitiveValueIfChanged(other, TQMNextTaskKey, action, nullptr);
    other->needsSummaryUpdate(NS("test"));
    ASSERT_TRUE(save());
    // "other" has no actions, so its root task is the next task, and that task has the same key as
    // the project.
    EXPECT_EQ(nextOf(other), "other");
    EXPECT_EQ(nextOf(project), "a");
}

TEST_F(TQMProjectInfoSummariesTest, AnUnreadableReviewIntervalTakesTheDefault) {
    TQMProjectInfo* project = this->project("p");
    EXPECT_EQ(std::string(cast<NSString>(project->valueForKey(TQMReviewRepetitionStringKey).get())->UTF8String()), "~1w");
    // The direct write puts in text that doesn't parse; the summary update during the save must
    // replace it.
    VYVObjectSetPrimitiveValueIfChanged(project, TQMReviewRepetitionStringKey, NS("garbage"), nullptr);
    ASSERT_TRUE(save());
    EXPECT_EQ(std::string(cast<NSString>(project->valueForKey(TQMReviewRepetitionStringKey).get())->UTF8String()), "~1w");
}

TEST_F(TQMProjectInfoSummariesTest, TheDefaultSingleActionsProject) {
    // The registered default asks for a project to be made on demand.
    EXPECT_FALSE(caches->defaultSingletonProjectCreateIfMissing(false));
    TQMProjectInfo* made = caches->defaultSingletonProjectCreateIfMissing(true);
    ASSERT_TRUE(made);
    EXPECT_EQ(std::string(cast<NSString>(made->task()->valueForKey(TQMNameKey).get())->UTF8String()), "Miscellaneous");
    EXPECT_TRUE(flag(made, TQMContainsSingletonActionsKey));
    EXPECT_TRUE(caches->isDefaultSingletonProject(made));
    EXPECT_EQ(caches->defaultSingletonProjectCreateIfMissing(true), made) << "found, not made again";
    ASSERT_TRUE(save());

    // Being a single-actions project isn't enough to be the default: "other" becomes it only
    // through the explicit call below, which also ends the role of "made".
    TQMProjectInfo* other = this->project("other", {{TQMContainsSingletonActionsKey, yes()}});
    EXPECT_FALSE(caches->isDefaultSingletonProject(other));
    caches->setDefaultSingletonProject(other);
    EXPECT_TRUE(caches->isDefaultSingletonProject(other));
    EXPECT_FALSE(caches->isDefaultSingletonProject(made));

    // A default project put on hold is no longer found, and the setting is cleared.
    other->setStatus(TQMStatusInactive);
    EXPECT_FALSE(caches->defaultSingletonProjectCreateIfMissing(false));
    EXPECT_FALSE(caches->settingWrapper()->hasNonDefaultObjectForKey(TQMDefaultSingletonProjectPersistentIdentifierSetting));

    // Turning single actions off clears the setting when the project was the default.
    caches->setDefaultSingletonProject(made);
    // "made" is still a single-actions project here, so this is a real change and reaches the
    // branch that gives up the default.
    made->setContainsSingletonActions(no());
    // The setting may fall back to a registered value, so the test asks only that it no longer
    // names this project.
    EXPECT_FALSE(setting() && cast<NSString>(setting().get())->isEqualToString(made->task()->persistentIdentifier()));
}

TEST_F(TQMProjectInfoSummariesTest, NewProjectsTakeTheirPlaceInTheFolder) {
    TQMFolder* shelf = folderObject("shelf");
    // The project for the end is made first. The second one must therefore be put before an
    // existing section, not merely appended.
    Ref<TQMProjectInfo> last = TQMProjectInfo::addProjectAtEndOfFolder_editingContext(shelf, context);
    Ref<TQMProjectInfo> first = TQMProjectInfo::addProjectAtBeginningOfFolder_editingContext(shelf, context);
    Ref<NSMutableArray> sections = TQMFolderChildrenSortedByRank(context, shelf);
    ASSERT_EQ(sections->count(), 2u);
    EXPECT_EQ(sections->objectAtIndex(0), first.get());
    EXPECT_EQ(sections->objectAtIndex(1), last.get());
    EXPECT_TRUE(first->representsObject(first->task()));
    EXPECT_FALSE(first->representsObject(last->task()));
    EXPECT_TRUE(TQMProjectInfo::isProject(first));
    Ref<NSError> error;
    // The error is described only when the save fails, so a null error does no harm on success.
    EXPECT_TRUE(save(&error)) << error->description()->UTF8String();
}

TEST_F(TQMProjectInfoSummariesTest, ReviewFieldsRewriteTheIntervalAndMoveTheComputedNextReview) {
    TQMProjectInfo* project = this->project("p");
    Ref<NSDate> weekly = project->calculatedNextReviewDate();
    // The stored date is made equal to the computed one first, because that is the case in which
    // changing the interval should move it.
    VYVObjectSetPrimitiveValueIfChanged(project, TQMNextReviewDateKey, weekly, nullptr);
    // Changing the count from 1 to 2 turns "~1w" into "~2w", with the unit and the leading mark
    // kept.
    project->setReviewRepetitionCount(NSNumber::numberWithInt(2));
    EXPECT_EQ(std::string(cast<NSString>(project->reviewRepetitionString().get())->UTF8String()), "~2w");
    EXPECT_EQ(project->reviewRepetitionCount()->intValue(), 2);
    id next = project->valueForKey(TQMNextReviewDateKey);
    EXPECT_TRUE(next && !next->isEqual(weekly)) << "the computed next review follows the new interval";
}
