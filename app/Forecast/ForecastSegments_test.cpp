// The forecast's nine segments over a store: which actions each day, the past and the future
// hold (across the week's change to summer time), the badge each button shows, the lazily built
// month and starting sections, and the buttons' texts and widths.
#include "app/Forecast/TestSupport/ForecastFixture.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "app/Settings/VornSettingsController.h"
#include "model/TQMModelKeys.h"

using vorn_test::ForecastFixture;

namespace {

using Names = std::vector<std::string>;

// Each test starts with an open store and a due-soon interval of one day, then adds its tasks,
// saves and builds the forecast, in that order.
class ForecastSegments : public ForecastFixture {
protected:
    void SetUp() override {
        openStore();
        setDueSoonSeconds(86400);
    }
};

// Segment 0 is the past, 1 is today (25 March), 7 is 31 March and 8 is the future from 1 April.
// Midnight belongs to the day it opens, which the three actions due at 0:00 pin down. The
// completed action must appear in no segment.
TEST_F(ForecastSegments, ActionsFallIntoTheSegmentOfTheirDueDayWithTheBadgeTheyCallFor) {
    dueTask("overdueYesterday", berlin(2026, 3, 24, 12));
    dueTask("startOfToday", berlin(2026, 3, 25, 0));
    dueTask("completedToday", berlin(2026, 3, 25, 12), {{TQMDateCompletedKey, berlin(2026, 3, 25, 9)}});
    dueTask("tomorrowAtMidnight", berlin(2026, 3, 26, 0));
    // Berlin's clocks jump from 2:00 to 3:00 on this Sunday, so 3:30 is only two and a half hours
    // after midnight.
    dueTask("afterTheClocksChange", berlin(2026, 3, 29, 3, 30));
    dueTask("lastHalfHourOfMonday", berlin(2026, 3, 30, 23, 30));
    // Seven fixed steps of 24 hours from today's midnight would end at 1:00 on 1 April, because of
    // the lost hour, and would wrongly put this action in segment 7. Calendar days put it in the
    // future.
    dueTask("eighthDay", berlin(2026, 4, 1, 0));
    dueTask("thirteenthMonth", berlin(2027, 4, 15, 9));
    save();
    makeForecast();

    const struct {
        NSUInteger index;
        Names actions;
        int32_t badge;
    } expected[] = {
        {0, {"overdueYesterday"}, ForecastBadgeStyleOverdue},
        {1, {"startOfToday"}, ForecastBadgeStyleOverdue},
        {2, {"tomorrowAtMidnight"}, ForecastBadgeStyleDueSoon},
        {3, {}, ForecastBadgeStyleNone},
        {4, {}, ForecastBadgeStyleNone},
        {5, {"afterTheClocksChange"}, ForecastBadgeStyleNone},
        {6, {"lastHalfHourOfMonday"}, ForecastBadgeStyleNone},
        {7, {}, ForecastBadgeStyleNone},
        // A due-soon interval under a week leaves the future without a badge.
        {8, {"eighthDay"}, ForecastBadgeStyleNone},
    };
    // Seven days and the two ends. A wrong count stops the test here, before the loop indexes the
    // segments.
    ASSERT_EQ(forecast->segments()->count(), 9u);
    for (const auto& e : expected) {
        ForecastOutlineNode* summary = segment(e.index)->summary();
        EXPECT_EQ(names(summary->actions()), e.actions) << "segment " << e.index;
        EXPECT_EQ(summary->segmentBadgeStyle(), e.badge) << "segment " << e.index;
    }
    // Sunday is an hour short: its range still ends at Monday's midnight.
    EXPECT_DOUBLE_EQ(segment(5)->summary()->endDate()->timeIntervalSinceReferenceDate() -
                         segment(5)->summary()->startDate()->timeIntervalSinceReferenceDate(),
                     23 * 3600.0);

    // The future's month sections: the rest of April 2026, then twelve whole months; the last
    // one lists what its badge does not count.
    forecast->_populateFutureSections();
    // Read after the call above, which fills in the month sections. Index 0 is April 2026 and
    // index 12 is April 2027, hence 13 entries.
    Ref<NSArray> months = segment(8)->sections();
    ASSERT_EQ(months->count(), 13u);
    auto month = [&](NSUInteger i) { return cast<ForecastOutlineNode>(months->objectAtIndex(i)); };
    EXPECT_EQ(names(month(0)->actions()), Names{"eighthDay"});
    EXPECT_TRUE(month(0)->startDate()->isEqual(berlin(2026, 4, 1)));
    EXPECT_TRUE(month(0)->endDate()->isEqual(berlin(2026, 5, 1)));
    // Both dates are 1 April 2027. The action due on 15 April 2027 is therefore outside the
    // summary's range, and missing from segment 8 in the table, yet inside this last month.
    EXPECT_TRUE(month(12)->startDate()->isEqual(segment(8)->summary()->endDate()));
    EXPECT_EQ(names(month(12)->actions()), Names{"thirteenthMonth"});
    EXPECT_TRUE(cast<NSString>(month(12)->title().get())->isEqualToString(NS("Due April, 2027")));
    EXPECT_TRUE(month(0)->collationIdentifier()->isEqualToString(ForecastOutlineNodeFutureCollationIdentifier));
}

// Both actions are due at 22:00 today, within the one-day interval. The only difference is the
// start at 20:00, which must take the badge away.
TEST_F(ForecastSegments, LaterTodayIsDueSoonOnlyWhenStartableAndWithinTheInterval) {
    const struct {
        const char* name;
        Ref<NSDate> start;
        int32_t badge;
    } cases[] = {
        {"startable", nullptr, ForecastBadgeStyleDueSoon},
        {"startsTonight", berlin(2026, 3, 25, 20), ForecastBadgeStyleNone},
    };
    for (const auto& c : cases) {
        TQMTask* action = dueTask(c.name, berlin(2026, 3, 25, 22));
        if (c.start)
            action->setValue_forKey(c.start, TQMDateToStartKey);
        save();
        makeForecast();
        EXPECT_EQ(segment(1)->summary()->segmentBadgeStyle(), c.badge) << c.name;
        // Removed before the next round, as a startable action left behind could give today a
        // due-soon badge and hide the result of the second case.
        ASSERT_TRUE(context->deleteObject_error(action, nullptr));
        save();
    }
}

// The same action leaves the future without a badge under the one-day interval of the first test;
// here only the interval differs.
TEST_F(ForecastSegments, AWeekOfDueSoonGivesTheFutureItsBadge) {
    setDueSoonSeconds(7 * 86400);
    dueTask("eighthDay", berlin(2026, 4, 1, 0));
    save();
    // The interval is set in seconds and read back in days: 604800 / 86400 = 7.
    EXPECT_EQ(VornSettingsController::dueSoonDaysPreferenceInterval(), 7);
    makeForecast();
    EXPECT_EQ(segment(8)->summary()->segmentBadgeStyle(), ForecastBadgeStyleDueSoon);
}

TEST_F(ForecastSegments, ButtonsNameTheirDaysAndDatesInTheLocale) {
    makeForecast();
    const struct {
        NSUInteger index;
        const char* shortDayName;
        const char* dayMonth;
    } expected[] = {{0, "Past", nullptr}, {1, "Today", "Mar 25"}, {2, "Thu", "Mar 26"},
                    {7, "Tue", "Mar 31"}, {8, "Future", nullptr}};
    for (const auto& e : expected) {
        ForecastOutlineNode* summary = segment(e.index)->summary();
        EXPECT_EQ(summary->shortDayName()->UTF8String(), e.shortDayName) << e.index;
        // The past and the future stand for no single day, so their date must be null and not
        // merely an empty text.
        if (e.dayMonth)
            EXPECT_EQ(summary->dayMonthDate()->UTF8String(), e.dayMonth) << e.index;
        else
            EXPECT_EQ(summary->dayMonthDate(), nullptr) << e.index;
    }
    EXPECT_TRUE(cast<NSString>(segment(1)->summary()->title().get())->isEqualToString(NS("Due Today — Wednesday, March 25, 2026")));
    EXPECT_TRUE(segment(1)->summary()->collationIdentifier()->isEqualToString(TQMEffectiveDateDueKey));
    // Day names count from today while segment indexes count from the past, so segment 1 is day 0.
    EXPECT_TRUE(cast<NSString>(segment(1)->summary()->representedObject())->isEqualToString(NS("Day 0")));
}

// Follows a day segment from unbuilt, through selection, to the preference being switched off
// again.
TEST_F(ForecastSegments, TheStartingSectionListsActionsStartingThatDay) {
    TQPreference* starting = TQPreference::preferenceForKey(ForecastStartingSectionEnabledKey);
    starting->setBoolValue(true);
    inboxTask("startsThursday", {{TQMDateToStartKey, berlin(2026, 3, 26, 8)}});
    // Starts on Thursday too, but is due the day before, so the starting section must leave it
    // out.
    inboxTask("startsThursdayDueBefore", {{TQMDateToStartKey, berlin(2026, 3, 26, 8)}, {TQMDateDueKey, berlin(2026, 3, 25, 12)}});
    save();
    makeForecast();
    EXPECT_EQ(segment(2)->segmentNodeStyle(), ForecastSegmentNodeStyleSections);
    // The style already asks for sections, but none are stored until the segment is selected.
    EXPECT_FALSE(segment(2)->hasSegmentSections());
    // Selecting Thursday builds its starting section behind its due section.
    forecast->setSelectedSegmentDate(berlin(2026, 3, 26, 12));
    forecast->_selectSegmentForSegmentDate();
    ASSERT_EQ(forecast->selectedSegmentIndex(), 2u);
    Ref<NSArray> sections = segment(2)->sections();
    // Neither action is due on Thursday, so the due section at index 0 is empty and the starting
    // section follows at index 1. That is why the filled sections counted below number one and not
    // two.
    ASSERT_EQ(sections->count(), 2u);
    auto* section = cast<ForecastOutlineNode>(sections->objectAtIndex(1));
    EXPECT_EQ(section->actionListMode(), ForecastActionListModeStarting);
    EXPECT_EQ(names(section->actions()), Names{"startsThursday"});
    EXPECT_TRUE(cast<NSString>(section->title().get())->isEqualToString(NS("Starting Thursday, March 26, 2026")));
    // Only sections with actions are listed.
    EXPECT_EQ(forecast->_filledSectionsForSelectedSegment()->count(), 1u);

    starting->setBoolValue(false);
    // Called directly, with null for the notification, to apply the changed preference at once.
    forecast->_sectionEnabledPreferenceDidChange(nullptr);
    EXPECT_EQ(segment(2)->segmentNodeStyle(), ForecastSegmentNodeStyleSummary);
    // In the summary style the node wraps its summary in an array of one, whatever sections were
    // stored earlier.
    EXPECT_EQ(segment(2)->sections()->count(), 1u);
    // Undoes the values set above so that they do not carry over to other users of this
    // preference.
    starting->restoreDefaultValue();
}

// 999 is the last count shown in full and 1000 the first to be capped; zero gives an empty text,
// not "0".
TEST(ForecastSegmentCell, BadgeTextCapsAtNineHundredNinetyNine) {
    const struct {
        NSUInteger count;
        const char* text;
    } cases[] = {{0, ""}, {1, "1"}, {999, "999"}, {1000, "999+"}, {123456, "999+"}};
    for (const auto& c : cases)
        EXPECT_EQ(ForecastSegmentCell::displayBadgeCount(c.count)->UTF8String(), c.text) << c.count;
}

// 703 is not a multiple of 9, so the rounding shows: seven days of 78 take 546 points and the ends
// split the other 157 into 79 and 78.
TEST(ForecastSegmentedControl, DaysShareTheWidthEquallyAndTheEndsTakeTheRest) {
    const CGSize size = CGSizeMake(703, 68);
    std::vector<CGRect> frames;
    for (NSUInteger i = 0; i < 9; ++i)
        frames.push_back(ForecastSegmentedControl::frameForSegmentAtIndex(i, size, 7));
    EXPECT_EQ(frames[0].size.width, 79);
    for (NSUInteger i = 1; i < 8; ++i) {
        EXPECT_EQ(frames[i].size.width, 78) << i;
        // Each day must begin exactly where its left neighbour ends. The values are whole numbers,
        // so an exact comparison holds.
        EXPECT_EQ(frames[i].origin.x, CGRectGetMaxX(frames[i - 1])) << i;
    }
    // A width of 78 ending at 703 puts the start at 625, which is where the seventh day ends (79 +
    // 546).
    EXPECT_EQ(frames[8].size.width, 78);
    EXPECT_EQ(CGRectGetMaxX(frames[8]), 703);
}

}  // namespace
