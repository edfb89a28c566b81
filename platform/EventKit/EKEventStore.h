#pragma once
// The device's calendars and reminders, kept as property lists in "Library/Calendars" of the
// application's container (StoreFolder.h), where other programs may write too.
//
// A store reads the folder on first use and again after a change: when another program writes,
// replaces or removes one of its files, the store made on that thread (its run loop, in the
// common modes) posts EKEventStoreChangedNotification with itself as object; its own writes post
// nothing. Searches may run on any thread: the store answers from one read of the folder at a
// time, under its lock.
//
// Reminders are fetched on the global queue and handed to the completion there. A fetch that is
// cancelled before its completion starts never calls it; cancelling later does nothing.
// cancelFetchRequest: is sent by name from the store's method table, so a replacement there
// reaches every store.
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "platform/EventKit/EKCalendar.h"
#include "platform/EventKit/EKEvent.h"
#include "platform/EventKit/EKReminder.h"
#include "platform/EventKit/EKTypes.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSPredicate.h"

inline constexpr NSString* EKEventStoreChangedNotification = NS("EKEventStoreChangedNotification");
inline constexpr NSString* EKErrorDomain = NS("EKErrorDomain");
inline constexpr NSInteger EKErrorCalendarReadOnly = 6;
inline constexpr NSInteger EKErrorObjectBelongsToDifferentStore = 11;

class NSRunLoop;

namespace vorn_eventkit {
struct CalendarFile;
class StoreFolder;
class StoreFolderWatcher;
}  // namespace vorn_eventkit

class EKEventStore : public NSObject {
    VORN_DECLARE_CLASS(EKEventStore)
public:
    using ReminderFetchCompletion = std::function<void(NSArray* reminders)>;
    using AccessCompletion = std::function<void(bool granted, NSError* error)>;

    EKEventStore();
    ~EKEventStore() override;

    // What the device's owner allowed; 0 (not determined) until asked.
    static EKAuthorizationStatus authorizationStatusForEntityType(EKEntityType entityType);
    // Asks the owner when the status is not determined (the settings' answer, yes when they have
    // none) and keeps the answer; the completion runs on the global queue with whether access is
    // granted.
    void requestAccessToEntityType_completion(EKEntityType entityType, AccessCompletion completion);

    // The calendars of events, in the store's order.
    Ref<NSArray> calendars() { return calendarsForEntityType(EKEntityTypeEvent); }
    Ref<NSArray> calendarsForEntityType(EKEntityType entityType);
    // The settings' choice when it is a modifiable list of reminders, else the first such list;
    // null without one.
    Ref<EKCalendar> defaultCalendarForNewReminders();

    // Events that overlap [startDate, endDate) in the calendars (null: all). A range longer
    // than four years is cut to its first four years.
    Ref<NSPredicate> predicateForEventsWithStartDate_endDate_calendars(NSDate* startDate, NSDate* endDate,
                                                                       NSArray* calendars);
    // Each event and each occurrence of a repeating event that the predicate's range overlaps,
    // sorted by start (then end, then identifier). Empty for a predicate of another kind.
    Ref<NSArray> eventsMatchingPredicate(NSPredicate* predicate);

    Ref<NSPredicate> predicateForRemindersInCalendars(NSArray* calendars);
    // The request, for cancelFetchRequest:.
    id fetchRemindersMatchingPredicate_completion(NSPredicate* predicate, ReminderFetchCompletion completion);
    void cancelFetchRequest(NSObject* request);

    // Removes the reminder from its list, at once when commit is set, else at the next commit:.
    bool removeReminder_commit_error(EKReminder* reminder, bool commit, Ref<NSError>* outError);
    // Writes the pending removals, one file per list; the first failure stops and is answered,
    // and what was not written stays pending.
    bool commit(Ref<NSError>* outError);
    // Forgets the changes not yet committed, so the store reads as its files hold it.
    void reset();

private:
    std::shared_ptr<const std::vector<vorn_eventkit::CalendarFile>> snapshot();
    Ref<NSArray> remindersMatching(NSPredicate* predicate);
    void folderChanged(const std::vector<std::string>& names);

    // The loop of the thread that made the store, which its watch reports to.
    Ref<NSRunLoop> _homeRunLoop;
    std::unique_ptr<vorn_eventkit::StoreFolder> _folder;
    std::unique_ptr<vorn_eventkit::StoreFolderWatcher> _watcher;
    std::mutex _lock;
    std::shared_ptr<const std::vector<vorn_eventkit::CalendarFile>> _snapshot;
    // Calendar identifier and reminder identifier of each removal not yet written.
    std::set<std::pair<std::string, std::string>> _pendingRemovals;
};
