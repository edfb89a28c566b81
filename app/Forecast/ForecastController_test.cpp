// The forecast screen over a store: selection by date and across midnight, the archive, what a
// new action gets, the placeholder, the event strip's place, and the sections and badges that a
// change of the model reloads.
#include "app/Forecast/TestSupport/ForecastFixture.h"
#include "app/Forecast/ForecastEventKitCoordinator.h"
#include "app/Forecast/ForecastEventTimelineView.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TQMModelKeys.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"

using vorn_test::ForecastFixture;

namespace {

using Names = std::vector<std::string>;

// SetUp opens the store but does not build the screen. Each test calls makeForecast itself, after
// adding the actions or settings that the first load should find.
class ForecastScreen : public ForecastFixture {
protected:
    void SetUp() override {
        openStore();
        // One day in seconds. An action due later on the same day therefore counts as due soon,
        // which the last test relies on.
        setDueSoonSeconds(86400);
        TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey)->setBoolValue(true);
    }
    // The preference is looked up by key and not owned by the fixture, so a value set here would
    // carry over into later tests.
    void TearDown() override { TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey)->restoreDefaultValue(); }

    // Storing the date and moving the selection to it are separate steps; the helper does both, in
    // that order.
    void selectDate(NSDate* date) {
        forecast->setSelectedSegmentDate(date);
        forecast->_selectSegmentForSegmentDate();
    }
};

// The fixture's today is Wednesday 25 March 2026, at index 1, so a day's index is 1 plus its
// distance from today. 31 March is 6 days on and gives 7, the last day button; 15 April lies
// beyond it and gives 8, and 18 March falls in the past at 0.
TEST_F(ForecastScreen, ADateSelectsItsSegmentAndAMissingDateKeepsTheSelection) {
    makeForecast();
    EXPECT_EQ(forecast->selectedSegmentIndex(), 1u);
    // The order of the steps matters: the last one has no date and expects index 1 only because
    // the step before it selected today. That step also pins the boundary, as midnight itself
    // belongs to today and not to the past.
    const struct {
        const char* name;
        Ref<NSDate> date;
        NSUInteger index;
    } steps[] = {
        {"next Tuesday", berlin(2026, 3, 31, 17), 7},
        {"three weeks on", berlin(2026, 4, 15, 9), 8},
        {"last week", berlin(2026, 3, 18, 9), 0},
        {"today's first moment", berlin(2026, 3, 25, 0), 1},
        {"no date keeps today", nullptr, 1},
    };
    for (const auto& step : steps) {
        selectDate(step.date);
        EXPECT_EQ(forecast->selectedSegmentIndex(), step.index) << step.name;
        // The index alone would not show that the button was highlighted, so the control's own
        // cell is checked too.
        auto* cell = cast<ForecastSegmentCell>(forecast->segmentedControl()->segmentControls()->objectAtIndex(step.index));
        EXPECT_TRUE(cell->isSelected()) << step.name;
    }
}

// 26 March starts at index 2 and becomes today, index 1, once the clock passes midnight.
TEST_F(ForecastScreen, AfterMidnightTheSameDayStaysSelectedOneButtonFurtherLeft) {
    makeForecast();
    forecast->startObservingNotifications();
    selectDate(berlin(2026, 3, 26, 12));
    ASSERT_EQ(forecast->selectedSegmentIndex(), 2u);
    // With the stored date cleared, only the index is left. Keeping index 2 would show 27 March
    // after the change, so the expected 1 proves that the handler takes the date from the selected
    // segment.
    forecast->setSelectedSegmentDate(nullptr);
    // The clock has to move before the notification is posted, because the segments are rebuilt
    // from the current date.
    host.clock().set(berlin(2026, 3, 26, 0, 30)->timeIntervalSinceReferenceDate());
    NSNotificationCenter::defaultCenter()->postNotificationName_object(UIApplicationSignificantTimeChangeNotification, nullptr);
    EXPECT_EQ(forecast->selectedSegmentIndex(), 1u);
    EXPECT_TRUE(segment(1)->summary()->startDate()->isEqual(berlin(2026, 3, 26)));
}

TEST_F(ForecastScreen, TheArchiveKeepsADateOnlyAwayFromToday) {
    makeForecast();
    EXPECT_EQ(forecast->archiveDictionary()->objectForKey(ForecastArchiveSelectedDateKey), nullptr);
    // Any date before today selects the past, and the archive then holds that segment's start
    // rather than the date chosen. That is why the text reads back as the distant past and not as
    // 1 March.
    selectDate(berlin(2026, 3, 1));
    ASSERT_EQ(forecast->selectedSegmentIndex(), 0u);
    Ref<NSMutableDictionary> archive = forecast->archiveDictionary();
    auto* text = cast<NSString>(archive->objectForKey(ForecastArchiveSelectedDateKey));
    ASSERT_TRUE(text);
    EXPECT_TRUE(NSDate_TQExtensions::initWithXMLString(text)->isEqual(NSDate::distantPast()));

    // The first restoration after launch opens on today whatever the archive holds.
    ASSERT_TRUE(controller->isFirstReloadNavigationState());
    Ref<ForecastController> restored = make<ForecastController>();
    ASSERT_TRUE(restored->initWithArchiveDictionary(archive));
    EXPECT_EQ(restored->selectedSegmentDate(), nullptr);
    EXPECT_EQ(restored->selectedSegmentIndex(), 1u);
}

// The day comes from the selection and the time from the setting: choosing 28 March at 9:00 gives
// a due date of 28 March at 17:30. The setting is stored before the screen is built.
TEST_F(ForecastScreen, ANewActionIsDueOnTheSelectedDayAtTheDefaultDueTime) {
    TQMSettingWrapper::settingWrapperForEditingContext(context)->setObject_forKey(NS("17:30:00"), NS("DefaultDueTime"));
    makeForecast();
    EXPECT_TRUE(forecast->shouldShowAddAction());
    EXPECT_TRUE(forecast->addActionDetailText()->isEqualToString(NS("Due: Today")));
    TQMTask* action = inboxTask("new", {});
    selectDate(berlin(2026, 3, 28, 9));
    forecast->setPropertiesOnNewAction(action);
    EXPECT_TRUE(cast<NSDate>(action->valueForKey(TQMDateDueKey).get())->isEqual(berlin(2026, 3, 28, 17, 30)));

    // 1 March lies before today and 1 June after the seven days, so neither names a single day. No
    // add action is offered there, and a new action keeps an empty due date.
    const Ref<NSDate> pastAndFuture[] = {berlin(2026, 3, 1), berlin(2026, 6, 1)};
    for (NSDate* elsewhere : pastAndFuture) {
        selectDate(elsewhere);
        EXPECT_FALSE(forecast->shouldShowAddAction());
        EXPECT_EQ(forecast->addActionDetailText(), nullptr);
        TQMTask* other = inboxTask("other", {});
        forecast->setPropertiesOnNewAction(other);
        EXPECT_EQ(other->valueForKey(TQMDateDueKey), nullptr);
    }
}

// The hint about the plus button appears only where an action can be added, so the past shows just
// its title and the count. The text is made in placeholderViewWillAppear, which is why it is
// called again after the selection changes.
TEST_F(ForecastScreen, AnEmptyDaySaysSoAndHowToAddOne) {
    makeForecast();
    forecast->placeholderViewWillAppear();
    EXPECT_TRUE(forecast->placeholderText()->isEqualToString(
        NS("Today\nno items\n\nYou can add a new due item by tapping the plus button.")));
    selectDate(berlin(2026, 3, 1));
    forecast->placeholderViewWillAppear();
    EXPECT_TRUE(forecast->placeholderText()->isEqualToString(NS("Past Due\nno items")));
}

// The view is 768 by 960. The buttons take the top 68 points and the strip the bottom 68, leaving
// the table 824 points from y 68 to 892; without the strip it reaches down to 960 and is 892 high.
TEST_F(ForecastScreen, TheStripShowsForDaysAndHidesForThePastAndTheFuture) {
    makeForecast();
    ASSERT_TRUE(forecast->timelineView());
    forecast->_updateSelectedSegment();
    EXPECT_FALSE(forecast->timelineView()->isHidden());
    EXPECT_TRUE(CGRectEqualToRect(forecast->tableView()->frame(), CGRectMake(0, 68, 768, 960 - 136)));
    EXPECT_TRUE(CGRectEqualToRect(forecast->timelineView()->frame(), CGRectMake(0, 960 - 68, 768, 68)));
    EXPECT_TRUE(forecast->timelineView()->showsCurrentTimeIndicator());
    EXPECT_TRUE(forecast->eventKitCoordinator()->date()->isEqual(berlin(2026, 3, 25)));

    selectDate(berlin(2026, 3, 1));
    EXPECT_TRUE(forecast->timelineView()->isHidden());
    EXPECT_TRUE(CGRectEqualToRect(forecast->tableView()->frame(), CGRectMake(0, 68, 768, 960 - 68)));
    // Hiding the strip also clears the coordinator's date, so it no longer points at the day shown
    // before.
    EXPECT_EQ(forecast->eventKitCoordinator()->date(), nullptr);

    // Turning the strip off on a day hides it as well.
    selectDate(berlin(2026, 3, 27, 9));
    EXPECT_FALSE(forecast->timelineView()->isHidden());
    // The current time indicator belongs to today alone; 27 March shows the strip without it.
    EXPECT_FALSE(forecast->timelineView()->showsCurrentTimeIndicator());
    TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey)->setBoolValue(false);
    // The test makes no call on the screen after changing the preference; it lets the host's time
    // move on before checking that the strip is gone.
    host.advance(1);
    EXPECT_TRUE(forecast->timelineView()->isHidden());
}

// Today is index 1, so Friday 27 March is segment 3 and Saturday 28 March is segment 4. The action
// due at 8:00 has already passed, hence the overdue badge at the start.
TEST_F(ForecastScreen, ChangesReloadTheSectionsTheyTouchAndRestyleTheBadges) {
    TQMTask* today = dueTask("today", berlin(2026, 3, 25, 8));
    dueTask("friday", berlin(2026, 3, 27, 9));
    save();
    makeForecast();
    forecast->startObservingNotifications();
    ASSERT_EQ(names(segment(1)->summary()->actions()), Names{"today"});
    ASSERT_EQ(segment(1)->summary()->segmentBadgeStyle(), ForecastBadgeStyleOverdue);

    // Completing today's last action empties today and takes its badge away.
    today->setValue_forKey(NSDate::date(), TQMDateCompletedKey);
    // Nothing is saved here, so the reload has to follow from the processed change alone. The
    // later steps go through save instead.
    context->processPendingChanges();
    EXPECT_EQ(names(segment(1)->summary()->actions()), Names{});
    EXPECT_EQ(segment(1)->summary()->segmentBadgeStyle(), ForecastBadgeStyleNone);
    EXPECT_EQ(forecast->_filledSectionsForSelectedSegment()->count(), 0u);

    // Moving Friday's action to Saturday moves it between the buttons.
    TQMTask* friday = cast<TQMTask>(segment(3)->summary()->actions()->objectAtIndex(0));
    // One change touches two segments: the old day has to lose the action and the new day has to
    // gain it, though neither is selected.
    friday->setValue_forKey(berlin(2026, 3, 28, 9), TQMDateDueKey);
    save();
    EXPECT_EQ(names(segment(3)->summary()->actions()), Names{});
    EXPECT_EQ(names(segment(4)->summary()->actions()), Names{"friday"});

    // A new action due today appears at once.
    dueTask("added", berlin(2026, 3, 25, 20));
    save();
    // The completed action stays out when the section is reloaded, so only the new one is listed.
    // It is due at 20:00, within the one day interval, which makes the badge due soon rather than
    // overdue.
    EXPECT_EQ(names(segment(1)->summary()->actions()), Names{"added"});
    EXPECT_EQ(segment(1)->summary()->segmentBadgeStyle(), ForecastBadgeStyleDueSoon);
}

}  // namespace
