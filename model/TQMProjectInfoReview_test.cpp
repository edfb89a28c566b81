/*
 * Checks the review dates in a fixed time zone, since each is the start of a local day. One test
 * calculates from set dates; the other starts from the current time and compares with a fresh
 * calculation.
 */
#include <gtest/gtest.h>

#include "calendar/TestSupport/CalendarTestSupport.h"
#include "model/TestSupport/TQMStoreTest.h"

using vorn_test::localDate;

namespace {

class TQMProjectInfoReviewTest : public tqm_test::TQMStoreTest {
protected:
    void SetUp() override {
        _savedZone = NSTimeZone::defaultTimeZone();
        // The default zone is shared by the whole process, so it is set before the store is made
        // and put back after the store is gone.
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(vorn_test::string(vorn_test::calendarTestZone)));
        TQMStoreTest::SetUp();
    }
    void TearDown() override {
        TQMStoreTest::TearDown();
        NSTimeZone::setDefaultTimeZone(_savedZone);
    }

    static bool nextReviewIs(TQMProjectInfo* project, NSDate* expected) {
        id next = project->valueForKey(TQMNextReviewDateKey);
        return next && next->isEqual(expected);
    }

private:
    Ref<NSTimeZone> _savedZone;
};

}  // namespace

TEST_F(TQMProjectInfoReviewTest, NextReviewStepsFromTheLastReviewPastTheGivenDay) {
    TQMProjectInfo* project = this->project("p");
    project->setValue_forKey(NS("~1m"), TQMReviewRepetitionStringKey);
    project->setValue_forKey(localDate(2015, 1, 31, 15), TQMLastReviewDateKey);
    EXPECT_TRUE(project->calculatedNextReviewDateAfterDate(localDate(2015, 2, 1, 9))->isEqual(localDate(2015, 2, 28)));
    // The second step is again counted from 31 January; counted from 28 February it would end on
    // 28 March.
    EXPECT_TRUE(project->calculatedNextReviewDateAfterDate(localDate(2015, 3, 5))->isEqual(localDate(2015, 3, 31)));

    // Never reviewed: the task's creation counts.
    project->setValue_forKey(nullptr, TQMLastReviewDateKey);
    project->task()->setValue_forKey(localDate(2015, 1, 10, 8), TQMDateAddedKey);
    EXPECT_TRUE(project->calculatedNextReviewDateAfterDate(localDate(2015, 1, 20))->isEqual(localDate(2015, 2, 10)));

    // The set by key stores this text unchecked; it does not parse, so there is no date.
    project->setValue_forKey(NS("weekly"), TQMReviewRepetitionStringKey);
    EXPECT_FALSE(project->calculatedNextReviewDateAfterDate(localDate(2015, 1, 20)));
}

TEST_F(TQMProjectInfoReviewTest, AHandSetNextReviewSurvivesAChangeOfInterval) {
    TQMProjectInfo* project = this->project("p");
    project->setValue_forKey(NS("~1w"), TQMReviewRepetitionStringKey);
    project->setLastReviewDate(make<NSDate>());
    Ref<NSDate> followed = project->calculatedNextReviewDate();
    EXPECT_TRUE(nextReviewIs(project, followed));

    project->setReviewRepetitionString(NS("~2w"));
    EXPECT_TRUE(nextReviewIs(project, project->calculatedNextReviewDate()));
    // Makes sure the new interval really moved the date, as the check above would also pass if
    // neither had changed.
    EXPECT_FALSE(project->calculatedNextReviewDate()->isEqual(followed));

    project->setNextReviewDate(localDate(2030, 6, 1, 14));
    EXPECT_TRUE(nextReviewIs(project, localDate(2030, 6, 1)));
    project->setReviewRepetitionString(NS("~3d"));
    EXPECT_TRUE(nextReviewIs(project, localDate(2030, 6, 1)));
}
