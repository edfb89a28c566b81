/*
 * Turns the reminders of one chosen Reminders calendar into inbox tasks and then removes those
 * reminders from the calendar store. A fetch checks the access, picks the calendar and asks the
 * store, whose answer is passed to the main queue, where the tasks are made. The tasks are saved
 * before the reminders are removed, and a failure of either step deletes the tasks again.
 * _reminderCancelableFetchValue ties an answer to its request, so that cancelling drops an answer
 * already on its way. The chosen calendar and the on/off switch are kept in preferences.
 */
#include "app/Forecast/TQMEventKitToInbox.h"

#include "calendar/JKWCalRepetition.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMContext.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMOutsideText.h"
#include "model/TQMTask.h"
#include "platform/EventKit/EKEventStore.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSThread.h"

VORN_DEFINE_CLASS(TQMEventKitToInbox, TQMRemindersImporter)

namespace {

// The keys of the dictionary kept in the "SourceCalendar" preference. A stored choice is found
// only under these texts; if neither yields a value, the default calendar is taken.
NSString* const CalendarIdentifierKey = NS("CalendarIdentifier");
NSString* const CalendarTitleKey = NS("CalendarTitle");

TQPreference* importEnabledPreference() {
    static TQPreference* const preference = TQPreference::preferenceForKey(NS("EventKitImportEnabled"));
    return preference;
}

TQPreference* sourceCalendarPreference() {
    static TQPreference* const preference = TQPreference::preferenceForKey(NS("SourceCalendar"));
    return preference;
}

TQPreference* nearbyAlertsPreference() {
    static TQPreference* const preference = TQPreference::preferenceForKey(NS("EnableNearbyAlerts"));
    return preference;
}

Ref<NSError> importerError(NSInteger code) {
    return NSError::errorWithDomain_code_userInfo(TQMEventKitToInboxErrorDomain, code, nullptr);
}

bool isEmpty(NSString* text) { return !text || text->length() == 0; }

// The repetition text of a rule the tasks can hold, or null.
Ref<NSString> repetitionRuleOfRecurrence(EKRecurrenceRule* rule) {
    // Indexed by the rule's own frequency, where EventKit counts daily as 0 and yearly as 3: a
    // weekly rule, 1, gives 4. The range check has to come before the lookup, since a value
    // outside would read past the table.
    static constexpr int32_t frequencies[] = {3, 4, 5, 6};  // daily, weekly, monthly, yearly
    const NSInteger frequency = rule->frequency();
    if (frequency < EKRecurrenceFrequencyDaily || frequency > EKRecurrenceFrequencyYearly)
        return nullptr;
    Ref<JKWCalRepetition> repetition =
        JKWCalRepetition::initWithFrequency_interval_end(frequencies[frequency], rule->interval(), nullptr);
    if (!repetition)
        return nullptr;
    // An EventKit end holds either a date or a count, so the count is read only when there is no
    // date. Without an end the repetition is given neither and goes on indefinitely.
    if (EKRecurrenceEnd* end = rule->recurrenceEnd()) {
        if (end->endDate())
            repetition->setEndDate(end->endDate());
        else
            repetition->setRecurrenceCount(static_cast<int32_t>(end->occurrenceCount()));
    }
    return repetition->rrule();
}

}  // namespace

TQMEventKitToInbox::TQMEventKitToInbox() = default;

TQMEventKitToInbox::~TQMEventKitToInbox() { stopObservingNotification(this); }

TQMEventKitToInbox* TQMEventKitToInbox::sharedInstance() {
    // Built once, at the first call, and already observing when the first caller gets it. leakRef
    // gives up the only reference without releasing it, so the shared importer lives until the
    // process ends.
    static TQMEventKitToInbox* const shared = [] {
        Ref<TQMEventKitToInbox> importer = make<TQMEventKitToInbox>();
        startObservingNotification(importer);
        return importer.leakRef();
    }();
    return shared;
}

// Asking can also write: where "CalDavEnabled" is still on and this import is off, the setting is
// carried over to the import. Clearing the old preference makes this happen once; otherwise a
// later setIsEnabled(false) would be undone by the next question.
bool TQMEventKitToInbox::isEnabled() {
    TQPreference* calDavEnabled = TQPreference::preferenceForKey(NS("CalDavEnabled"));
    if (calDavEnabled->boolValue() && !importEnabledPreference()->boolValue() &&
        TQVersionNumber::isOperatingSystemiOS60OrLater()) {
        importEnabledPreference()->setBoolValue(true);
        calDavEnabled->setBoolValue(false);
    }
    return importEnabledPreference()->boolValue();
}

void TQMEventKitToInbox::setIsEnabled(bool enabled) { importEnabledPreference()->setBoolValue(enabled); }

// The import removes reminders from their calendar, so one that cannot be changed is of no use as
// a source. Null counts as invalid, which lets callers pass a lookup's result unchecked.
bool TQMEventKitToInbox::isValidCalendar(EKCalendar* calendar) {
    return calendar && calendar->allowsContentModifications() && !calendar->isSubscribed();
}

// The version is tested first because reminder access exists only from iOS 6 on; the short circuit
// keeps the authorization question from older systems.
bool TQMEventKitToInbox::canFetchReminders() {
    return TQVersionNumber::isOperatingSystemiOS60OrLater() &&
           EKEventStore::authorizationStatusForEntityType(EKEntityTypeReminder) == EKAuthorizationStatusAuthorized;
}

void TQMEventKitToInbox::cancelFetchReminders() {
    // The store's fetch is dropped with the mark: were it to go on, its reminders could be made
    // into tasks a second time by the fetch that follows.
    if (_reminderCancelableFetchValue) {
        if (EKEventStore* store = eventStore())
            store->cancelFetchRequest(_reminderCancelableFetchValue);
        // Cleared even when there is no store to cancel in: an answer already waiting on the main
        // queue then no longer matches and is dropped. The completion of a cancelled fetch is
        // never called, so the fetching mark has to be reset here.
        _reminderCancelableFetchValue = nullptr;
    }
    setFetchingReminders(false);
}

// Null as long as there is no application delegate, so each caller checks for it.
EKEventStore* TQMEventKitToInbox::eventStore() {
    ForecastAppDelegate* delegate = ForecastAppDelegate::current();
    return delegate ? delegate->eventStore() : nullptr;
}

// Without a store the result is an empty array and not null, so callers can loop over it directly.
Ref<NSArray> TQMEventKitToInbox::validSourceCalendars() {
    EKEventStore* store = eventStore();
    if (!store)
        return NSArray::array();
    Ref<NSMutableArray> valid = NSMutableArray::array();
    Ref<NSArray> calendars = store->calendarsForEntityType(EKEntityTypeReminder);
    for (const id& calendar : *calendars)
        if (isValidCalendar(cast<EKCalendar>(calendar.get())))
            valid->addObject(calendar);
    // A calendar without a title compares as an empty text and so sorts before those with one.
    valid->sortUsingComparator([](NSObject* first, NSObject* second) {
        NSString* firstTitle = cast<EKCalendar>(first)->title();
        NSString* secondTitle = cast<EKCalendar>(second)->title();
        return (firstTitle ? firstTitle : NS(""))->localizedCaseInsensitiveCompare(secondTitle ? secondTitle : NS(""));
    });
    return valid;
}

// A calendar titled exactly "Vornix" is preferred; among several, the first in the sorted list
// wins. Otherwise the system's default is returned, which may be null and has not been through
// isValidCalendar.
Ref<EKCalendar> TQMEventKitToInbox::defaultSourceCalendar() {
    Ref<NSArray> calendars = validSourceCalendars();
    for (const id& object : *calendars) {
        auto* calendar = cast<EKCalendar>(object.get());
        if (calendar->title() && calendar->title()->isEqual(NS("Vornix")))
            return calendar;
    }
    EKEventStore* store = eventStore();
    return store ? store->defaultCalendarForNewReminders() : nullptr;
}

// Looks for the stored identifier first, then for the stored title, then takes the system's
// default. The title is the second chance because a calendar's identifier can change after a full
// sync while its name stays.
Ref<EKCalendar> TQMEventKitToInbox::selectedSourceCalendar() {
    if (!canFetchReminders())
        return nullptr;
    Ref<NSDictionary> stored = sourceCalendarPreference()->dictionaryValue();
    Ref<NSString> identifier = stored ? cast<NSString>(stored->objectForKey(CalendarIdentifierKey)) : nullptr;
    Ref<NSString> title = stored ? cast<NSString>(stored->objectForKey(CalendarTitleKey)) : nullptr;
    Ref<EKCalendar> result;
    // Empty texts count as nothing stored, since setSelectedSourceCalendar writes them in place of
    // a missing identifier or title.
    if (isEmpty(identifier) && isEmpty(title)) {
        result = defaultSourceCalendar();
    } else {
        Ref<NSArray> calendars = validSourceCalendars();
        for (const id& object : *calendars)
            if (auto* calendar = cast<EKCalendar>(object.get()); identifier && identifier->isEqual(calendar->calendarIdentifier())) {
                result = calendar;
                break;
            }
        // A separate pass, so that a calendar with the right title early in the list cannot win
        // over one with the right identifier further down.
        if (!result)
            for (const id& object : *calendars)
                if (auto* calendar = cast<EKCalendar>(object.get()); title && title->isEqual(calendar->title())) {
                    result = calendar;
                    break;
                }
        if (!result) {
            EKEventStore* store = eventStore();
            result = store ? store->defaultCalendarForNewReminders() : nullptr;
        }
    }
    // Storing the result renews an outdated identifier after a match by title and makes a first
    // default the lasting choice. A calendar that is not valid is still returned, but never
    // stored.
    if (isValidCalendar(result))
        setSelectedSourceCalendar(result);
    return result;
}

// Null leaves the earlier choice in place. Missing texts are stored as empty ones, because a
// dictionary cannot hold null.
void TQMEventKitToInbox::setSelectedSourceCalendar(EKCalendar* calendar) {
    if (!calendar)
        return;
    NSString* identifier = calendar->calendarIdentifier();
    NSString* title = calendar->title();
    sourceCalendarPreference()->setObjectValue(NSDictionary::dictionaryWithPairs(
        {{CalendarIdentifierKey, identifier ? identifier : NS("")}, {CalendarTitleKey, title ? title : NS("")}}));
}

bool TQMEventKitToInbox::isCalendarSystemDefault(EKCalendar* calendar) {
    EKEventStore* store = eventStore();
    Ref<EKCalendar> systemDefault = store ? store->defaultCalendarForNewReminders() : nullptr;
    return calendar && systemDefault && calendar->calendarIdentifier() &&
           calendar->calendarIdentifier()->isEqual(systemDefault->calendarIdentifier());
}

// Goes through selectedSourceCalendar, so this question too may write the preference. Without
// access to the reminders the calendar is null and the answer is false.
bool TQMEventKitToInbox::isSelectedSourceCalendarSystemDefault() {
    return isCalendarSystemDefault(selectedSourceCalendar());
}

void TQMEventKitToInbox::fetchRemindersUsingEditingContext_delegate(TQMEditingContext* editingContext,
                                                                    TQMRemindersImporterDelegate* delegate) {
    if (!canFetchReminders())
        return;
    if (!beginFetchForEditingContext_delegate(editingContext, delegate))
        return;
    // The completion runs after this method has returned, so it holds a reference that keeps the
    // importer alive until then.
    Ref<TQMEventKitToInbox> hold = this;
    importRemindersIntoContext_completion(editingContext, [hold](bool succeeded, NSUInteger taskCount, NSError* error) {
        hold->_nonretainedEditingContext = nullptr;
        // A fetch that succeeded but made no task is reported as false with a null error. The
        // fetching mark is dropped only after the delegate has been told.
        hold->reportToDelegate(succeeded && taskCount > 0, error);
        hold->setFetchingReminders(false);
    });
}

// Must be called on the main thread. Failures found before the fetch starts reach the completion
// at once, before this method returns; later results arrive on the main queue, and after a
// cancellation none arrives.
void TQMEventKitToInbox::importRemindersIntoContext_completion(TQMEditingContext* editingContext,
                                                              ImportCompletion completion) {
    if (!NSThread::isMainThread()) {
        completion(false, 0, importerError(TQMEventKitToInboxErrorNotOnMainThread));
        return;
    }
    Ref<EKCalendar> calendar = sharedInstance()->selectedSourceCalendar();
    EKEventStore* store = eventStore();
    if (!calendar || !store) {
        completion(false, 0, importerError(TQMEventKitToInboxErrorNoSourceCalendar));
        return;
    }
    Ref<NSPredicate> predicate = store->predicateForRemindersInCalendars(NSArray::arrayWithObject(calendar));
    Ref<TQMEventKitToInbox> hold = this;
    Ref<TQMEditingContext> heldContext = editingContext;
    // The block has to know its own request, but the store returns that only after it has been
    // given the block. The shared box is made empty first and filled by the assignment.
    auto request = std::make_shared<id>();
    *request = store->fetchRemindersMatchingPredicate_completion(
        predicate, [hold, heldContext, completion, request](NSArray* reminders) {
            // A null answer is treated as a calendar without reminders, not as an error.
            Ref<NSArray> fetched = reminders ? reminders : NSArray::array().get();
            NSOperationQueue::mainQueue()->addOperationWithBlock([hold, heldContext, completion, fetched, request] {
                // A fetch cancelled after the store answered is dropped here.
                if (hold->_reminderCancelableFetchValue.get() != request->get())
                    return;
                // Cleared before the import, so that a cancellation during it does not turn to a
                // request the store has already answered.
                hold->_reminderCancelableFetchValue = nullptr;
                hold->incorporateReminders(fetched, heldContext, completion);
            });
        });
    // In time for the comparison in the block: that runs on the main queue, which cannot get to it
    // while this method occupies the main thread.
    _reminderCancelableFetchValue = *request;
}

void TQMEventKitToInbox::incorporateReminders(NSArray* reminders, TQMEditingContext* editingContext,
                                              const ImportCompletion& completion) {
    // The store may have closed while the reminders were fetched, or a worker may be folding
    // pulled transactions into its context: nothing may be made in it then, and the reminders
    // stay for the check the application makes once the database is free.
    ForecastAppDelegate* delegate = ForecastAppDelegate::current();
    if (!mayUseEditingContext(editingContext)) {
        completion(false, 0, cancellationError());
        return;
    }
    // Holds only the reminders that became tasks. Those createTaskFromReminder_inContext turned
    // down are not removed and stay in their calendar.
    Ref<NSMutableArray> capturedReminders = NSMutableArray::array();
    Ref<NSMutableArray> tasks = NSMutableArray::array();
    for (const id& object : *reminders) {
        auto* reminder = cast<EKReminder>(object.get());
        if (Ref<TQMTask> task = createTaskFromReminder_inContext(reminder, editingContext)) {
            capturedReminders->addObject(reminder);
            tasks->addObject(task);
        }
    }
    // Undoes the tasks in the context only. After a failed save that is enough; once they have
    // been saved, the deletion needs a save of its own, as in the second failure below.
    auto deleteTasks = [&] {
        for (const id& task : *tasks)
            (void)editingContext->deleteObject_error(cast<VYVObject>(task.get()), nullptr);
        editingContext->processPendingChanges();
    };
    Ref<NSError> error;
    // Saved before any reminder is touched, so that a failure or crash in between leaves the
    // reminder in place and nothing the user entered is lost.
    if (!delegate->saveTransactionIfNeeded(&error)) {
        deleteTasks();
        completion(false, 0, error);
        return;
    }
    EKEventStore* store = eventStore();
    bool removed = store != nullptr;
    // Removals are only staged here and written together by the commit below. After the first
    // failure the short circuit skips the remaining reminders, so error keeps the cause of that
    // failure.
    for (const id& reminder : *capturedReminders)
        removed = removed && store->removeReminder_commit_error(cast<EKReminder>(reminder.get()), false, &error);
    if (!removed || !store->commit(&error)) {
        // Removals staged before the failure would hide the reminders from later fetches and be
        // written by the next commit, while their tasks are deleted here: the store goes back to
        // what its files hold.
        if (store)
            store->reset();
        deleteTasks();
        (void)delegate->saveTransactionIfNeeded(nullptr);
        completion(false, 0, error);
        return;
    }
    completion(true, tasks->count(), nullptr);
}

// Null means that the reminder stays where it is. Every refusal comes before the task is created,
// so none leaves a half-filled task in the context. Completed reminders and those with attendees
// are turned down first.
Ref<TQMTask> TQMEventKitToInbox::createTaskFromReminder_inContext(EKReminder* reminder, TQMEditingContext* editingContext) {
    if (!editingContext || !reminder || reminder->isCompleted() || reminder->hasAttendees())
        return nullptr;
    EKStructuredLocation* location = nullptr;
    EKAlarmProximity proximity = EKAlarmProximityNone;
    NSDate* alarmDate = nullptr;
    if (NSArray* alarms = reminder->alarms()) {
        for (const id& object : *alarms) {
            auto* alarm = cast<EKAlarm>(object.get());
            if (alarm->structuredLocation()) {
                // A task takes one context and one due date, so a second place, or a second fixed
                // time below, turns the whole reminder down instead of losing one of them.
                if (location)
                    return nullptr;
                location = alarm->structuredLocation();
                proximity = alarm->proximity();
            } else if (alarm->absoluteDate()) {
                if (alarmDate)
                    return nullptr;
                alarmDate = alarm->absoluteDate();
            } else if (alarm->relativeOffset() > 0) {
                // Only this alarm is passed over; the reminder is still imported.
                NSLog(NS("Reminders Capture: ignoring relative offset alarm of %f seconds"), alarm->relativeOffset());
            }
        }
    }
    TQMContext* context = nullptr;
    if (location) {
        CLLocation* geoLocation = location->geoLocation();
        // A place without coordinates stands as 0, 0, which passes the validity check, so it goes
        // on to the matching below.
        const CLLocationCoordinate2D coordinate =
            geoLocation ? geoLocation->coordinate() : CLLocationCoordinate2DMake(0, 0);
        if (!CLLocationCoordinate2DIsValid(coordinate))
            return nullptr;
        if (!nearbyAlertsPreference()->boolValue()) {
            NSLog(NS("DEBUG SIRI: Skipping Reminder named %@ because Location Reminders are disabled in Vornix."),
                  reminder->title());
            return nullptr;
        }
        Ref<NSArray> contexts = TQMAssignableContexts(editingContext);
        context = TQMContextMatchingReminderPlace(contexts, coordinate, proximity, reminder->title());
        // Without a matching context the place would be lost with the reminder, so the reminder is
        // kept instead.
        if (!context)
            return nullptr;
    }
    Ref<NSString> rule;
    if (reminder->hasRecurrenceRules()) {
        NSArray* rules = reminder->recurrenceRules();
        // A task holds a single repetition text, so several rules, or a set flag without any rule,
        // leave the reminder where it is.
        if (!rules || rules->count() != 1)
            return nullptr;
        rule = repetitionRuleOfRecurrence(cast<EKRecurrenceRule>(rules->objectAtIndex(0)));
        if (!rule)
            return nullptr;
    }
    Ref<TQMTask> task = TQMTask::createInboxInEditingContext(editingContext);
    Ref<NSString> title = TQMNameFromOutsideText(reminder->title());
    task->setValue_forKey(title ? title.get() : NS(""), TQMNameKey);
    Ref<NSDate> due;
    // The reminder's own due date wins over a fixed alarm time: due March 11 with an alarm on
    // March 10 at 18:00 gives March 11. With neither, the task is left without a due date.
    if (NSDateComponents* components = reminder->dueDateComponents())
        due = NSCalendar::currentCalendar()->dateFromComponents(components);
    else
        due = alarmDate;
    task->setValue_forKey(due, TQMDateDueKey);
    if (reminder->hasNotes())
        task->setPlainTextNote(TQMNoteFromOutsideText(reminder->notes()));
    // Null for a reminder without a place, which leaves the task without a context.
    task->setValue_forKey(context, TQMContextKey);
    if (rule) {
        task->setValue_forKey(rule, TQMRepetitionRuleStringKey);
        task->setRepetitionMethod(1);
    }
    return task;
}
