#pragma once
// Capture of dictated reminders into the inbox: the interface the application delegate drives
// (one importer, made for the device on the first check) and what both importers share: the
// device test, the fetch's editing context and delegate, and the search for the context whose
// place matches a location reminder. TQMEventKitToInbox reads the device's reminders store;
// TQMCalDavToInbox reads the cloud reminders list over CalDAV.
//
// Main thread only. The editing context is not owned: the delegate keeps its store open while a
// fetch runs, or cancels the fetch first. The delegate is not owned either: it is the
// application delegate, which outlives every importer.
#include "app/Forecast/ForecastAppDelegate.h"
#include "model/TQMContext+LocationAwareness.h"
#include "platform/CoreLocation/CLLocation.h"
#include "platform/Foundation/NSArray.h"

class TQMContext;
class TQMEditingContext;

class TQMRemindersImporter : public NSObject {
    VORN_DECLARE_CLASS(TQMRemindersImporter)
public:
    // The device's importer, or null when the device cannot capture reminders.
    static TQMRemindersImporter* importerForCurrentDevice();
    // True with the preference "DebugEnableSiriOverride"; otherwise by the hardware model.
    static bool deviceProbablyHasSiri();
    // The hardware model test on its own: iPhone after the 3 series; iPad after the 2 series, or
    // an iPad2 after its fourth model, on system 6.0 or later; nothing else.
    static bool modelProbablyHasSiri(NSString* model, bool systemIs60OrLater);
    // Whether log lines marked as debug are written ("DebugSiriCapture", read once).
    static bool debugLogging();

    // Whether the importer's kind of capture is switched on.
    virtual bool isCaptureEnabled() = 0;
    virtual bool canFetchReminders() = 0;
    bool isFetchingReminders() const { return _fetchingReminders; }
    virtual void cancelFetchReminders() = 0;
    // Imports into the editing context and tells the delegate once done.
    virtual void fetchRemindersUsingEditingContext_delegate(TQMEditingContext* editingContext,
                                                            TQMRemindersImporterDelegate* delegate) = 0;
    // How long the application waits after a change of the reminders before it checks.
    virtual NSTimeInterval preferredFetchDelay() { return 0; }

    // Add or remove the observation of "TQMContextLocationAwarenessSetTriggerNotification", posted
    // when a context's alert trigger is set: a location reminder skipped for want of a matching
    // context may match now.
    static void startObservingNotification(TQMRemindersImporter* importer);
    static void stopObservingNotification(TQMRemindersImporter* importer);

    TQMEditingContext* nonretainedEditingContext() const { return _nonretainedEditingContext; }
    TQMRemindersImporterDelegate* delegate() const { return _delegate; }

protected:
    // The error of a fetch cut short by another or by the user: Cocoa's user-cancelled error.
    static Ref<NSError> cancellationError();
    // Whether a capture may make and delete actions in the editing context now: it is still the
    // application's (closing or resetting the database replaces it) and no worker is folding
    // pulled transactions into it.
    static bool mayUseEditingContext(TQMEditingContext* editingContext);

    virtual void setFetchingReminders(bool fetching) { _fetchingReminders = fetching; }
    // Asks the application delegate to check for reminders again.
    virtual void contextTriggerWasSet();
    // Hands the report to the delegate and forgets it, so that nothing reports twice.
    void reportToDelegate(bool didIncorporateTasks, NSError* error);
    // Starts a fetch for the context and delegate: a fetch running for another delegate is
    // cancelled and reported as cancelled first. False, starting nothing, while one runs for
    // this delegate.
    bool beginFetchForEditingContext_delegate(TQMEditingContext* editingContext,
                                              TQMRemindersImporterDelegate* delegate);

    TQMEditingContext* _nonretainedEditingContext = nullptr;
    TQMRemindersImporterDelegate* _delegate = nullptr;

private:
    bool _fetchingReminders = false;
};

// Where a location reminder goes: the first of the contexts that has a fixed place, a
// notification radius no larger than the matching radius (200 m), a trigger that agrees with the
// reminder's direction (none with none, arriving with entering, leaving with leaving) and whose
// circle of the matching radius holds the reminder's coordinate. Null when none does.
// The proximity is 0 none, 1 entering, 2 leaving.
TQMContext* TQMContextMatchingReminderPlace(NSArray* contexts, CLLocationCoordinate2D coordinate, NSInteger proximity,
                                            NSString* reminderTitle);
// The contexts a reminder may be assigned to: the active ones of the editing context's store.
Ref<NSArray> TQMAssignableContexts(TQMEditingContext* editingContext);
