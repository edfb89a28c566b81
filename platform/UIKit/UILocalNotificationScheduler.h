#pragma once
// The system's side of local notifications, which outlives the application: the notifications
// scheduled (the 64 that fire soonest; later ones are dropped), those that fired while the
// application was not active and wait for the user (the host shows them, and the one the user
// chooses launches the application or brings it back), and the number on the application's
// icon. The host asks it once a frame to fire what is due on the clock.
//
// All of it lives in one journal, a property list in the application's container, read when
// first used and replaced atomically (a new file written and flushed beside it, then renamed
// over it) once per pass of the run loop after a change, so a crash leaves the old journal or
// the new one. A journal that cannot be read is kept aside under a ".corrupt" name and logged,
// and the system starts empty.
//
// Main thread only.
#include <optional>
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UILocalNotification.h"

class UIApplication;

class UILocalNotificationScheduler {
public:
    static constexpr size_t MaximumScheduled = 64;

    static UILocalNotificationScheduler& shared();
    // The journal file: "LocalNotifications.plist" in the container's Library/Preferences.
    static Ref<NSString> journalPath();

    void schedule(UILocalNotification* notification);
    void cancel(UILocalNotification* notification);
    void cancelAll();
    // Copies, soonest first as the device's zone places them now.
    Ref<NSArray> scheduled();
    void setScheduled(NSArray* notifications);

    // Fires every scheduled notification due on the clock: to the application when it is
    // active, else into the waiting list (setting the badge when the notification carries a
    // number). A notification without a fire date fires at once.
    void fireDueNotifications(UIApplication* application);
    void present(UILocalNotification* notification, UIApplication* application);

    // The notifications that fired while the application was not active, oldest first.
    Ref<NSArray> waiting();
    // Takes the waiting notification at the index out of the list; null when there is none.
    Ref<UILocalNotification> takeWaitingAtIndex(NSUInteger index);

    NSInteger badgeNumber();
    void setBadgeNumber(NSInteger number);

    // Writes the journal now when it changed since it was last written; false with the error
    // when it could not be written (logged, and tried again after the next change).
    bool synchronize(Ref<NSError>* outError = nullptr);
    // Writes what changed, forgets everything in memory and reads the journal again on next use
    // (as the next process would).
    void reload();

private:
    UILocalNotificationScheduler() = default;
    void load();
    void changed();
    void keepSoonest();
    void deliver(UILocalNotification* notification, UIApplication* application);

    // The soonest fire time of the scheduled notifications, with the device's zone then; unknown
    // after a change.
    std::optional<NSTimeInterval> _soonest;
    Ref<NSString> _soonestZone;
    bool _loaded = false;
    bool _dirty = false;
    bool _writeQueued = false;
    std::vector<Ref<UILocalNotification>> _scheduled;
    std::vector<Ref<UILocalNotification>> _waiting;
    NSInteger _badgeNumber = 0;
};
