// The forecast screen over a calendar folder: a picture of today with its actions, the buttons'
// counts and badges and the day's events on the strip; and an hour's events in a popover that
// follows the calendar as another program changes it.
#include "app/Forecast/TestSupport/ForecastFixture.h"
#include "app/Forecast/ForecastEventKitCoordinator.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "model/TQMModelKeys.h"
#include "app/Forecast/ForecastEventListController.h"
#include "app/Forecast/ForecastEventTimelineView.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/UIKit/UINavigationController.h"

using namespace vorn_eventkit;

namespace {

// The title doubles as the event's identifier, so titles within one calendar must differ for the
// events to stay distinct.
Ref<NSDictionary> galleryEvent(const char* title, NSDate* start, NSDate* end) {
    return NSDictionary::dictionaryWithPairs({{ItemIdentifierKey, NSString::stringWithUTF8String(title)},
                                              {ItemTitleKey, NSString::stringWithUTF8String(title)},
                                              {EventStartDateKey, start},
                                              {EventEndDateKey, end}});
}

// Holds a calendar folder beside the forecast fixture's task store. A test writes the calendar and
// opens the store first, then calls showForecast(); the cell and popover helpers read the screen
// that call leaves in forecast.
class ForecastGallery : public vorn_test::ForecastFixture {
protected:
    ForecastGallery() {
        // Permission is on disk before any test creates the screen, whose coordinator reads events
        // from this folder.
        calendars.writeStoreFile("Settings.plist",
                                 NSDictionary::dictionaryWithPairs(
                                     {{EventAuthorizationKey, NSNumber::numberWithInt(EKAuthorizationStatusAuthorized)}}));
        TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey)->setBoolValue(true);
        TQPreference::preferenceForKey(ForecastTimelineStartHourKey)->setIntegerValue(8);
        TQPreference::preferenceForKey(ForecastTimelineEndHourKey)->setIntegerValue(20);
    }
    ~ForecastGallery() override {
        // Preferences outlive the fixture object, so the three changed above return to their
        // defaults.
        for (NSString* key : {ForecastEventTimelineEnabledKey, ForecastTimelineStartHourKey, ForecastTimelineEndHourKey})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
    }

    vorn_test::CalendarStoreFolder calendars;

    // Writes the whole calendar file anew each time: four fixed events plus the extras. A second
    // call therefore keeps the four and adds to them, while extras from an earlier call are gone
    // unless passed again.
    void writeWorkCalendar(std::initializer_list<id> more = {}) {
        Ref<NSMutableArray> events = NSMutableArray::arrayWithArray(
            NSArray::arrayWithObjects({galleryEvent("Standup", berlin(2026, 3, 25, 9), berlin(2026, 3, 25, 9, 30)),
                                       galleryEvent("Design review", berlin(2026, 3, 25, 9), berlin(2026, 3, 25, 11)),
                                       galleryEvent("Lunch", berlin(2026, 3, 25, 12, 30), berlin(2026, 3, 25, 13, 30)),
                                       galleryEvent("Planning", berlin(2026, 3, 25, 15), berlin(2026, 3, 25, 16, 15))}));
        for (const id& extra : more)
            events->addObject(extra);
        calendars.writeStoreFile("1-work.calendar", NSDictionary::dictionaryWithPairs({{CalendarIdentifierKey, NS("work")},
                                                                                       {CalendarTitleKey, NS("Work")},
                                                                                       {CalendarColorKey, NS("#cc5533")},
                                                                                       {CalendarItemsKey, events}}));
    }
    // The forecast on the window, today selected, once its events have come.
    void showForecast() {
        window->setHidden(false);
        forecast = make<ForecastController>();
        // No parent controller hosts the screen here, so its frame is set and its appearance calls
        // are made by hand, in the order UIKit would make them.
        forecast->view()->setFrame(CGRectMake(0, 64, 768, 960));
        window->addSubview(forecast->view());
        forecast->viewWillAppear(false);
        forecast->viewDidAppear(false);
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void. On a timeout it leaves showForecast() before the clock is advanced.
        ASSERT_TRUE(vorn_test::CalendarStoreFolder::runLoopUntil([&] {
            return forecast->eventKitCoordinator()->events() && !forecast->eventKitCoordinator()->isPerformingAsynchronousFetch();
        }));
        host.advance(1);
    }
    // Searches by the cell's own hour, not its index, because the strip is set to start at 8 and
    // not at midnight. Null when no cell stands for the hour.
    ForecastEventTimelineHourCell* hourCell(NSUInteger hour) {
        for (const id& cell : forecast->timelineView()->hourCells()->objects())
            if (cast<ForecastEventTimelineHourCell>(cell.get())->hour() == hour)
                return cast<ForecastEventTimelineHourCell>(cell.get());
        return nullptr;
    }
    // Needs an open popover: it goes through the popover's navigation controller to the list on
    // top, so it must not be called once the popover has closed.
    ForecastEventListController* eventList() {
        auto* navigation = cast<UINavigationController>(forecast->forecastEventPopoverController()->contentViewController());
        return cast<ForecastEventListController>(navigation->topViewController());
    }
};

// The due dates run from the day before the calendar's events, through that day, to weeks later,
// so the picture holds different counts and badges across the buttons.
TEST_F(ForecastGallery, TodayWithItsActionsAndEvents) {
    writeWorkCalendar();
    openStore();
    // Two days, 172800 seconds, is the span within which a task counts as due soon.
    setDueSoonSeconds(2 * 86400);
    dueTask("Send the invoices", berlin(2026, 3, 24, 17));
    dueTask("Call the plumber", berlin(2026, 3, 25, 8));
    dueTask("Book the train", berlin(2026, 3, 25, 18));
    dueTask("Water the plants", berlin(2026, 3, 26, 9));
    dueTask("Pay the rent", berlin(2026, 3, 29, 10));
    dueTask("Renew the passport", berlin(2026, 5, 2, 10));
    save();
    showForecast();
    expectAppGolden("forecast-screen");
    // The window belongs to the fixture, so the view is taken off it before the test ends.
    forecast->view()->removeFromSuperview();
}

// Follows one popover through its life: opened at 9, moved to 12, grown by a rewritten calendar
// file and closed by an emptied one. Each step relies on the state the step before it left.
TEST_F(ForecastGallery, AnHoursEventsOpenInAPopoverThatGrowsWithTheCalendar) {
    writeWorkCalendar();
    openStore();
    showForecast();
    ForecastEventTimelineView* strip = forecast->timelineView();
    strip->hourCellTapped(hourCell(9));
    host.advance(1);
    ASSERT_TRUE(forecast->forecastEventPopoverController());
    // Standup and Design review both start at 9, so the list has two rows of 44 points: 88 high.
    EXPECT_TRUE(CGSizeEqualToSize(eventList()->contentSizeForViewInPopover(), CGSizeMake(320, 88)));
    EXPECT_EQ(strip->selectedEvents()->count(), 2u);
    EXPECT_TRUE(hourCell(9)->isSelected());

    // Another hour moves the popover there; the first is no longer selected.
    strip->hourCellTapped(hourCell(12));
    host.advance(1);
    // Only Lunch, from 12:30 to 13:30, touches the hour from 12 to 13.
    EXPECT_EQ(eventList()->events()->count(), 1u);
    EXPECT_FALSE(hourCell(9)->isSelected());
    EXPECT_TRUE(hourCell(12)->isSelected());
    const CGFloat before = forecast->forecastEventPopoverController()->popoverContentSize().height;

    // Three more events at noon arrive from another program: the list and the popover grow.
    writeWorkCalendar({galleryEvent("Call", berlin(2026, 3, 25, 12), berlin(2026, 3, 25, 12, 15)),
                       galleryEvent("Walk", berlin(2026, 3, 25, 12, 15), berlin(2026, 3, 25, 12, 45)),
                       galleryEvent("Read", berlin(2026, 3, 25, 12, 20), berlin(2026, 3, 25, 12, 40))});
    // Call, Walk and Read all fall between 12:00 and 13:00 and join Lunch, which makes four. The
    // count is polled because the change is noticed through the run loop, not during the write.
    ASSERT_TRUE(vorn_test::CalendarStoreFolder::runLoopUntil([&] { return eventList()->events()->count() == 4; }));
    EXPECT_GT(forecast->forecastEventPopoverController()->popoverContentSize().height, before);
    // Four rows of 44 points and 36 more around them: 212 in all.
    EXPECT_EQ(forecast->forecastEventPopoverController()->popoverContentSize().height, 4 * 44 + 36);

    // Once the hour's last event goes, the popover closes.
    calendars.writeStoreFile("1-work.calendar", NSDictionary::dictionaryWithPairs({{CalendarIdentifierKey, NS("work")},
                                                                                   {CalendarTitleKey, NS("Work")},
                                                                                   {CalendarItemsKey, NSArray::array()}}));
    // Waits on the popover itself rather than on an empty list, since eventList() has nothing to
    // go through once it is closed.
    ASSERT_TRUE(vorn_test::CalendarStoreFolder::runLoopUntil([&] { return !forecast->forecastEventPopoverController(); }));
    EXPECT_FALSE(hourCell(12)->isSelected());
    host.advance(1);
    forecast->view()->removeFromSuperview();
}

}  // namespace
