// The forecast's event strip: hour cells sharing the width, events packed into lanes with their
// bar frames, bars outside the shown hours, the transparency of selected events, the progress
// overlay that only slow fetches show, and pictures of the strip and of the segment buttons.
#include "app/Forecast/ForecastEventKitCoordinator.h"
#include "app/Forecast/ForecastEventTimelineView.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "app/Forecast/ForecastSegmentedControl.h"
#include "app/TestSupport/AppFixture.h"
#include "app/TestSupport/ForecastTestDates.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSTimeZone.h"

using namespace vorn_eventkit;

namespace {

using forecast_test::at;

// One event as a test writes it. The end is exclusive: an event ending at 10:00 leaves the 10:00
// hour free.
struct EventSpec {
    Ref<NSDate> start;
    Ref<NSDate> end;
    // Left out of the braces for timed events; the all-day ones here run from midnight to the next
    // midnight.
    bool allDay = false;
};

// A strip for 8:00 to 20:00 on day 0, in a window and tied to a coordinator that holds only the
// events a test hands over. The tests read frames, alphas and flags straight from the strip's own
// cells.
class ForecastTimeline : public vorn_test::AppFixture {
protected:
    ForecastTimeline() {
        // A fixed zone keeps an event's hour of the day the same on any machine.
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")).get());
        // Written before the coordinator is made, so that calendar access already stands as
        // authorized when it starts.
        store.writeStoreFile("Settings.plist", NSDictionary::dictionaryWithPairs(
                                                   {{EventAuthorizationKey, NSNumber::numberWithInt(EKAuthorizationStatusAuthorized)}}));
        // Off, so that the coordinator keeps the events the test gives it.
        TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey)->setBoolValue(false);
        setHours(8, 20);
        // Half past ten on the strip's own day, so the current time lies inside the shown hours.
        host.clock().set(at(0, 10, 30)->timeIntervalSinceReferenceDate());
        coordinator = make<ForecastEventKitCoordinator>();
        coordinator->setDate(at(0, 0));
        // 703 does not divide evenly by twelve cells, which makes the strip hand out leftover
        // points.
        strip = make<ForecastEventTimelineView>(CGRectMake(0, 0, 703, 68));
        strip->setEventKitCoordinator(coordinator);
        strip->setDate(at(0, 0));
        window->addSubview(strip.get());
    }
    // The strip goes first, while the coordinator and the store still exist. Preferences and the
    // default time zone outlive a test, so both are put back for the next one.
    ~ForecastTimeline() override {
        strip->removeFromSuperview();
        // The strip holds its coordinator as a plain pointer, so the tie is cut before either is
        // released.
        strip->setEventKitCoordinator(nullptr);
        for (NSString* key : {ForecastEventTimelineEnabledKey, ForecastTimelineStartHourKey, ForecastTimelineEndHourKey})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
        NSTimeZone::setDefaultTimeZone(nullptr);
    }

    // Two separate writes: between them the new start stands with the old end. Going from 12-12 to
    // 14-10 passes through 14-12, which has to be harmless too.
    static void setHours(NSInteger start, NSInteger end) {
        TQPreference::preferenceForKey(ForecastTimelineStartHourKey)->setIntegerValue(start);
        TQPreference::preferenceForKey(ForecastTimelineEndHourKey)->setIntegerValue(end);
    }

    // The events, in one calendar of the colour, handed to the coordinator and the strip.
    void showEvents(const std::vector<EventSpec>& specs, NSString* colour = NS("#3366ff")) {
        Ref<EKCalendar> calendar = EKCalendar::calendarWithStoreDictionary(NSDictionary::dictionaryWithPairs(
            {{CalendarIdentifierKey, NS("home")}, {CalendarTitleKey, NS("Home")}, {CalendarColorKey, colour}}));
        Ref<NSMutableArray> events = NSMutableArray::array();
        int number = 0;
        for (const EventSpec& spec : specs) {
            // A name of its own tells apart events with equal times, such as the seventeen
            // identical ones in the lane test.
            Ref<NSString> name = NSString::stringWithFormat(NS("event %d"), number++);
            events->addObject(EKEvent::eventWithStoreDictionary(
                calendar, NSDictionary::dictionaryWithPairs({{ItemIdentifierKey, name},
                                                             {ItemTitleKey, name},
                                                             {EventStartDateKey, spec.start},
                                                             {EventEndDateKey, spec.end},
                                                             {EventAllDayKey, NSNumber::numberWithBool(spec.allDay)}})));
        }
        coordinator->setEvents(events);
        strip->setEvents(events);
        // Frames, hidden flags and lane counts are settled by layout, so it runs here and tests
        // can read them at once.
        strip->layoutIfNeeded();
    }

    CGRect barFrame(NSUInteger index) {
        return cast<UIView>(strip->eventCells()->objectAtIndex(index))->frame();
    }
    // An event outside the shown hours keeps its cell, hidden, so the index still counts one cell
    // per event.
    bool barHidden(NSUInteger index) { return cast<UIView>(strip->eventCells()->objectAtIndex(index))->isHidden(); }
    // Index 0 is the start hour: with 8 to 20, index 1 is 9:00 and index 11 is 19:00.
    ForecastEventTimelineHourCell* hourCell(NSUInteger index) {
        return cast<ForecastEventTimelineHourCell>(strip->hourCells()->objectAtIndex(index));
    }

    vorn_test::CalendarStoreFolder store;
    Ref<ForecastEventKitCoordinator> coordinator;
    Ref<ForecastEventTimelineView> strip;
};

TEST_F(ForecastTimeline, HourCellsShareTheWidthAndOnlyHoursWithEventsTakeTaps) {
    showEvents({{at(0, 9), at(0, 10)}});
    ASSERT_EQ(strip->numberOfHourCells(), 12u);
    // 703 / 12 rounds down to 58. Twelve cells take 696, and the 7 points left over go 4 to the
    // first cell and 3 to the last, so the row ends exactly at 703.
    EXPECT_EQ(strip->cellWidth(), 58);
    EXPECT_EQ(strip->firstCellExtraWidth(), 4);
    EXPECT_EQ(strip->lastCellExtraWidth(), 3);
    EXPECT_EQ(hourCell(0)->frame().size.width, 62);
    EXPECT_EQ(hourCell(1)->frame().origin.x, 62);
    EXPECT_EQ(hourCell(11)->frame().size.width, 61);
    EXPECT_EQ(CGRectGetMaxX(hourCell(11)->frame()), 703);
    // The event ends at 10:00 sharp, so only the 9:00 cell is enabled and the 10:00 cell is not.
    for (NSUInteger i = 0; i < 12; ++i)
        EXPECT_EQ(hourCell(i)->isEnabled(), hourCell(i)->hour() == 9) << i;
    // The first cell and noon name their half of the day.
    for (NSUInteger i = 0; i < 12; ++i)
        EXPECT_EQ(hourCell(i)->showsAMPMDesignation(), i == 0 || hourCell(i)->hour() == 12) << i;
}

TEST_F(ForecastTimeline, ALaidOutStripStaysLaidOutWithItsBarsInFront) {
    showEvents({{at(0, 9), at(0, 10)}, {at(0, 11), at(0, 12)}});
    // Adding the cells asks once more; after that a layout asks for none, or the strip would lay
    // out (and the window be drawn) on every frame.
    strip->layoutIfNeeded();
    EXPECT_FALSE(strip->layer()->needsLayout()) << "laying out asked for another layout";
    // Bars, then the current time and the overlay, in front of the hour cells.
    Ref<NSArray> views = strip->subviews();
    // Subviews are listed back to front, so a higher index means nearer the front.
    const NSUInteger bars = views->indexOfObject(strip->eventCells()->objectAtIndex(0));
    EXPECT_GT(bars, views->indexOfObject(hourCell(11)));
    EXPECT_EQ(views->indexOfObject(strip->eventCells()->objectAtIndex(1)), bars + 1);
    // The two bars take the indexes bars and bars + 1, which leaves exactly two views after them.
    EXPECT_EQ(views->count() - 2, bars + 2) << "the time marker and the overlay stand last";
}

TEST_F(ForecastTimeline, OverlappingEventsStackInLanesOfSharedHeight) {
    showEvents({{at(0, 9), at(0, 10)}, {at(0, 9), at(0, 10)}, {at(0, 9), at(0, 10)}});
    // All three events share the 9:00 hour, and the fullest hour sets the lane count.
    EXPECT_EQ(strip->numberOfEventsPerHour(), 3u);
    for (NSUInteger i = 0; i < 3; ++i) {
        EXPECT_EQ(barFrame(i).size.height, 10) << i;
        // Lanes are one point apart, so the step is the bar height plus one: tops at 19, 30 and
        // 41.
        EXPECT_EQ(barFrame(i).origin.y, 19 + 11 * i) << i;
        // A bar from 9:00 to 10:00: one cell in from the wider first one, a point in, three short.
        EXPECT_EQ(barFrame(i).origin.x, 4 + 58 + 1) << i;
        // The bar runs from 63 to 119, inside a 9:00 cell that reaches from 62 to 120.
        EXPECT_EQ(barFrame(i).size.width, 58 + 1 - 1 - 2) << i;
    }

    // Ending at 15:30, each event fills both the 14:00 and the 15:00 hour, so all seventeen need a
    // lane of their own.
    std::vector<EventSpec> seventeen(17, EventSpec{at(0, 14), at(0, 15, 30)});
    showEvents(seventeen);
    for (NSUInteger i = 0; i < 17; ++i) {
        // With this many lanes the bars are 2 points high, still a point apart; the last starts at
        // 19 + 3 * 16 = 67.
        EXPECT_EQ(barFrame(i).size.height, 2) << i;
        EXPECT_EQ(barFrame(i).origin.y, 19 + 3 * i) << i;
    }
}

TEST_F(ForecastTimeline, BarsReachPastTheShownHoursAndAllDayEventsSpanTheStrip) {
    // No hour holds more than two of these, so there are two lanes. The last event starts 11 cells
    // in, at 4 + 638 + 1 = 643, and its four hours carry it to 876, well past the strip's 703.
    showEvents({{at(0, 0), at(1, 0), true}, {at(0, 7), at(0, 9, 30)}, {at(0, 19), at(0, 23)}});
    // The all-day event comes first and keeps lane 0 across the whole strip.
    EXPECT_EQ(barFrame(0).origin.y, 19);
    // Only bounds are checked: the bar has to cover the strip, however far it hangs over each
    // side.
    EXPECT_LE(barFrame(0).origin.x, 0);
    EXPECT_GE(CGRectGetMaxX(barFrame(0)), 703);
    // From 7:00 on a strip starting at 8: an hour's width to the left of the origin, in the
    // second of two lanes (bars at most 14 points high).
    EXPECT_EQ(barFrame(1).origin.x, -58 + 1);
    EXPECT_EQ(barFrame(1).origin.y, 19 + 15);
    // Running past 20:00 the bar takes the last cell's extra width.
    EXPECT_EQ(CGRectGetMaxX(barFrame(2)), 4 + 11 * 58 + 1 + 4 * 58 + 3 - 2);
}

TEST_F(ForecastTimeline, EventsOutsideTheShownHoursMakeNoBarsAndNoLanes) {
    // One event ends before 8:00 and one starts after 20:00. The third began the day before and
    // ends exactly at 8:00, so it touches the strip without covering any of it.
    showEvents({{at(0, 5), at(0, 7)}, {at(0, 21), at(0, 22)}, {at(-1, 22), at(0, 8)}});
    EXPECT_EQ(strip->numberOfEventsPerHour(), 0u);
    for (NSUInteger i = 0; i < 3; ++i)
        EXPECT_TRUE(barHidden(i)) << i;
    for (NSUInteger i = 0; i < strip->numberOfHourCells(); ++i)
        EXPECT_FALSE(hourCell(i)->isEnabled()) << i;

    // Stored hours are held to the day; no hours at all give no cells and no bars, whichever way
    // round the hours are, even for an event that spans them.
    const struct {
        // Signed, so that a case can store an hour below 0.
        NSInteger start, end;
        NSUInteger cells;
        bool bar;
    } cases[] = {{12, 12, 0, false}, {14, 10, 0, false}, {-1, 12, 12, true}, {8, 30, 16, true}};
    // -1 is held to 0, giving 12 cells, and 30 to 24, giving 24 - 8 = 16. For 14-10 a plain
    // unsigned subtraction would wrap to a huge count, so the answer has to be 0.
    for (const auto& c : cases) {
        setHours(c.start, c.end);
        // 9:00 to 15:00 spans both empty ranges, so a missing bar there comes from the lack of
        // cells and not from the event's times.
        showEvents({{at(0, 9), at(0, 15)}});
        EXPECT_EQ(strip->hourCells()->count(), c.cells) << c.start << "-" << c.end;
        EXPECT_EQ(barHidden(0), !c.bar) << c.start << "-" << c.end;
    }
}

TEST_F(ForecastTimeline, ABarTakesTheFirstLaneClearInEveryHourItCovers) {
    // These events only set the lane count: both cover 10:00, so there are two lanes.
    showEvents({{at(0, 9), at(0, 11)}, {at(0, 10), at(0, 11)}});
    // Layout may have marked lanes for the bars, so the flags are rebuilt and the steps start from
    // a clear table.
    strip->releaseLayoutData();
    strip->createLayoutData();
    ASSERT_EQ(strip->numberOfEventsPerHour(), 2u);
    // The order matters, since each step marks the lane it gets. The first takes lane 0 at 9 and
    // 10, the second lane 1 at 10, the third lane 1 at 9. By the last step both lanes are taken in
    // both hours.
    const struct {
        const char* name;
        double start, end;
        // A value equal to the lane count, here 2, means that no lane was clear.
        NSUInteger lane;
    } steps[] = {
        {"9:30 to 10:15 covers 9 and 10", 9.5, 10.25, 0},
        {"10:00 to 11:00 finds 10 taken", 10, 11, 1},
        {"zero length at 9:00 covers 9", 9, 9, 1},
        {"an end before its start covers the start hour only", 11.5, 10, 0},
        {"9:00 to 11:00 finds no clear lane", 9, 11, 2},
    };
    for (const auto& step : steps)
        EXPECT_EQ(strip->availableLayoutRowForEventWithStartHour_endHour_markCellsUsed(step.start, step.end, true), step.lane)
            << step.name;
}

TEST_F(ForecastTimeline, SelectedEventsStandOutAndTheRestFade) {
    showEvents({{at(0, 9), at(0, 10)}, {at(0, 11), at(0, 12)}});
    auto alpha = [&](NSUInteger i) { return cast<UIView>(strip->eventCells()->objectAtIndex(i))->alpha(); };
    // With nothing selected, bars rest at 0.7.
    EXPECT_NEAR(alpha(0), 0.7, 1e-6);
    // The selection is matched against the strip's own events, so the object is taken from there.
    // This setter does not animate, so the alphas can be read right away.
    strip->setSelectedEvents(NSSet::setWithObject(strip->events()->objectAtIndex(1)));
    EXPECT_NEAR(alpha(0), 0.3, 1e-6);
    EXPECT_NEAR(alpha(1), 1.0, 1e-6);
    // Selecting something that is not among the events selects nothing.
    strip->setSelectedEvents(NSSet::setWithObject(NS("elsewhere")));
    // The stranger is dropped from the set. The strip then counts as having no selection, and the
    // bars return to 0.7 instead of fading to 0.3.
    EXPECT_EQ(strip->selectedEvents()->count(), 0u);
    EXPECT_NEAR(alpha(1), 0.7, 1e-6);
}

// The test posts the fetch notifications itself and moves the clock by hand around the 0.25 second
// delay.
TEST_F(ForecastTimeline, OnlyASlowFetchShowsTheOverlay) {
    showEvents({});
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->postNotificationName_object(ForecastEventKitCoordinatorWillStartAsynchronousEventFetch, coordinator);
    // Completion at 0.1 comes before the delay is up and has to cancel the pending overlay; the
    // full second after it shows that nothing fires late.
    host.advance(0.1);
    center->postNotificationName_object(ForecastEventKitCoordinatorDidCompleteAsynchronousEventFetch, coordinator);
    host.advance(1);
    EXPECT_TRUE(strip->progressOverlayView()->isHidden());
    EXPECT_FALSE(strip->isProgressOverlayScheduled());

    center->postNotificationName_object(ForecastEventKitCoordinatorWillStartAsynchronousEventFetch, coordinator);
    // 0.2 seconds is still under the delay; the next second carries the fetch past it.
    host.advance(0.2);
    EXPECT_TRUE(strip->progressOverlayView()->isHidden());
    host.advance(1);
    EXPECT_FALSE(strip->progressOverlayView()->isHidden());
    center->postNotificationName_object(ForecastEventKitCoordinatorDidCompleteAsynchronousEventFetch, coordinator);
    // Leaves time for the overlay to finish going away before it is checked.
    host.advance(1);
    EXPECT_TRUE(strip->progressOverlayView()->isHidden());
}

TEST_F(ForecastTimeline, StripPicture) {
    window->setBackgroundColor(UIColor::blackColor().get());
    strip->setShowsCurrentTimeIndicator(true);
    strip->setFrame(CGRectMake(0, 100, 703, 68));
    // At 9:00 and 10:00 the all-day bar and two overlapping events need three lanes; the afternoon
    // events share a lane, and the last ends partway through its hour.
    std::vector<EventSpec> events = {{at(0, 0), at(1, 0), true}, {at(0, 9), at(0, 10, 30)}, {at(0, 9, 30), at(0, 11)},
                                     {at(0, 13), at(0, 14)}, {at(0, 15), at(0, 15, 45)}};
    showEvents(events);
    expectAppGolden("forecast-strip");
}

TEST_F(ForecastTimeline, SegmentButtonsPicture) {
    // The control is drawn at the strip picture's place in the same window, so the strip must not
    // show.
    strip->removeFromSuperview();
    window->setBackgroundColor(UIColor::blackColor().get());
    Ref<ForecastSegmentedControl> control = make<ForecastSegmentedControl>(CGRectMake(0, 100, 703, 68), 7);
    struct Button {
        const char* day;
        const char* date;
        // Handed over as the badge's style; the count is set separately in the loop.
        int32_t badge;
    };
    const Button buttons[] = {{"Past", nullptr, 1}, {"Today", "Mar 25", 1}, {"Thu", "Mar 26", 2}, {"Fri", "Mar 27", 0},
                              {"Sat", "Mar 28", 0}, {"Sun", "Mar 29", 0},   {"Mon", "Mar 30", 0}, {"Tue", "Mar 31", 0},
                              {"Future", nullptr, 0}};
    NSUInteger index = 0;
    // Rows are matched to segments by position, so the control needs at least nine: seven days
    // with Past and Future around them.
    for (const Button& button : buttons) {
        auto* cell = cast<ForecastSegmentCell>(control->segmentControls()->objectAtIndex(index));
        cell->label()->setText(NSString::stringWithUTF8String(button.day).get());
        // Past and Future have no date, so their date label gets a null text.
        cell->dateLabel()->setText(button.date ? NSString::stringWithUTF8String(button.date).get() : nullptr);
        // Covers a four-digit count on the first button, then 1, 2, 3, 0 and the same again, so
        // the picture also holds zero counts.
        cell->setBadgeCount(index == 0 ? 1000 : static_cast<uint32_t>(index % 4));
        cell->setSegmentBadgeStyle(button.badge);
        ++index;
    }
    control->selectSegmentAtIndex(1);
    window->addSubview(control.get());
    expectAppGolden("forecast-segments");
}

}  // namespace
