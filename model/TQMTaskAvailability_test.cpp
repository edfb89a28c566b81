/*
 * Checks the tree update and the availability codes against tasks kept in a test store, with the
 * clock held at one instant so that every date is a known offset from now. The first seven tests
 * build a project or an inbox item, save, and read back the flags, counters and next task that the
 * update has stored. A change outside the tree, such as a preference, is followed by
 * needsSummaryUpdate before the save. The last two tests call the walks directly, to show that
 * they end on a cycle and get by on a small stack.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "foundation/Preferences/TQPreference.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTaskAvailability.h"
#include "model/TestSupport/TQMStoreTest.h"

using namespace tqm_test;

namespace {

// Seconds since the reference date. Tests give dates as at(offset), so at(-1) passed a second ago
// and at(3600) is an hour ahead.
constexpr NSTimeInterval kNow = 500000000;

class TQMTaskAvailabilityTest : public TQMStoreTest {
protected:
    void SetUp() override {
        // Set before the store is built, so that whatever the base class creates is dated by the
        // fixed clock too.
        Clock::setSource([] { return kNow; });
        TQMStoreTest::SetUp();
    }
    void TearDown() override {
        // The preference is reached through a static call rather than through the store, so a
        // value left by one test could block tasks in the next.
        TQPreference::preferenceForKey(NS("TQMActionsWithoutContextsAreBlocked"))->restoreDefaultValue();
        TQMStoreTest::TearDown();
        Clock::setSource({});
    }

    static Ref<NSDate> at(NSTimeInterval offset) { return NSDate::dateWithTimeIntervalSinceReferenceDate(kNow + offset); }

    // The values are applied before the rank and the parent, so a value that depends on the place
    // in the tree, such as the inbox flag, has to be corrected when the parent is set or at the
    // save.
    TQMTask* child(const char* key, TQMTask* parent, int rank,
                   std::initializer_list<std::pair<NSString*, id>> values = {}) {
        TQMTask* made = task(key, values);
        made->setValue_forKey(NSNumber::numberWithInt(rank), TQMRankKey);
        made->setParent(parent);
        return made;
    }

    void setSetting(NSString* key, NSObject* value) { caches->settingWrapper()->setObject_forKey(value, key); }

    // A value that is missing reads as false, so EXPECT_FALSE also passes for a flag the update
    // has never written.
    static bool flag(NSObject* object, NSString* key) {
        id value = object->valueForKey(key);
        auto* number = cast<NSNumber>(value.get());
        return number && number->boolValue();
    }
    // The key must already hold a number, because the cast result is used without a null test;
    // call this after a save.
    static int count(TQMProjectInfo* project, NSString* key) {
        id value = project->valueForKey(key);
        return cast<NSNumber>(value.get())->intValue();
    }
    static std::string nextOf(TQMProjectInfo* project) {
        id next = project->valueForKey(TQMNextTaskKey);
        return next ? keyOf(next) : "";
    }
    // Gives the offset that was passed to at(). A missing date gives NaN, which equals nothing, so
    // EXPECT_EQ fails instead of taking it for offset 0.
    static double dateOf(NSObject* object, NSString* key) {
        id value = object->valueForKey(key);
        auto* date = cast<NSDate>(value.get());
        return date ? date->timeIntervalSinceReferenceDate() - kNow : std::nan("");
    }
};

}  // namespace

TEST_F(TQMTaskAvailabilityTest, SequenceDecidesTheNextTaskAndWhatIsBlocked) {
    for (bool sequential : {true, false}) {
        SCOPED_TRACE(sequential ? "sequential" : "parallel");
        // Both rounds share one store, so the prefix keeps their keys apart.
        std::string prefix = sequential ? "s" : "p";
        TQMProjectInfo* project = this->project(prefix.c_str());
        TQMTask* root = project->task();
        root->setValue_forKey(NSNumber::numberWithBool(sequential), TQMSequentialKey);
        // A is done and therefore neither remaining nor next, which leaves B and C. In sequence C
        // waits for B, so one task is available; in parallel both are. B is next either way, by
        // its rank.
        TQMTask* a = child((prefix + "A").c_str(), root, 1, {{TQMDateCompletedKey, at(-10)}});
        TQMTask* b = child((prefix + "B").c_str(), root, 2);
        TQMTask* c = child((prefix + "C").c_str(), root, 3);
        ASSERT_TRUE(save());

        EXPECT_EQ(nextOf(project), prefix + "B");
        EXPECT_FALSE(flag(b, TQMBlockedKey));
        EXPECT_EQ(flag(c, TQMBlockedKey), sequential);
        EXPECT_FALSE(flag(a, TQMBlockedKey));
        EXPECT_EQ(count(project, TQMNumberOfAvailableTasksKey), sequential ? 1 : 2);
        EXPECT_EQ(count(project, TQMNumberOfRemainingTasksKey), 2);
        EXPECT_EQ(TQMTaskAvailabilityCode(b), TQMTaskAvailabilityNextAction);
        EXPECT_EQ(TQMTaskAvailabilityCode(c), sequential ? TQMTaskAvailabilityNotAvailable : TQMTaskAvailabilityAvailable);
        EXPECT_EQ(TQMTaskAvailabilityCode(a), TQMTaskAvailabilityCompleted);
        EXPECT_TRUE(flag(root, TQMContainsNextTaskKey));
    }
}

TEST_F(TQMTaskAvailabilityTest, ContextsAndThePreferenceBlockActions) {
    TQMContext* onHold = contextObject("onHold", {{TQMAllowsNextActionKey, no()}});
    TQMContext* dropped = contextObject("dropped");
    TQMContext* open = contextObject("open");
    TQMProjectInfo* project = this->project("p");
    TQMTask* held = child("held", project->task(), 1, {{TQMContextKey, onHold}});
    TQMTask* gone = child("gone", project->task(), 2, {{TQMContextKey, dropped}});
    TQMTask* free = child("free", project->task(), 3, {{TQMContextKey, open}});
    TQMTask* bare = child("bare", project->task(), 4);
    // The context is made inactive after the task has been given it, so the block comes from the
    // context's state at the save, not at the assignment.
    dropped->setActive(no());
    ASSERT_TRUE(save());
    EXPECT_TRUE(flag(held, TQMBlockedKey));
    EXPECT_TRUE(flag(gone, TQMBlockedKey));
    EXPECT_FALSE(flag(free, TQMBlockedKey));
    EXPECT_FALSE(flag(bare, TQMBlockedKey));
    // Ranks 1 and 2 are blocked by their contexts, so the next task is the one with rank 3.
    EXPECT_EQ(nextOf(project), "free");

    TQPreference::preferenceForKey(NS("TQMActionsWithoutContextsAreBlocked"))->setBoolValue(true);
    // Changing the preference touches no task, so the update has to be asked for before the save.
    project->needsSummaryUpdate(NS("test"));
    ASSERT_TRUE(save());
    EXPECT_TRUE(flag(bare, TQMBlockedKey));
    // Now only "free" can be worked on, while all four still count as remaining: blocking takes a
    // task out of the available count alone.
    EXPECT_EQ(count(project, TQMNumberOfAvailableTasksKey), 1);
    EXPECT_EQ(count(project, TQMNumberOfRemainingTasksKey), 4);
}

TEST_F(TQMTaskAvailabilityTest, AProjectOnHoldBlocksItsTasksButKeepsThemRemaining) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* root = project->task();
    TQMTask* group = child("group", root, 1);
    TQMTask* inner = child("inner", group, 1);
    ASSERT_TRUE(save());
    EXPECT_TRUE(flag(group, TQMBlockedKey)) << "a group with open children is not available itself";
    EXPECT_EQ(nextOf(project), "inner");

    // The status blocks the tasks below the root but not the root itself, and both group and inner
    // stay in the remaining count.
    project->setStatus(TQMStatusInactive);
    ASSERT_TRUE(save());
    EXPECT_TRUE(flag(group, TQMBlockedKey));
    EXPECT_TRUE(flag(inner, TQMBlockedKey));
    EXPECT_FALSE(flag(root, TQMBlockedKey));
    EXPECT_EQ(count(project, TQMNumberOfAvailableTasksKey), 0);
    EXPECT_EQ(count(project, TQMNumberOfRemainingTasksKey), 2);
    EXPECT_EQ(TQMProjectAvailabilityCode(project), TQMTaskAvailabilityNotAvailable);

    root->setDateToStart(at(3600));
    ASSERT_TRUE(save());
    EXPECT_TRUE(flag(root, TQMBlockedKey)) << "its own future start blocks the root";
    EXPECT_TRUE(flag(inner, TQMBlockedByFutureStartDateKey)) << "the start date passes down";

    project->setStatus(TQMStatusActive);
    root->setDateToStart(nullptr);
    inner->setDateCompleted(at(-1));
    ASSERT_TRUE(save());
    EXPECT_FALSE(flag(group, TQMBlockedKey)) << "a group whose children are done is available";
    EXPECT_EQ(nextOf(project), "group");

    project->setStatus(TQMStatusDone);
    // Read with no save in between, so the code has to follow the status directly and not a value
    // stored by the update.
    EXPECT_EQ(TQMProjectAvailabilityCode(project), TQMTaskAvailabilityCompleted);
}

TEST_F(TQMTaskAvailabilityTest, DueDatesAgainstNowAndTheDueSoonInterval) {
    struct Case {
        const char* key;
        NSTimeInterval due;
        NSObject* interval;
        bool overdue;
        bool dueSoon;
    };
    // Case holds bare pointers, so these references keep the numbers alive for as long as the
    // table is used.
    Ref<NSNumber> hour = NSNumber::numberWithDouble(3600);
    Ref<NSNumber> negative = NSNumber::numberWithDouble(-5);
    Ref<NSNumber> notANumber = NSNumber::numberWithDouble(std::numeric_limits<double>::quiet_NaN());
    // Both limits are inclusive: a task due exactly now is overdue, and one due exactly at now
    // plus 3600 is due soon, while 3601 is not. With an interval of -5 a task one second late is
    // still due soon, although now minus 5 lies before its date. A NaN interval does not make a
    // coming task due soon.
    const Case cases[] = {
        {"dueNow", 0, hour, true, true},
        {"dueAtIntervalEnd", 3600, hour, false, true},
        {"dueAfterInterval", 3601, hour, false, false},
        {"negativeInterval", 1, negative, false, false},
        {"negativeIntervalLate", -1, negative, true, true},
        {"nanInterval", 1, notANumber, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        setSetting(TQMDueSoonIntervalSetting, c.interval);
        TQMProjectInfo* project = this->project(c.key);
        TQMTask* action = child((std::string(c.key) + "-a").c_str(), project->task(), 1, {{TQMDateDueKey, at(c.due)}});
        ASSERT_TRUE(save());
        EXPECT_EQ(flag(action, TQMIsOverdueKey), c.overdue);
        EXPECT_EQ(flag(action, TQMIsDueSoonKey), c.dueSoon);
        EXPECT_EQ(count(project, TQMNumberOfOverdueTasksKey), c.overdue ? 1 : 0);
        // The flags may overlap but the counters may not: a task due now carries both flags and is
        // counted as overdue only.
        EXPECT_EQ(count(project, TQMNumberOfDueSoonTasksKey), c.dueSoon && !c.overdue ? 1 : 0);
    }
}

TEST_F(TQMTaskAvailabilityTest, EffectiveDatesAndSummariesFollowTheTree) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* root = project->task();
    root->setValue_forKey(at(100), TQMDateToStartKey);
    root->setValue_forKey(at(1000), TQMDateDueKey);
    // Of the task's own date and its parent's, the later start and the earlier due date win:
    // starts 50 and 100 give 100, due dates 2000 and 1000 give 1000.
    TQMTask* early = child("early", root, 1, {{TQMDateToStartKey, at(50)}, {TQMDateDueKey, at(2000)}});
    TQMTask* zero = child("zero", early, 1, {{TQMEstimatedMinutesKey, NSNumber::numberWithInt(0)}});
    child("flaggedDone", root, 2, {{TQMFlaggedKey, yes()}, {TQMEstimatedMinutesKey, NSNumber::numberWithInt(90)},
                                   {TQMDateCompletedKey, at(-1)}});
    // The earliest due date of the tree, and also a leaf without an estimate, which the
    // unestimated check below relies on.
    child("soonest", root, 3, {{TQMDateDueKey, at(500)}});
    ASSERT_TRUE(save());

    EXPECT_EQ(dateOf(early, TQMEffectiveDateToStartKey), 100);
    EXPECT_EQ(dateOf(early, TQMEffectiveDateDueKey), 1000);
    EXPECT_EQ(dateOf(zero, TQMEffectiveDateToStartKey), 100);
    EXPECT_EQ(dateOf(project, TQMMinimumDueDateKey), 500);
    // The minimum comes from the task estimated at 0. The 90 minutes belong to a completed task
    // and reach neither the minimum nor the maximum.
    EXPECT_EQ(cast<NSNumber>(root->minimumEstimateInTree().get())->intValue(), 0);
    EXPECT_FALSE(root->maximumEstimateInTree()) << "a zero estimate leaves the maximum empty";
    EXPECT_FALSE(root->hasFlaggedTaskInTree()) << "a completed task adds nothing";
    EXPECT_TRUE(root->hasUnestimatedLeafTaskInTree());
    EXPECT_EQ(root->childrenCountCompleted(), 1u);
    EXPECT_TRUE(root->hasCompletedDescendant());
}

TEST_F(TQMTaskAvailabilityTest, ACompletedActionThatGainsAnOpenChildReopens) {
    TQMProjectInfo* project = this->project("p");
    TQMTask* action = child("action", project->task(), 1, {{TQMDateCompletedKey, at(-1)}});
    ASSERT_TRUE(save());
    // Added only after the action has been saved as completed, so the second save is what must
    // open it again.
    child("late", action, 1);
    ASSERT_TRUE(save());
    EXPECT_FALSE(action->completed());
}

TEST_F(TQMTaskAvailabilityTest, InboxItemsFollowTheInboxSetting) {
    TQMTask* item = task("item", {{TQMInInboxKey, yes()}, {TQMDateDueKey, at(-1)}});
    TQMTask* inner = child("inner", item, 1, {{TQMInInboxKey, yes()}});
    ASSERT_TRUE(save());
    EXPECT_FALSE(inner->ownInInbox()) << "an item inside an inbox item is no inbox item itself";
    EXPECT_TRUE(flag(inner, TQMEffectiveInInboxKey));
    EXPECT_TRUE(flag(item, TQMEffectiveContainingProjectInfoRemainingKey));
    // The item could be worked on now as well, but the overdue test comes earlier in the order.
    EXPECT_EQ(TQMTaskAvailabilityCode(item), TQMTaskAvailabilityOverdue);

    setSetting(TQMInboxIsActiveSetting, no());
    // The setting is stored outside the item, so the item has to ask for the update itself.
    item->needsSummaryUpdate(NS("test"));
    ASSERT_TRUE(save());
    EXPECT_FALSE(flag(item, TQMEffectiveContainingProjectInfoActiveKey));
    EXPECT_EQ(TQMTaskAvailabilityCode(inner), TQMTaskAvailabilityNotAvailable);
}

TEST_F(TQMTaskAvailabilityTest, TheTreeUpdateEndsOnACycleOfParents) {
    TQMProjectInfo* project = this->project("p");
    // The parent of a is then written as a primitive value, not through setParent, which leaves a
    // and b as each other's parents.
    TQMTask* a = child("a", project->task(), 1);
    TQMTask* b = child("b", a, 1);
    // Two devices each moved one task under the other.
    VYVObjectSetPrimitiveValueIfChanged(a, TQMParentKey, b, nullptr);
    TQMTaskTreeUpdateResult result = a->_updateTaskTree();
    // Starting from a, the walk counts b and stops on meeting a again. The task it starts from is
    // not part of the count.
    EXPECT_EQ(result.remainingCount, 1u);
    EXPECT_TRUE(a->recursiveMinimumDueDate() == nullptr);
    (void)a->_calculateBottomUpSummaries();
}

// Runs the work on a thread of its own with a small stack, so that a walk whose depth costs stack
// fails here at a few hundred levels instead of at the tens of thousands a peer's document can hold.
static void onSmallStack(const std::function<void()>& work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // 256 KiB, small enough that a walk calling itself once per level would run out long before
    // level 1000.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // pthread_create takes; the work travels through the argument.
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
    // The work refers to the caller's local variables, so the thread must have ended before this
    // returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// A peer's document may hold tasks nested as deep as it likes: the walks of a tree update keep
// their place on the heap, not on the stack.
TEST_F(TQMTaskAvailabilityTest, AChainOfAnyDepthIsWalkedWhole) {
    constexpr int depth = 1000;
    TQMProjectInfo* project = this->project("p");
    TQMTask* below = project->task();
    for (int level = 0; level < depth; ++level)
        below = child(("t" + std::to_string(level)).c_str(), below, 1);
    // The flag and the due date sit on the deepest task, so the root sees them only if the walks
    // carry values all the way up.
    below->setValue_forKey(yes(), TQMFlaggedKey);
    below->setValue_forKey(at(300), TQMDateDueKey);

    TQMTask* root = project->task();
    TQMTaskTreeUpdateResult result;
    uint32_t remaining = 0;
    Ref<NSDate> earliest;
    // Only the walks run on the small stack; building the chain and checking the results stay on
    // the test's own thread.
    onSmallStack([&] {
        result = root->_updateTaskTree();
        earliest = root->recursiveMinimumDueDate();
        root->_recursivelySetBlocked_remainingCounter(at(0), &remaining);
        root->_recursivelyClearBlocked();
    });
    EXPECT_EQ(result.remainingCount, unsigned(depth));
    EXPECT_EQ(result.availableCount, 1u) << "only the leaf is available: the others wait on it";
    EXPECT_EQ(result.nextTask.get(), below);
    EXPECT_TRUE(flag(root, TQMContainsNextTaskKey));
    EXPECT_TRUE(root->hasFlaggedTaskInTree());
    EXPECT_EQ(dateOf(below, TQMEffectiveDateDueKey), 300);
    ASSERT_TRUE(earliest);
    EXPECT_EQ(earliest->timeIntervalSinceReferenceDate(), kNow + 300);
    // This walk counts the root as well, hence 1001 where the tree update counted 1000.
    EXPECT_EQ(remaining, unsigned(depth) + 1);
    // Clearing ran after setting, so the deepest task ends unblocked only if the clearing walk
    // reached it too.
    EXPECT_FALSE(flag(below, TQMBlockedKey));
}
