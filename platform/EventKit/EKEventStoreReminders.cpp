// Fetching and removing reminders.
#include <atomic>

#include "platform/EventKit/EKEventStore.h"
#include "platform/EventKit/EKStorePredicates.h"
#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreFolder.h"
#include "platform/EventKit/StoreValues.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSRunLoop.h"

using namespace vorn_eventkit;

namespace {

// A fetch under way: whichever of delivery and cancellation comes first wins, once.
class EKReminderFetchRequest : public NSObject {
    VORN_DECLARE_CLASS(EKReminderFetchRequest)
public:
    EKReminderFetchRequest() = default;
    // Called on the fetching thread just before the completion; false means that a cancellation
    // came first and the completion must not run.
    bool beginDelivery() { return claim(State::Delivering); }
    bool cancel() { return claim(State::Cancelled); }

private:
    enum class State { Pending, Delivering, Cancelled };
    // Moves the request out of Pending, which succeeds for one caller only, since no transition
    // leads back. If cancel() wins, a later beginDelivery() finds Cancelled and answers false; if
    // delivery wins, a later cancel() changes nothing.
    bool claim(State next) {
        State expected = State::Pending;
        return _state.compare_exchange_strong(expected, next, std::memory_order_acq_rel);
    }
    std::atomic<State> _state{State::Pending};
};

}  // namespace

VORN_DEFINE_CLASS(EKReminderFetchRequest, NSObject)

Ref<NSPredicate> EKEventStore::predicateForRemindersInCalendars(NSArray* calendars) {
    return make<EKReminderSearchPredicate>(calendars);
}

Ref<NSArray> EKEventStore::remindersMatching(NSPredicate* predicate) {
    // A predicate of another kind gives an empty array, not null.
    auto* search = cast<EKReminderSearchPredicate>(predicate);
    auto reminders = NSMutableArray::array();
    if (!search)
        return reminders;
    std::set<std::pair<std::string, std::string>> removed;
    {
        // The set is copied in a scope of its own so that the lock is free again before
        // snapshot(): a std::mutex must not be locked twice by one thread.
        std::lock_guard guard(_lock);
        removed = _pendingRemovals;
    }
    // The shared pointer keeps this read of the folder alive for the loop, even when commit() or
    // reset() drops _snapshot meanwhile.
    const auto files = snapshot();
    for (const CalendarFile& file : *files) {
        if (file.calendar->entityType() != EKEntityTypeReminder || !search->includesCalendar(file.calendar.get()))
            continue;
        NSArray* items = storeValue<NSArray>(file.contents.get(), CalendarItemsKey);
        if (!items)
            continue;
        const std::string calendar = file.calendar->calendarIdentifier()->UTF8String();
        for (NSObject* object : *items) {
            Ref<EKReminder> reminder = EKReminder::reminderWithStoreDictionary(file.calendar.get(),
                                                                               cast<NSDictionary>(object));
            // Removals waiting for a commit are already hidden here. The key includes the
            // calendar, so removing "a" from one list leaves an "a" in another visible.
            if (reminder && !removed.count({calendar, reminder->calendarItemIdentifier()->UTF8String()}))
                reminders->addObject(reminder.get());
        }
    }
    return reminders;
}

id EKEventStore::fetchRemindersMatchingPredicate_completion(NSPredicate* predicate, ReminderFetchCompletion completion) {
    auto request = make<EKReminderFetchRequest>();
    // The block holds the store and the predicate, so both live until the fetch has run, whatever
    // the caller releases.
    Ref<EKEventStore> store = this;
    Ref<NSPredicate> held = predicate;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [store, held, request, completion = std::move(completion)]() mutable {
                       // The search comes before the claim, so a cancellation that arrives while
                       // the folder is being read still stops the completion.
                       Ref<NSArray> reminders = store->remindersMatching(held.get());
                       if (request->beginDelivery() && completion)
                           completion(reminders.get());
                       // The store's watch belongs to the thread that made it: a store whose
                       // last owner was this fetch goes away there.
                       Ref<NSRunLoop> home = store->_homeRunLoop;
                       // The loop is copied out first because this statement empties store. The
                       // lambda is mutable for the same reason: in a const one the move would only
                       // copy, and the last reference could be dropped on this queue.
                       home->performBlock([store = std::move(store)] {});
                   });
    return request;
}

void EKEventStore::cancelFetchRequest(NSObject* request) {
    // An object that is not a fetch request, or null, is ignored.
    if (auto* fetch = cast<EKReminderFetchRequest>(request))
        fetch->cancel();
}

bool EKEventStore::removeReminder_commit_error(EKReminder* reminder, bool commit, Ref<NSError>* outError) {
    // A null reminder, or one without a calendar, matches no list below and is refused as
    // belonging to a different store.
    EKCalendar* calendar = reminder ? reminder->calendar() : nullptr;
    // The list as the store holds it now: another program may have made it read-only since the
    // reminder was fetched.
    EKCalendar* current = nullptr;
    const auto files = snapshot();
    // Lists are matched by identifier, not by pointer, because the reminder may hold a calendar
    // from an earlier read of the folder.
    for (const CalendarFile& file : *files)
        if (calendar && file.calendar->calendarIdentifier()->isEqualToString(calendar->calendarIdentifier()))
            current = file.calendar.get();
    if (!current || !current->allowsContentModifications()) {
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(
                EKErrorDomain, current ? EKErrorCalendarReadOnly : EKErrorObjectBelongsToDifferentStore, nullptr);
        return false;
    }
    {
        std::lock_guard guard(_lock);
        // The set takes a repeated removal once. From here on fetches leave the reminder out,
        // committed or not.
        _pendingRemovals.emplace(calendar->calendarIdentifier()->UTF8String(),
                                 reminder->calendarItemIdentifier()->UTF8String());
    }
    // commit() writes all pending removals, including those of earlier calls. When it fails, this
    // answers false but the removal stays pending for another try.
    return !commit || this->commit(outError);
}

bool EKEventStore::commit(Ref<NSError>* outError) {
    std::set<std::pair<std::string, std::string>> pending;
    {
        std::lock_guard guard(_lock);
        pending = _pendingRemovals;
    }
    const auto files = snapshot();
    for (const CalendarFile& file : *files) {
        const std::string calendar = file.calendar->calendarIdentifier()->UTF8String();
        // Pairs sort by calendar and then by reminder, so this lands on the calendar's first
        // removal, if it has one. With ("list", "a") and ("list", "c") pending, "list" finds the
        // first pair, while "other" finds the end and its file is left alone.
        auto first = pending.lower_bound({calendar, std::string()});
        if (first == pending.end() || first->first != calendar)
            continue;
        // The file as it is now, so that what another program wrote since is kept.
        Ref<NSDictionary> contents = _folder->readDictionary(file.name);
        auto kept = NSMutableArray::array();
        if (NSArray* items = contents ? storeValue<NSArray>(contents.get(), CalendarItemsKey) : nullptr)
            for (NSObject* object : *items) {
                NSString* identifier = storeValue<NSString>(cast<NSDictionary>(object), ItemIdentifierKey);
                // Entries without an identifier are kept, since they cannot be the target of a
                // removal.
                if (!identifier || !pending.count({calendar, identifier->UTF8String()}))
                    kept->addObject(object);
            }
        // Without contents nothing is written, so a missing list is not created again. Otherwise
        // the copy carries over the keys this store does not know, and only the items are
        // replaced.
        if (contents) {
            auto rewritten = NSMutableDictionary::dictionaryWithDictionary(contents.get());
            rewritten->setObject_forKey(kept.get(), CalendarItemsKey);
            if (!_folder->writeDictionary(file.name, rewritten.get(), outError))
                return false;
        }
        std::lock_guard guard(_lock);
        // The removals are dropped only after the write. If the second of three lists fails, the
        // first is finished, while the second and third stay pending.
        for (auto removal = _pendingRemovals.lower_bound({calendar, std::string()});
             removal != _pendingRemovals.end() && removal->first == calendar;)
            removal = _pendingRemovals.erase(removal);
        // The store's own writes are not reported back to it, so the old read has to be dropped
        // here for the next question to see the new file.
        _snapshot = nullptr;
    }
    return true;
}

void EKEventStore::reset() {
    std::lock_guard guard(_lock);
    _pendingRemovals.clear();
    _snapshot = nullptr;
}
