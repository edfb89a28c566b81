/*
 * Hands the sync manager's calls on to the application delegate, mostly with arguments and result
 * unchanged. Three answers come from elsewhere: errors are presented by a static operation of the
 * delegate's class, the expiration handler comes from the platform glue, and a password prompt is
 * an object made here. Progress reports go through the nested Progress object, which asks the
 * delegate for its bezel on each call. The delegate is held by a bare pointer, so it must outlive
 * the shell's use.
 */
#include "app/Classes/AppControllerSyncShell.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppPlatformGlue.h"
#include "app/Classes/ProgressController.h"
#include "app/Classes/SyncPasswordAlert.h"
#include "sync/XMLData/XMLTransactionGraph.h"

XMLDataStore* AppControllerSyncShell::dataStore() { return _controller->dataStore(); }
SyncManager* AppControllerSyncShell::syncManager() { return _controller->syncManager(); }
bool AppControllerSyncShell::shouldAutoSyncNow() { return _controller->shouldAutoSyncNow(); }
void AppControllerSyncShell::synchronizerStarted() { _controller->synchronizerStarted(); }

Ref<XMLTransactionGraph> AppControllerSyncShell::incorporatePulledTransactionsIfReady() {
    return _controller->incorporatePulledTransactionsIfReady();
}

void AppControllerSyncShell::synchronizerTerminatedWithType_error(XMLSynchronizerType type, NSError* error) {
    _controller->synchronizerTerminatedWithType_error(type, error);
}

void AppControllerSyncShell::setLastSyncError(NSError* error) { _controller->setLastSyncError(error); }
void AppControllerSyncShell::handleDesyncError(NSError* error) { _controller->handleDesyncError(error); }
void AppControllerSyncShell::presentError(NSError* error) { AppController::presentError(error); }
void AppControllerSyncShell::endEditingInCurrentView() { _controller->endEditingInCurrentView(); }
bool AppControllerSyncShell::isDisplayingTrustPrompt() { return _controller->isDisplayingTrustPrompt(); }

void AppControllerSyncShell::showTrustPromptForChallenge(NSURLAuthenticationChallenge* challenge) {
    _controller->showTrustPromptForChallenge(challenge);
}

void AppControllerSyncShell::synchronizerLoginSheetDidEndWithUsername_password_forProtectionSpace(
    NSString* username, NSString* password, NSURLProtectionSpace* space) {
    _controller->synchronizerLoginSheetDidEndWithUsername_password_forProtectionSpace(username, password, space);
}

void AppControllerSyncShell::synchronizerLoginSheetDidCancel() { _controller->synchronizerLoginSheetDidCancel(); }

// Null while the delegate has no bezel. Otherwise the result points at the shell's own member, so
// the caller must not delete it or keep it longer than the shell.
SyncProgressController* AppControllerSyncShell::progressController() {
    return _controller->progressController() ? &_progress : nullptr;
}

void AppControllerSyncShell::showProgressController() { _controller->showProgressController(); }

std::function<void()> AppControllerSyncShell::backgroundTaskExpirationHandler() {
    return AppSharedExpirationHandler();
}

// Each request makes a new alert, which the returned reference keeps alive.
Ref<SyncPasswordPrompt> AppControllerSyncShell::passwordPromptWithProtectionSpace_title_options(
    NSURLProtectionSpace* space, NSString* title, NSInteger options) {
    return make<SyncPasswordAlert>(space, title, options);
}

// Looked up each time and not stored, so a bezel that comes or goes between two reports is
// noticed.
ProgressController* AppControllerSyncShell::Progress::bezel() { return _controller->progressController(); }

// Without a bezel the value is dropped; it is not kept for a bezel that comes later.
void AppControllerSyncShell::Progress::setProgress(float fraction) {
    if (ProgressController* shown = bezel())
        shown->setProgress(fraction);
}

void AppControllerSyncShell::Progress::setMessage(NSString* message) {
    if (ProgressController* shown = bezel())
        shown->setMessage(message);
}

// No bezel counts as no progress showing.
bool AppControllerSyncShell::Progress::isShowingProgress() {
    ProgressController* shown = bezel();
    return shown && shown->isShowingProgress();
}

void AppControllerSyncShell::Progress::hideProgressBezel() {
    if (ProgressController* shown = bezel())
        shown->hideProgressBezel();
}
