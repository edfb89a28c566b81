/*
 * Answers queries for calendars and events from a snapshot of the store's folder, which is read on
 * first need and then shared by later queries. A watcher on the folder reports changed names; a
 * change from outside drops the snapshot and posts a notification, so the next query reads the
 * files again. The lock guards only the snapshot pointer and its loading, and queries then work on
 * their own reference without it. An event search walks the calendar files, expands repeating
 * events within the range and sorts the result.
 */
#include "platform/EventKit/EKEventStore.h"

#include <algorithm>
#include <map>

#include "platform/EventKit/EKStorePredicates.h"
#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/OccurrenceStepper.h"
#include "platform/EventKit/StoreFolder.h"
#include "platform/EventKit/StoreFolderWatcher.h"
#include "platform/EventKit/StoreValues.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSRunLoop.h"

using namespace vorn_eventkit;

VORN_DEFINE_CLASS(EKEventStore, NSObject)

namespace {

// Makes the method reachable by its selector name from load time on.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool storeRegistered =
    registerMethod<&EKEventStore::cancelFetchRequest>(EKEventStore::classObject(), "cancelFetchRequest:");
VORN_LOAD_TIME_REGISTRATION_END

// The longest range one search covers.
constexpr NSTimeInterval FourYears = (4 * 365 + 1) * 86400.0;

// Start decides, then end, then identifier, so events at the same time come out in a repeatable
// order. Equal events give false, as std::sort requires of its comparison.
bool occursEarlier(const Ref<EKEvent>& a, const Ref<EKEvent>& b) {
    NSComparisonResult order = a->startDate()->compare(b->startDate());
    if (order == NSOrderedSame)
        order = a->endDate()->compare(b->endDate());
    if (order == NSOrderedSame)
        order = a->eventIdentifier()->compare(b->eventIdentifier());
    return order == NSOrderedAscending;
}

}  // namespace

EKEventStore::EKEventStore()
    : _homeRunLoop(NSRunLoop::currentRunLoop()), _folder(std::make_unique<StoreFolder>(StoreFolder::defaultPath())) {
    Ref<NSError> error;
    // On failure the constructor returns before a watcher exists, so nothing reports folder
    // changes to this store and a snapshot once read is kept.
    if (!_folder->makeFolder(&error)) {
        NSLog(NS("EKEventStore: cannot make the store's folder: %@"), error.get());
        return;
    }
    _watcher = std::make_unique<StoreFolderWatcher>(
        _folder->path(), [this](const std::vector<std::string>& names) { folderChanged(names); });
}

// Defined where StoreFolder and StoreFolderWatcher are complete types, which deleting them through
// a unique_ptr needs.
EKEventStore::~EKEventStore() = default;

// The folder is read with the lock held, so threads asking at the same time wait for one read
// instead of each doing their own. The returned pointer keeps the files alive for its holder even
// after folderChanged drops the store's reference.
std::shared_ptr<const CalendarFiles> EKEventStore::snapshot() {
    std::lock_guard guard(_lock);
    if (!_snapshot)
        _snapshot = _folder->readCalendars();
    return _snapshot;
}

void EKEventStore::folderChanged(const std::vector<std::string>& names) {
    bool changed = false;
    // Other files in the folder are ignored, and so are this store's own writes, which would
    // otherwise be announced as outside changes.
    for (const std::string& name : names)
        if ((StoreFolder::isCalendarFileName(name) || name == StoreFolder::settingsName()) && !_folder->isOwnWrite(name))
            changed = true;
    if (!changed)
        return;
    {
        // The block releases the lock before the notification goes out: an observer that queries
        // the store at once takes the same lock in snapshot, and must find the old files already
        // dropped.
        std::lock_guard guard(_lock);
        _snapshot = nullptr;
    }
    // An observer may release the last other reference to the store; this one keeps it alive until
    // posting is done.
    Ref<EKEventStore> hold = this;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(EKEventStoreChangedNotification, this);
}

Ref<NSArray> EKEventStore::calendarsForEntityType(EKEntityType entityType) {
    std::vector<id> calendars;
    const auto files = snapshot();
    for (const CalendarFile& file : *files)
        if (file.calendar->entityType() == entityType)
            calendars.emplace_back(file.calendar);
    return make<NSArray>(std::move(calendars));
}

Ref<EKCalendar> EKEventStore::defaultCalendarForNewReminders() {
    // Settings are not part of the snapshot but read on each call. The chosen identifier points
    // into them, so they must outlive the loop.
    Ref<NSDictionary> settings = _folder->readSettings();
    NSString* chosen = storeValue<NSString>(settings.get(), DefaultReminderCalendarKey);
    Ref<EKCalendar> first;
    const auto files = snapshot();
    for (const CalendarFile& file : *files) {
        EKCalendar* calendar = file.calendar.get();
        // This filter comes before the comparison, so a chosen calendar that holds events or
        // cannot be modified is passed over and the first usable one is returned instead.
        if (calendar->entityType() != EKEntityTypeReminder || !calendar->allowsContentModifications())
            continue;
        if (chosen && chosen->isEqualToString(calendar->calendarIdentifier()))
            return calendar;
        if (!first)
            first = calendar;
    }
    return first;
}

Ref<NSPredicate> EKEventStore::predicateForEventsWithStartDate_endDate_calendars(NSDate* startDate, NSDate* endDate,
                                                                                 NSArray* calendars) {
    Ref<NSDate> end = endDate;
    // Only the end moves: a range of ten years keeps its first 1461 days, or 126,230,400 seconds.
    if (endDate->timeIntervalSinceDate(startDate) > FourYears)
        end = startDate->dateByAddingTimeInterval(FourYears);
    return make<EKEventSearchPredicate>(startDate, end.get(), calendars);
}

Ref<NSArray> EKEventStore::eventsMatchingPredicate(NSPredicate* predicate) {
    auto* search = cast<EKEventSearchPredicate>(predicate);
    // A predicate of another kind finds nothing rather than failing.
    if (!search)
        return NSArray::array();
    const NSTimeInterval rangeStart = search->startDate()->timeIntervalSinceReferenceDate();
    const NSTimeInterval rangeEnd = search->endDate()->timeIntervalSinceReferenceDate();
    std::vector<Ref<EKEvent>> found;
    // One stepper per zone name serves the events of all files in this search; events without a
    // zone share one as well.
    std::map<std::string, std::unique_ptr<OccurrenceStepper>> steppers;
    const auto files = snapshot();
    for (const CalendarFile& file : *files) {
        if (file.calendar->entityType() != EKEntityTypeEvent || !search->includesCalendar(file.calendar.get()))
            continue;
        NSArray* items = storeValue<NSArray>(file.contents.get(), CalendarItemsKey);
        if (!items)
            continue;
        for (NSObject* object : *items) {
            auto* item = cast<NSDictionary>(object);
            if (!item)
                continue;
            // Most events are single ones: their two dates decide before an event is made.
            if (!item->objectForKey(EventRecurrenceKey)) {
                // Repeating items skip this test, because one that began long before the range can
                // still have occurrences inside it.
                NSDate* start = storeValue<NSDate>(item, EventStartDateKey);
                NSDate* end = storeValue<NSDate>(item, EventEndDateKey);
                if (!start || !end)
                    continue;
                NSTimeInterval from = start->timeIntervalSinceReferenceDate();
                // An end before the start is not judged here; eventWithStoreDictionary refuses
                // such an item.
                if (!overlapsRange(from, end->timeIntervalSinceReferenceDate() - from, rangeStart, rangeEnd))
                    continue;
            }
            Ref<EKEvent> event = EKEvent::eventWithStoreDictionary(file.calendar.get(), item);
            if (!event)
                continue;
            const NSTimeInterval start = event->startDate()->timeIntervalSinceReferenceDate();
            const NSTimeInterval duration = event->endDate()->timeIntervalSinceReferenceDate() - start;
            EKRecurrenceRule* rule = event->recurrenceRule();
            // An item whose recurrence could not be read also arrives here without a rule. It
            // skipped the early date test, so its range is checked now.
            if (!rule) {
                if (overlapsRange(start, duration, rangeStart, rangeEnd))
                    found.push_back(event);
                continue;
            }
            std::string zone = event->timeZone() ? event->timeZone()->name()->UTF8String() : std::string();
            auto& stepper = steppers[zone];
            if (!stepper)
                stepper = std::make_unique<OccurrenceStepper>(event->timeZone());
            // The event's own start reuses the event, and other occurrences become moved copies:
            // with start 1000 and duration 3600, an occurrence at 87400 gives a copy ending at
            // 91000.
            stepper->forEachOccurrence(start, duration, *rule, rangeStart, rangeEnd, [&](NSTimeInterval occurrence) {
                found.push_back(occurrence == start
                                    ? event
                                    : event->occurrenceStartingAt(
                                          NSDate::dateWithTimeIntervalSinceReferenceDate(occurrence).get()));
            });
        }
    }
    // Until here the events stand in file order, with the occurrences of one event together.
    std::sort(found.begin(), found.end(), occursEarlier);
    return make<NSArray>(std::vector<id>(found.begin(), found.end()));
}
