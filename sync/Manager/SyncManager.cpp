/*
 * Carries a sync's stages to the screens through the current shell. The start of a sync clears the
 * deferred flag, shows progress for a replace and takes a background task; the running sync feeds
 * the progress controller; its end hands the type and any unhandled error to the shell and then
 * gives the task back. Errors become a question, stay with an open prompt or are recorded as the
 * last error. Activation of the application starts a sync that was deferred earlier.
 */
#include "sync/Manager/SyncManager.h"

#include <mutex>

#include "file-store/TQSErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/URLLoading/NSURLError.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "sync/Manager/SyncManager+DeferredSync.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/XMLSyncErrors.h"

VORN_DEFINE_CLASS(SyncManager, XMLSyncManager)

namespace {

// Observes the application's activation for the class, from the first manager on.
void observeActivation() {
    // However many managers are initialised, the handler is registered once; a second registration
    // would run it twice for one activation.
    static std::once_flag once;
    std::call_once(once, [] {
        // The observer belongs to no manager, so it outlives them; the handler asks the shell for
        // the manager at each activation.
        static Ref<NSObject> observer = make<NSObject>();
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer, [](NSNotification* note) { SyncManager::_applicationDidBecomeActive(note); },
            UIApplicationDidBecomeActiveNotification, nullptr);
    });
}

SyncApplicationShell* shell() { return SyncApplicationShell::current(); }

NSString* progressMessageForType(XMLSynchronizerType type) {
    switch (type) {
    case XMLSynchronizerTypeReplaceLocalWithRemote:
        return NS("Replacing local database with copy on server.");
    case XMLSynchronizerTypeReplaceRemoteWithLocal:
        return NS("Copying local database to server.");
    // Null means that the sync starts without ending editing or showing progress.
    default:
        return nullptr;
    }
}

// A refusal arrives either as the server's 401 or as a cancelled challenge, and counts when
// another error wraps it too.
bool isAuthenticationFailure(NSError* error) {
    return hasUnderlyingErrorDomain_code(error, TQSDAVHTTPErrorDomain, 401) ||
           hasUnderlyingErrorDomain_code(error, NSURLErrorDomain, NSURLErrorUserCancelledAuthentication);
}

}  // namespace

SyncManager::~SyncManager() {
    _releaseCurrentPasswordAlert();
    endBackgroundTask();
    // Another manager may have become the delegate since; clearing without this check would cut
    // that one off.
    if (TQSDAVFileManager::authenticationDelegate() == this)
        TQSDAVFileManager::setAuthenticationDelegate(nullptr);
}

bool SyncManager::initWithLocalDatabaseURL_remoteDatabaseURI_configuration_error(NSURL* localDatabaseURL,
                                                                                NSURL* remoteDatabaseURI,
                                                                                XMLConfiguration* configuration,
                                                                                Ref<NSError>* outError) {
    observeActivation();
    if (!XMLSyncManager::initWithLocalDatabaseURL_remoteDatabaseURI_configuration_error(
            localDatabaseURL, remoteDatabaseURI, configuration, outError))
        return false;
    // Set only after the base class succeeded, so a manager that failed to initialise does not
    // receive challenges.
    TQSDAVFileManager::setAuthenticationDelegate(this);
    return true;
}

void SyncManager::endBackgroundTask() {
    // The invalid identifier means that no task is held, so a repeated call does nothing.
    if (_backgroundTaskIdentifier == UIBackgroundTaskInvalid)
        return;
    UIApplication_BackgroundTasks::endBackgroundTask(UIApplication::sharedApplication(), _backgroundTaskIdentifier);
    _backgroundTaskIdentifier = UIBackgroundTaskInvalid;
}

bool SyncManager::shouldAutoSyncNowWithRemoteDatabaseURL(NSURL*) {
    return !isDisplayingPasswordPrompt() && shell()->shouldAutoSyncNow();
}

Ref<XMLTransactionGraph> SyncManager::graphAfterIncorporatingPulledTransactions() {
    return shell()->incorporatePulledTransactionsIfReady();
}

bool SyncManager::handleSynchronizationError_synchronizer(NSError* error, XMLSynchronizer* synchronizer) {
    // Cleared before any early return, so that an error which is handled below leaves no older
    // error on display.
    shell()->setLastSyncError(nullptr);
    if (!error)
        return true;
    if (XMLSyncManager::handleSynchronizationError_synchronizer(error, synchronizer))
        return true;
    // The cancelled request belongs to a trust question the user is still looking at, so it is not
    // recorded.
    if (hasUnderlyingErrorDomain_code(error, NSURLErrorDomain, NSURLErrorUserCancelledAuthentication) &&
        shell()->isDisplayingTrustPrompt())
        return true;
    if (Ref<NSError> desync = desyncErrorForError_willBackupLocally(error, false)) {
        shell()->handleDesyncError(desync);
        return true;
    }
    if (isAuthenticationFailure(error) && isDisplayingPasswordPrompt())
        return true;
    // A missing database is recorded and still counts as handled: the shell displays it, but the
    // end of the sync reports no error.
    shell()->setLastSyncError(error);
    return hasUnderlyingErrorDomain_code(error, XMLDataErrorDomain, XMLSyncErrorNoDatabase);
}

bool SyncManager::isWaitingForUserAfterError(NSError* error) {
    return isAuthenticationFailure(error) && isDisplayingPasswordPrompt();
}

bool SyncManager::synchronizerWillStartInBackground_error(XMLSynchronizer* synchronizer, Ref<NSError>* outError) {
    // Cleared before the sync starts: a keychain found locked during this sync sets the flag anew,
    // and a later clearing would lose that.
    SyncManager_DeferredSync::clearDeferredSync();
    if (!XMLSyncManager::synchronizerWillStartInBackground_error(synchronizer, outError))
        return false;
    if (NSString* message = synchronizer ? progressMessageForType(synchronizer->type()) : nullptr) {
        shell()->endEditingInCurrentView();
        if (SyncProgressController* progress = shell()->progressController()) {
            progress->setProgress(0);
            progress->setMessage(XMLDataLocalizedString(message));
        }
        shell()->showProgressController();
    }
    // Ends a task still held before its identifier is overwritten, as it could not be ended
    // afterwards.
    endBackgroundTask();
    _backgroundTaskIdentifier = UIApplication_BackgroundTasks::beginBackgroundTaskWithExpirationHandler(
        UIApplication::sharedApplication(), shell()->backgroundTaskExpirationHandler());
    return true;
}

void SyncManager::synchronizerStarted() {
    _releaseCurrentPasswordAlert();
    XMLSyncManager::synchronizerStarted();
    shell()->synchronizerStarted();
}

void SyncManager::synchronizerDisplayOperation(NSString* text) {
    if (SyncProgressController* progress = shell()->progressController())
        progress->setMessage(text);
    XMLSyncManager::synchronizerDisplayOperation(text);
}

void SyncManager::synchronizerPercentCompleted(NSNumber* fraction) {
    if (SyncProgressController* progress = shell()->progressController())
        progress->setProgress(fraction ? fraction->floatValue() : 0);
    XMLSyncManager::synchronizerPercentCompleted(fraction);
}

void SyncManager::synchronizerCompactedTransactionsUsingDictionary(NSDictionary* replacements) {
    XMLSyncManager::synchronizerCompactedTransactionsUsingDictionary(replacements);
    XMLDataStore* store = shell()->dataStore();
    if (!store || !replacements)
        return;
    for (const auto& entry : *replacements) {
        Ref<NSError> error;
        // The key names the merged transaction and the value lists those it replaces; the first
        // failure is presented and the remaining entries are left alone.
        if (!store->synchronizerCompactedTransactionsNamed_intoTransactionNamed_error(
                cast<NSArray>(entry.value), cast<NSString>(entry.key), &error)) {
            shell()->presentError(error);
            return;
        }
    }
}

void SyncManager::synchronizerTerminatedWithError(NSError* error) {
    // Read before the base class ends the sync, because the shell needs the type afterwards; with
    // no synchronizer, integrate is reported.
    XMLSynchronizer* synchronizer = currentSynchronizer();
    XMLSynchronizerType type = synchronizer ? synchronizer->type() : XMLSynchronizerTypeIntegrate;
    // The identifier moves into a local, so that a sync started during the calls below can store
    // its own task without this method ending it.
    UIBackgroundTaskIdentifier task = _backgroundTaskIdentifier;
    _backgroundTaskIdentifier = UIBackgroundTaskInvalid;
    Ref<NSError> remaining(error);
    if (_synchronizerTerminatedWithError(error)) {
        // Only a sync without any error clears the display; a handled one keeps what the error
        // handler recorded, such as a missing database.
        if (!error)
            shell()->setLastSyncError(nullptr);
        remaining = nullptr;
    }
    shell()->synchronizerTerminatedWithType_error(type, remaining);
    // Ended last, so the shell's closing work still runs under the background task.
    if (task != UIBackgroundTaskInvalid)
        UIApplication_BackgroundTasks::endBackgroundTask(UIApplication::sharedApplication(), task);
}

void SyncManager::_applicationDidBecomeActive(NSNotification*) {
    SyncManager* manager = shell()->syncManager();
    if (!SyncManager_DeferredSync::isDeferredSync() || !manager || manager->isSyncingNow())
        return;
    // Keeps the manager alive through the calls below, even if the shell lets go of it meanwhile.
    Ref<SyncManager> keep(manager);
    Ref<NSError> error;
    Ref<NSURL> url = manager->resolvedRemoteDatabaseURL(&error);
    // The flag stays set here, so the next activation tries again.
    if (!url) {
        NSLog(NS("-resolvedRemoteDatabaseURL: failed with error: %@"), toPropertyList(error));
        return;
    }
    // The order matters: when automatic syncing is not allowed now, the flag is left for a later
    // activation; clearing it comes last and claims the sync for this call.
    if (!manager->shouldAutoSyncNowWithRemoteDatabaseURL(url) || !SyncManager_DeferredSync::clearDeferredSync())
        return;
    if (!manager->syncNowWithType_error(XMLSynchronizerTypeIntegrate, &error))
        shell()->presentError(error);
}
