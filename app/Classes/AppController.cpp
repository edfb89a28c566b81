/*
 * Builds the application's delegate and carries it through launch: preferences, window and
 * placeholder screens come first, then the local database is opened in the background or the first
 * run is presented. The view styles live both in fields and in preferences; launch reads them from
 * the preferences and the setters write both. The editing context and the caches are borrowed from
 * the data store and are null until there is one. Two values of the sync state are guarded by a
 * mutex. The rest answers what other screens ask, such as where to present a modal screen and
 * whether a web page may open.
 */
#include "app/Classes/AppController.h"
#include "app/Classes/AppControllerFeatureDelegate.h"
#include "app/Classes/AppControllerSyncShell.h"

#include <algorithm>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/AppPlatformGlue.h"
#include "app/Forecast/DueSoonNotifier.h"
#include "app/Forecast/EKEventStore+Extensions.h"
#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"
#include "app/Sync/FirstRunController.h"
#include "app/Classes/PlaceholderViewControllers.h"
#include "app/Classes/ProgressController.h"
#include "app/Classes/QuickEntryEditor.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/Classes/Editors/VornUndoButtonPopoverHelper.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"
#include "file-store/NetReachability.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/Preferences/TQBundleRegistry.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/XML/TQEnumNameTable.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMPerspective.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UILocalNotification.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "sync/Credentials/SyncCredentials.h"
#include "sync/Manager/SyncManager.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

namespace {

// A launch for a location event: the capture of reminders waits for the next open.
inline constexpr NSString* UIApplicationLaunchOptionsLocationKey = NS("UIApplicationLaunchOptionsLocationKey");

// The preferences are plain pointers that this struct does not own; the sort descriptors are
// owned, so they live as long as the state.
struct EnumeratedPreferences {
    TQPreference* inboxViewStyle;
    TQPreference* projectViewStyle;
    TQPreference* contextViewStyle;
    TQPreference* actionsInContextSortOrder;
    Ref<NSArray> dueSortDescriptors;
};

EnumeratedPreferences& classState() {
    // Built by the first call and only once, even if several threads arrive together. Everything
    // else reaches the preferences through this function, so none is used before its table is
    // attached.
    static EnumeratedPreferences state = [] {
        // One table serves the three view style preferences. The number given here is its default,
        // which enumeratedValue falls back on.
        Ref<TQEnumNameTable> viewStyles = make<TQEnumNameTable>(int32_t(AppViewStyleRemaining));
        viewStyles->setName_forEnumValue(NS("next"), AppViewStyleNext);
        viewStyles->setName_forEnumValue(NS("available"), AppViewStyleAvailable);
        viewStyles->setName_forEnumValue(NS("remaining"), AppViewStyleRemaining);
        viewStyles->setName_forEnumValue(NS("all"), AppViewStyleAll);
        Ref<TQEnumNameTable> sortOrders = make<TQEnumNameTable>(int32_t(AppActionsInContextSortOrderLibrary));
        sortOrders->setName_forEnumValue(NS("library"), AppActionsInContextSortOrderLibrary);
        sortOrders->setName_forEnumValue(NS("urgent"), AppActionsInContextSortOrderUrgent);
        return EnumeratedPreferences{
            TQPreference::preferenceForKey_enumeration(AppControllerInboxViewStyleKey, viewStyles.get()),
            TQPreference::preferenceForKey_enumeration(AppControllerProjectViewStyleKey, viewStyles.get()),
            TQPreference::preferenceForKey_enumeration(AppControllerContextViewStyleKey, viewStyles.get()),
            TQPreference::preferenceForKey_enumeration(AppControllerActionsInContextSortOrderKey, sortOrders.get()),
            TQMPerspective::actionSortDescriptorsForIdentifier(NS("due")),
        };
    }();
    return state;
}

// Set by the marker that runPendingEventsInCurrentRunLoop queues last.
bool& pendingEventsFinished() {
    // One flag for the whole process, so the block that sets it and the condition that reads it
    // need to capture nothing.
    static bool finished = false;
    return finished;
}

// The preference's value, or its table's default when the stored value is of the wrong type or
// names no value of the table.
NSInteger enumeratedValue(TQPreference* preference) {
    TQEnumNameTable* names = preference->enumeration();
    const int32_t value = preference->enumeratedValue();
    // A stored number that the table does not name gives remaining for a view style and library
    // for the sort order.
    return names->isEnumValue(value) ? value : names->defaultEnumValue();
}

Ref<NSString> localizedString(NSString* key) {
    // The key is also passed as the fallback value, so a text without a translation shows as its
    // key.
    return NSBundle::mainBundle()->localizedStringForKey_value_table(key, key, nullptr);
}

}  // namespace

// Class operations.

void AppController::initialize() { classState(); }
void AppController::initializeModel() { initialize(); }
// A borrowed pointer: the static state keeps the array alive until the process ends.
NSArray* AppController::dueActionSortDescriptors() { return classState().dueSortDescriptors.get(); }
TQPreference* AppController::inboxViewStylePreference() { return classState().inboxViewStyle; }
TQPreference* AppController::projectViewStylePreference() { return classState().projectViewStyle; }
TQPreference* AppController::contextViewStylePreference() { return classState().contextViewStyle; }
TQPreference* AppController::actionsInContextSortOrderPreference() { return classState().actionsInContextSortOrder; }

Ref<NSString> AppController::localDataStorePath() {
    Ref<NSString> documents = ApplicationContainerPath(ApplicationContainerFolder::Documents);
    // Without a container folder the path is built from the home directory, so the result always
    // has a folder before the file name.
    if (!documents || documents->length() == 0)
        documents = stringByExpandingTildeInPath(NS("~/Documents"));
    return stringByAppendingPathComponent(documents.get(), AppControllerLocalDataStoreFileName);
}

void AppController::presentError_cancelButtonTitle(NSError* error, NSString* cancelButtonTitle) {
    // A null error and one that stems from the user cancelling are both silent: nobody needs to be
    // told of a cancellation they made themselves.
    if (!error || causedByUserCancelling(error))
        return;
    Ref<NSString> title = cancelButtonTitle ? Ref<NSString>(cancelButtonTitle) : localizedString(NS("Cancel"));
    Ref<UIAlertView> alert = make<UIAlertView>(error->localizedDescription().get(), error->localizedRecoverySuggestion(),
                                               nullptr, title.get(), nullptr);
    alert->show();
}

void AppController::runPendingEventsInCurrentRunLoop() {
    Ref<NSRunLoop> runLoop = NSRunLoop::currentRunLoop();
    // Cleared before the block is queued. A true left over from an earlier call would end the wait
    // before the pending work had run.
    pendingEventsFinished() = false;
    // Queued after everything already waiting, so it runs last.
    runLoop->performInModes_block(NSArray::arrayWithObject(UITrackingRunLoopMode).get(),
                                  [] { pendingEventsFinished() = true; });
    if (pendingEventsFinished())
        return;
    // Only the tracking mode is run, the one the marker was queued in; work waiting solely in
    // other modes is not served here.
    runLoop->runMode_untilCondition_beforeDate(UITrackingRunLoopMode, [] { return pendingEventsFinished(); }, nullptr);
}

// The result of the deletion is discarded, so a caller does not learn whether it succeeded.
void AppController::resetKeychain() { (void)DeleteCredentials(nullptr); }

// Creation.

AppController::AppController() {
    initialize();
    _backgroundOperationLock = make<ConditionLock>(0);
    _keyboardVisible = false;
    _defaultRouteReachability = NetReachability::initWithDefaultRoute(true);
    _flags.isFirstReloadNavigationState = true;
    // Reminders are captured by default; only a launch for a location event switches this off.
    _checkForRemindersAfterCreatingDataStore = true;
    _observeLifecycleNotifications();
    _installFeatureDelegate();
}

// First the objects that may live on are made to forget the delegate, then the observers go, and
// the common teardown comes last, while the members are still there for the steps before it.
AppController::~AppController() {
    // The undo button can outlive the delegate it asks (the window keeps the content screen).
    if (_contentViewController)
        _contentViewController->undoButtonItem()->setUndoBarButtonItemTarget(nullptr);
    // So can an editor still fading out.
    for (ItemEditor* editor : {static_cast<ItemEditor*>(_actionEditor.get()), static_cast<ItemEditor*>(_quickEntry.get()),
                               ItemEditor::currentItemEditor()})
        if (editor && editor->delegate() == this)
            editor->setDelegate(nullptr);
    // The shell is installed during launch and not in the constructor, so this also runs for a
    // delegate that was never launched.
    _uninstallSyncShell();
    _uninstallFeatureDelegate();
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // The observer added in _finishLaunching captures this pointer and must not be called once the
    // delegate is gone.
    TQPreference::removeObserver_forPreference(this, nullptr);
    _commonDealloc();
}

// Launch.

bool AppController::application_didFinishLaunchingWithOptions(UIApplication* application, NSDictionary* options) {
    AppRemoveOldBackgroundTaskLogs();
    // Asked for before the rest of the launch, so that the work begun here gets time to finish if
    // the user leaves the application at once.
    _launchBackgroundTaskIdenfitier =
        UIApplication_BackgroundTasks::beginBackgroundTaskWithExpirationHandler(application, AppSharedExpirationHandler());
    Ref<NSURL> url = options ? cast<NSURL>(options->objectForKey(UIApplicationLaunchOptionsURLKey)) : nullptr;
    // Remembered so that application_openURL_sourceApplication_annotation can recognise the same
    // URL when the system delivers it again.
    _startupURL = url;
    // A URL takes precedence: the notification is looked for only when there is none, so the flag
    // below stays false for a launch by URL.
    if (!url && options)
        _startupLocalNotification = cast<UILocalNotification>(options->objectForKey(UIApplicationLaunchOptionsLocalNotificationKey));
    _launchedFromLocalNotification = _startupLocalNotification != nullptr;
    if (options && options->objectForKey(UIApplicationLaunchOptionsLocationKey))
        _checkForRemindersAfterCreatingDataStore = false;
    // Before the URL is opened, because its commands need the window: an add command without a
    // split view would merely be put aside.
    _finishLaunching(application);
    return url ? openURL(url.get()) : true;
}

void AppController::_finishLaunching(UIApplication*) {
    UIViewController_YJIExtensions::installYJIViewControllerExtensions();
    // The forecast cancels its calendar fetches through the store's own cancel.
    EKEventStore_Extensions::installEKEventStoreExtensions();
    TQBundleRegistry::registerKnownBundles();
    // Installed now so that every undo popover goes through one presenter from the first.
    VornUndoButtonPopoverHelper::createSharedInstance();
    // The four fields are set directly. Going through the setters would write each value back to
    // its preference, and so store a default the user never chose.
    _inboxViewStyle = enumeratedValue(inboxViewStylePreference());
    _projectViewStyle = enumeratedValue(projectViewStylePreference());
    _contextViewStyle = enumeratedValue(contextViewStylePreference());
    _actionsInContextSortOrder = enumeratedValue(actionsInContextSortOrderPreference());
    _createMainWindow();
    _installSyncShell();
    // Registered before the database starts to open, so that a change of the sync address from
    // then on is noticed.
    TQPreference::addObserver_selector_forPreference(
        this, [this](NSNotification* notification) { _syncURIChanged(notification); },
        TQPreference::preferenceForKey(XMLSyncManager::remoteDatabaseURIPreference()));
    // Last, as opening the database or presenting the first run relies on the window, the progress
    // display and the sync shell made above.
    _reallyDidFinishLaunching();
}

void AppController::_createMainWindow() {
    _window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    _createViewsIfNeeded();
    _progressController = make<ProgressController>();
    _progressController->setProgress(0);
    _progressController->setAllowQuickEntry(true);
    // Progress is shown only when there is a local database to open; otherwise the first run takes
    // the screen.
    if (localDataStoreExists())
        showProgressController();
    _window->makeKeyAndVisible();
}

void AppController::_createViewsIfNeeded() {
    // The views are made once. A second call must not replace controllers that are on screen or
    // clear the undo history.
    if (_splitViewController)
        return;
    NSUndoManager* undo = sharedUndoManager();
    // A negative preference would become a huge number when made unsigned, so it is raised to 0
    // first, which NSUndoManager takes as no limit: -5 gives 0 and 20 stays 20.
    undo->setLevelsOfUndo(NSUInteger(
        std::max<NSInteger>(0, TQPreference::preferenceForKey(AppControllerLevelsOfUndoKey)->integerValue())));
    undo->removeAllActions();
    _observeUndoManager(undo);
    _window->setBackgroundColor(UIColor::blackColor().get());
    _splitViewController = make<VornSplitViewController>();
    _splitViewController->setPresentsWithGesture(false);
    _mainContainerView = _splitViewController->view();
    _contentViewController = make<VornContentViewController>();
    _sidebarViewController = make<VornSidebarViewController>();
    // The order counts: a split view takes the first controller as its sidebar and the second as
    // its detail.
    _splitViewController->setViewControllers(
        NSArray::arrayWithObjects({_sidebarViewController.get(), _contentViewController.get()}).get());
    // Both navigation stacks get a screen before the window shows them, since the real ones have
    // to wait for the database.
    _resetViewControllersWithPlaceholders();
    _window->setRootViewController(_splitViewController.get());
    // Below the status bar, so that the sidebar's and the content's bars show whole; the top
    // margin stays as the window turns.
    const CGFloat statusBar = UIScreen::mainScreen()->applicationFrame().origin.y;
    // With a status bar of 20 points, a window 1024 high gives a top of 20 and a height of 1004,
    // so the bottom edge stays where it was.
    CGRect below = _window->bounds();
    below.origin.y += statusBar;
    below.size.height -= statusBar;
    _splitViewController->view()->setFrame(below);
}

void AppController::_resetViewControllersWithPlaceholders() {
    // The sidebar lets go of its container before its screens are replaced, so that it does not
    // hold on to one whose screens are gone.
    _sidebarViewController->setContainer(nullptr);
    _sidebarViewController->setViewControllers(NSArray::arrayWithObject(make<HomePlaceholderViewController>().get()).get());
    _contentViewController->setViewControllers(
        NSArray::arrayWithObject(make<OutlinePlaceholderViewController>().get()).get());
}

// Does nothing while the user is deciding about replacing the sync settings. Otherwise an existing
// database file is opened, and without one the first run is presented, unless one is already under
// way.
void AppController::_reallyDidFinishLaunching() {
    if (_waitingToDecideWhetherToReplaceSettings)
        return;
    if (localDataStoreExists())
        _backgroundCreateDataStoreFromPath(localDataStorePath().get());
    else if (!FirstRunController::currentFirstRunController())
        FirstRunController::presentFirstRunControllerModalForViewController(_splitViewController.get());
}

// State.

void AppController::setWindow(UIWindow* window) { _window = window; }

// Null whenever no store is open, so callers must check. The pointer belongs to the store and must
// not be kept beyond it.
TQMEditingContext* AppController::editingContext() const { return _dataStore ? _dataStore->editingContext() : nullptr; }
TQMDataStoreCaches* AppController::caches() const { return _dataStore ? _dataStore->caches() : nullptr; }

// Returns an owning reference taken under the lock, so the error stays alive for the caller even
// if another thread replaces it right afterwards.
Ref<NSError> AppController::lastSyncError() {
    std::lock_guard<std::mutex> hold(_atomicPropertiesMutex);
    return _lastSyncError;
}

void AppController::setLastSyncError(NSError* error) {
    // Both notices are sent outside the lock. An observer may read lastSyncError while being told,
    // and a std::mutex locked again by the same thread would hang.
    willChangeValueForKey(NS("lastSyncError"));
    {
        std::lock_guard<std::mutex> hold(_atomicPropertiesMutex);
        _lastSyncError = error;
    }
    didChangeValueForKey(NS("lastSyncError"));
}

Ref<XMLTransactionGraph> AppController::graphAfterIncorporatingPulledTransactions() {
    std::lock_guard<std::mutex> hold(_atomicPropertiesMutex);
    return _graphAfterIncorporatingPulledTransactions;
}

// Shares the mutex with the sync error, but sends no notice of the change, so observers cannot
// rely on one.
void AppController::setGraphAfterIncorporatingPulledTransactions(XMLTransactionGraph* graph) {
    std::lock_guard<std::mutex> hold(_atomicPropertiesMutex);
    _graphAfterIncorporatingPulledTransactions = graph;
}

// Keeps field and preference in step: the field answers for this session, the preference is what
// the next launch reads.
void AppController::_applyViewStyle(NSInteger* field, TQPreference* preference, NSInteger value) {
    *field = value;
    preference->setEnumeratedValue(value);
}

void AppController::setInboxViewStyle(NSInteger style) { _applyViewStyle(&_inboxViewStyle, inboxViewStylePreference(), style); }
void AppController::setProjectViewStyle(NSInteger style) {
    _applyViewStyle(&_projectViewStyle, projectViewStylePreference(), style);
}
void AppController::setContextViewStyle(NSInteger style) {
    _applyViewStyle(&_contextViewStyle, contextViewStylePreference(), style);
}
void AppController::setActionsInContextSortOrder(NSInteger order) {
    _applyViewStyle(&_actionsInContextSortOrder, actionsInContextSortOrderPreference(), order);
}

void AppController::presentModalViewController_animated(UIViewController* controller, bool animated) {
    UIViewController* presenter = _splitViewController.get();
    // UIKit presents from the topmost screen: if the split view already shows A and A shows B, the
    // new screen goes on B. The split view must exist by now.
    while (presenter->modalViewController())
        presenter = presenter->modalViewController();
    presenter->presentModalViewController_animated(controller, animated);
}

void AppController::endEditingInCurrentView() {
    UIViewController* top = _contentViewController ? _contentViewController->topViewController() : nullptr;
    // Asks whether the view is loaded first, because merely calling view() would load it, and a
    // view not yet loaded has no editing to end.
    if (top && top->isViewLoaded())
        top->view()->endEditing(true);
}

// Refused while progress is showing, while the page is already on screen, or while the visible
// screen was itself presented by another. With no detail screen there is nothing in the way.
bool AppController::canOpenLocalWebBrowser() {
    if (_progressController && _progressController->isShowingProgress())
        return false;
    UIViewController* detail = _splitViewController ? _splitViewController->detailViewController() : nullptr;
    // Inside a navigation controller the screen the user actually sees is what counts, including
    // one presented over the stack.
    if (auto* navigation = cast<UINavigationController>(detail))
        detail = navigation->visibleViewController();
    if (!detail)
        return true;
    if (detail->objectClass()->name() == "WebViewController" || detail->presentingViewController())
        return false;
    return true;
}

// The page opens over everything: the sidebar's popover and the popovers of the editor on screen
// would otherwise stand over it.
void AppController::willOpenLocalWebBrowser() {
    _dismissSidebarPopover();
    // The editor itself stays open; only its nonmodal popovers are hidden, with another screen
    // given as the reason.
    if (ItemEditor* editor = ItemEditor::currentItemEditor())
        editor->hideNonmodalPopovers(ItemEditorHidePopoversAnotherScreen);
}

VORN_DEFINE_CLASS(AppController, AppController_Common)
