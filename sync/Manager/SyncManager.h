#pragma once
// The application's sync manager: connects a sync to the screens (the progress bezel, a
// background task while a sync runs, the desync question, the last-error display), re-points the
// cache after a compaction, and answers the WebDAV server's challenges from the keychain or by
// asking the user for a password. It reaches the shell through SyncApplicationShell.
#include "file-store/TQSDAVFileManager.h"
#include "platform/UIKit/UIApplication+BackgroundTasks.h"
#include "sync/Manager/SyncApplicationShell.h"
#include "sync/Manager/SyncPasswordPrompt.h"
#include "sync/Manager/XMLSyncManager.h"

class SyncManager : public XMLSyncManager,
                    public SyncPasswordPromptDelegate,
                    public TQSDAVFileManagerAuthenticationDelegate {
    VORN_DECLARE_CLASS(SyncManager)
public:
    SyncManager() = default;
    ~SyncManager() override;

    // Makes the manager the file managers' authentication delegate.
    [[nodiscard]] bool initWithLocalDatabaseURL_remoteDatabaseURI_configuration_error(
        NSURL* localDatabaseURL, NSURL* remoteDatabaseURI, XMLConfiguration* configuration,
        Ref<NSError>* outError) override;

    bool isDisplayingPasswordPrompt() const { return _currentPasswordAlert != nullptr; }
    SyncPasswordPrompt* currentPasswordAlert() const { return _currentPasswordAlert; }
    UIBackgroundTaskIdentifier backgroundTaskIdentifier() const { return _backgroundTaskIdentifier; }

    bool shouldAutoSyncNowWithRemoteDatabaseURL(NSURL* url) override;
    Ref<XMLTransactionGraph> graphAfterIncorporatingPulledTransactions() override;
    bool handleSynchronizationError_synchronizer(NSError* error, XMLSynchronizer* synchronizer) override;
    bool isWaitingForUserAfterError(NSError* error) override;

    bool synchronizerWillStartInBackground_error(XMLSynchronizer* synchronizer, Ref<NSError>* outError) override;
    void synchronizerStarted() override;
    void synchronizerDisplayOperation(NSString* text) override;
    void synchronizerPercentCompleted(NSNumber* fraction) override;
    void synchronizerCompactedTransactionsUsingDictionary(NSDictionary* replacements) override;
    void synchronizerTerminatedWithError(NSError* error) override;

    // On the requesting thread: the stored credential, else null after deferring the sync (a
    // locked keychain) or handing the prompt to the main thread.
    Ref<NSURLCredential> DAVFileManager_findCredentialsForChallenge(TQSDAVFileManager* manager,
                                                                   NSURLAuthenticationChallenge* challenge) override;
    void DAVFileManager_validateCertificateForChallenge(TQSDAVFileManager* manager,
                                                        NSURLAuthenticationChallenge* challenge) override;

    // On the main thread: asks for the space's password unless a prompt is already up; after a
    // refusal the prompt says that the password was not accepted.
    void _runPasswordAlertWithProtectionSpace(NSURLProtectionSpace* protectionSpace);
    void _runPasswordAlertWithProtectionSpace_refused(NSURLProtectionSpace* protectionSpace, bool refused);
    void _runPasswordAlertForChallenge(NSURLAuthenticationChallenge* challenge);
    void passwordAlert_didDismissWithAction(SyncPasswordPrompt* prompt, NSInteger action) override;
    void _releaseCurrentPasswordAlert();

    // The application became active: a sync deferred by a locked keychain starts now.
    static void _applicationDidBecomeActive(NSNotification* notification);

private:
    void endBackgroundTask();

    Ref<SyncPasswordPrompt> _currentPasswordAlert;
    UIBackgroundTaskIdentifier _backgroundTaskIdentifier = UIBackgroundTaskInvalid;
};
