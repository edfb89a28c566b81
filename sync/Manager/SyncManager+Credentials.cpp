// The WebDAV server's challenges during a sync: answered from the keychain, deferred while the
// keychain is locked, otherwise put to the user in a password prompt on the main thread.
#include "platform/Foundation/NSObject+NSThreadPerformAdditions.h"
#include "platform/Foundation/NSRunLoop.h"
#include "sync/Credentials/SyncCredentials.h"
#include "sync/Manager/SyncManager+DeferredSync.h"
#include "sync/Manager/SyncManager.h"
#include "sync/XMLData/XMLDataErrors.h"

namespace {

// The defaults serve sync types without a case of their own: the prompt's own title, no user name,
// and a password field only.
struct PromptSettings {
    Ref<NSString> title;
    Ref<NSString> username;
    NSInteger options = SyncPasswordPromptPasswordOnly;
};

}  // namespace

// Never waits for the user. Null ends the attempt with this challenge; what the user enters later
// reaches the shell through passwordAlert_didDismissWithAction.
Ref<NSURLCredential> SyncManager::DAVFileManager_findCredentialsForChallenge(TQSDAVFileManager*,
                                                                            NSURLAuthenticationChallenge* challenge) {
    Ref<NSError> error;
    // The flag is false so that a refused item stays in the keychain, where the prompt can still
    // take its user name from it.
    if (Ref<NSURLCredential> credential = CredentialForChallenge(challenge, false, &error))
        return credential;
    // With the keychain locked, the password may well be stored already, so the sync is put off
    // instead of asking the user for it.
    if (IsKeychainLockedError(error)) {
        SyncManager_DeferredSync::setDeferredSync();
        return nullptr;
    }
    // Does not wait for the main thread, so the calling thread is not held up while the prompt is
    // prepared.
    performSelectorOnMainThread_withObject_waitUntilDone(
        this, Selector("_runPasswordAlertForChallenge:", &SyncManager::_runPasswordAlertForChallenge), challenge, false);
    return nullptr;
}

void SyncManager::DAVFileManager_validateCertificateForChallenge(TQSDAVFileManager*,
                                                                 NSURLAuthenticationChallenge* challenge) {
    SyncApplicationShell::current()->showTrustPromptForChallenge(challenge);
}

void SyncManager::_runPasswordAlertForChallenge(NSURLAuthenticationChallenge* challenge) {
    // A challenge after a failure follows a credential the server refused: the one stored, which
    // is never sent twice.
    _runPasswordAlertWithProtectionSpace_refused(challenge->protectionSpace(), challenge->previousFailureCount() > 0);
}

void SyncManager::_runPasswordAlertWithProtectionSpace(NSURLProtectionSpace* protectionSpace) {
    _runPasswordAlertWithProtectionSpace_refused(protectionSpace, false);
}

void SyncManager::_runPasswordAlertWithProtectionSpace_refused(NSURLProtectionSpace* protectionSpace, bool refused) {
    // One prompt at a time: a challenge that arrives while one is open is dropped. The field has
    // no lock, which is why challenges are passed to the main thread first.
    if (_currentPasswordAlert || !protectionSpace)
        return;
    Ref<NSError> ignored;
    // The error is of no interest here: without a readable item the prompt simply starts without a
    // stored password.
    Ref<NSURLCredential> stored = ReadCredentialsForProtectionSpace(protectionSpace, &ignored);
    PromptSettings settings;
    switch (syncTypeForURI(remoteDatabaseURI())) {
    case XMLSyncTypeSyncService:
        settings = {XMLDataLocalizedString(NS("Tarvel Sync")), tarvelSyncUserForURL(remoteDatabaseURI()),
                    SyncPasswordPromptShowsUsername};
        break;
    case XMLSyncTypeWebDAV:
        settings = {nullptr, stored ? Ref<NSString>(stored->user()) : nullptr, SyncPasswordPromptUsernameAndPassword};
        break;
    // The user name is fixed, so only the password is asked for. The title is the server's host
    // when it resolves to a non-empty one, otherwise the general text.
    case XMLSyncTypeBonjour: {
        Ref<NSURL> server = resolvedRemoteDatabaseURL(&ignored);
        NSString* host = server ? server->host() : nullptr;
        settings = {host && host->length() ? Ref<NSString>(host) : XMLDataLocalizedString(NS("Mac via Wi-Fi")),
                    NS("vornix"), SyncPasswordPromptPasswordOnly};
        break;
    }
    default:
        break;
    }
    _releaseCurrentPasswordAlert();
    SyncApplicationShell* shell = SyncApplicationShell::current();
    Ref<SyncPasswordPrompt> prompt =
        shell->passwordPromptWithProtectionSpace_title_options(protectionSpace, settings.title, settings.options);
    if (!prompt)
        return;
    _currentPasswordAlert = prompt;
    prompt->setDelegate(this);
    prompt->setUsername(settings.username);
    // The prompt gets a placeholder and not the stored password;
    // passwordAlert_didDismissWithAction fetches the real one if the user leaves it unchanged.
    if (stored)
        prompt->setPassword(SyncPasswordPromptPlaceholder);
    if (refused)
        prompt->setMessage(XMLDataLocalizedString(NS("The user name or password was not accepted")));
    if (SyncProgressController* progress = shell->progressController(); progress && progress->isShowingProgress())
        progress->hideProgressBezel();
    prompt->show();
}

void SyncManager::passwordAlert_didDismissWithAction(SyncPasswordPrompt* prompt, NSInteger action) {
    // Releasing _currentPasswordAlert below may drop the last other reference to the prompt while
    // its own callback is still running, so both objects are held until the end.
    Ref<SyncPasswordPrompt> keep(prompt);
    Ref<SyncManager> keepManager(this);
    NSURLProtectionSpace* space = prompt->protectionSpace();
    if (action == SyncPasswordPromptActionOK) {
        Ref<NSString> user = prompt->username();
        Ref<NSString> password = prompt->password();
        // An untouched placeholder stands for the stored password. If the item has gone in the
        // meantime, password becomes null and the user is asked again.
        if (prompt->isUsingObfuscatedPasswordPlaceholder()) {
            Ref<NSError> ignored;
            Ref<NSURLCredential> stored = ReadCredentialsForProtectionSpace(space, &ignored);
            password = stored ? Ref<NSString>(stored->password()) : nullptr;
        }
        if (!user || !user->length() || !password || !password->length()) {
            Ref<NSURLProtectionSpace> again(space);
            // Asking again has to wait for the next turn of the run loop: _currentPasswordAlert is
            // still set here, so a direct call would return at its first check. The block holds
            // the space, which may outlive the prompt.
            NSRunLoop::mainRunLoop()->performBlock(
                [keepManager, again] { keepManager->_runPasswordAlertWithProtectionSpace(again); });
        } else {
            SyncApplicationShell::current()->synchronizerLoginSheetDidEndWithUsername_password_forProtectionSpace(
                user, password, space);
        }
    } else {
        SyncApplicationShell::current()->synchronizerLoginSheetDidCancel();
    }
    // Releases only the prompt that was dismissed; if another one has become current, it stays.
    if (_currentPasswordAlert.get() == prompt)
        _releaseCurrentPasswordAlert();
}

void SyncManager::_releaseCurrentPasswordAlert() {
    if (!_currentPasswordAlert)
        return;
    // The delegate is cleared first, so a prompt that someone else still holds no longer calls
    // back into this manager.
    _currentPasswordAlert->setDelegate(nullptr);
    _currentPasswordAlert = nullptr;
}
