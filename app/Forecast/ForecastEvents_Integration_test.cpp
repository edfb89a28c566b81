// The coordinator's hour groups and the strip's lanes against an outside working of the rules:
// a Python script makes the events with the icalendar library (all-day, cancelled, overnight,
// ending at the day's start, zero-length, overlapping), writes them into the calendar store's
// folder and prints the groups and lanes it expects.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/Forecast/ForecastEventKitCoordinator.h"
#include "app/Forecast/ForecastEventTimelineView.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "app/TestSupport/AppFixture.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSTimeZone.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"

using namespace vorn_eventkit;

namespace {

// Sets the zone, the strip's preferences and the calendar permission before the test body runs, so
// the coordinator made there starts from these values. The destructor puts the shared settings
// back, because they would otherwise reach later tests in the same process.
class ForecastEvents_Integration : public vorn_test::AppFixture {
protected:
    ForecastEvents_Integration() {
        // The default zone has to match the zone name handed to the Python script, or the two
        // sides would split the day into hours differently.
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")).get());
        TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey)->setBoolValue(true);
        TQPreference::preferenceForKey(ForecastTimelineStartHourKey)->setIntegerValue(8);
        TQPreference::preferenceForKey(ForecastTimelineEndHourKey)->setIntegerValue(20);
        store.writeStoreFile("Settings.plist", NSDictionary::dictionaryWithPairs(
                                                   {{EventAuthorizationKey, NSNumber::numberWithInt(EKAuthorizationStatusAuthorized)}}));
    }
    ~ForecastEvents_Integration() override {
        for (NSString* key : {ForecastEventTimelineEnabledKey, ForecastTimelineStartHourKey, ForecastTimelineEndHourKey})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        NSTimeZone::setDefaultTimeZone(nullptr);
    }

    vorn_test::CalendarStoreFolder store;
};

// Both sides are reduced to text, "hour" lines followed by "lane" lines, and compared as one
// string, so order, spacing and line ends matter as much as the values.
TEST_F(ForecastEvents_Integration, HourGroupsAndLanesAgreeWithPythonsWorking) {
    // The day the clocks go forward in Berlin.
    std::string oracle = vorn_test::commandOutput("/usr/bin/python3 " VORNIX_SOURCE_DIR
                                                  "/app/Forecast/TestSupport/calendar_oracle.py '" +
                                                  store.storePath() + "' Europe/Berlin 2026-03-29 8 20");
    Ref<NSDateComponents> parts = make<NSDateComponents>();
    parts->setYear(2026);
    parts->setMonth(3);
    parts->setDay(29);
    // Noon lies well clear of the hour skipped that night, so these components name exactly one
    // moment.
    parts->setHour(12);
    Ref<NSDate> noon = NSCalendar::currentCalendar()->dateFromComponents(parts);

    Ref<ForecastEventKitCoordinator> coordinator = make<ForecastEventKitCoordinator>();
    coordinator->setDate(noon);
    // Events arrive through the run loop. Waiting for a non-null array and for the fetch to finish
    // keeps the test from reading a half-done result.
    ASSERT_TRUE(vorn_test::CalendarStoreFolder::runLoopUntil(
        [&] { return coordinator->events() && !coordinator->isPerformingAsynchronousFetch(); }));

    std::ostringstream ours;
    for (NSUInteger hour = 0; hour < 24; ++hour) {
        auto* events = cast<NSArray>(coordinator->eventsByHour()->objectForKey(NSNumber::numberWithUnsignedInteger(hour)));
        // An hour without an entry prints no line at all, rather than an empty one.
        if (!events)
            continue;
        ours << "hour " << hour << " ";
        for (NSUInteger i = 0; i < events->count(); ++i)
            ours << (i ? "," : "") << cast<EKEvent>(events->objectAtIndex(i))->title()->UTF8String();
        ours << "\n";
    }
    Ref<ForecastEventTimelineView> strip = make<ForecastEventTimelineView>(CGRectMake(0, 0, 703, 68));
    strip->setEventKitCoordinator(coordinator);
    strip->setDate(noon);
    strip->setEvents(coordinator->events());
    window->addSubview(strip.get());
    strip->layoutIfNeeded();
    // The bar height is worked out here again from the busiest hour: one event gives 32, cut to
    // 14; three give 10; twenty give 1, raised to 2. The max with 1 avoids dividing by zero on an
    // empty day.
    const CGFloat bar = std::clamp(std::floor(32 / CGFloat(std::max<NSUInteger>(strip->numberOfEventsPerHour(), 1))), 2.0, 14.0);
    for (const id& object : strip->eventCells()->objects()) {
        auto* cell = cast<ForecastEventTimelineEventCell>(object.get());
        if (cell->isHidden())
            continue;
        // Lanes are a bar plus a one-point gap apart, so the lane number comes back from the
        // cell's position: with bars of 10, a cell 22 points below BarTop is in lane 2, counting
        // from 0.
        ours << "lane " << cell->event()->title()->UTF8String() << " "
             << static_cast<int>((cell->frame().origin.y - ForecastEventTimelineView::BarTop) / (bar + 1)) << "\n";
    }
    EXPECT_EQ(ours.str(), oracle);
    strip->removeFromSuperview();
    // The strip lets go of the coordinator before the test's own references to both end.
    strip->setEventKitCoordinator(nullptr);
}

}  // namespace
