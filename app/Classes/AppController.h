#pragma once
// The application delegate: the one object that owns the running application. It makes the
// window with the split view (sidebar and content navigation, placeholders until a database is
// open), the progress bezel and the shared undo manager, keeps the view-style preferences, and at
// launch either opens the local package or shows the first-run screen. Every screen reaches it
// through AppController_Common::appController().
//
// Its operations are spread over files by topic: AppController.cpp (creation, launch, the window
// and views, accessors, errors), AppController+DataStore.cpp (opening and saving the database),
// AppController+Queries.cpp (task queries). Members of a topic sit under its heading below.
#include <atomic>
#include <mutex>

#include "app/Classes/AppController_Common.h"
#include "app/Classes/ConditionLock.h"
#include "model/TQMDataStoreOwner.h"

class ActionEditor;
class NetReachability;
class NSUndoManager;
class ProgressController;
class QuickEntryEditor;
class TQMDataStoreCaches;
class TQMEditingContext;
class TQPreference;
class SyncManager;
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
inline constexpr NSString* AppControllerLevelsOfUndoKey = NS("LevelsOfUndo");
inline constexpr NSString* AppControllerLocalDataStoreFileName = NS("Vornix.vornx");

class AppController : public AppController_Common, public TQMDataStoreOwner {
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

    // The platform's callbacks.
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
    NSURL* dataStoreURL() const { return _dataStoreURL.get(); }
    TQMEditingContext* editingContext() const;
    TQMDataStoreCaches* caches() const;
    NSUndoManager* undoManager() const override;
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

    // The bezel (shown over the split view while the database opens).
    void showProgressController();
    void hideProgressController();

    // Opening and saving the database (AppController+DataStore.cpp).
    // Whether the local package exists.
    static bool localDataStoreExists();
    // Opens the package at the path on a background thread.
    void _backgroundCreateDataStoreFromPath(NSString* path);
    // Makes a new local package and opens it ("Start without sync").
    void createLocalDataStore();
    // The store owner's questions.
    bool isDefaultDataStore(TQMDataStore* store) override;
    Ref<NSURL> urlForDataStore(TQMDataStore* store) override;
    Ref<NSDictionary> dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
        TQMDataStore* store, NSURL* url, bool exporting, NSURL* originalContentsURL, Ref<NSError>* outError) override;
    NSUndoManager* undoManagerForStore(TQMDataStore* store) override;
    void dataStoreDidConnect(TQMDataStore* store) override;
    void dataStore_startingLongOperation_automaticallyEnds(TQMDataStore* store, NSString* title,
                                                           bool automaticallyEnds) override;
    void dataStoreFinishedLongOperation(TQMDataStore* store) override;

    // Lifecycle and quick entry (AppController+DataStore.cpp until they have a file of their own).
    bool canShowQuickEntry();
    void showQuickEntry();

    // Task queries (AppController+Queries.cpp).

private:
    void _applyViewStyle(NSInteger* field, TQPreference* preference, NSInteger value);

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
    bool _isDisplayingTrustPrompt = false;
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
    // Made on first use by the lifecycle operations.
    Ref<NSObject> _dueSoonNotifier;
    Ref<NSObject> _regionMonitorCoordinator;
    Ref<NetReachability> _defaultRouteReachability;
};
