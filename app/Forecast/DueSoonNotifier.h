#pragma once
// Turns the actions that fall due in the coming 14 days into local notifications: actions due
// within the coalesce interval of a group's first one share its notification ("Due: A (and 2
// more)"). In the foreground only the next notification is kept scheduled and its arrival shows
// an alert with Close and View inside the application; once the application leaves the
// foreground the whole list, up to the system's 64, is handed to the system, which then owns
// delivery. The notifier owns the application's whole list of scheduled local notifications.
//
// The window is a live fetch on the application delegate's editing context, mirrored into
// "dueSoonTasks" by a set binding; every change of the set or of a member's due date runs a
// scheduling pass, which sorts the set in memory and never queries the database.
// Main thread only.
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIApplication.h"

class NSDate;
class NSNotification;
class TQMLiveFetch;
class TQMTask;
class TQSetBinding;
class UILocalNotification;

inline constexpr NSString* DueSoonTaskNotificationKey = NS("DueSoonTaskNotificationKey");
inline constexpr NSString* DueSoonTaskNotificationScheduledInForegroundKey =
    NS("DueSoonTaskNotificationScheduledInForeground");

class DueSoonNotifier : public NSObject, public UIAlertViewDelegate {
    VORN_DECLARE_CLASS(DueSoonNotifier)
public:
    // The most notifications handed to the system in one pass.
    static constexpr NSUInteger SystemNotificationLimit = 64;

    DueSoonNotifier();
    ~DueSoonNotifier() override;

    bool isEnabled() const { return _enabled; }
    // Stops or starts observing the database; scheduled notifications stay while stopped.
    void setEnabled(bool enabled);

    void dataStoreDidOpen();
    void dataStoreWillClose();
    // Cancels every scheduled notification of the application, then stops observing.
    void dataStoreWasRemoved();

    // In-app handling for the active state (0), delivery by the system for any other.
    void scheduleDueTaskNotificationsForApplicationState(UIApplicationState state);
    void scheduleDueTaskNotificationsForCurrentApplicationState();
    void cancelAllScheduledDueTaskNotifications();
    // A notification of the foreground shows the in-app alert and arms the next group; one the
    // system presented opens the forecast on its task's day.
    void handleLocalNotification(UILocalNotification* notification);

    void alertView_didDismissWithButtonIndex(UIAlertView* alertView, NSInteger buttonIndex) override;

    // The tasks of the window; null while not observing.
    NSSet* dueSoonTasks() const { return _dueSoonTasks; }
    // Applies the difference: new members first, then departed ones.
    void setDueSoonTasks(NSSet* tasks);
    void addDueSoonTasks(NSSet* tasks);
    void removeDueSoonTasks(NSSet* tasks);

    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                        void* context) override;

private:
    void scheduleDueTaskNotifications(bool inForeground);
    Ref<UILocalNotification> newDueTaskNotification(NSDate* dueDate, NSString* soundName, TQMTask* primaryTask,
                                                    NSUInteger extraTasks, bool inForeground);
    void playDueAlertSound();
    void startObservingDueSoonTasks();
    void stopObservingDueSoonTasks();
    void significantTimeChange(NSNotification* notification);
    void showInAppAlert(UILocalNotification* notification);
    void openForecastWithURLString(NSString* urlString);

    bool _enabled = true;
    bool _observingTimeChanges = false;
    Ref<NSMutableSet> _dueSoonTasks;
    Ref<TQMLiveFetch> _dueSoonTaskFetch;
    Ref<TQSetBinding> _dueSoonTasksBinding;
    // The task link of each in-app alert that shows, for its View button.
    std::vector<std::pair<UIAlertView*, Ref<NSString>>> _alertURLStrings;
};
