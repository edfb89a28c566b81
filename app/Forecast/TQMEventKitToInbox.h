#pragma once
// Capture through the device's reminders store: every suitable reminder of the chosen list
// becomes an inbox action (title, due date, note, repetition and, for a location reminder, the
// context whose place matches), the tasks are saved, and only then are the reminders removed
// from the store, with one commit. A failed save or commit deletes the new tasks and leaves the
// reminders, so nothing is captured twice and nothing is lost. A reminder that cannot be
// represented (completed, shared, two location or two dated alarms, repetition the tasks cannot
// hold, a place no context matches) stays in the store.
//
// The store answers on a queue of its own; the answer is handed to the main operation queue
// before anything is read or made. The editing context is held while the store's fetch runs:
// when the application closed its store meanwhile, nothing is made and the delegate hears of a
// cancellation.
#include <functional>

#include "app/Forecast/TQMRemindersImporter.h"

class EKCalendar;
class EKEventStore;
class EKReminder;
class TQMTask;

inline constexpr NSString* TQMEventKitToInboxErrorDomain = NS("com.tarvelworks.Vornix.Model.EventKitToInbox.ErrorDomain");
enum : NSInteger {
    TQMEventKitToInboxErrorNotOnMainThread = 100,
    TQMEventKitToInboxErrorNoSourceCalendar = 101,
};

class TQMEventKitToInbox : public TQMRemindersImporter {
    VORN_DECLARE_CLASS(TQMEventKitToInbox)
public:
    using ImportCompletion = std::function<void(bool succeeded, NSUInteger taskCount, NSError* error)>;

    TQMEventKitToInbox();
    ~TQMEventKitToInbox() override;

    // Made on first use and kept for the process; observes the context trigger notice.
    static TQMEventKitToInbox* sharedInstance();
    // Capture switched on under the CalDAV importer carries over once, on system 6.0 or later.
    static bool isEnabled();
    static void setIsEnabled(bool enabled);
    // Exists, allows changes and is not a subscription.
    static bool isValidCalendar(EKCalendar* calendar);

    bool isCaptureEnabled() override { return isEnabled(); }
    // System 6.0 or later, with access to reminders granted.
    bool canFetchReminders() override;
    // Clears the mark and drops the store's fetch, whose reminders then stay in the store.
    void cancelFetchReminders() override;
    void fetchRemindersUsingEditingContext_delegate(TQMEditingContext* editingContext,
                                                    TQMRemindersImporterDelegate* delegate) override;
    NSTimeInterval preferredFetchDelay() override { return 1.0; }

    EKEventStore* eventStore();
    // The store's valid lists of reminders, by title.
    Ref<NSArray> validSourceCalendars();
    // The valid list titled "Vornix", else the store's default list for new reminders.
    Ref<EKCalendar> defaultSourceCalendar();
    // The chosen list by identifier, then by title, then the default; recorded when valid.
    Ref<EKCalendar> selectedSourceCalendar();
    void setSelectedSourceCalendar(EKCalendar* calendar);
    bool isCalendarSystemDefault(EKCalendar* calendar);
    bool isSelectedSourceCalendarSystemDefault();

    NSObject* reminderCancelableFetchValue() const { return _reminderCancelableFetchValue; }

    // The inbox task for the reminder, or null when the reminder is to stay in the store.
    Ref<TQMTask> createTaskFromReminder_inContext(EKReminder* reminder, TQMEditingContext* editingContext);

private:
    void importRemindersIntoContext_completion(TQMEditingContext* editingContext, ImportCompletion completion);
    void incorporateReminders(NSArray* reminders, TQMEditingContext* editingContext, const ImportCompletion& completion);

    id _reminderCancelableFetchValue;
};
