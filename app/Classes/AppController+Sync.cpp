// The delegate's side of sync: the open package's sync manager, manual and automatic syncs, the
// folding in of pulled transactions on a worker while the main run loop turns in the tracking
// mode, the end of each sync, desync correction, the server-certificate trust prompt, the sign-in
// sheet and the replacement of the sync settings.
#include <thread>

#include "app/Classes/AppController.h"
#include "app/Classes/AppControllerSyncShell.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Settings/DesyncAlertView.h"
#include "app/Sync/FirstRunController.h"
#include "app/Classes/ProgressController.h"
#include "app/Classes/QuickEntryEditor.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/Forecast/TQMDueSoonICSExporter.h"
#include "file-store/NetReachability.h"
#include "file-store/TQSDAVFileManager.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/ErrorRecovery/TQErrorRecovery.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "model/TQMEditingContext.h"
#include "object-database/VYVEditingContext.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UINavigationController.h"
#include "sync/Credentials/SyncCredentials.h"
#include "sync/Manager/SyncManager.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLDataStoreErrors.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/XMLSyncErrors.h"
#include "ui-toolkit/Alerts/YJIAlert.h"
#include "ui-toolkit/Alerts/YJICertificateTrustAlert.h"

namespace {

// Starts syncs, reacts to their end and folds pulled changes into the open store. A sync begins in
// synchronizeNow, syncSetupCompleted or beginDesyncCorrectionByKeepingLocalDatabase, and its end
// arrives in synchronizerTerminatedWithType_error, which reloads, opens or creates a store or goes
// back to set-up. Pulled transactions go to a worker thread that reports back through a block on
// the main run loop, with _incorporationPending and _incorporationInProgress tracking the state.
// The sync manager is replaced rather than reconfigured, and a replacement asked for through
// _needsToRefreshSyncManager waits while a password prompt is up.
constexpr NSString* ShouldAutoSyncKey = NS("ShouldAutoSync");
// The certificate the always-trusted host was trusted with, so that a later launch trusts that
// certificate alone.
constexpr NSString* TrustedSyncHostFingerprintKey = NS("TQSTrustedSyncHostFingerprintPreference");
// Used twice: as the longest single run-loop pass while waiting for the worker, and as the gap
// between attempts while folding in is not yet allowed.
constexpr NSTimeInterval IncorporationRetryDelay = 0.05;
constexpr NSTimeInterval GotoSyncSetupRetryDelay = 0.1;
// The gap between starting an animated dismissal and the first attempt to finish the replacement.
constexpr NSTimeInterval SettingsReplacementDismissDelay = 0.25;
constexpr NSTimeInterval SettingsReplacementRetryDelay = 0.5;

// The sync-method screen, known by name: the set-up screens sit above this layer.
constexpr std::string_view SyncSetUpScreenClassName = "SetUpSyncManuallyController";

void logSyncStartFailure(NSError* error) { NSLog(NS("sync returned error %@"), toPropertyList(error)); }

// The host a challenge asks about, null when it names none.
NSString* challengeHost(NSURLAuthenticationChallenge* challenge) {
    // An empty host counts as no host, so callers need to test for null only.
    NSURLProtectionSpace* space = challenge ? challenge->protectionSpace() : nullptr;
    NSString* host = space ? space->host() : nullptr;
    return host && host->length() ? host : nullptr;
}

// The fingerprint of the certificate the challenge's server presented, null without one.
Ref<NSString> challengeFingerprint(NSURLAuthenticationChallenge* challenge) {
    // The challenge, its protection space and its server trust may each be missing; the first gap
    // ends the chain with null.
    NSURLProtectionSpace* space = challenge ? challenge->protectionSpace() : nullptr;
    SecTrust* trust = space ? space->serverTrust() : nullptr;
    return trust ? trust->certificateFingerprint() : nullptr;
}

Ref<NSString> preferenceString(NSString* key) {
    return cast<NSString>(TQPreferenceWrapper::sharedPreferenceWrapper()->objectForKey(key));
}

// Whether the controller is the sync-method screen, or a navigation controller that starts with it.
bool isSyncSetUpScreen(UIViewController* controller) {
    // Looked up by name at run time: if no such class is registered, the result is null and no
    // controller matches.
    Class* setUpClass = Class::named(SyncSetUpScreenClassName);
    auto isSetUp = [setUpClass](NSObject* object) { return setUpClass && object && object->isKindOfClass(setUpClass); };
    if (isSetUp(controller))
        return true;
    auto* navigation = cast<UINavigationController>(controller);
    Ref<NSArray> stack = navigation ? navigation->viewControllers() : nullptr;
    // Only the bottom of the stack counts, so the flow is still recognised after further screens
    // have been pushed.
    return stack && stack->count() && isSetUp(stack->objectAtIndex(0));
}

}  // namespace

// The sync manager of the open package.

void AppController::_installSyncShell() {
    // The shell is made once and reused by later installs; only its registration as the current
    // one is repeated.
    if (!_syncShell)
        _syncShell = std::make_unique<AppControllerSyncShell>(this);
    SyncApplicationShell::setCurrent(_syncShell.get());
    Ref<NSString> host = preferenceString(TQSTrustedSyncHostPreference);
    Ref<NSString> fingerprint = preferenceString(TrustedSyncHostFingerprintKey);
    // Both values must be there: a host saved without a fingerprint is not registered again at
    // launch, so its server is asked about anew.
    if (host && host->length() && fingerprint && fingerprint->length())
        TQSDAVFileManager::setTrustedHost_fingerprint(host, fingerprint);
}

// Another shell may have become current in the meantime, so the registration is taken back only if
// it is still this delegate's own.
void AppController::_uninstallSyncShell() {
    if (_syncShell && SyncApplicationShell::current() == _syncShell.get())
        SyncApplicationShell::setCurrent(nullptr);
}

// The old manager goes first, even if the new one then fails to initialise. After a false result
// _syncManager is therefore null, never a half-made manager, and outError carries the reason.
bool AppController::_createSyncManagerWithLocalURL_error(NSURL* url, Ref<NSError>* outError) {
    _clearSyncManager();
    Ref<SyncManager> manager = make<SyncManager>();
    if (!manager->initWithLocalDatabaseURL_configuration_error(url, XMLDataStore::createConfiguration(), outError))
        return false;
    _syncManager = manager;
    return true;
}

void AppController::_clearSyncManager() {
    if (!_syncManager)
        return;
    // Invalidated explicitly, because dropping this reference need not end the manager:
    // synchronizeNow, for one, holds a reference of its own while it runs.
    _syncManager->invalidate();
    _syncManager = nullptr;
}

// Swaps the manager only while it is idle, neither syncing nor asking for a password, because
// clearing it would invalidate it in the middle of that work. Without an open store the old
// manager goes and no new one takes its place.
void AppController::_refreshSyncManager() {
    if (!_syncManager || (!_syncManager->isSyncingNow() && !_syncManager->isDisplayingPasswordPrompt())) {
        _clearSyncManager();
        if (Ref<NSURL> url = _dataStore ? dataStoreURL() : nullptr) {
            Ref<NSError> error;
            if (!_createSyncManagerWithLocalURL_error(url, &error))
                presentError(error);
        }
    }
    _needsToRefreshSyncManager = false;
}

// Unlike _refreshSyncManager, this does not wait for a running sync: the old manager is tied to
// the former address, so it is replaced at once. _syncURIChangedSinceLastSync stays set until the
// next sync reports its start.
void AppController::_syncURIChanged(NSNotification*) {
    _syncURIChangedSinceLastSync = true;
    _clearSyncManager();
    if (Ref<NSURL> url = _dataStore ? dataStoreURL() : nullptr) {
        Ref<NSError> error;
        if (!_createSyncManagerWithLocalURL_error(url, &error))
            presentError(error);
    }
}

// Whether an automatic sync may start now.

bool AppController::shouldAutoSyncNow() {
    // The user's setting governs automatic syncs only. The settings replacement asks
    // _shouldSyncNow directly and so is not held up when automatic syncing is turned off.
    return NSUserDefaults::standardUserDefaults()->boolForKey(ShouldAutoSyncKey) && _shouldSyncNow();
}

// Refuses while a sync could disturb something the user is doing or could not reach the server.
// The two screens asked have opposite defaults: a modal screen blocks unless it answers yes, while
// the top content screen allows unless it answers no.
bool AppController::_shouldSyncNow() {
    if (_isRunningDesyncAlert || ItemEditor::currentItemEditor() || _quickEntry || !networkIsReachable())
        return false;
    // A modal that agrees does not settle the matter: the content screen beneath it is still
    // asked.
    if (UIViewController* modal = _splitViewController ? _splitViewController->modalViewController() : nullptr)
        if (!respondsToSelector(modal, "shouldAutoSyncNow") || !sendMessage<bool>(modal, "shouldAutoSyncNow"))
            return false;
    UIViewController* top = _contentViewController ? _contentViewController->topViewController() : nullptr;
    if (top && respondsToSelector(top, "shouldAutoSyncNow"))
        return sendMessage<bool>(top, "shouldAutoSyncNow");
    return true;
}

// The reachability object is made on first use and kept for later calls. A cellular connection
// counts as reachable; if the object cannot be made, the answer is no and the next call tries
// again.
bool AppController::networkIsReachable() {
    if (!_defaultRouteReachability)
        _defaultRouteReachability = NetReachability::initWithDefaultRoute(true);
    return _defaultRouteReachability &&
           (_defaultRouteReachability->isReachable() || _defaultRouteReachability->isUsingCell());
}

// Manual syncs.

void AppController::synchronizeNow() {
    if (!_syncManager)
        return;
    // Held locally so that the manager used at the end is the one checked above, whatever happens
    // to the member while the save and its alert run.
    Ref<SyncManager> manager = _syncManager;
    // Edits are committed and saved before the sync starts so that they can take part in it. A
    // failed save is shown but does not stop the sync. If a store is open but a worker owns the
    // database, the save is skipped and the sync still starts.
    if (_dataStore && _mainThreadCanUseDatabase()) {
        endEditingInCurrentView();
        Ref<NSError> error;
        if (!_dataStore->saveTransaction(&error)) {
            NSLog(NS("Error saving: %@"), toPropertyList(error));
            presentError(_errorForSaveAlert(error));
        }
    } else if (!_dataStore) {
        showProgressController();
    }
    // Set before the start, since synchronizerTerminatedWithType_error reads it to decide whether
    // a failure is shown. A sync that could not start has no end to clear it, so the failure
    // branch does.
    _isPerformingManualSync = true;
    Ref<NSError> error;
    if (!manager->syncNowWithType_error(XMLSynchronizerTypeIntegrate, &error)) {
        _isPerformingManualSync = false;
        logSyncStartFailure(error);
        hideProgressController();
        presentError(error);
    }
}

bool AppController::syncSetupCompleted(Ref<NSError>* outError) {
    // Uses the local path rather than dataStoreURL(), because during first set-up no store is open
    // and nothing may exist at that path yet.
    Ref<NSURL> url = NSURL::fileURLWithPath_isDirectory(localDataStorePath(), true);
    if (!_createSyncManagerWithLocalURL_error(url, outError))
        return false;
    // Shown only once a manager exists, so the early return above has no bezel to take away.
    showProgressController();
    _isPerformingManualSync = true;
    Ref<NSError> error;
    if (_syncManager->syncNowWithType_error(XMLSynchronizerTypeIntegrate, &error))
        return true;
    // Answered, not shown: every caller shows the error it is handed, and it is shown once.
    if (outError) {
        logSyncStartFailure(error);
        *outError = error;
    }
    hideProgressController();
    return false;
}

// The end of a sync.

void AppController::synchronizerStarted() { _syncURIChangedSinceLastSync = false; }

// Decides what follows a sync. With a store open it reports a failure or refreshes what depends on
// the data, then hides the bezel. Without one it must obtain a store or send the user back to
// set-up, unless a prompt or another sync is still under way.
void AppController::synchronizerTerminatedWithType_error(NSInteger type, NSError* error) {
    // The error and the delegate are held because closing stores, showing alerts and refreshing
    // the manager below may release their other owners.
    Ref<AppController> keep(this);
    Ref<NSError> held(error);
    const bool replacingSettings = _performingSettingsReplacement;
    // Copied and then cleared before anything else, so that a sync started by the handling below
    // can set the flag for itself without losing it here.
    const bool manual = _isPerformingManualSync;
    _isPerformingManualSync = false;
    try {
        // The local data on disk has just been replaced, so the open store is out of date. Closing
        // it leads to the branch without a store further down, which loads the new data from the
        // local path.
        if (type == XMLSynchronizerTypeReplaceLocalWithRemote && !error) {
            _closeDataStore();
            if (_progressController)
                _progressController->setMessage(AppLocalizedString(NS("Loading new data...")));
            showProgressController();
        }
        // Left by a fold-in that could not rebuild the store while this sync was waiting for it.
        // False is passed because the branch without a store below starts the load; passing true
        // would start it twice.
        if (_needsReopenDataStoreDueToSyncRollForwardFailure) {
            _needsReopenDataStoreDueToSyncRollForwardFailure = false;
            _closeDataStoreDueToSyncRollForwardFailureAndStartReload(false);
        }
        // While the desync alert is up during a settings replacement, nothing is touched: the
        // user's choice leads to beginDesyncCorrectionByKeepingLocalDatabase, which starts a sync
        // with an end of its own.
        if (!(replacingSettings && _isRunningDesyncAlert)) {
            if (_dataStore) {
                // While the trust prompt or the password alert asks, the failure that led to it
                // is not reported on top.
                const bool asking =
                    _isDisplayingTrustPrompt || (_syncManager && _syncManager->isDisplayingPasswordPrompt());
                // Only a manual sync shows its failure; an automatic one fails without an alert.
                // The due-soon export runs only if neither this sync nor the stored last error
                // reports a failure.
                if (error && manual && !asking)
                    showLastSynchronizationError();
                else if (!error && !lastSyncError())
                    TQMDueSoonICSExporter::exportDueSoonItemsFromEditingContext(_dataStore->editingContext());
                hideProgressController();
                // Brings back the lists that beginDesyncCorrectionByKeepingLocalDatabase saved and
                // replaced with placeholders. In the opposite direction the store was closed
                // above, so this branch is not reached.
                if (type == XMLSynchronizerTypeReplaceRemoteWithLocal)
                    _reloadNavigationState();
            } else if ((!_syncManager || (!_syncManager->isDisplayingPasswordPrompt() &&
                                          !_syncManager->isSyncingNow())) &&
                       !_isDisplayingTrustPrompt) {
                // No store is open and nothing is pending, so one of four ways forward is taken:
                // an error leads to set-up, a store on disk is opened, a missing database on the
                // server leads to a new local one, and otherwise the last error is shown before
                // set-up.
                _clearSyncManager();
                if (error) {
                    _gotoSyncSetup();
                    presentError(error);
                } else if (localDataStoreExists()) {
                    _backgroundCreateDataStoreFromPath(localDataStorePath());
                } else if (Ref<NSError> last = lastSyncError();
                           last && hasUnderlyingErrorDomain_code(last, XMLDataErrorDomain, XMLSyncErrorNoDatabase)) {
                    // A server without a database is not a failure here but a fresh start. The
                    // stored error is cleared so that it is not reported later, and the flag asks
                    // for a sync once the new store exists.
                    setLastSyncError(nullptr);
                    _synchronizeAfterCreatingDataStore = true;
                    if (_progressController)
                        _progressController->setMessage(AppLocalizedString(NS("Creating new database")));
                    showProgressController();
                    _backgroundCreateDataStoreFromPath(localDataStorePath());
                } else {
                    presentError_cancelButtonTitle(lastSyncError(), AppLocalizedString(NS("OK")));
                    setLastSyncError(nullptr);
                    _gotoSyncSetup();
                }
            }
        }
    } catch (...) {
        // Repeats the refresh from the normal path, so that an exception in the handling does not
        // leave the delegate with an outdated manager.
        if (_needsToRefreshSyncManager && !(_syncManager && _syncManager->isDisplayingPasswordPrompt()))
            _refreshSyncManager();
        throw;
    }
    // Comes last because the branches above still question the current manager. While the password
    // prompt is up the refresh stays owed, and the end of the sign-in sheet carries it out.
    if (_needsToRefreshSyncManager && !(_syncManager && _syncManager->isDisplayingPasswordPrompt()))
        _refreshSyncManager();
}

// A second first-run controller must not be presented over the current one. While one is up, this
// method calls itself again every 0.1 seconds and presents only after the old one has gone.
void AppController::_gotoSyncSetup() {
    if (FirstRunController::currentFirstRunController()) {
        performSelector_withObject_afterDelay(this, VORN_SELECTOR(AppController, _gotoSyncSetup), nullptr,
                                              GotoSyncSetupRetryDelay);
        return;
    }
    FirstRunController::presentFirstRunControllerModalForViewController(_splitViewController.get());
}

// Folding pulled transactions in.

Ref<XMLTransactionGraph> AppController::incorporatePulledTransactionsIfReady() {
    // Returns the graph if the fold-in ends during the wait. Null can mean several things: one is
    // already running, it may not start yet, it failed, or quick entry opened before the end.
    if (_incorporationInProgress)
        return nullptr;
    // Set before the checks, so that a refused attempt is remembered:
    // incorporatePulledTransactionsWhenReady reads this flag to decide whether to try again.
    _incorporationPending = true;
    if (!shouldApplyAutomaticChanges() || !_dataStore)
        return nullptr;
    Ref<AppController> keep(this);
    // Saved while the lists still show the old data;
    // _finishedIncorporatingTransactionsSuccessfully restores the position after a successful
    // fold-in.
    _saveNavigationState();
    _incorporationInProgress = true;
    if (_progressController) {
        _progressController->setMessage(AppLocalizedString(NS("Updating with synced data...")));
        _progressController->setProgress(0);
        _progressController->setAllowQuickEntry(true);
    }
    showProgressController();
    // Clears the previous graph, so that a fold-in that fails cannot be mistaken for a success by
    // finding an old result.
    setGraphAfterIncorporatingPulledTransactions(nullptr);
    // This and the reminders hold are undone at the end of
    // _incorporatePulledTransactionsTerminatedWithError, which does so on each of its outcomes.
    _setNotifiersEnabled(false);
    _holdRemindersCheckForWorker();

    // The worker owns the context until it ends: the undo manager is set aside so that this
    // thread's closing of undo groups does not meet the worker's registrations.
    _incorporationUndoManager = _dataStore->editingContext()->undoManager();
    _dataStore->editingContext()->setUndoManager(nullptr);
    _detachWorker([this] { _backgroundIncorporatePulledTransactions(); });

    // The bezel, its Quick Entry button and the quick-entry editor keep working; timers and
    // performs of the default mode wait. Opening quick entry ends the wait early; the worker
    // still owns the database then, and the notifiers and lists wait for its end.
    Ref<NSRunLoop> runLoop = NSRunLoop::currentRunLoop();
    auto finished = [this] { return !_incorporationInProgress || _quickEntry; };
    // The run loop must keep turning, because the worker reports its end as a block on it; simply
    // blocking here would wait forever. Each pass lasts at most 0.05 seconds and ends sooner once
    // the condition holds. If a pass could not run, the thread yields before trying again.
    while (!finished())
        if (!runLoop->runMode_untilCondition_beforeDate(UITrackingRunLoopMode, finished,
                                                        NSDate::dateWithTimeIntervalSinceNow(IncorporationRetryDelay)))
            std::this_thread::yield();

    // Still in progress means that quick entry ended the wait. The result then goes through
    // _incorporatePulledTransactionsTerminatedWithError only, not to this caller.
    return _incorporationInProgress ? nullptr : graphAfterIncorporatingPulledTransactions();
}

// Runs on the worker thread, between the begin and finish calls for background database work. It
// shows no alerts and changes no lists; the result and the error are handed to the main thread.
void AppController::_backgroundIncorporatePulledTransactions() {
    UIBackgroundTaskIdentifier task = _beginProcessingDatabaseInBackgroundThread();
    Ref<NSError> error;
    Ref<XMLTransactionGraph> graph;
    // The local reference keeps the store alive for the whole fold-in, even if the delegate drops
    // its own.
    if (Ref<XMLDataStore> store = _dataStore) {
        VYVEndOfPassPause pause(store->editingContext());
        graph = store->incorporateNewTransactionsFromDocumentURL_status_error(dataStoreURL(), this, &error);
    }
    // Stored before the block is queued, so the main thread finds the result in place when it runs
    // the block.
    setGraphAfterIncorporatingPulledTransactions(graph);
    Ref<AppController> self = this;
    NSRunLoop::mainRunLoop()->performBlock([self, error] { self->_incorporatePulledTransactionsTerminatedWithError(error); });
    _finishProcessingDatabaseInBackgroundThread(task);
}

// Ends a fold-in on the main thread. A graph means success; an error that demands reopening leads
// to a rebuilt store; any other failure is logged and shown. Notifiers and held work resume in all
// three cases.
void AppController::_incorporatePulledTransactionsTerminatedWithError(NSError* error) {
    // The worker no longer touches the context, so undo registration may start again. If the store
    // was closed meanwhile, the saved undo manager is merely let go.
    if (_dataStore && _incorporationUndoManager)
        _dataStore->editingContext()->setUndoManager(_incorporationUndoManager);
    _incorporationUndoManager = nullptr;
    hideProgressController();
    if (graphAfterIncorporatingPulledTransactions()) {
        // Undo actions recorded earlier describe the data before the fold-in, so they must not be
        // replayed over the merged result.
        sharedUndoManager()->removeAllActions();
        _finishedIncorporatingTransactionsSuccessfully(true);
    } else if (error && hasUnderlyingErrorDomain_code(error, TQMModelErrorDomain, XMLDataStoreErrorMustReopen)) {
        if (_syncManager && _syncManager->isSyncingNow()) {
            // The synchronizer waits for this incorporation's answer: it gets none (null), and the
            // store is rebuilt once that sync has ended.
            _needsReopenDataStoreDueToSyncRollForwardFailure = true;
            // Clearing this flag also lets the waiting loop in
            // incorporatePulledTransactionsIfReady end. _incorporationPending stays set in both
            // reopen cases, because the transactions have not been taken in.
            _incorporationInProgress = false;
        } else {
            _incorporationInProgress = false;
            _closeDataStoreDueToSyncRollForwardFailureAndStartReload(true);
        }
    } else {
        NSLog(NS("Error incorporating transactions: %@"), toPropertyList(error));
        _finishedIncorporatingTransactionsSuccessfully(false);
        presentError(error);
    }
    _setNotifiersEnabled(true);
    _resumeWorkHeldBackByWorker();
}

// Failure clears the pending flag as well, so incorporatePulledTransactionsWhenReady does not keep
// repeating a fold-in that ran and failed. Lists are reloaded only after success and only if quick
// entry is closed.
void AppController::_finishedIncorporatingTransactionsSuccessfully(bool success) {
    _incorporationPending = false;
    _incorporationInProgress = false;
    if (success && !_quickEntry) {
        _addQuickEntriesToInbox();
        _reloadNavigationState();
    }
    hideProgressController();
}

void AppController::_closeDataStoreDueToSyncRollForwardFailureAndStartReload(bool reload) {
    // The request must come before the close, since it takes effect on closing. With the cache
    // gone, the next open cannot pick up the state that failed to roll forward.
    if (_dataStore)
        _dataStore->deleteCacheOnClose();
    _closeDataStore();
    if (reload)
        _backgroundCreateDataStoreFromPath(localDataStorePath());
}

// Cancels a queued retry first, so that repeated calls leave at most one waiting. It tries again
// only if the attempt was refused before starting; once a worker runs, that worker's end takes
// over.
void AppController::incorporatePulledTransactionsWhenReady() {
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(
        this, VORN_SELECTOR(AppController, incorporatePulledTransactionsWhenReady), nullptr);
    (void)incorporatePulledTransactionsIfReady();
    if (_incorporationPending && !_incorporationInProgress)
        performSelector_withObject_afterDelay(this, VORN_SELECTOR(AppController, incorporatePulledTransactionsWhenReady),
                                              nullptr, IncorporationRetryDelay);
}

// The sync error alert.

void AppController::showLastSynchronizationError() {
    Ref<NSError> error = lastSyncError();
    if (!error)
        return;
    Ref<NSString> title = AppLocalizedString(NS("Unable to synchronize database with server."));
    Ref<NSString> message;
    // Cancellation is checked first so that it gets its own plain wording. Otherwise the recovery
    // suggestion follows the description after a blank line, or the description stands alone if
    // there is none.
    if (causedByUserCancelling(error))
        message = AppLocalizedString(NS("User cancelled synchronization."));
    else if (NSString* suggestion = error->localizedRecoverySuggestion(); suggestion && suggestion->length())
        message = NSString::stringWithFormat(NS("%@\n\n%@"), error->localizedDescription().get(), suggestion);
    else
        message = error->localizedDescription();
    // Taken from the cancel recovery option itself, so that it can be compared with the titles of
    // the error's own options below.
    Ref<NSString> cancelTitle = make<TQCancelErrorRecovery>()->defaultLocalizedRecoveryOption();

    Ref<AppController> self = this;
    auto* attempter = dynamic_cast<NSErrorRecoveryAttempting*>(error->recoveryAttempter());
    Ref<NSArray> options = cast<NSArray>(error->userInfo()->objectForKey(NSLocalizedRecoveryOptionsErrorKey));
    // The error's own recovery buttons need both an attempter and at least one option; without
    // them the alert falls back to Cancel and Retry.
    if (attempter && options && options->count()) {
        Ref<YJIAlert> alert = make<YJIAlert>(title.get(), message.get(), nullptr, nullptr);
        const NSUInteger count = options->count();
        NSInteger cancelIndex = -1;
        for (NSUInteger index = 0; index < count; ++index) {
            // Buttons are added in reverse order. With three options, button 0 stands for option 2
            // and button 2 for option 0. The action captures the option number, not the button
            // number, because the attempter counts in the original order.
            const NSUInteger option = count - 1 - index;
            NSString* optionTitle = cast<NSString>(options->objectAtIndex(option));
            if (optionTitle && cancelTitle && optionTitle->isEqualToString(cancelTitle.get()))
                cancelIndex = NSInteger(index);
            // The attempter pointer does not own its object, so this reference, captured with it,
            // keeps the object alive until the button's action is gone.
            Ref<NSObject> holdAttempter(error->recoveryAttempter());
            alert->addButtonWithTitle_action(optionTitle, [self, error, attempter, holdAttempter, option] {
                if (attempter->attemptRecoveryFromError_optionIndex(error, option))
                    self->synchronizeNow();
            });
        }
        // Minus one means that no option had the cancel title. The index counts buttons, so a
        // cancel option that is last of three gives 0.
        if (cancelIndex >= 0)
            alert->alertView()->setCancelButtonIndex(cancelIndex);
        alert->show();
        return;
    }
    Ref<YJIAlert> alert = make<YJIAlert>(title.get(), message.get(), cancelTitle.get(), [] {});
    alert->addButtonWithTitle_action(AppLocalizedString(NS("Retry")).get(), [self] { self->synchronizeNow(); });
    alert->show();
}

// Desync correction.

void AppController::handleDesyncError(NSError* error) {
    // Set before the alert appears, which makes _shouldSyncNow refuse until the user's choice
    // clears it.
    _isRunningDesyncAlert = true;
    DesyncAlertView::runAlertViewWithError(error);
}

// Carries out the choice made in the desync alert: keeping the local database overwrites the
// remote one, otherwise the remote one overwrites the local. Clearing the alert flag first lets
// the coming sync's end be handled normally.
void AppController::beginDesyncCorrectionByKeepingLocalDatabase(bool keepLocal) {
    _isRunningDesyncAlert = false;
    // Kept so that the lists come back if the correction cannot start.
    if (_dataStore)
        _saveNavigationState();
    _resetViewControllersWithPlaceholders();
    showProgressController();
    Ref<NSError> error;
    const XMLSynchronizerType type =
        keepLocal ? XMLSynchronizerTypeReplaceRemoteWithLocal : XMLSynchronizerTypeReplaceLocalWithRemote;
    if (_syncManager && _syncManager->syncNowWithType_error(type, &error))
        return;
    // Nothing started, so no sync's end will take the bezel and the placeholders away.
    hideProgressController();
    if (_dataStore)
        _reloadNavigationState();
    // Without a manager no start was attempted, so error is still empty. The address is resolved
    // only to obtain an error that explains the problem to the user.
    if (!_syncManager)
        (void)XMLSyncManager::resolvedRemoteDatabaseURL_error(XMLSyncManager::syncURI(), &error);
    presentError(error);
}

// The trust prompt. The sync's thread asks; the prompt itself runs on the main thread.

void AppController::showTrustPromptForChallenge(NSURLAuthenticationChallenge* challenge) {
    // Set on the asking thread, before the block is queued. If the sync ends before the prompt
    // appears, its end already sees the flag and neither reports the failure nor goes to set-up.
    _isDisplayingTrustPrompt = true;
    Ref<AppController> self = this;
    Ref<NSURLAuthenticationChallenge> held(challenge);
    NSRunLoop::mainRunLoop()->performBlock([self, held] { self->_showTrustPromptOnMainThread(held); });
}

void AppController::_showTrustPromptOnMainThread(NSURLAuthenticationChallenge* challenge) {
    Ref<NSString> host = challengeHost(challenge);
    Ref<NSString> fingerprint = challengeFingerprint(challenge);
    // Skipped only for the always-trusted host presenting the certificate it was trusted with: a
    // challenge without a host, or another certificate from that host, is asked about again.
    Ref<NSString> trusted = preferenceString(TQSTrustedSyncHostPreference);
    Ref<NSString> pinned = host ? TQSDAVFileManager::trustedFingerprintForHost(host) : nullptr;
    if (host && trusted && host->isEqualToString(trusted.get()) && fingerprint && pinned &&
        fingerprint->isEqualToString(pinned.get())) {
        // The earlier sync is not resumed; a new one is started. The flag is cleared first so that
        // a failure of the new sync is reported again.
        _isDisplayingTrustPrompt = false;
        synchronizeNow();
        return;
    }
    Ref<AppController> self = this;
    Ref<YJICertificateTrustAlert> alert = make<YJICertificateTrustAlert>(challenge);
    alert->setShouldOfferTrustAlwaysOption(true);
    alert->setTrustBlock([self, host, fingerprint](bool always) {
        // Without a host there is nothing to record the trust under, so the sync is merely tried
        // again.
        if (host) {
            if (fingerprint)
                TQSDAVFileManager::setTrustedHost_fingerprint(host, fingerprint);
            else
                TQSDAVFileManager::setTrustedHost(host);
            // The file manager learns of the trust in either case, but only the lasting choice
            // reaches the preferences, from which _installSyncShell registers it at the next
            // launch.
            if (always) {
                TQPreferenceWrapper* preferences = TQPreferenceWrapper::sharedPreferenceWrapper();
                preferences->setObject_forKey(host, TQSTrustedSyncHostPreference);
                preferences->setObject_forKey(fingerprint, TrustedSyncHostFingerprintKey);
            }
        }
        self->_isDisplayingTrustPrompt = false;
        // With a manager, a plain sync is enough. During first set-up there may be none, and
        // syncSetupCompleted creates it before syncing.
        if (self->_syncManager) {
            self->synchronizeNow();
            return;
        }
        Ref<NSError> error;
        if (!self->syncSetupCompleted(&error))
            presentError(error);
    });
    alert->setCancelBlock([self] {
        self->_isDisplayingTrustPrompt = false;
        // With a store open the user goes on working with it. Without one there is nothing to
        // show, and the sync's end held back because of the prompt, so the way back to set-up
        // starts here.
        if (!self->_dataStore) {
            self->hideProgressController();
            self->_gotoSyncSetup();
        }
    });
    alert->show();
}

// The sign-in sheet.

void AppController::synchronizerLoginSheetDidEndWithUsername_password_forProtectionSpace(NSString* username,
                                                                                        NSString* password,
                                                                                        NSURLProtectionSpace* space) {
    // An empty name or password ends the matter here: nothing is stored and no sync starts.
    if (!username || !username->length() || !password || !password->length())
        return;
    Ref<NSError> error;
    // A failure to store the credentials is shown, but the sync is still tried.
    if (!WriteCredentialsForProtectionSpace(username, password, space, &error))
        presentError(error);
    // Carries out a refresh put off while the prompt was up. It comes before the sync, so that the
    // sync runs on the new manager and is not cut off by the replacement.
    if (_needsToRefreshSyncManager)
        _refreshSyncManager();
    synchronizeNow();
}

void AppController::synchronizerLoginSheetDidCancel() {
    // The sync that asked has ended: the shield it left behind the prompt goes with the prompt,
    // so the screen is no darker than before.
    if (!_syncManager || !_syncManager->isSyncingNow())
        hideProgressController();
    // Dismissed without animation, so that the split view controller is free to present the
    // first-run controller just below.
    if (_splitViewController && _splitViewController->modalViewController())
        _splitViewController->dismissModalViewControllerAnimated(false);
    if (_needsToRefreshSyncManager)
        _refreshSyncManager();
    if (!_dataStore)
        FirstRunController::presentFirstRunControllerModalForViewController(_splitViewController.get());
}

// Replacing the sync settings.

void AppController::replaceSettingsSheetFinished(bool kept) {
    // Keeping the old settings changes nothing, except that a launch still without a store is
    // completed now. Replacing them first removes the set-up screen, if one is up, and then moves
    // on to the new sync.
    _waitingToDecideWhetherToReplaceSettings = false;
    if (kept) {
        if (!_dataStore)
            _reallyDidFinishLaunching();
        return;
    }
    Selector finish = VORN_SELECTOR(AppController, _finishReplacingSyncSettingsAfterDelay);
    // The first-run controller is taken down by whichever controller presents it, while the
    // sync-method screen hangs from the split view controller. Both are animated, so the next step
    // follows after 0.25 seconds; with neither up it follows at once.
    if (FirstRunController* firstRun = FirstRunController::currentFirstRunController()) {
        if (UIViewController* presenter = firstRun->presentingViewController())
            presenter->dismissModalViewControllerAnimated(true);
        performSelector_withObject_afterDelay(this, finish, nullptr, SettingsReplacementDismissDelay);
    } else if (UIViewController* modal = _splitViewController ? _splitViewController->modalViewController() : nullptr;
               modal && isSyncSetUpScreen(modal)) {
        _splitViewController->dismissModalViewControllerAnimated(true);
        performSelector_withObject_afterDelay(this, finish, nullptr, SettingsReplacementDismissDelay);
    } else {
        _finishReplacingSyncSettingsAfterDelay();
    }
}

// Tries again every 0.5 seconds until no sync is running and _shouldSyncNow agrees, so an open
// editor, a desync alert or a missing network delays the replacement without cancelling it.
void AppController::_finishReplacingSyncSettingsAfterDelay() {
    if ((_syncManager && _syncManager->isSyncingNow()) || !_shouldSyncNow()) {
        performSelector_withObject_afterDelay(this, VORN_SELECTOR(AppController, _finishReplacingSyncSettingsAfterDelay),
                                              nullptr, SettingsReplacementRetryDelay);
        return;
    }
    // Set before the sync starts, so that its end can tell a desync alert raised during the
    // replacement and leave the screen to it.
    _performingSettingsReplacement = true;
    Ref<NSError> error;
    if (!syncSetupCompleted(&error))
        presentError(error);
}
