/*
 * Checks what a store does when tasks are completed, reopened or repeated: dates pass down to
 * children and up to parents, project status and root task follow each other, and repetition
 * leaves open copies behind. The tests build small trees through the fixture, set or clear a
 * completion date and read the result back; others cover the repetition keys, the estimate and a
 * project without a task. The fixture records the keys of tasks announced as completed, so both
 * posting order and silence can be checked. It also fixes the default time zone while a test runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calendar/TestSupport/CalendarTestSupport.h"
#include "foundation/Formatters/TQTimeSpan.h"
#include "model/TQMRepetitionRule.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/Foundation/NSNotificationCenter.h"

using vorn_test::localDate;

namespace {

// The completions list keeps posting order. The plain recorder object exists only as the
// observer's identity, by which TearDown can take the block out of the notification center again.
class TQMTaskCompletionTest : public tqm_test::TQMStoreTest {
protected:
    void SetUp() override {
        _savedZone = NSTimeZone::defaultTimeZone();
        // The zone is switched before the store is set up, so that nothing created there picks up
        // the machine's own zone. TearDown restores it last, once the store is gone.
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(vorn_test::string(vorn_test::calendarTestZone)));
        TQMStoreTest::SetUp();
        _recorder = make<NSObject>();
        // The null object accepts notifications from any sender. The block captures the fixture
        // itself, so the registration must not outlive it.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            _recorder,
            [this](NSNotification* notification) {
                auto* task = cast<NSObject>(notification->userInfo()->objectForKey(TQMTaskCompletedTaskKey));
                completions.push_back(tqm_test::keyOf(task));
            },
            TQMTaskCompletedNotification, nullptr);
    }
    void TearDown() override {
        // The observer goes first, so nothing the store does while closing can reach the
        // completions list.
        NSNotificationCenter::defaultCenter()->removeObserver(_recorder);
        TQMStoreTest::TearDown();
        NSTimeZone::setDefaultTimeZone(_savedZone);
    }

    // The values are set before the parent, so whatever setParent triggers already sees a task
    // with its flags and dates.
    TQMTask* child(const char* key, TQMTask* parent, std::initializer_list<std::pair<NSString*, id>> values = {}) {
        TQMTask* made = task(key, values);
        made->setParent(parent);
        return made;
    }

    // The children by rank, and the key of each.
    static std::vector<TQMTask*> byRank(TQMTask* parent) {
        std::vector<TQMTask*> tasks;
        Ref<NSArray> children = parent->childrenArray();
        for (NSObject* child : *children)
            tasks.push_back(cast<TQMTask>(child));
        // Sorting by rank frees the tests from the order in which childrenArray returns the tasks.
        // Equal ranks would come out in no fixed order, as std::sort is not stable.
        std::sort(tasks.begin(), tasks.end(), [](TQMTask* a, TQMTask* b) {
            return cast<NSNumber>(a->valueForKey(TQMRankKey))->intValue() <
                   cast<NSNumber>(b->valueForKey(TQMRankKey))->intValue();
        });
        return tasks;
    }

    // Returns a bare pointer, usable while the task still holds that date. The tests compare it
    // with get(), so they check that the very date object passed in was stored, not just an equal
    // one.
    static NSDate* completedOn(TQMTask* task) { return cast<NSDate>(task->valueForKey(TQMDateCompletedKey).get()); }
    static std::string statusOf(TQMProjectInfo* project) { return project->status()->UTF8String(); }

    std::vector<std::string> completions;

private:
    Ref<NSTimeZone> _savedZone;
    Ref<NSObject> _recorder;
};

}  // namespace

TEST_F(TQMTaskCompletionTest, CompletingAnActionCompletesItsOpenChildrenAndReopeningGoesUp) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* action = child("a", project->task());
    TQMTask* open = child("a1", action);
    TQMTask* done = child("a2", action);
    Ref<NSDate> earlier = localDate(2015, 1, 1);
    Ref<NSDate> today = localDate(2015, 1, 6, 12);
    done->setDateCompleted(earlier);
    // Completing a2 during the setup may have been recorded too; clearing leaves only what the
    // next step posts.
    completions.clear();

    action->setDateCompleted(today);
    EXPECT_EQ(completedOn(open), today.get());
    EXPECT_EQ(completedOn(done), earlier.get());
    // The child is announced before its parent. The key a2 is absent because that task was already
    // completed, and it keeps its date of 1 January.
    EXPECT_EQ(completions, (std::vector<std::string>{"a1", "a"}));
    // The root task stays open although its only child is now completed, so the project remains
    // active.
    EXPECT_EQ(statusOf(project), "active");

    // The same date again changes nothing; another date completes nothing new and posts nothing.
    completions.clear();
    action->setDateCompleted(today);
    action->setDateCompleted(localDate(2015, 1, 7));
    EXPECT_TRUE(completions.empty());

    // Reopening a1 must reopen its parent, since a completed action may not hold an open child.
    // The sibling a2 is not on the way up and stays completed.
    open->setDateCompleted(nullptr);
    EXPECT_FALSE(action->completed());
    EXPECT_TRUE(done->completed());
}

TEST_F(TQMTaskCompletionTest, ProjectStatusAndRootTaskCompletionFollowEachOther) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* root = project->task();
    TQMTask* action = child("a", root);

    root->setDateCompleted(localDate(2015, 1, 6));
    EXPECT_EQ(statusOf(project), "done");
    // Unlike an ordinary action, a root task does not complete its open children: the project is
    // done while the action stays open.
    EXPECT_FALSE(action->completed());
    root->setDateCompleted(nullptr);
    EXPECT_EQ(statusOf(project), "active");
    // With false as the second argument the root task is completed but the project keeps its
    // status, so the two differ here until the date is cleared.
    root->setDateCompleted_updateProjectState(localDate(2015, 1, 6), false);
    EXPECT_EQ(statusOf(project), "active");
    root->setDateCompleted(nullptr);

    project->setStatus(TQMStatusDone);
    EXPECT_TRUE(root->completed());
    project->setStatus(TQMStatusInactive);
    EXPECT_FALSE(root->completed());
    // Leaving done clears the root task's date, and clearing that date by itself would make the
    // project active, as seen above. The status just set has to win over that.
    EXPECT_EQ(statusOf(project), "inactive");
}

TEST_F(TQMTaskCompletionTest, CompletingTheLastChildCompletesParentsThatAskForIt) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* outer = child("outer", project->task(), {{TQMCompleteWhenChildrenCompleteKey, tqm_test::yes()}});
    TQMTask* inner = child("inner", outer, {{TQMCompleteWhenChildrenCompleteKey, tqm_test::yes()}});
    TQMTask* first = child("first", inner);
    TQMTask* last = child("last", inner);
    Ref<NSDate> date = localDate(2015, 1, 6);

    // One of two children is not enough; inner completes only when no open child is left.
    first->setDateCompleted(date);
    EXPECT_FALSE(inner->completed());
    last->setDateCompleted(date);
    // The same date climbs two levels: last completes inner, and inner, being the only child of
    // outer, completes outer. The root task was not given the flag, so the climb stops there and
    // the project stays active.
    EXPECT_EQ(completedOn(inner), date.get());
    EXPECT_EQ(completedOn(outer), date.get());
    EXPECT_EQ(statusOf(project), "active");
}

TEST_F(TQMTaskCompletionTest, CompletionEndsOnAParentCycle) {
    TQMTask* a = task("a");
    TQMTask* b = task("b");
    b->setParent(a);
    // Another device's move closes the cycle behind the rule's back.
    a->setValue_forKey(b, TQMParentKey);
    // Going down from a reaches b, whose child is a again. The walk has to stop there instead of
    // recursing without end.
    a->setDateCompleted(localDate(2015, 1, 6));
    EXPECT_TRUE(b->completed());
    // Reopening walks the other way, from b up to a and round to b, and must end as well.
    b->setDateCompleted(nullptr);
    EXPECT_FALSE(a->completed());
    // With a repetition set, completing a also takes the path for repeating tasks, which must cope
    // with the same loop.
    a->setValue_forKey(NS("fixed"), TQMRepetitionMethodStringKey);
    a->setValue_forKey(NS("FREQ=DAILY"), TQMRepetitionRuleStringKey);
    a->setDateCompleted(localDate(2015, 1, 6));
    EXPECT_TRUE(b->completed());
}

TEST_F(TQMTaskCompletionTest, RepeatingTaskLeavesAnOpenShiftedCopyRightAfterItself) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* root = project->task();
    TQMTask* weekly = child("weekly", root, {{TQMRepetitionMethodStringKey, NS("fixed")},
                                             {TQMRepetitionRuleStringKey, NS("FREQ=WEEKLY")},
                                             {TQMDateToStartKey, localDate(2015, 1, 4, 9)},
                                             {TQMDateDueKey, localDate(2015, 1, 5, 9)}});
    TQMTask* step = child("step", weekly, {{TQMDateDueKey, localDate(2015, 1, 5, 8)}});
    TQMTask* after = child("after", root);

    // The due date of 5 January moves by one week to 12 January. The start date and the child's
    // due date move by the same seven days and keep their hours, so the evening of completion does
    // not show in any of them.
    weekly->setDateCompleted(localDate(2015, 1, 6, 18));
    std::vector<TQMTask*> children = byRank(root);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], weekly);
    // The copy is placed between the completed original and the next sibling, not at the end of
    // the list.
    EXPECT_EQ(children[2], after);
    TQMTask* copy = children[1];
    EXPECT_FALSE(copy->completed());
    EXPECT_TRUE(step->completed());
    EXPECT_TRUE(copy->valueForKey(TQMDateDueKey)->isEqual(localDate(2015, 1, 12, 9)));
    EXPECT_TRUE(copy->valueForKey(TQMDateToStartKey)->isEqual(localDate(2015, 1, 11, 9)));
    Ref<NSArray> copiedChildren = copy->childrenArray();
    ASSERT_EQ(copiedChildren->count(), 1u);
    auto* copiedStep = cast<TQMTask>(copiedChildren->objectAtIndex(0));
    EXPECT_FALSE(copiedStep->completed());
    EXPECT_TRUE(copiedStep->valueForKey(TQMDateDueKey)->isEqual(localDate(2015, 1, 12, 8)));
}

TEST_F(TQMTaskCompletionTest, DatelessRepetitionCountsFromTheCompletionAndCompletedParentsStopCopies) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* daily = child("daily", project->task(), {{TQMRepetitionMethodStringKey, NS("start-after-completion")},
                                                      {TQMRepetitionRuleStringKey, NS("FREQ=DAILY")}});
    daily->setDateCompleted(localDate(2015, 1, 6, 18));
    std::vector<TQMTask*> peers = byRank(project->task());
    ASSERT_EQ(peers.size(), 2u);
    TQMTask* copy = peers[1];
    // Counting from the completion itself, the next day starts at midnight.
    EXPECT_TRUE(copy->valueForKey(TQMDateToStartKey)->isEqual(localDate(2015, 1, 7)));
    // The original had no due date, so the copy gets none; only a start date is made up.
    EXPECT_FALSE(copy->valueForKey(TQMDateDueKey));

    TQMTask* parent = child("parent", project->task());
    TQMTask* inside = child("inside", parent, {{TQMRepetitionMethodStringKey, NS("fixed")},
                                               {TQMRepetitionRuleStringKey, NS("FREQ=DAILY")}});
    (void)inside;
    // Completing the parent completes the repeating child too. A copy would be an open task inside
    // a completed parent, so none is made and the count stays at one.
    parent->setDateCompleted(localDate(2015, 1, 6));
    EXPECT_EQ(parent->childrenArray()->count(), 1u);
}

TEST_F(TQMTaskCompletionTest, RepetitionMethodChangesKeepTheRuleUsable) {
    TQMTask* action = task("a");
    action->setRepeats(true);
    EXPECT_EQ(action->repetitionMethod(), TQMRepetitionMethodFixed);
    EXPECT_TRUE(action->valueForKey(TQMRepetitionRuleStringKey)->isEqual(NS("FREQ=WEEKLY;INTERVAL=1")));
    action->setValue_forKey(NS("FREQ=WEEKLY;BYDAY=MO,TH;WKST=SU"), TQMRepetitionRuleStringKey);
    action->setRepetitionMethod(TQMRepetitionMethodStartAfterCompletion);
    // Counting from the completion keeps only the frequency; the weekdays and the week start are
    // dropped from the rule.
    EXPECT_TRUE(action->valueForKey(TQMRepetitionRuleStringKey)->isEqual(NS("FREQ=WEEKLY")));
    action->setRepeats(false);
    EXPECT_FALSE(action->valueForKey(TQMRepetitionRuleStringKey));
    EXPECT_FALSE(action->valueForKey(TQMRepetitionMethodStringKey));
}

TEST_F(TQMTaskCompletionTest, EstimatedTimeSpanRoundsUpToWholeMinutesWithinRange) {
    TQMTask* action = task("a");
    // 61 seconds need a second minute, while 60 fit exactly into one. Negative and NaN input gives
    // 0, and a value too large for 32 bits is capped at 2147483647.
    const std::pair<float, int32_t> cases[] = {
        {61, 2}, {60, 1}, {0, 0}, {-300, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {1e30f, 2147483647}};
    for (const auto& [seconds, minutes] : cases) {
        Ref<TQTimeSpan> span = make<TQTimeSpan>();
        span->setSeconds(seconds);
        action->setEstimatedTimeSpan(span);
        EXPECT_EQ(cast<NSNumber>(action->valueForKey(TQMEstimatedMinutesKey))->intValue(), minutes) << seconds;
    }
    // Without a span the key is cleared, which differs from a span of zero seconds, stored as 0.
    action->setEstimatedTimeSpan(nullptr);
    EXPECT_FALSE(action->valueForKey(TQMEstimatedMinutesKey));
}

TEST_F(TQMTaskCompletionTest, ProjectInfoWithoutTaskAnswersNothingForTaskKeys) {
    TQMProjectInfo* project = this->project("p");
    project->setValue_forKey(nullptr, TQMTaskKey);
    EXPECT_FALSE(project->valueForKey(TQMNameKey));
    // Writing a task key with no task to receive it must do no harm, and the project's own status
    // is still answered.
    project->setValue_forKey(NS("renamed"), TQMNameKey);
    EXPECT_TRUE(project->valueForKey(TQMStatusKey)->isEqual(TQMStatusActive));
}

TEST_F(TQMTaskCompletionTest, RepeatingProjectLeavesAnOpenProjectWithItsReviewSettings) {
    TQMProjectInfo* project = this->project("p", {{TQMReviewRepetitionStringKey, NS("~2w")},
                                                  {TQMContainsSingletonActionsKey, tqm_test::no()}});
    TQMTask* root = project->task();
    root->setValue_forKey(NS("fixed"), TQMRepetitionMethodStringKey);
    root->setValue_forKey(NS("FREQ=MONTHLY"), TQMRepetitionRuleStringKey);
    root->setValue_forKey(localDate(2015, 1, 31, 9), TQMDateDueKey);
    child("step", root);

    root->setDateCompleted(localDate(2015, 2, 1));
    EXPECT_EQ(statusOf(project), "done");
    Ref<NSMutableArray> projects = fetch(TQMProjectInfoEntityName);
    ASSERT_EQ(projects->count(), 2u);
    // The fetch order is not assumed: whichever of the two is not the original must be the copy.
    auto* copy = cast<TQMProjectInfo>(projects->objectAtIndex(projects->objectAtIndex(0) == project ? 1 : 0));
    EXPECT_EQ(statusOf(copy), "active");
    EXPECT_TRUE(copy->valueForKey(TQMReviewRepetitionStringKey)->isEqual(NS("~2w")));
    ASSERT_TRUE(copy->task());
    // A month after 31 January there is no 31st, so the date falls back to 28 February 2015
    // instead of skipping to March.
    EXPECT_TRUE(copy->task()->valueForKey(TQMDateDueKey)->isEqual(localDate(2015, 2, 28, 9)));
    EXPECT_EQ(copy->task()->childrenArray()->count(), 1u);
}
