#pragma once
// The base of the application delegate: hands every screen the running delegate, holds the open
// store, decides which links open in the in-app browser and finds the help book's pages, and
// captures reminders into the inbox (a delayed check, a background task around each fetch). The
// concrete delegate, AppController, is the only subclass; the operations it must supply stop the
// program when the base's own version runs.
#include "app/Forecast/ForecastAppDelegate.h"
#include "platform/UIKit/UIApplication+BackgroundTasks.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIResponder.h"

class AppController;
class NSError;
class NSNotification;
class TQMRemindersImporter;
class EKEventStore;
class NSTimer;
class NSURL;
class UIViewController;
class UIWindow;
class XMLDataStore;

class AppController_Common : public UIResponder, public UIApplicationDelegate, public TQMRemindersImporterDelegate {
    VORN_DECLARE_CLASS(AppController_Common)
public:
    AppController_Common();
    ~AppController_Common() override;

    // The shared application's delegate: the running AppController, or null before it exists.
    static AppController* appController();
    static UIStatusBarStyle defaultStatusBarStyle() { return UIStatusBarStyleDefault; }

    // The open store; null while none is open.
    XMLDataStore* dataStore() const { return _dataStore.get(); }
    virtual UIWindow* window() const { return nullptr; }

    void applicationWillEnterForeground(UIApplication* application) override;
    void applicationDidEnterBackground(UIApplication* application) override;

    // Supplied by the subclass; the base's versions stop the program.
    virtual void presentModalViewController_animated(UIViewController* controller, bool animated);
    virtual void _incorporateReminders();
    // NO here.
    virtual bool shouldApplyAutomaticChanges() { return false; }
    // Whether the main thread may use the database now; here, whether a store is open.
    virtual bool _mainThreadCanUseDatabase() { return _dataStore != nullptr; }

    // The in-app browser.
    virtual bool canOpenLocalWebBrowser() { return false; }
    virtual void willOpenLocalWebBrowser() {}
    bool shouldOpenURLInLocalWebBrowser(NSURL* url);
    void openURLInLocalWebBrowser(NSURL* url) { openURLInLocalWebBrowser_title_options(url, nullptr, 0); }
    void openURLInLocalWebBrowser_title_options(NSURL* url, NSString* title, NSUInteger options);
    void showReleaseNotes();
    void showHelpBook();
    void showHelpBookAnchor(NSString* anchorName);
    // The help book's first page, or the anchor's page; null when the bundle has none.
    Ref<NSURL> helpBookIndexURL();
    Ref<NSURL> helpBookURLForAnchor(NSString* anchorName);
    bool _isHelpBookURL(NSURL* url);
    bool _isReleaseNotesURL(NSURL* url);

    // Reminders capture.
    static EKEventStore* eventStore();
    void checkForReminders();
    void registerForEventStoreNotifications();
    void unregisterFromEventStoreNotifications();
    void remindersImporter_didIncorporateTasks_withError(TQMRemindersImporter* importer, bool addedTasks,
                                                         NSError* error) override;
    bool incorporateRemindersPending() const { return _incorporateRemindersPending; }
    bool hasScheduledReminderCheck() const;

protected:
    void _commonDealloc();
    void _clearIncorporateRemindersPending() { _incorporateRemindersPending = false; }
    // A worker is taking the database: a capture under way will be refused its use, so the check
    // is asked again once the database is handed back.
    void _holdRemindersCheckForWorker();
    // The database is the main thread's again: runs the check that waited for it.
    void _checkForRemindersHeldBack();

    // The open store; nil while none is open.
    Ref<XMLDataStore> _dataStore;

private:
    void _checkForReminders();
    void _fetchReminders();
    void _scheduleDelayedRemindersCheck();
    void _invalidateRemindersCheck();
    void _handleEventStoreNotification(NSNotification* notification);
    void _endFetchBackgroundTask();

    Ref<TQMRemindersImporter> _remindersImporter;
    bool _incorporateRemindersPending = false;
    bool _scheduledFollowupCalDAVCheck = false;
    // A check came while the main thread could not use the database.
    bool _remindersCheckHeldBack = false;
    bool _registeredForEventKitNotifications = false;
    UIBackgroundTaskIdentifier _fetchRemindersTaskIdenfitier = 0;
};
