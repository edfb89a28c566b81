// The forecast's calendar coordinator over a calendar store folder of the test's own: the hours
// each event covers, the day's fetch (cancelled events and events over by the day's start left
// out, hidden calendars skipped), only the newest of quick fetches delivered, the on/off
// preference, hidden calendars kept by identifier and the upgrade of legacy names, and the
// store's replaced cancel.
#include <gtest/gtest.h>

#include <atomic>

#include "app/Forecast/ForecastEventKitCoordinator.h"
#include "app/TestSupport/ForecastTestDates.h"
#include "model/NSDate+TQMExtensions.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSTimeZone.h"
#include "platform/Foundation/NSUserDefaults.h"

using namespace vorn_eventkit;

namespace {

using Hours = std::vector<NSUInteger>;
using Names = std::vector<std::string>;

using forecast_test::at;

// The title doubles as the identifier, so titles within a test should differ where events share a
// calendar.
Ref<NSDictionary> event(const char* title, NSDate* start, NSDate* end,
                        std::initializer_list<NSDictionary::Pair> more = {}) {
    Ref<NSMutableDictionary> contents = NSMutableDictionary::dictionaryWithDictionary(NSDictionary::dictionaryWithPairs(
        {{ItemIdentifierKey, NSString::stringWithUTF8String(title)},
         {ItemTitleKey, NSString::stringWithUTF8String(title)},
         {EventStartDateKey, start},
         {EventEndDateKey, end}}));
    // Added after the basic entries, so an extra pair can set a status or an all-day mark, or
    // replace a basic entry.
    for (const auto& [key, value] : more)
        contents->setObject_forKey(value.get(), key.get());
    return contents;
}

// The identifier given here is what the hidden list stores for the calendar, which lets a test
// hide it by writing that string.
Ref<NSDictionary> calendarFile(const char* identifier, const char* title, std::initializer_list<id> events) {
    return NSDictionary::dictionaryWithPairs({{CalendarIdentifierKey, NSString::stringWithUTF8String(identifier)},
                                              {CalendarTitleKey, NSString::stringWithUTF8String(title)},
                                              {CalendarEntityTypeKey, NSNumber::numberWithInteger(EKEntityTypeEvent)},
                                              {CalendarItemsKey, NSArray::arrayWithObjects(events)}});
}

// A null array gives an empty list, so cleared events can be compared without a separate test.
Names titles(NSArray* events) {
    Names found;
    if (events)
        for (const id& object : events->objects())
            found.push_back(cast<EKEvent>(object.get())->title()->UTF8String());
    return found;
}

// Holds the settings that the tests share. A test writes its calendar files first, then calls
// makeCoordinator, and only then fetchFor, which needs both the coordinator and its counted
// notices.
class ForecastCoordinatorTest : public vorn_test::CalendarStoreFixture {
protected:
    ForecastCoordinatorTest() {
        // Hours are taken in the current calendar, so a fixed time zone keeps the expected ones
        // the same on every machine.
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")).get());
        // With access already granted, the constructor does not ask for it and _fetchEvents gets
        // past its first check.
        writeStoreFile("Settings.plist", NSDictionary::dictionaryWithPairs(
                                             {{EventAuthorizationKey, NSNumber::numberWithInt(EKAuthorizationStatusAuthorized)}}));
        // Must be set before a coordinator is made, because the constructor reads its starting
        // on/off state from this preference.
        timelineEnabled()->setBoolValue(true);
        hidden()->setArrayValue(NSArray::array());
    }
    ~ForecastCoordinatorTest() override {
        // The callbacks capture this fixture, so they go first. The coordinator is released before
        // the preferences return to their defaults, so that it does not answer those changes.
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        coordinator = nullptr;
        timelineEnabled()->restoreDefaultValue();
        hidden()->restoreDefaultValue();
        NSTimeZone::setDefaultTimeZone(nullptr);
    }

    static TQPreference* timelineEnabled() { return TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey); }
    static TQPreference* hidden() { return ForecastEventKitCoordinator::hiddenForecastCalendarsPreference(); }

    // A coordinator whose fetch notices are counted.
    void makeCoordinator() {
        coordinator = make<ForecastEventKitCoordinator>();
        NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
        // Limited to notices from this coordinator, so another one still finishing its work does
        // not change the counts.
        center->addObserver_selector_name_object(
            observer, [this](NSNotification*) { ++started; }, ForecastEventKitCoordinatorWillStartAsynchronousEventFetch,
            coordinator.get());
        center->addObserver_selector_name_object(
            observer, [this](NSNotification*) { ++completed; }, ForecastEventKitCoordinatorDidCompleteAsynchronousEventFetch,
            coordinator.get());
    }
    bool fetchFor(NSDate* day) {
        // Waiting for the count to rise, and not just for the flag to be down, proves that a fetch
        // ended after this call. A day equal to the current one starts no fetch, so the wait would
        // not be met; pass a different date each time.
        const int before = completed;
        coordinator->setDate(day);
        return runLoopUntil([&] { return completed > before && !coordinator->isPerformingAsynchronousFetch(); });
    }

    // Serves purely as the identity under which callbacks are registered and removed together.
    Ref<NSObject> observer = make<NSObject>();
    Ref<ForecastEventKitCoordinator> coordinator;
    int started = 0;
    int completed = 0;
};

TEST_F(ForecastCoordinatorTest, EventsCoverTheHoursTheyTouchOnTheDay) {
    writeStoreFile("1-home.calendar", calendarFile("home", "Home", {}));
    // An event is built for a calendar, so one is borrowed from a store that has a single, empty
    // calendar file.
    Ref<EKCalendar> home = cast<EKCalendar>(make<EKEventStore>()->calendars()->objectAtIndex(0));
    // The cases sit on the edges of the rounding. The first argument of at counts days from the
    // test's day. For the previous evening until 08:30 the start becomes 0 and the end 8.5 rounds
    // up to 9, giving hours 0 to 8. From 23:30 into tomorrow the end becomes 24, and 24 - 23
    // leaves hour 23 alone. A zero length at nine gives 9 - 9 = 0, raised to 1.
    const struct {
        const char* name;
        Ref<NSDictionary> event;
        Hours hours;
    } cases[] = {
        {"all-day", event("all-day", at(0, 0), at(1, 0), {{EventAllDayKey, NSNumber::numberWithBool(true)}}),
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
        {"nine to ten", event("nine to ten", at(0, 9), at(0, 10)), {9}},
        {"half past nine to quarter past ten", event("x", at(0, 9, 30), at(0, 10, 15)), {9, 10}},
        {"zero length at nine", event("x", at(0, 9), at(0, 9)), {9}},
        {"previous evening until half past eight", event("x", at(-1, 22), at(0, 8, 30)), {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"half past eleven into tomorrow", event("x", at(0, 23, 30), at(1, 1)), {23}},
    };
    for (const auto& c : cases) {
        Ref<EKEvent> made = EKEvent::eventWithStoreDictionary(home, c.event);
        ASSERT_TRUE(made) << c.name;
        Ref<NSDictionary> byHour =
            ForecastEventKitCoordinator::eventsByHourForEvents_dayStart(NSArray::arrayWithObject(made), at(0, 0));
        // Asking for the 24 keys in turn gives the covered hours in ascending order, whatever the
        // order inside the dictionary.
        Hours hours;
        for (NSUInteger hour = 0; hour < 24; ++hour)
            if (byHour->objectForKey(NSNumber::numberWithUnsignedInteger(hour)))
                hours.push_back(hour);
        EXPECT_EQ(hours, c.hours) << c.name;
    }
}

TEST_F(ForecastCoordinatorTest, TheDaysFetchLeavesOutCancelledAndFinishedEventsAndHiddenCalendars) {
    // One event for each rule: the cancelled one falls to its status, the one ending at midnight
    // to the comparison with the day's start, and tomorrow's lies outside the requested range. The
    // overnight event began the day before but reaches into this one, so it stays.
    writeStoreFile("1-home.calendar",
                   calendarFile("home", "Home",
                                {event("standup", at(0, 9), at(0, 9, 15)),
                                 event("cancelled", at(0, 10), at(0, 11), {{EventStatusKey, NSNumber::numberWithInt(EKEventStatusCanceled)}}),
                                 event("endsAtMidnight", at(-1, 23), at(0, 0)),
                                 event("overnight", at(-1, 22), at(0, 8, 30)),
                                 event("tomorrow", at(1, 9), at(1, 10))}));
    writeStoreFile("2-work.calendar", calendarFile("work", "Work", {event("review", at(0, 14), at(0, 15))}));
    makeCoordinator();
    // Noon is passed on purpose: the fetch has to find the beginning of the day itself.
    ASSERT_TRUE(fetchFor(at(0, 12)));
    // The order is by start across both calendars: 22:00 the evening before, then 09:00, then
    // 14:00 from the work calendar.
    EXPECT_EQ(titles(coordinator->events()), (Names{"overnight", "standup", "review"}));
    // The overnight event ends at 08:30, which rounds up to 9, so hour 8 is its last; the standup
    // begins in hour 9.
    EXPECT_EQ(titles(cast<NSArray>(coordinator->eventsByHour()->objectForKey(NSNumber::numberWithUnsignedInteger(8)))),
              Names{"overnight"});

    // Hiding a calendar refetches without it; hiding every calendar clears the events without a fetch.
    Ref<NSArray> calendars = coordinator->eventStore()->calendars();
    // Index 1 is the work calendar, as the events left after the refetch show: the review is gone.
    ForecastEventKitCoordinator::setCalendar_hidden(cast<EKCalendar>(calendars->objectAtIndex(1)), true);
    EXPECT_EQ(hidden()->arrayValue()->count(), 1u);
    EXPECT_TRUE(ForecastEventKitCoordinator::isHiddenCalendar(cast<EKCalendar>(calendars->objectAtIndex(1))));
    // The change schedules the refetch for a later pass of the run loop, so the result has to be
    // waited for.
    ASSERT_TRUE(runLoopUntil([&] { return titles(coordinator->events()) == Names{"overnight", "standup"}; }));
    // Taken after the refetch for the work calendar has delivered, so its start is already in the
    // count.
    const int startedBefore = started;
    ForecastEventKitCoordinator::setCalendar_hidden(cast<EKCalendar>(calendars->objectAtIndex(0)), true);
    ASSERT_TRUE(runLoopUntil([&] { return coordinator->events() == nullptr; }));
    // With no visible calendar the coordinator clears the events before it would announce a start,
    // so the count stays as it was.
    EXPECT_EQ(started, startedBefore);
    // Shown again, the calendar leaves the list.
    ForecastEventKitCoordinator::setCalendar_hidden(cast<EKCalendar>(calendars->objectAtIndex(0)), false);
    ForecastEventKitCoordinator::setCalendar_hidden(cast<EKCalendar>(calendars->objectAtIndex(1)), false);
    EXPECT_EQ(hidden()->arrayValue()->count(), 0u);
}

TEST_F(ForecastCoordinatorTest, SwitchingDaysQuicklyDeliversOnlyTheLastDay) {
    writeStoreFile("1-home.calendar", calendarFile("home", "Home",
                                                   {event("monday", at(-2, 9), at(-2, 10)), event("tuesday", at(-1, 9), at(-1, 10)),
                                                    event("wednesday", at(0, 9), at(0, 10))}));
    makeCoordinator();
    // Records the published titles at each completion notice, which shows both how many fetches
    // finished and what they brought.
    std::vector<Names> delivered;
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer, [&](NSNotification*) { delivered.push_back(titles(coordinator->events())); },
        ForecastEventKitCoordinatorDidCompleteAsynchronousEventFetch, coordinator.get());
    // The run loop does not run between the three calls, so no answer can be handled in between.
    // The second and third call cancel the request before them and find the flag still set, hence
    // a single start notice.
    coordinator->setDate(at(-2, 12));
    coordinator->setDate(at(-1, 12));
    coordinator->setDate(at(0, 12));
    ASSERT_TRUE(runLoopUntil([&] { return !coordinator->isPerformingAsynchronousFetch(); }));
    EXPECT_EQ(started, 1);
    // A later fetch reads the store after the cancelled ones have; they still deliver nothing.
    ASSERT_TRUE(fetchFor(at(-2, 12)));
    // Two entries mean that neither Monday's first request nor Tuesday's was delivered; the Monday
    // entry comes from the later fetch.
    EXPECT_EQ(delivered, (std::vector<Names>{Names{"wednesday"}, Names{"monday"}}));
}

TEST_F(ForecastCoordinatorTest, TurningTheStripOffClearsTheEventsAndOnFetchesThem) {
    writeStoreFile("1-home.calendar", calendarFile("home", "Home", {event("standup", at(0, 9), at(0, 10))}));
    makeCoordinator();
    ASSERT_TRUE(fetchFor(at(0, 12)));
    timelineEnabled()->setBoolValue(false);
    // Checked without running the loop: turning the strip off takes effect within the call that
    // sets the preference.
    EXPECT_FALSE(coordinator->isEnabled());
    EXPECT_EQ(coordinator->events(), nullptr);
    // The hour map is emptied along with the list, and is an empty dictionary here rather than
    // null.
    EXPECT_EQ(coordinator->eventsByHour()->count(), 0u);
    timelineEnabled()->setBoolValue(true);
    // The date survived the strip being off, so turning it on fetches the same day without another
    // setDate.
    ASSERT_TRUE(runLoopUntil([&] { return titles(coordinator->events()) == Names{"standup"}; }));
}

// Events cleared while the day's fetch is out stay cleared: its late answer is not delivered.
TEST_F(ForecastCoordinatorTest, EventsClearedDuringAFetchStayCleared) {
    writeStoreFile("1-home.calendar", calendarFile("home", "Home", {event("standup", at(0, 9), at(0, 10))}));
    // Two ways to reach the clearing code: directly through setEnabled, and through _fetchEvents
    // when it finds no visible calendar.
    const struct {
        const char* how;
        std::function<void(ForecastEventKitCoordinator*)> clear;
    } cases[] = {
        {"the strip turned off", [](ForecastEventKitCoordinator* shown) { shown->setEnabled(false); }},
        {"every calendar hidden",
         [](ForecastEventKitCoordinator* shown) {
             hidden()->setArrayValue(NSArray::arrayWithObject(NS("home")));
             // Called directly so that the clearing happens while the first fetch is still out;
             // the preference change alone would refetch only on a later pass of the run loop.
             shown->_fetchEvents();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Undoes the hidden list a previous case may have left. The on/off preference needs no
        // reset, as setEnabled changes just the coordinator it is called on.
        hidden()->setArrayValue(NSArray::array());
        makeCoordinator();
        // The fetch holds the store until its answer has been handled on this thread.
        const int32_t idle = coordinator->eventStore()->retainCount();
        coordinator->setDate(at(0, 12));
        // Without a fetch under way at this point the case would prove nothing.
        ASSERT_TRUE(coordinator->isPerformingAsynchronousFetch());
        c.clear(coordinator.get());
        // The flag must fall at once, without waiting for the cancelled request's answer.
        EXPECT_FALSE(coordinator->isPerformingAsynchronousFetch());
        // When the count is back at its idle value the late answer has been dealt with, so the
        // check below can't pass merely because it came too early.
        ASSERT_TRUE(runLoopUntil([&] { return coordinator->eventStore()->retainCount() == idle; }));
        EXPECT_EQ(coordinator->events(), nullptr);
        // The next round registers the same observer again for its new coordinator.
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
    }
}

TEST_F(ForecastCoordinatorTest, LegacyHiddenNamesBecomeCalendarIdentifiersOnce) {
    writeStoreFile("1-home.calendar", calendarFile("home-id", "Home", {}));
    writeStoreFile("2-work.calendar", calendarFile("work-id", "Work", {}));
    TQPreference* legacy = TQPreference::preferenceForKey(LegacyHiddenForecastCalendarsKey);
    // One entry fits a calendar in the store by type and title; the other has the right title but
    // the wrong type.
    legacy->setArrayValue(NSArray::arrayWithObjects({id(NS("EKCalendarTypeLocal;Home")), id(NS("EKCalendarTypeCalDAV;Work"))}));
    Ref<EKEventStore> store = make<EKEventStore>();
    // Called directly with this test's store, because the once-per-process wrapper may already
    // have run for an earlier coordinator.
    ForecastEventKitCoordinator::upgradeLegacyHiddenForecastCalendarsInStore(store);
    // The work calendar is local, so its legacy name named another calendar.
    Ref<NSArray> upgraded = cast<NSArray>(NSUserDefaults::standardUserDefaults()->objectForKey(HiddenForecastCalendarIdentifiersKey));
    ASSERT_TRUE(upgraded);
    EXPECT_EQ(upgraded->count(), 1u);
    EXPECT_TRUE(upgraded->containsObject(NS("home-id")));
    // The old key has been removed and the preferences reloaded, so the legacy preference is back
    // at its default.
    EXPECT_FALSE(legacy->hasNonDefaultValue());
}

TEST_F(ForecastCoordinatorTest, TheReplacedCancelStopsEventFetchesAndPassesOthersOn) {
    // Installed twice on purpose: the second call must leave the replaced cancel in place, which
    // the checks below depend on.
    EKEventStore_Extensions::installEKEventStoreExtensions();
    EKEventStore_Extensions::installEKEventStoreExtensions();
    writeStoreFile("1-home.calendar", calendarFile("home", "Home", {event("standup", at(0, 9), at(0, 10))}));
    Ref<EKEventStore> store = make<EKEventStore>();
    // Atomic because fetch answers can arrive on a worker thread while this thread reads the
    // count.
    std::atomic<int> delivered{0};
    Ref<_EventFetchRequest> request = fetchEventsMatchingPredicate_completion(
        store, store->predicateForEventsWithStartDate_endDate_calendars(at(0, 0), at(1, 0), nullptr),
        [&](NSArray*) { ++delivered; });
    EXPECT_TRUE(tarvel_eventFetchRequests(store, false)->containsObject(request));
    // Goes by name, the same route the coordinator takes. After it the request is marked
    // cancelled, has let go of the store and is off the store's list of requests.
    sendMessage<void>(store.get(), "cancelFetchRequest:", request.get());
    EXPECT_TRUE(request->isCancelled());
    EXPECT_EQ(request->eventStore(), nullptr);
    EXPECT_EQ(tarvel_eventFetchRequests(store, false)->count(), 0u);

    // A reminder fetch still goes to the store's own cancel. The fetch runs on a worker at once,
    // so it may have delivered before the cancel was sent; only a delivery after it is wrong.
    std::atomic<bool> cancelSent{false};
    std::atomic<int> reminders{0};
    id reminderRequest = store->fetchRemindersMatchingPredicate_completion(
        store->predicateForRemindersInCalendars(nullptr), [&](NSArray*) {
            if (cancelSent)
                ++reminders;
        });
    // Set before the cancel is sent, so that a delivery during or after the cancel is counted.
    cancelSent = true;
    sendMessage<void>(store.get(), "cancelFetchRequest:", reminderRequest.get());

    // A later fetch of each kind reads the store after the cancelled ones.
    std::atomic<bool> laterEvents{false};
    fetchEventsMatchingPredicate_completion(
        store, store->predicateForEventsWithStartDate_endDate_calendars(at(0, 0), at(1, 0), nullptr),
        [&](NSArray* events) { laterEvents = events->count() == 1; });
    std::atomic<bool> laterReminders{false};
    store->fetchRemindersMatchingPredicate_completion(store->predicateForRemindersInCalendars(nullptr),
                                                      [&](NSArray*) { laterReminders = true; });
    // Once both later fetches have answered, the cancelled ones have had their turn, so counts of
    // zero mean they were really stopped and not just slow.
    ASSERT_TRUE(runLoopUntil([&] { return laterEvents && laterReminders; }));
    EXPECT_EQ(delivered.load(), 0);
    EXPECT_EQ(reminders.load(), 0);
}

}  // namespace
