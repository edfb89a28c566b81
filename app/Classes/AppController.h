#pragma once
// The application delegate: the one object that owns the running application. It makes the
// window with the split view (sidebar and content navigation, placeholders until a database is
// open), the progress bezel and the shared undo manager, keeps the view-style preferences, and at
// launch either opens the local package or shows the first-run screen. Every screen reaches it
// through AppController_Common::appController().
//
// Its operations are spread over files by topic: AppController.cpp (creation, launch, the window
// and views, accessors, errors), AppController+DataStore.cpp (opening and saving the database),
// AppController+Saving.cpp (saving after each undo group), AppController+Lifecycle.cpp (lifecycle,
// badge, notifications, the bezel, quick entry), AppController+Sync.cpp (the sync glue),
// AppController+Notifiers.cpp (due-soon and location alerts, reminders access, the forecast and
// map they open), AppController+Hooks.cpp (what later parts fill in), AppController+TaskQueries.cpp (task
// queries), AppController+URLs.cpp (URL commands and object links), AppController+Mail.cpp
// (mailing an action, mail links). Members of a topic sit under its heading below.
#include <atomic>
#include <memory>
#include <mutex>

#include "app/Classes/AppController_Common.h"
#include "app/Classes/AppDatabaseKeys.h"
#include "app/Classes/ConditionLock.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "model/TQMDataStoreOwner.h"
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "sync/XMLData/XMLDataStoreStatus.h"
#include "sync/XMLSync/XMLSynchronizerStatus.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItemTarget.h"

class ActionEditor;
class AppControllerFeatureDelegate;
class DueSoonNotifier;
class NearbyRegionMonitoringCoordinator;
class ItemEditor;
class NSNotification;
class NSURLAuthenticationChallenge;
class NSURLProtectionSpace;
class AppControllerSyncShell;
class NSNumber;
class TQMTask;
class VYVObject;
class XMLConfiguration;
class XMLDataStore;
class NetReachability;
class NSDate;
class NSPredicate;
class NSUndoManager;
class ProgressController;
class QuickEntryEditor;
class TQMContext;
class TQMDataStoreCaches;
class TQMEditingContext;
class TQMFolder;
class TQMProjectInfo;
class SidebarContainerViewController;
class TQPreference;
class SyncManager;
class UIColor;
class UILocalNotification;
class UIView;
class VornContentViewController;
class VornSidebarViewController;
class VornSplitViewController;
class XMLTransactionGraph;

// The list view styles: 0 next, 1 available, 2 remaining, 3 all.
enum AppViewStyle : NSInteger {
    AppViewStyleNext = 0,
    AppViewStyleAvailable = 1,
    AppViewStyleRemaining = 2,
    AppViewStyleAll = 3,
};
// The order of actions in a context list.
enum AppActionsInContextSortOrder : NSInteger {
    AppActionsInContextSortOrderUrgent = 0,
    AppActionsInContextSortOrderLibrary = 1,
};

inline constexpr NSString* AppControllerInboxViewStyleKey = NS("InboxViewStyle");
inline constexpr NSString* AppControllerProjectViewStyleKey = NS("ProjectViewStyle");
inline constexpr NSString* AppControllerContextViewStyleKey = NS("ContextViewStyle");
inline constexpr NSString* AppControllerActionsInContextSortOrderKey = NS("ActionsInContextSortOrder");
inline constexpr NSString* AppControllerSavedNavigationStateKey = NS("SavedNavigationState");
inline constexpr NSString* AppControllerLocalDataStoreFileName = NS("Vornix.vornx");

class AppController : public AppController_Common,
                      public TQMDataStoreOwner,
                      public XMLDataStoreStatus,
                      public XMLSynchronizerCompactHandler,
                      public ItemEditorDelegate,
                      public YJIUndoBarButtonItemTarget,
                      public MFMailComposeViewControllerDelegate {
    VORN_DECLARE_CLASS(AppController)
public:
    AppController();
    ~AppController() override;

    // Class initialization: the enumerated preferences and the model's sort descriptors. Runs
    // its body once per process.
    static void initialize();
    static void initializeModel();
    // The action sort descriptors of the "due" perspective, kept at class initialization.
    static NSArray* dueActionSortDescriptors();
    // The four enumerated preferences.
    static TQPreference* inboxViewStylePreference();
    static TQPreference* projectViewStylePreference();
    static TQPreference* contextViewStylePreference();
    static TQPreference* actionsInContextSortOrderPreference();

    // Documents/Vornix.vornx in the application's container.
    static Ref<NSString> localDataStorePath();
    // Shows the error's description and recovery suggestion in an alert, unless the user
    // cancelled; the button is titled with the title, else "Cancel". Main thread.
    static void presentError(NSError* error) { presentError_cancelButtonTitle(error, nullptr); }
    static void presentError_cancelButtonTitle(NSError* error, NSString* cancelButtonTitle);
    // Lets everything already queued on the current run loop run, in the tracking mode.
    static void runPendingEventsInCurrentRunLoop();
    static void resetKeychain();

    // The platform's callbacks (the lifecycle in AppController+Lifecycle.cpp).
    bool application_didFinishLaunchingWithOptions(UIApplication* application, NSDictionary* options) override;
    void applicationWillEnterForeground(UIApplication* application) override;
    void applicationDidEnterBackground(UIApplication* application) override;

    // State.
    UIWindow* window() const override { return _window.get(); }
    void setWindow(UIWindow* window);
    VornSplitViewController* splitViewController() const { return _splitViewController.get(); }
    VornSidebarViewController* sidebarViewController() const { return _sidebarViewController.get(); }
    VornContentViewController* contentViewController() const { return _contentViewController.get(); }
    UIView* mainContainerView() const { return _mainContainerView.get(); }
    ProgressController* progressController() const { return _progressController.get(); }
    SyncManager* syncManager() const { return _syncManager.get(); }
    TQMEditingContext* editingContext() const;
    TQMDataStoreCaches* caches() const;
    NSUndoManager* undoManager() const override { return sharedUndoManager(); }
    Ref<NSError> lastSyncError();
    void setLastSyncError(NSError* error);
    Ref<XMLTransactionGraph> graphAfterIncorporatingPulledTransactions();
    void setGraphAfterIncorporatingPulledTransactions(XMLTransactionGraph* graph);
    bool incorporationPending() const { return _incorporationPending; }
    bool isFirstReloadNavigationState() const { return _flags.isFirstReloadNavigationState; }
    bool isKeyboardVisible() const { return _keyboardVisible; }
    void setKeyboardVisible(bool visible) { _keyboardVisible = visible; }
    NSURL* startupURL() const { return _startupURL.get(); }
    UILocalNotification* startupLocalNotification() const { return _startupLocalNotification.get(); }
    bool checkForRemindersAfterCreatingDataStore() const { return _checkForRemindersAfterCreatingDataStore; }

    NSInteger inboxViewStyle() const { return _inboxViewStyle; }
    NSInteger projectViewStyle() const { return _projectViewStyle; }
    NSInteger contextViewStyle() const { return _contextViewStyle; }
    NSInteger actionsInContextSortOrder() const { return _actionsInContextSortOrder; }
    void setInboxViewStyle(NSInteger style);
    void setProjectViewStyle(NSInteger style);
    void setContextViewStyle(NSInteger style);
    void setActionsInContextSortOrder(NSInteger order);

    // Presents on the last controller of the modal chain that starts at the split view.
    void presentModalViewController_animated(UIViewController* controller, bool animated) override;
    void endEditingInCurrentView();
    bool canOpenLocalWebBrowser() override;
    void willOpenLocalWebBrowser() override;
    void _incorporateReminders() override;

    // Launch.
    void _finishLaunching(UIApplication* application);
    void _createMainWindow();
    void _createViewsIfNeeded();
    void _resetViewControllersWithPlaceholders();
    void _reallyDidFinishLaunching();
    // The sync address preference changed: the next sync goes to the new address.
    void _syncURIChanged(NSNotification* notification);
    bool syncURIChangedSinceLastSync() const { return _syncURIChangedSinceLastSync; }

    // Opening and saving the database (AppController+DataStore.cpp, AppController+Saving.cpp).
    // Whether the local package exists; attributes that cannot be read for another reason than a
    // missing file are logged and count as existing.
    static bool localDataStoreExists();
    static bool _packageExistsAtPath(NSString* path);
    // Set when an open first completes on the main thread; never cleared.
    static bool databaseReady();
    // The file URL of the open package (or of the one a worker is opening); null while none.
    Ref<NSURL> dataStoreURL();
    // Opens or creates the package at the path on a new worker thread.
    void _backgroundCreateDataStoreFromPath(NSString* path);
    // That worker's work, on the calling thread: takes the database, opens or creates the
    // package, gives the database back and queues the completion on the main thread.
    void _openOrCreateDataStoreAtPath(NSString* path);
    // Completes an open on the main thread: the store becomes the delegate's.
    void _foregroundDataStoreCreationFinished(XMLDataStore* store);
    // Removes whatever lies at the local path, clears the sync address and opens a new package.
    void createLocalDataStore();
    void _closeDataStore();
    void deleteLocalDataStore();
    void resetLocalDataStore();
    // Compacts the log behind the bezel, on a worker; only while sync is off.
    void compactDatabase();
    void _backgroundCompactTerminatedWithError(NSError* error);
    // A worker takes the database (waiting for any other worker) and gives it back.
    UIBackgroundTaskIdentifier _beginProcessingDatabaseInBackgroundThread();
    void _finishProcessingDatabaseInBackgroundThread(UIBackgroundTaskIdentifier identifier);
    // The main thread may use the database: an open has completed, a store is present and no
    // worker owns it.
    bool _mainThreadCanUseDatabase() override;
    // A worker owns the database: an incorporation from its start until its end is handled here,
    // or any worker holding the background-operation lock (an open, a compaction).
    bool databaseOwnedByWorker();
    // Whether the lists on screen may read the model now: not while a worker of the installed
    // delegate owns the database. A list held back keeps what it shows and asks again on the next
    // layout pass; the reload asked for meanwhile comes when the database is handed back.
    static bool listsMayReadModel();
    ConditionLock* backgroundOperationLock() const { return _backgroundOperationLock.get(); }
    // Whether a worker of this delegate has been started and not yet ended (the lock tells only
    // of the one that owns the database, not of those started or waiting for it).
    bool hasRunningWorkers() const { return _runningWorkers.load() > 0; }
    // The store owner's questions and the store's and compaction's reports.
    bool isDefaultDataStore(TQMDataStore* store) override;
    Ref<NSURL> urlForDataStore(TQMDataStore* store) override;
    Ref<NSDictionary> dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
        TQMDataStore* store, NSURL* url, bool exporting, NSURL* originalContentsURL, Ref<NSError>* outError) override;
    NSUndoManager* undoManagerForStore(TQMDataStore* store) override;
    void dataStoreDidConnect(TQMDataStore* store) override;
    void dataStore_startingLongOperation_automaticallyEnds(TQMDataStore* store, NSString* title,
                                                           bool automaticallyEnds) override;
    void dataStoreFinishedLongOperation(TQMDataStore* store) override;
    void xmlDataStorePercentCompleted(double fraction) override;
    void _setProgress(NSNumber* fraction);
    void synchronizerCompactedTransactionsUsingDictionary(NSDictionary* replacements) override;

    // The one undo manager of the process, made on first use.
    static NSUndoManager* sharedUndoManager();
    void _observeUndoManager(NSUndoManager* undoManager);
    void undo(NSObject* sender) override;
    void redo(NSObject* sender) override;
    bool canPerformAction_withSender(SEL action, NSObject* sender) override;
    // Saves a transaction when the context has changes; main thread only. Without an error
    // parameter a failure is also shown.
    bool saveTransactionIfNeeded();
    bool saveTransactionIfNeeded(Ref<NSError>* outError);
    void _setNeedsUpdate();
    void _updateIfNeeded();
    // The main thread has the database back: the reload and the reminders check that waited for
    // it are due.
    void _resumeWorkHeldBackByWorker();
    bool shouldApplyAutomaticChanges() override;
    void viewAllowingAutomaticChangesWillAppear(UIViewController* controller);
    void viewAllowingAutomaticChangesDidAppear(UIViewController* controller);
    void _taskElapsedDateControllerProcessedTasks(NSNotification* notification);
    void _undoManagerWillUndoOrRedo(NSNotification* notification);
    void _undoManagerWillCloseUndoGroup(NSNotification* notification);
    void _undoManagerCheckpoint(NSNotification* notification);

    // Lifecycle, badge, notifications, the bezel and quick entry (AppController+Lifecycle.cpp).
    void applicationDidBecomeActive(UIApplication* application) override;
    void applicationWillResignActive(UIApplication* application) override;
    void applicationWillTerminate(UIApplication* application) override;
    void application_didReceiveLocalNotification(UIApplication* application,
                                                 UILocalNotification* notification) override;
    // The badge's number: 0 while the database is not usable, else the actions counted by the
    // badge preferences, each once.
    NSInteger _badgeCount();
    void _updateAppBadgeCount();
    void _scheduleDueTaskNotifications();
    // A notification that arrives while the database is not usable waits for the open.
    void _handleLocalNotification(UILocalNotification* notification);
    // The nearby map at the content root (or the one on top) with the context's pin selected once
    // it shows, and its home row.
    void displayMapControllerAndSelectPinForContext(VYVObject* context);
    void showProgressController();
    // Hides the bezel, or leaves the hide pending while pulled transactions wait or quick entry
    // is open.
    void hideProgressController();
    bool hideProgressPending() const { return _hideProgressPending; }
    bool canShowQuickEntry();
    void showQuickEntry();
    // The new-action editor when the database is usable, else quick entry.
    void showQuickEntry(bool fromOutline);
    void quickEntryWillClose(QuickEntryEditor* editor);
    void quickEntryDidClose(QuickEntryEditor* editor);
    void itemEditorDidDismiss(ItemEditor* editor) override;
    void itemEditorDidDismissNotification(NSNotification* notification);
    // Observes the keyboard and the item editors' dismissals.
    void _observeLifecycleNotifications();
    void keyboardDidShow(NSNotification* notification);
    void keyboardDidHide(NSNotification* notification);

    // The sync glue (AppController+Sync.cpp): the open package's sync manager, manual and
    // automatic syncs, folding pulled transactions in on a worker, the end of each sync, desync
    // correction, the trust prompt, the sign-in sheet and replacing the sync settings.
    bool _createSyncManagerWithLocalURL_error(NSURL* url, Ref<NSError>* outError);
    void _clearSyncManager();
    void _refreshSyncManager();
    void synchronizeNow();
    // After sync set-up: a sync manager for the local package and a first normal sync.
    bool syncSetupCompleted(Ref<NSError>* outError);
    bool shouldAutoSyncNow();
    bool _shouldSyncNow();
    bool networkIsReachable();
    void synchronizerStarted();
    void synchronizerTerminatedWithType_error(NSInteger type, NSError* error);
    // Folds pulled transactions in now when automatic changes are allowed, spinning the main run
    // loop in the tracking mode meanwhile; null when postponed or ended early.
    Ref<XMLTransactionGraph> incorporatePulledTransactionsIfReady();
    void incorporatePulledTransactionsWhenReady();
    void _backgroundIncorporatePulledTransactions();
    void _incorporatePulledTransactionsTerminatedWithError(NSError* error);
    void _finishedIncorporatingTransactionsSuccessfully(bool success);
    void _closeDataStoreDueToSyncRollForwardFailureAndStartReload(bool reload);
    bool incorporationInProgress() const { return _incorporationInProgress; }
    void showLastSynchronizationError();
    void handleDesyncError(NSError* error);
    void beginDesyncCorrectionByKeepingLocalDatabase(bool keepLocal);
    bool isRunningDesyncAlert() const { return _isRunningDesyncAlert; }
    void showTrustPromptForChallenge(NSURLAuthenticationChallenge* challenge);
    bool isDisplayingTrustPrompt() const { return _isDisplayingTrustPrompt; }
    void synchronizerLoginSheetDidEndWithUsername_password_forProtectionSpace(NSString* username, NSString* password,
                                                                             NSURLProtectionSpace* space);
    void synchronizerLoginSheetDidCancel();
    void replaceSettingsSheetFinished(bool kept);
    void _finishReplacingSyncSettingsAfterDelay();
    void _gotoSyncSetup();
    // The delegate becomes the sync manager's shell at launch, and stops being it when it goes.
    void _installSyncShell();
    void _uninstallSyncShell();
    void _showTrustPromptOnMainThread(NSURLAuthenticationChallenge* challenge);

    // What the application's other parts fill in (AppController+Hooks.cpp).
    void _addQuickEntriesToInbox();
    void _presetNewActionFromCurrentOutline(TQMTask* action);
    void _dismissSidebarPopover();
    void _updateReviewSession();
    NSUInteger _actionCount();

    // The due-soon notifier, region monitoring, reminders access and the screens their alerts
    // open (AppController+Notifiers.cpp). The delegate answers the forecast, capture and
    // region monitoring as their application delegate from its creation on; the newest
    // delegate answers.
    void _installFeatureDelegate();
    void _uninstallFeatureDelegate();
    // Made on first use.
    DueSoonNotifier* dueSoonNotifier();
    // Made on first use; null where the platform cannot monitor regions.
    NearbyRegionMonitoringCoordinator* regionMonitorCoordinator();
    // Both pause while pulled transactions are folded in.
    void _setNotifiersEnabled(bool enabled);
    void _delegateDataStoreDidOpen();
    void _delegateDataStoreWillClose();
    void _delegateDataStoreWasRemoved();
    void _requestRemindersAccessIfEnabled();
    void _scheduleDueSoonNotificationsForCurrentApplicationState();
    void _scheduleDueSoonNotificationsForInactiveApplication();
    void _handleDueSoonLocalNotification(UILocalNotification* notification);
    // Shows the forecast on the due day of the action the link names; today without a link, or
    // when the action is gone or has no due date. Animated only while the application is active
    // and was not launched from a notification.
    void openForecastWithURL(NSURL* url);
    // The home list at the sidebar's root with the row of that identifier selected.
    void _showHomeSidebarNode(NSString* identifier, bool animated);
    bool _animatesNotificationScreens();
    bool launchedFromLocalNotification() const { return _launchedFromLocalNotification; }
    // Begins the search of the list in front (the inbox when no list is), with the text in its
    // search field; null begins with an empty field.
    void _beginSearchInFrontOutline(NSString* text);

    // The saved navigation state and focusing (AppController+Navigation.cpp). The state is saved
    // only while a store is open, and restored (the inbox when nothing is) after each open.
    void _saveNavigationState();
    void _reloadNavigationState();
    // Restores the saved state when the content area still holds its placeholder: a launch link
    // or notification that did not navigate (an add, a search, a refusal, an alert) leaves the
    // window as the open would have.
    void _reloadNavigationStateUnlessAListIsShown();
    void _removeSavedNavigationState();
    // The sidebar navigation's container, made and pushed when the stack holds none.
    SidebarContainerViewController* _sidebarContainerViewController();
    // A folder, project info or context: the library lists down to it in the sidebar (its row
    // selected) and its outline in the content area. Null opens the inbox; anything else does
    // nothing.
    void focusOnContainer(NSObject* object);
    // For an action, focuses the window on its project (the inbox for an inbox action); anything
    // else is focused on itself.
    void navigateToDetailsForModelObject(NSObject* object);
    // The editor of a context, sent by name by the list screens; nothing for other objects or while
    // an item editor is on screen.
    void presentEditorForObject(NSObject* object);
    // The Escape key's cancel: at the end of the responder chain: the editor on screen handles it.
    void cancelCurrentEditor(NSObject* sender);
    // The review screen at the content root and the review list in the sidebar; with a project,
    // that project in review.
    void openReviewControllerWithProject(TQMProjectInfo* project);

    // URL commands and object links (AppController+URLs.cpp). YES when the URL was handled, kept
    // for when the database opens, or was an empty command; NO for a refused scheme or an object
    // link that failed (each shows an alert).
    bool openURL(NSURL* url);
    // The launch URL, already handled at launch, is not handled a second time.
    bool application_openURL_sourceApplication_annotation(UIApplication* application, NSURL* url,
                                                          NSString* sourceApplication, NSObject* annotation) override;
    void _handleSetupSyncURL(NSURL* url);
    void _handleDebugURL(NSURL* url);
    void _handleAddURL(NSURL* url);
    void _handleChangeSettingURL(NSURL* url);
    void _handleSearchURL(NSURL* url);
    bool _handleObjectLinkURL(NSURL* url);
    bool _handleObjectLinkURL_error(NSURL* url, Ref<NSError>* outError);
    // The entity name and object an object link names; errors of domain "com.tarvelworks.Vornix.iPad"
    // and code -1002 tell why not.
    bool _extractObjectLinkURL_intoEntityName_requestedObject_error(NSURL* url, Ref<NSString>* outEntityName,
                                                                    Ref<VYVObject>* outObject, Ref<NSError>* outError);
    NSURL* startupObjectLinkURL() const { return _startupObjectLinkURL.get(); }
    bool isHandlingDebugURL() const { return _isHandlingDebugURL; }
    bool waitingToDecideWhetherToReplaceSettings() const { return _waitingToDecideWhetherToReplaceSettings; }
    // Removes every preference the user or the application set, so that the defaults apply.
    static void resetAllDefaults();

    // Mail (AppController+Mail.cpp). The composer shows over the topmost modal screen.
    void mailAction(TQMTask* action);
    // YES when the in-app composer took the "mailto" link.
    bool openMailtoURL(NSURL* url);
    void composeMailWithRecipient_subject_body_isHTML(NSString* recipient, NSString* subject, NSString* body, bool isHTML);
    void mailComposeController_didFinishWithResult_error(MFMailComposeViewController* composer, MFMailComposeResult result,
                                                        NSError* error) override;

    // Task queries (AppController+TaskQueries.cpp). The lists, counters, forecast and notifier
    // ask for sets of actions here. Answers come from the open store's live fetches and caches,
    // never from the database, after the editing context's pending changes are processed, so an
    // edit of the current event is included; fetch-based lists are empty while no store is open.
    // Predicates on dates compare "start" inclusively and "end" exclusively.
    static Ref<NSPredicate> predicateForItemsOverdueBetweenStartDate_endDate(NSDate* start, NSDate* end);
    static Ref<NSPredicate> predicateForItemsStartableBetweenStartDate_endDate(NSDate* start, NSDate* end);
    // Not waiting for a start date now.
    static Ref<NSPredicate> predicateForItemsStartable();
    static Ref<NSPredicate> predicateForItemsDueSoonAndStartableBetweenStartDate_endDate(NSDate* start, NSDate* end);
    // The tree and leaf filters of the view styles next, available and remaining; none for "all".
    static Ref<NSPredicate> predicateForTreeViewStyle(NSInteger style);
    static Ref<NSPredicate> predicateForLeafViewStyle(NSInteger style);
    // Leaf actions that are not projects; made once.
    static NSPredicate* _filterParentTasksPredicate();
    // The array filtered by the delegate's inbox, project or context filter; unchanged without one.
    static Ref<NSArray> inboxActionFilter(NSArray* actions);
    static Ref<NSArray> projectActionFilter(NSArray* actions);
    static Ref<NSArray> contextActionFilter(NSArray* actions);
    // Whether context lists leave out action groups and projects (the database setting
    // "ContextModeShowsParents" is off).
    static bool _shouldFilterParentsInContextMode();
    // The order of actions in a context list, by the sort order preference.
    NSArray* _contextSortDescriptors();

    Ref<NSArray> inboxTasks();
    Ref<NSArray> filteredInboxTasks();
    Ref<NSArray> flattenedRemainingInboxTasks();
    Ref<NSArray> flaggedTasks();
    Ref<NSArray> dueSoonTasks();
    Ref<NSArray> overdueTasks();
    // The overdue actions, then the due-soon ones.
    Ref<NSArray> forecastTasks();
    Ref<UIColor> forecastBadgeColor();
    Ref<NSArray> allContexts();
    Ref<NSArray> activeContexts();
    Ref<NSArray> allProjects();
    Ref<NSArray> tasksInContext(TQMContext* context);
    Ref<NSArray> availableTasksInContext(TQMContext* context);
    // Null for a style other than 0 to 3.
    Ref<NSArray> tasksInContext_forViewStyle(TQMContext* context, NSInteger style);
    Ref<NSPredicate> inboxActionFilterPredicate();
    Ref<NSPredicate> projectActionFilterPredicate();
    // The folder's (null: the top level's) projects and subfolders that match the style.
    Ref<NSArray> matchingChildrenForParentFolder(TQMFolder* folder);
    Ref<NSArray> matchingChildrenForParentFolder_forViewStyle(TQMFolder* folder, NSInteger style);

private:
    void _applyViewStyle(NSInteger* field, TQPreference* preference, NSInteger value);
    // Opening and saving the database.
    void _setDataStoreURL(NSURL* url);
    void _setProgressMessage(NSString* message);
    // The open store, or null when nothing could be opened. When the package had to be moved
    // aside, outMovedAside holds the alert that says where it went.
    Ref<XMLDataStore> _openOrCreateDataStoreAtPathOwningDatabase(NSString* path, Ref<NSError>* outMovedAside);
    // The path the package went to, or null when it could not be moved.
    Ref<NSString> _movePackageAside(NSString* path, NSError* attachError);
    void _storeCouldNotBeCreated(NSString* path);
    static bool _shouldAutocompactStore_threshold(XMLDataStore* store, NSString* thresholdKey);
    static Ref<NSString> _unfinishedPackageMarkerPath(NSString* path);
    // False, with the error shown, when the new package could not be written.
    bool _fillNewPackage(XMLDataStore* store, NSURL* url, NSString* unfinishedMarker);
    void _finishNewPackage(XMLDataStore* store, NSString* unfinishedMarker);
    bool _importDefaultDocument(XMLDataStore* store);
    void _showUnreadableTransactionsAlert();
    void _backgroundCompactDatabase(NSURL* url, XMLConfiguration* configuration);
    void _logChangesDroppedByReset(TQMEditingContext* context);
    static Ref<NSError> _errorForSaveAlert(NSError* error);
    // An error for an alert when the error names a condition of the machine (a full disk, a
    // refused permission, a folder that can only be read): the title given and a message naming
    // the condition and, when the error tells, the file or folder; null for any other error.
    static Ref<NSError> _errorNamingMachineCondition(NSError* error, NSString* title);
    // Starts the work on a new thread, counted in _runningWorkers until it returns.
    void _detachWorker(std::function<void()> work);
    // Guards _dataStoreURL: a worker sets it while the main thread may ask.
    std::mutex _dataStoreURLMutex;
    // The store an open compacts before it becomes _dataStore: the compaction's handler, run on
    // the main thread while the open's worker waits, applies the new roots to it.
    Ref<XMLDataStore> _storeCompactedAtLaunch;
    std::atomic<int> _runningWorkers = 0;

    Ref<UIWindow> _window;
    Ref<ProgressController> _progressController;
    Ref<QuickEntryEditor> _quickEntry;
    Ref<ActionEditor> _actionEditor;
    bool _keyboardVisible = false;
    Ref<UIView> _mainContainerView;
    Ref<VornContentViewController> _contentViewController;
    Ref<VornSidebarViewController> _sidebarViewController;
    Ref<VornSplitViewController> _splitViewController;
    NSInteger _inboxViewStyle = AppViewStyleRemaining;
    NSInteger _projectViewStyle = AppViewStyleRemaining;
    NSInteger _contextViewStyle = AppViewStyleRemaining;
    NSInteger _actionsInContextSortOrder = AppActionsInContextSortOrderLibrary;
    UIBackgroundTaskIdentifier _launchBackgroundTaskIdenfitier = UIBackgroundTaskInvalid;
    bool _waitingToDecideWhetherToReplaceSettings = false;
    bool _performingSettingsReplacement = false;
    bool _isPerformingManualSync = false;
    bool _isRunningDesyncAlert = false;
    // Set by the sync's thread when a certificate is challenged.
    std::atomic<bool> _isDisplayingTrustPrompt = false;
    // 0 while no worker owns the database, 1 while one does.
    Ref<ConditionLock> _backgroundOperationLock;
    bool _syncURIChangedSinceLastSync = false;
    bool _incorporationPending = false;
    bool _incorporationInProgress = false;
    bool _hideProgressPending = false;
    struct {
        bool needsUpdate = false;
        bool isFirstReloadNavigationState = false;
    } _flags;
    Ref<NSURL> _dataStoreURL;
    // Set by a worker, read on the main thread.
    std::mutex _atomicPropertiesMutex;
    Ref<XMLTransactionGraph> _graphAfterIncorporatingPulledTransactions;
    Ref<SyncManager> _syncManager;
    Ref<NSError> _lastSyncError;
    bool _needsReopenDataStoreDueToSyncRollForwardFailure = false;
    bool _synchronizeAfterCreatingDataStore = false;
    bool _needsToRefreshSyncManager = false;
    bool _checkForRemindersAfterCreatingDataStore = false;
    bool _isHandlingDebugURL = false;
    Ref<NSURL> _startupURL;
    Ref<NSURL> _startupObjectLinkURL;
    Ref<UILocalNotification> _startupLocalNotification;
    bool _launchedFromLocalNotification = false;
    Ref<DueSoonNotifier> _dueSoonNotifier;
    Ref<NearbyRegionMonitoringCoordinator> _regionMonitorCoordinator;
    bool _regionMonitorCoordinatorMade = false;
    std::unique_ptr<AppControllerFeatureDelegate> _featureDelegate;
    Ref<NetReachability> _defaultRouteReachability;
    // Answers the sync manager for this delegate while it is the installed shell.
    std::unique_ptr<AppControllerSyncShell> _syncShell;
    // The context's undo manager, set aside while a worker folds pulled transactions in.
    Ref<NSUndoManager> _incorporationUndoManager;
};
