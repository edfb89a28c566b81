// A picture of the forecast screen: today selected with its actions, the buttons' counts and
// badges, and the day's events from a calendar folder on the strip.
#include "app/Forecast/TestSupport/ForecastFixture.h"
#include "app/Forecast/ForecastEventKitCoordinator.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "model/TQMModelKeys.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"

using namespace vorn_eventkit;

namespace {

Ref<NSDictionary> event(const char* title, NSDate* start, NSDate* end) {
    return NSDictionary::dictionaryWithPairs({{ItemIdentifierKey, NSString::stringWithUTF8String(title)},
                                              {ItemTitleKey, NSString::stringWithUTF8String(title)},
                                              {EventStartDateKey, start},
                                              {EventEndDateKey, end}});
}

class ForecastGallery : public vorn_test::ForecastFixture {
protected:
    ForecastGallery() {
        calendars.writeStoreFile("Settings.plist",
                                 NSDictionary::dictionaryWithPairs(
                                     {{EventAuthorizationKey, NSNumber::numberWithInt(EKAuthorizationStatusAuthorized)}}));
        TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey)->setBoolValue(true);
        TQPreference::preferenceForKey(ForecastTimelineStartHourKey)->setIntegerValue(8);
        TQPreference::preferenceForKey(ForecastTimelineEndHourKey)->setIntegerValue(20);
    }
    ~ForecastGallery() override {
        for (NSString* key : {ForecastEventTimelineEnabledKey, ForecastTimelineStartHourKey, ForecastTimelineEndHourKey})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
    }

    vorn_test::CalendarStoreFolder calendars;
};

TEST_F(ForecastGallery, TodayWithItsActionsAndEvents) {
    calendars.writeStoreFile(
        "1-work.calendar",
        NSDictionary::dictionaryWithPairs(
            {{CalendarIdentifierKey, NS("work")},
             {CalendarTitleKey, NS("Work")},
             {CalendarColorKey, NS("#cc5533")},
             {CalendarItemsKey, NSArray::arrayWithObjects({event("Standup", berlin(2026, 3, 25, 9), berlin(2026, 3, 25, 9, 30)),
                                                           event("Design review", berlin(2026, 3, 25, 9), berlin(2026, 3, 25, 11)),
                                                           event("Lunch", berlin(2026, 3, 25, 12, 30), berlin(2026, 3, 25, 13, 30)),
                                                           event("Planning", berlin(2026, 3, 25, 15), berlin(2026, 3, 25, 16, 15))})}}));
    openStore();
    setDueSoonSeconds(2 * 86400);
    dueTask("Send the invoices", berlin(2026, 3, 24, 17));
    dueTask("Call the plumber", berlin(2026, 3, 25, 8));
    dueTask("Book the train", berlin(2026, 3, 25, 18));
    dueTask("Water the plants", berlin(2026, 3, 26, 9));
    dueTask("Pay the rent", berlin(2026, 3, 29, 10));
    dueTask("Renew the passport", berlin(2026, 5, 2, 10));
    save();
    window->setHidden(false);
    forecast = make<ForecastController>();
    forecast->view()->setFrame(CGRectMake(0, 64, 768, 960));
    window->addSubview(forecast->view());
    forecast->viewWillAppear(false);
    forecast->viewDidAppear(false);
    ASSERT_TRUE(vorn_test::CalendarStoreFolder::runLoopUntil(
        [&] { return forecast->eventKitCoordinator()->events() && !forecast->eventKitCoordinator()->isPerformingAsynchronousFetch(); }));
    host.advance(1);
    expectAppGolden("forecast-screen");
    forecast->view()->removeFromSuperview();
}

}  // namespace
