/*
 * Drives the shared review manager with projects made in a test store, and checks which ones it
 * lists, in what order, which it chooses next and what it tells the screens attached to it. A test
 * gives projects their review dates, begins a session and then reads the manager's list or the
 * trace left by the recording screens. The manager is one object shared by all these tests, so a
 * session left open would carry over; the fixture's destructor detaches both screens and runs the
 * host once to end it. Dates are taken from the clock, which one test moves to see a project come
 * due again.
 */
#include "app/Controllers/ReviewManager.h"

#include <algorithm>

#include "app/TestSupport/TaskQueryFixture.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMRankSortDescriptors.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"

namespace {

using Trace = std::vector<std::string>;

// The name belongs to the project's task, so it is reached in two steps. A null project gives
// "nil", while a project without a task or a string name gives "?", which lets a trace tell
// "nothing chosen" from "chosen but nameless".
std::string nameOf(NSObject* project) {
    if (!project)
        return "nil";
    id task = project->valueForKey(TQMTaskKey);
    auto* name = task ? cast<NSString>(task->valueForKey(TQMNameKey).get()) : nullptr;
    return name ? name->UTF8String() : "?";
}

// A review list and a review screen at once, writing down what the manager tells them.
class RecordingScreens : public NSObject, public ReviewMasterController, public ReviewDetailController {
public:
    // Writes one entry per call, such as "list A B". A null list and an empty one both leave the
    // bare word "list".
    void setReviewProjects(NSArray* projects) override {
        std::string line = "list";
        for (NSUInteger index = 0; projects && index < projects->count(); ++index)
            line += " " + nameOf(projects->objectAtIndex(index));
        trace.push_back(line);
    }
    // One object plays both roles, so the first word tells which interface was called: "select"
    // for the list, "show" for the detail screen. Sharing one trace also records the order between
    // the two.
    void selectReviewProject(TQMProjectInfo* project) override { trace.push_back("select " + nameOf(project)); }
    void setReviewProject(TQMProjectInfo* project) override { trace.push_back("show " + nameOf(project)); }
    Trace trace;
};

class ReviewManagerTest : public vorn_test::TaskQueryFixture {
protected:
    // Both dates are first moments of a day: today is already due, and tomorrow is the earliest
    // date that is not yet due.
    ReviewManagerTest() {
        openStore();
        today = beginningOfDay(NSDate::date().get());
        tomorrow = beginningOfNextDay(NSDate::date().get());
    }
    // Removing the screens does not end the session at once; that waits for the next pass of the
    // host, which advance(0) runs. Without it the next test could start inside this test's
    // session.
    ~ReviewManagerTest() override {
        manager->setCurrentReviewMasterController(nullptr);
        manager->setCurrentReviewDetailController(nullptr);
        host.advance(0);
    }
    // The project repeats weekly, but whether it is due depends on the date passed as next, which
    // need not be today. A null folder leaves it outside any folder.
    TQMProjectInfo* dueProject(const char* name, NSDate* next, TQMFolder* in = nullptr) {
        return project(name, in, {{TQMReviewRepetitionStringKey, NS("@1w")}, {TQMNextReviewDateKey, next}});
    }
    // Projects A and B due today, saved; the session begun on A, and A marked reviewed. Answers A.
    TQMProjectInfo* markOneOfTwoReviewed() {
        TQMProjectInfo* a = dueProject("A", today.get());
        dueProject("B", today.get());
        save();
        manager->beginReviewSession();
        // A is put in review before it is marked, so that marking it moves the review on to B.
        manager->selectProjectForReview(a);
        manager->markProjectReviewed(a);
        return a;
    }

    ReviewManager* manager = ReviewManager::sharedReviewManager();
    Ref<NSDate> today;
    Ref<NSDate> tomorrow;
};

TEST_F(ReviewManagerTest, DueProjectsAreThoseReviewedBeforeTomorrowInActiveFolders) {
    TQMFolder* dropped = folderObject("Dropped folder", {{TQMActiveKey, NSNumber::numberWithBool(false)}});
    // 23 hours is 82,800 seconds, which is 23:00 on a day of 24 hours: late, yet before tomorrow.
    Ref<NSDate> lateToday = today->dateByAddingTimeInterval(23 * 3600);
    const struct {
        const char* name;
        NSDate* next;
        TQMFolder* folder;
        NSString* status;
        // needsReview is the answer for the project alone, listed is whether a new session takes
        // it in. The last two rows are where they differ.
        bool needsReview;
        bool listed;
    } cases[] = {
        {"start of today", today.get(), nullptr, TQMStatusActive, true, true},
        {"late today", lateToday.get(), nullptr, TQMStatusInactive, true, true},
        {"tomorrow", tomorrow.get(), nullptr, TQMStatusActive, false, false},
        {"inactive folder", today.get(), dropped, TQMStatusActive, false, false},
        // Finished projects count as unreviewed but never enter a list by themselves.
        {"done", today.get(), nullptr, TQMStatusDone, true, false},
        {"dropped", today.get(), nullptr, TQMStatusDropped, true, false},
    };
    std::vector<TQMProjectInfo*> projects;
    for (const auto& c : cases) {
        projects.push_back(dueProject(c.name, c.next, c.folder));
        // The status has to be in place before the session begins below, because the list is
        // checked without any later update.
        projects.back()->setValue_forKey(c.status, TQMStatusKey);
    }
    manager->beginReviewSession();
    for (size_t index = 0; index < std::size(cases); ++index) {
        const auto& c = cases[index];
        TQMProjectInfo* project = projects[index];
        EXPECT_EQ(ReviewManager::projectNeedsReview(project), c.needsReview) << c.name;
        EXPECT_EQ(manager->projects()->containsObject(project), c.listed) << c.name;
    }
}

// Ranks 1, 2 and 3 fix the list as A, B, C, so "next" has one right answer in each step.
TEST_F(ReviewManagerTest, NextChoiceGoesRoundTheListFromTheProjectInReview) {
    TQMProjectInfo* a = dueProject("A", today.get());
    TQMProjectInfo* b = dueProject("B", today.get());
    TQMProjectInfo* c = dueProject("C", today.get());
    a->setValue_forKey(NSNumber::numberWithInt(1), TQMRankKey);
    b->setValue_forKey(NSNumber::numberWithInt(2), TQMRankKey);
    c->setValue_forKey(NSNumber::numberWithInt(3), TQMRankKey);
    manager->beginReviewSession();
    ASSERT_EQ(manager->projects()->count(), 3u);
    // Each step searches onward from B. With nothing reviewed, C follows; with C reviewed, the
    // search passes the end and finds A; with A reviewed too, it comes back round to B itself;
    // with all three reviewed there is nothing left and the choice is null.
    const struct {
        std::vector<TQMProjectInfo*> reviewedAlready;
        const char* expected;
    } cases[] = {{{}, "C"}, {{c}, "A"}, {{c, a}, "B"}, {{c, a, b}, "nil"}};
    for (const auto& step : cases) {
        // Moving the date to tomorrow is enough to make a project no longer due, without marking
        // it reviewed, which would also move the selection. Repeating it for projects from earlier
        // steps changes nothing.
        for (TQMProjectInfo* done : step.reviewedAlready)
            done->setNextReviewDate(tomorrow.get());
        // The step before has moved the selection, so B must be chosen again to give each search
        // the same start.
        manager->selectProjectForReview(b);
        manager->selectNextUnreviewedProjectForReview();
        EXPECT_EQ(nameOf(manager->projectInReview()), step.expected);
    }
    // Every project seen stays in the session, also when no longer due.
    manager->updateReviewSession();
    EXPECT_EQ(manager->projects()->count(), 3u);
    EXPECT_EQ(manager->countOfProjectsNeedingReview(), 0u);
}

// The list is in library order: rank paths (a folder's projects after the folder's place, parents
// first), then dates added, as the rank-path sort descriptors order the same projects.
TEST_F(ReviewManagerTest, TheListIsInTheOrderOfTheRankPathSortDescriptors) {
    TQMFolder* first = folderObject("first folder", {{TQMRankKey, NSNumber::numberWithInt(1)}});
    TQMFolder* last = folderObject("last folder", {{TQMRankKey, NSNumber::numberWithInt(9)}});
    // The rows are deliberately out of order and mix ranks inside folders with ranks at the top
    // level. Two top-level projects share rank 5, so only their dates added can separate them.
    const struct {
        const char* name;
        TQMFolder* folder;
        int rank;
        double addedDaysAgo;
    } cases[] = {
        {"top 5 newer", nullptr, 5, 1}, {"top 5 older", nullptr, 5, 3}, {"top 2", nullptr, 2, 2},
        {"in last 1", last, 1, 2},      {"in first 7", first, 7, 2},    {"in first 0", first, 0, 2},
        {"top 0", nullptr, 0, 2},
    };
    Ref<NSMutableArray> projects = NSMutableArray::array();
    for (const auto& c : cases) {
        TQMProjectInfo* info = dueProject(c.name, today.get(), c.folder);
        info->setValue_forKey(NSNumber::numberWithInt(c.rank), TQMRankKey);
        // Subtracting days makes the larger number the older project: 3 days is 259,200 seconds
        // before today, 1 day only 86,400.
        info->setValue_forKey(today->dateByAddingTimeInterval(-c.addedDaysAgo * 86400), TQMDateAddedKey);
        projects->addObject(info);
    }
    // Nothing is saved in this test, so the session has to order projects whose ranks and dates
    // exist only in the context.
    context->processPendingChanges();
    manager->beginReviewSession();
    auto names = [](NSArray* list) {
        std::vector<std::string> found;
        for (const id& project : *list)
            found.push_back(nameOf(project.get()));
        return found;
    };
    const std::vector<std::string> listed = names(manager->projects());
    EXPECT_EQ(listed, names(projects->sortedArrayUsingDescriptors(TQMRankPathSortDescriptors())));
    // Checks one pair by hand, so that the tie-break is tested even if the manager and the
    // descriptors were to share the same mistake.
    EXPECT_LT(std::find(listed.begin(), listed.end(), "top 5 older"), std::find(listed.begin(), listed.end(), "top 5 newer"))
        << "equal ranks: the older first";
}

TEST_F(ReviewManagerTest, ScreensHearTheListAndTheProjectAndTheSessionEndsAfterBothLeave) {
    dueProject("A", today.get());
    TQMProjectInfo* b = dueProject("B", today.get());
    save();
    Ref<RecordingScreens> screens = make<RecordingScreens>();
    // The session starts on B before any screen is attached, so whatever the screens hear below
    // comes from being attached or from the explicit selection.
    manager->beginReviewSessionWithProjectIdentifier(ReviewProjectIdentifier(b).get());
    EXPECT_EQ(manager->projectInReview(), b);
    manager->setCurrentReviewMasterController(screens.get());
    manager->setCurrentReviewDetailController(screens.get());
    manager->selectProjectForReview(b);
    // The trace covers the three calls above together. The list arrives although the session began
    // earlier, which shows that a screen attached late is brought up to date.
    EXPECT_EQ(screens->trace, (Trace{"list A B", "select B", "select B", "show B"}));

    // Deleting the project in review drops it and chooses the next due one.
    screens->trace.clear();
    Ref<NSError> error;
    ASSERT_TRUE(context->deleteObject_error(b, &error));
    context->processPendingChanges();
    EXPECT_EQ(screens->trace, (Trace{"list A", "select A", "show A"}));

    // Leaving and coming back in the same pass keeps the session.
    manager->setCurrentReviewMasterController(nullptr);
    // Both places are empty for a moment here, but a list is back before the host runs its next
    // pass, so that pass finds the session still in use.
    manager->setCurrentReviewDetailController(nullptr);
    manager->setCurrentReviewMasterController(screens.get());
    host.advance(0);
    EXPECT_TRUE(manager->isReviewSessionActive());
    // The detail screen was not put back, so this leaves both places empty. The session still
    // counts as active until the next pass, and ending it empties the list.
    manager->setCurrentReviewMasterController(nullptr);
    EXPECT_TRUE(manager->isReviewSessionActive());
    host.advance(0);
    EXPECT_FALSE(manager->isReviewSessionActive());
    EXPECT_EQ(manager->projects()->count(), 0u);
}

TEST_F(ReviewManagerTest, AReviewedProjectComesDueAgainOnTheDayOfItsNextReview) {
    TQMProjectInfo* a = markOneOfTwoReviewed();
    auto* next = cast<NSDate>(a->valueForKey(TQMNextReviewDateKey).get());
    ASSERT_NE(next, nullptr);
    const NSTimeInterval nextDay = next->timeIntervalSinceReferenceDate();
    // Six days, 518,400 seconds, is a loose lower bound for one week: it still holds when a clock
    // change makes the week an hour short.
    EXPECT_GT(nextDay, today->timeIntervalSinceReferenceDate() + 6 * 86400);
    // A project is due once the clock reaches the start of its review day, not a second before.
    const struct {
        const char* name;
        NSTimeInterval now;
        bool due;
    } cases[] = {
        {"the evening before", nextDay - 1, false},
        {"the start of the day", nextDay, true},
    };
    for (const auto& c : cases) {
        host.clock().set(c.now);
        // Begins a new session for each time, because a project already seen stays in a running
        // one. The list is thus chosen afresh by the moved clock.
        manager->beginReviewSession();
        EXPECT_EQ(ReviewManager::projectNeedsReview(a), c.due) << c.name;
        EXPECT_EQ(manager->projects()->containsObject(a), c.due) << c.name;
        EXPECT_EQ(manager->projects()->count(), c.due ? 2u : 1u) << c.name;  // B stays due
    }
}

// Adds nothing to the fixture; it only gives the test below a suite name of its own.
class ReviewManager_Integration : public ReviewManagerTest {};

TEST_F(ReviewManager_Integration, MarkReviewedSavesTheNextReviewDateOfTheInterval) {
    TQMProjectInfo* a = markOneOfTwoReviewed();
    EXPECT_EQ(nameOf(manager->projectInReview()), "B");
    // A is no longer due but stays in the session that reviewed it, so the list can go on showing
    // it.
    EXPECT_TRUE(manager->projects()->containsObject(a));
    EXPECT_FALSE(ReviewManager::projectNeedsReview(a));
    EXPECT_TRUE(context->undoManager()->undoActionName()->isEqual(NS("Mark Reviewed")));

    // The fixture's delegate has no open of its own to save through; the store saves here.
    save();
    // The cache holds the start of the local day one week after the review.
    const std::string cache = store->database()->connectedURL()->path()->UTF8String();
    const double lastReview = cast<NSDate>(a->lastReviewDate().get())->timeIntervalSinceReferenceDate();
    // Works out the expected date apart from the app's own code. The review time, in seconds since
    // the start of 2001 UTC, becomes a local calendar day; seven calendar days are added and
    // mktime turns that midnight back into seconds, so a clock change in between is allowed for. A
    // review on the 3rd at 15:30 gives the 10th at 00:00.
    const std::string script =
        "import sqlite3, sys, datetime, time\n"
        "ref = datetime.datetime(2001, 1, 1, tzinfo=datetime.timezone.utc)\n"
        "last = (ref + datetime.timedelta(seconds=float(sys.argv[2]))).astimezone()\n"
        "start = datetime.datetime(last.year, last.month, last.day) + datetime.timedelta(days=7)\n"
        "expected = time.mktime(start.timetuple()) - ref.timestamp()\n"
        "stored = sqlite3.connect(sys.argv[1]).execute(\n"
        "    \"select nextReviewDate from ProjectInfo where pk = ?\", (\"A\",)).fetchone()[0]\n"
        "print(abs(stored - expected) < 1, stored, expected)\n";
    // The script stands between single quotes for the shell, so its own strings must use double
    // quotes only.
    const std::string output = vorn_test::commandOutput("/usr/bin/python3 -c '" + script + "' '" + cache + "' " +
                                                        std::to_string(lastReview));
    // The script prints the verdict first and then both numbers, which appear in the message when
    // the check fails. Empty output fails as well.
    EXPECT_EQ(output.substr(0, 4), "True") << output;
}

}  // namespace
