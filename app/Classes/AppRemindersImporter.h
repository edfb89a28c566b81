#pragma once
// What the delegate's reminders capture asks of the device's importer: whether it may fetch
// now, whether it is fetching, how long to wait after a change, and a fetch into an editing
// context that reports to the delegate. The capture subsystem supplies the importer through
// setFactory; until it does the device has none and nothing is captured.
#include <functional>

#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSTypes.h"

class AppController_Common;
class TQMEditingContext;

class AppRemindersImporter : public NSObject {
public:
    using Factory = std::function<Ref<AppRemindersImporter>()>;
    // The importer of the device, or null when it has none.
    static Ref<AppRemindersImporter> importerForCurrentDevice();
    static void setFactory(Factory factory);

    // Whether capture through the reminders store, or from the cloud reminders service, is on.
    virtual bool isEventKitCaptureEnabled() const = 0;
    virtual bool isCalDAVCaptureEnabled() const = 0;
    // Whether this kind of importer's capture is on.
    virtual bool isEnabled() const = 0;
    virtual bool canFetchReminders() = 0;
    virtual bool isFetchingReminders() = 0;
    virtual NSTimeInterval preferredFetchDelay() = 0;
    // Reports to remindersImporter_didIncorporateTasks_withError of the delegate.
    virtual void fetchRemindersUsingEditingContext_delegate(TQMEditingContext* context, AppController_Common* delegate) = 0;
    virtual void cancelFetchReminders() = 0;
};
