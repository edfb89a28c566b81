/*
 * Turns a chosen day into a sorted list of events and a map from hour to events. Turning the strip
 * on, or a change of date, hidden calendars or store, leads to _fetchEvents, which either clears
 * what is shown or starts a background request. The answer hops to the main queue, where
 * deliverEvents filters, sorts and publishes it through setEvents, which also rebuilds the hour
 * map. These paths share the current request and the fetching flag. Hidden calendars live in a
 * preference rather than in the object, so the static methods work without a coordinator.
 */
#include "app/Forecast/ForecastEventKitCoordinator.h"

#include <cmath>
#include <mutex>

#include "model/NSDate+TQMExtensions.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIDevice.h"

VORN_DEFINE_CLASS(ForecastEventKitCoordinator, NSObject)

VORN_PROPERTIES(ForecastEventKitCoordinator,
                VORN_PROPERTY(events, &ForecastEventKitCoordinator::events, &ForecastEventKitCoordinator::setEvents),
                VORN_PROPERTY(date, &ForecastEventKitCoordinator::date, &ForecastEventKitCoordinator::setDate))

namespace {

// The two keys must match the property names registered above, or observers bound to those names
// would miss the changes announced with them.
constexpr NSString* EventsKey = NS("events");
constexpr NSString* DateKey = NS("date");
constexpr NSInteger HoursPerDay = 24;
// The fetch asks for the day up to a minute before the next one begins.
constexpr NSTimeInterval FetchEndMargin = 60;

// One selector object serves both the scheduling and the cancelling of the delayed fetch; the
// cancel finds a pending call by target, selector and argument, so the two must agree.
const Selector& fetchEventsSelector() {
    static const Selector selector("_fetchEvents", &ForecastEventKitCoordinator::_fetchEvents);
    return selector;
}

// Hours and minutes of the time in the current calendar, as a fraction of hours.
double hourOfDay(NSCalendar* calendar, NSDate* date) {
    // Seconds are not asked for and so drop out: 09:30 gives 9.5, and an end at 10:00:30 gives
    // 10.0, which does not reach into hour 10.
    Ref<NSDateComponents> parts = calendar->components_fromDate(NSCalendarUnitHour | NSCalendarUnitMinute, date);
    return static_cast<double>(parts->hour()) + static_cast<double>(parts->minute()) / 60.0;
}

bool sameDate(NSDate* a, NSDate* b) {
    // Identical pointers include two nulls; past this test, a single null makes the dates differ.
    if (a == b)
        return true;
    return a && b && a->isEqual(b);
}

}  // namespace

ForecastEventKitCoordinator::ForecastEventKitCoordinator() {
    // The extensions go in before the store is made and used, because later cancels are sent by
    // name and rely on the replaced method. The upgrade runs before the hidden list is observed,
    // so the move to identifiers does not come back here as a change.
    EKEventStore_Extensions::installEKEventStoreExtensions();
    upgradeLegacyHiddenForecastCalendars();
    _eventStore = make<EKEventStore>();
    if (EKEventStore::authorizationStatusForEntityType(EKEntityTypeEvent) != EKAuthorizationStatusAuthorized) {
        // The block holds a counted reference, so the coordinator outlives the wait for the user's
        // answer. Whatever the answer, the main queue then handles it like a store change, and
        // _fetchEvents looks at the authorization again.
        Ref<ForecastEventKitCoordinator> coordinator = this;
        _eventStore->requestAccessToEntityType_completion(EKEntityTypeEvent, [coordinator](bool, NSError*) {
            NSOperationQueue::mainQueue()->addOperationWithBlock([coordinator] { coordinator->_eventStoreChanged(nullptr); });
        });
    }
    _eventTimelineEnabledPreference = TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey);
    _hiddenForecastCalendarsPreference = hiddenForecastCalendarsPreference();
    TQPreference::addObserver_selector_forPreference(
        this, [this](NSNotification* notice) { _timelineEnabledPreferenceDidChange(notice); }, _eventTimelineEnabledPreference);
    TQPreference::addObserver_selector_forPreference(
        this, [this](NSNotification* notice) { _hiddenCalendarsPreferenceDidChange(notice); },
        _hiddenForecastCalendarsPreference);
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notice) { _eventStoreChanged(notice); }, EKEventStoreChangedNotification,
        _eventStore.get());
    // Set directly rather than through setEnabled: there is no date yet, so there would be nothing
    // to fetch.
    _enabled = _eventTimelineEnabledPreference->boolValue();
}

ForecastEventKitCoordinator::~ForecastEventKitCoordinator() {
    // The registered callbacks capture a plain this pointer, so they have to be removed before the
    // object is gone.
    TQPreference::removeObserver_forPreference(this, _eventTimelineEnabledPreference);
    TQPreference::removeObserver_forPreference(this, _hiddenForecastCalendarsPreference);
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_currentFetchRequest)
        sendMessage<void>(_eventStore.get(), "cancelFetchRequest:", _currentFetchRequest.get());
}

Ref<ForecastEventKitCoordinator> ForecastEventKitCoordinator::coordinator() {
    // The class is looked up by name at run time, so callers must be ready for null instead of a
    // coordinator.
    if (!Class::named("EKEventStore"))
        return nullptr;
    return make<ForecastEventKitCoordinator>();
}

// Class side: hidden calendars.

bool ForecastEventKitCoordinator::systemHasCalendarIdentifiers() {
    NSString* version = UIDevice::currentDevice()->systemVersion();
    // A missing version counts as a recent system. Only the leading whole number matters: "4.3"
    // reads as 4 and gives false, "5.0" reads as 5 and gives true.
    return !version || version->intValue() >= 5;
}

TQPreference* ForecastEventKitCoordinator::hiddenForecastCalendarsPreference() {
    // The two kinds of system store under different keys, since entries of one form would not
    // match calendars named in the other.
    return TQPreference::preferenceForKey(systemHasCalendarIdentifiers() ? HiddenForecastCalendarIdentifiersKey
                                                                         : LegacyHiddenForecastCalendarsKey);
}

Ref<NSString> ForecastEventKitCoordinator::typeStringForCalendar(EKCalendar* calendar) {
    // A null calendar becomes -1, which matches no case and yields "UNKNOWN". These strings are
    // part of the stored legacy names, so changing one would stop saved entries from matching.
    switch (calendar ? calendar->type() : -1) {
    case EKCalendarTypeLocal: return NS("EKCalendarTypeLocal");
    case EKCalendarTypeCalDAV: return NS("EKCalendarTypeCalDAV");
    case EKCalendarTypeExchange: return NS("EKCalendarTypeExchange");
    case EKCalendarTypeSubscription: return NS("EKCalendarTypeSubscription");
    case EKCalendarTypeBirthday: return NS("EKCalendarTypeBirthday");
    default: return NS("UNKNOWN");
    }
}

Ref<NSString> ForecastEventKitCoordinator::legacyPersistentIdentifierForCalendar(EKCalendar* calendar) {
    // A local calendar titled Home becomes "EKCalendarTypeLocal;Home". The name depends on the
    // title, so a renamed calendar no longer matches its old entry, and two calendars of the same
    // type and title share one.
    return NSString::stringWithFormat(NS("%@;%@"), typeStringForCalendar(calendar).get(),
                                      calendar ? calendar->title() : nullptr);
}

Ref<NSString> ForecastEventKitCoordinator::persistentIdentifierForCalendar(EKCalendar* calendar) {
    // Falls back to the type and title form when the calendar has no identifier, even on systems
    // that support them.
    if (systemHasCalendarIdentifiers() && calendar && calendar->calendarIdentifier())
        return calendar->calendarIdentifier();
    return legacyPersistentIdentifierForCalendar(calendar);
}

bool ForecastEventKitCoordinator::isHiddenCalendar(EKCalendar* calendar) {
    Ref<NSArray> hidden = hiddenForecastCalendarsPreference()->arrayValue();
    return hidden && hidden->containsObject(persistentIdentifierForCalendar(calendar));
}

void ForecastEventKitCoordinator::setCalendar_hidden(EKCalendar* calendar, bool hidden) {
    TQPreference* preference = hiddenForecastCalendarsPreference();
    // A set keeps the stored list free of duplicates, so hiding a hidden calendar or showing a
    // shown one leaves the same entries. The order of the stored list carries no meaning.
    Ref<NSMutableSet> identifiers = NSMutableSet::set();
    if (Ref<NSArray> stored = preference->arrayValue())
        identifiers->addObjectsFromArray(stored);
    Ref<NSString> identifier = persistentIdentifierForCalendar(calendar);
    if (hidden)
        identifiers->addObject(identifier);
    else
        identifiers->removeObject(identifier);
    // Storing the list is also what tells live coordinators to refetch, as they observe this
    // preference.
    preference->setArrayValue(identifiers->allObjects());
}

void ForecastEventKitCoordinator::upgradeLegacyHiddenForecastCalendars() {
    static std::once_flag upgraded;
    std::call_once(upgraded, [] { upgradeLegacyHiddenForecastCalendarsInStore(make<EKEventStore>()); });
}

void ForecastEventKitCoordinator::upgradeLegacyHiddenForecastCalendarsInStore(EKEventStore* store) {
    if (!systemHasCalendarIdentifiers())
        return;
    TQPreference* legacy = TQPreference::preferenceForKey(LegacyHiddenForecastCalendarsKey);
    // A finished upgrade removes the legacy key, so a later run stops here and leaves the new list
    // alone.
    if (!legacy->hasNonDefaultValue())
        return;
    Ref<NSArray> oldList = legacy->arrayValue();
    Ref<NSMutableArray> identifiers = NSMutableArray::array();
    Ref<NSArray> calendars = store->calendars();
    for (const id& object : calendars->objects()) {
        auto* calendar = cast<EKCalendar>(object.get());
        // The old names can't be converted by themselves; each calendar's legacy name is rebuilt
        // and looked up in the old list. An old entry that matches no calendar in the store is not
        // carried over.
        if (oldList && oldList->containsObject(legacyPersistentIdentifierForCalendar(calendar)) &&
            calendar->calendarIdentifier())
            identifiers->addObject(calendar->calendarIdentifier());
    }
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // The new list is written before the legacy key is removed. Both steps go straight to the user
    // defaults, past TQPreference, so its cached values have to be reloaded at the end.
    defaults->setObject_forKey(identifiers, HiddenForecastCalendarIdentifiersKey);
    defaults->removeObjectForKey(LegacyHiddenForecastCalendarsKey);
    defaults->synchronize();
    TQPreference::recacheRegisteredKeys();
}

// Instance side.

void ForecastEventKitCoordinator::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    if (enabled)
        _fetchEvents();
    else
        _clearEvents();
}

void ForecastEventKitCoordinator::setDate(NSDate* date) {
    if (sameDate(date, _date))
        return;
    willChangeValueForKey(DateKey);
    // A copy is kept, so a caller that changes its own date object later can't shift the day
    // without a notice and a fetch.
    _date = date ? cast<NSDate>(date->copy()) : nullptr;
    didChangeValueForKey(DateKey);
    // Runs after the change is announced. A null date leads to cleared events, since _fetchEvents
    // has no day to ask for.
    _fetchEvents();
}

void ForecastEventKitCoordinator::setEvents(NSArray* events) {
    // Equal contents count as no change, so a refetch that finds the same events does not disturb
    // observers of "events".
    if (events == _events.get() || (events && _events && events->isEqual(_events.get())))
        return;
    willChangeValueForKey(EventsKey);
    // Stores a new array, so later changes to the caller's array do not reach the published one.
    _events = events ? NSArray::arrayWithArray(events) : nullptr;
    didChangeValueForKey(EventsKey);
    _updateEventsByHour();
}

bool ForecastEventKitCoordinator::_isAuthorizedForEventAccess() {
    return EKEventStore::authorizationStatusForEntityType(EKEntityTypeEvent) == EKAuthorizationStatusAuthorized;
}

Ref<NSArray> ForecastEventKitCoordinator::_calendars() {
    Ref<NSMutableArray> visible = NSMutableArray::array();
    // Without access the result is an empty array rather than null, which _fetchEvents treats like
    // a list with every calendar hidden.
    if (!_isAuthorizedForEventAccess())
        return visible;
    Ref<NSArray> calendars = _eventStore->calendars();
    for (const id& object : calendars->objects())
        if (!isHiddenCalendar(cast<EKCalendar>(object.get())))
            visible->addObject(object);
    return visible;
}

Ref<NSPredicate> ForecastEventKitCoordinator::_eventFetchPredicateForCalendars(NSArray* calendars) {
    // Needs a date; _fetchEvents gets here only with one. For a day beginning at 00:00 the range
    // runs from 00:00 to 23:59, which keeps events that start at the next midnight out of the
    // request.
    Ref<NSDate> start = beginningOfDay(_date);
    Ref<NSDate> end = beginningOfNextDay(_date)->dateByAddingTimeInterval(-FetchEndMargin);
    return _eventStore->predicateForEventsWithStartDate_endDate_calendars(start, end, calendars);
}

// Cleared events stay cleared: the fetch still out is cancelled, or its late answer would bring
// back the events of a strip turned off or of calendars hidden since. Its end is told all the
// same, so that whoever waits for it stops waiting.
void ForecastEventKitCoordinator::_clearEvents() {
    _cancelCurrentFetch();
    setEvents(nullptr);
    // The completion notice is sent only if a fetch was announced, so notices of start and end
    // stay paired. The flag is reset before posting, so observers that read it see the fetch as
    // over.
    if (!_performingAsynchronousFetch)
        return;
    _performingAsynchronousFetch = false;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(
        ForecastEventKitCoordinatorDidCompleteAsynchronousEventFetch, this);
}

void ForecastEventKitCoordinator::_cancelCurrentFetch() {
    if (!_currentFetchRequest)
        return;
    // Sent by name so that the call reaches the method installed by the extensions. Dropping the
    // request afterwards makes a second cancel do nothing.
    sendMessage<void>(_eventStore.get(), "cancelFetchRequest:", _currentFetchRequest.get());
    _currentFetchRequest = nullptr;
}

void ForecastEventKitCoordinator::_fetchEvents() {
    // Checked ahead of the on/off state, so lost access clears the events even when the strip is
    // off. When it is merely off, setEnabled has already cleared them.
    if (!_isAuthorizedForEventAccess()) {
        _clearEvents();
        return;
    }
    if (!_enabled)
        return;
    Ref<NSArray> calendars = _date ? _calendars() : nullptr;
    // Covers a missing date as well as no visible calendar. The request must not go out with an
    // empty list; the events are cleared and no start is announced.
    if (!calendars || calendars->count() == 0) {
        _clearEvents();
        return;
    }
    _cancelCurrentFetch();
    // A fetch that replaces one still out continues the same wait: three quick day changes give
    // one start notice and one completion.
    const bool wasFetching = _performingAsynchronousFetch;
    _performingAsynchronousFetch = true;
    if (!wasFetching)
        NSNotificationCenter::defaultCenter()->postNotificationName_object(
            ForecastEventKitCoordinatorWillStartAsynchronousEventFetch, this);
    Ref<ForecastEventKitCoordinator> coordinator = this;
    _currentFetchRequest = fetchEventsMatchingPredicate_completion(
        _eventStore, _eventFetchPredicateForCalendars(calendars), [coordinator](NSArray* events) {
            // The array is held by reference until the main queue runs the block, and the block
            // holds the coordinator too. Events, flag and notices are thus changed on the main
            // queue, not on the thread that answers.
            Ref<NSArray> delivered = events;
            NSOperationQueue::mainQueue()->addOperationWithBlock(
                [coordinator, delivered] { coordinator->deliverEvents(delivered); });
        });
}

// Cancelled events and events that end by the day's start are dropped.
void ForecastEventKitCoordinator::deliverEvents(NSArray* events) {
    Ref<NSDate> dayStart = beginningOfDay(_date);
    Ref<NSMutableArray> kept = NSMutableArray::array();
    for (const id& object : events->objects()) {
        auto* event = cast<EKEvent>(object.get());
        if (!event || event->status() == EKEventStatusCanceled)
            continue;
        // An event that ends exactly at 00:00 compares as equal and is dropped; one that ends at
        // 00:01 stays.
        if (dayStart && event->endDate()->compare(dayStart) != NSOrderedDescending)
            continue;
        kept->addObject(event);
    }
    Ref<NSArray> sorted = kept->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
        return cast<EKEvent>(a)->compareStartDateWithEvent(cast<EKEvent>(b));
    });
    // Events are published before the flag is reset and the notice posted, so an observer of the
    // completion notice can read the new list at once.
    setEvents(sorted);
    _currentFetchRequest = nullptr;
    _performingAsynchronousFetch = false;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(
        ForecastEventKitCoordinatorDidCompleteAsynchronousEventFetch, this);
}

// Expects events that touch the day, as deliverEvents leaves them: times are reduced to hours of
// the day, so an event wholly on another day would still get hours here. An event is listed under
// every hour it covers, and each list keeps the order of the input.
Ref<NSDictionary> ForecastEventKitCoordinator::eventsByHourForEvents_dayStart(NSArray* events, NSDate* dayStart) {
    Ref<NSMutableDictionary> byHour = NSMutableDictionary::dictionary();
    if (!events || !dayStart)
        return byHour;
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    Ref<NSDate> nextDay = beginningOfNextDay(dayStart);
    for (const id& object : events->objects()) {
        auto* event = cast<EKEvent>(object.get());
        if (!event)
            continue;
        NSInteger first = 0;
        NSInteger count = HoursPerDay;
        if (!event->isAllDay()) {
            // A start at or before the day's beginning becomes 0 and an end at or after the next
            // day becomes 24. Without this, an end at 01:00 tomorrow would read as hour 1 of this
            // day.
            const double s =
                event->startDate()->compare(dayStart) != NSOrderedDescending ? 0 : hourOfDay(calendar, event->startDate());
            const double e =
                event->endDate()->compare(nextDay) != NSOrderedAscending ? HoursPerDay : hourOfDay(calendar, event->endDate());
            // The start rounds down and the end rounds up: 09:30 to 10:15 gives 9.5 and 10.25, so
            // first is 9, the rounded end 11 and the count 2, hours 9 and 10. An end at 10:00
            // stays 10, so hour 10 is not covered.
            first = static_cast<NSInteger>(std::floor(s));
            // An end before the start (or at it) still covers the start's hour.
            count = std::max<NSInteger>(1, static_cast<NSInteger>(std::ceil(e)) - first);
        }
        for (NSInteger hour = first; hour < first + count && hour < HoursPerDay; ++hour) {
            Ref<NSNumber> key = NSNumber::numberWithUnsignedInteger(static_cast<NSUInteger>(hour));
            auto* list = cast<NSMutableArray>(byHour->objectForKey(key));
            if (!list) {
                Ref<NSMutableArray> made = NSMutableArray::array();
                byHour->setObject_forKey(made, key);
                // The dictionary now holds the new array, so the plain pointer stays valid after
                // the local reference ends.
                list = made.get();
            }
            list->addObject(event);
        }
    }
    return byHour;
}

void ForecastEventKitCoordinator::_updateEventsByHour() {
    // No events give an empty dictionary rather than null, so its count can be read after a clear.
    _eventsByHour = _events && _events->count() > 0 ? eventsByHourForEvents_dayStart(_events, beginningOfDay(_date))
                                                    : NSDictionary::dictionary();
}

void ForecastEventKitCoordinator::_eventStoreChanged(NSNotification*) {
    // Moved to the main queue because the notice may arrive elsewhere; the reference keeps the
    // coordinator alive until the block runs. The refetch is started before the notice is posted,
    // but its events arrive later.
    Ref<ForecastEventKitCoordinator> coordinator = this;
    NSOperationQueue::mainQueue()->addOperationWithBlock([coordinator] {
        coordinator->_fetchEvents();
        NSNotificationCenter::defaultCenter()->postNotificationName_object(
            ForecastEventKitCoordinatorDidHandleEventStoreChanged, coordinator.get());
    });
}

void ForecastEventKitCoordinator::_timelineEnabledPreferenceDidChange(NSNotification*) {
    setEnabled(_eventTimelineEnabledPreference->boolValue());
}

void ForecastEventKitCoordinator::_hiddenCalendarsPreferenceDidChange(NSNotification*) {
    // The pending fetch may hold the last reference to this coordinator.
    Ref<ForecastEventKitCoordinator> kept = this;
    // Dropping the pending call and scheduling a new one with no delay folds several changes made
    // in a row into one fetch on a later pass of the run loop.
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(this, fetchEventsSelector(),
                                                                                         nullptr);
    performSelector_withObject_afterDelay(this, fetchEventsSelector(), nullptr, 0);
}
