#pragma once
// What the forecast and capture code asks of the application delegate. The delegate adopts this
// protocol and installs itself with setCurrent while it runs; until one is installed (and in
// tools that have none) current() answers null and the callers do without it.
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

class EKEventStore;
class TQMEditingContext;
class TQMRemindersImporter;

class ForecastAppDelegate {
public:
    virtual ~ForecastAppDelegate() = default;

    static ForecastAppDelegate* current();
    // Not owned: the delegate clears it (setCurrent(nullptr)) before it goes away.
    static void setCurrent(ForecastAppDelegate* delegate);

    // The open store's editing context; null while no database is open.
    virtual TQMEditingContext* editingContext() = 0;
    // Whether the main thread may use that context now: not while a worker folds pulled
    // transactions into it or otherwise owns the database.
    virtual bool mainThreadCanUseDatabase() = 0;
    // Shows the forecast on the day of the linked task's due date; a null URL shows today.
    virtual void openForecastWithURL(NSURL* url) = 0;
    // Asks the device's reminders importer to fetch when capture is on.
    virtual void checkForReminders() = 0;
    // The application's one reminders store.
    virtual EKEventStore* eventStore() = 0;
    // Saves the editing context's changes as one transaction; false with the error when that fails.
    virtual bool saveTransactionIfNeeded(Ref<NSError>* error) = 0;
    // Start or stop checking for reminders whenever the reminders store changes.
    virtual void registerForEventStoreNotifications() = 0;
    virtual void unregisterFromEventStoreNotifications() = 0;
    // Opens the help book's page for the anchor, when the bundle has one.
    virtual void showHelpBookAnchor(NSString* anchorName) = 0;
};

// The delegate operation of a reminders importer.
class TQMRemindersImporterDelegate {
public:
    virtual ~TQMRemindersImporterDelegate() = default;
    // didIncorporateTasks is true only when the capture succeeded and created at least one task.
    virtual void remindersImporter_didIncorporateTasks_withError(TQMRemindersImporter* importer,
                                                                 bool didIncorporateTasks, NSError* error) = 0;
};
