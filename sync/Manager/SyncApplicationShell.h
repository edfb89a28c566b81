#pragma once
// What the application sync manager asks of the application shell: the open store, the progress
// display, the sync glue and the prompts. The shell installs its own; until it does, the defaults
// do what an application that does not answer would: no automatic sync, no incorporation, no
// prompt or progress shown, nothing recorded.
#include <functional>

#include "platform/Foundation/NSError.h"
#include "platform/URLLoading/NSURLAuthenticationChallenge.h"
#include "sync/Manager/SyncPasswordPrompt.h"
#include "sync/XMLSync/XMLSynchronizer.h"

class SyncManager;
class XMLDataStore;
class XMLTransactionGraph;

// The progress display that a sync fills while it runs.
class SyncProgressController {
public:
    virtual ~SyncProgressController() = default;
    // A fraction from 0 to 1.
    virtual void setProgress(float) {}
    virtual void setMessage(NSString*) {}
    virtual bool isShowingProgress() { return false; }
    virtual void hideProgressBezel() {}
};

class SyncApplicationShell {
public:
    virtual ~SyncApplicationShell() = default;

    // The installed shell, else one that answers with the defaults. Not held; the shell outlives
    // its installation.
    static SyncApplicationShell* current();
    static void setCurrent(SyncApplicationShell* shell);

    // The open store, null before the database is ready.
    virtual XMLDataStore* dataStore() { return nullptr; }
    virtual SyncManager* syncManager() { return nullptr; }

    virtual bool shouldAutoSyncNow() { return false; }
    virtual void synchronizerStarted() {}
    // Folds the pulled transactions into the cache and answers the graph afterwards; null when it
    // cannot incorporate now.
    virtual Ref<XMLTransactionGraph> incorporatePulledTransactionsIfReady();
    virtual void synchronizerTerminatedWithType_error(XMLSynchronizerType, NSError*) {}
    virtual void setLastSyncError(NSError*) {}
    // The question which copy to keep, for a desync error.
    virtual void handleDesyncError(NSError*) {}
    virtual void presentError(NSError*) {}
    virtual void endEditingInCurrentView() {}

    virtual bool isDisplayingTrustPrompt() { return false; }
    virtual void showTrustPromptForChallenge(NSURLAuthenticationChallenge*) {}
    // Stores the credential in the keychain and syncs again.
    virtual void synchronizerLoginSheetDidEndWithUsername_password_forProtectionSpace(NSString*, NSString*,
                                                                                       NSURLProtectionSpace*) {}
    virtual void synchronizerLoginSheetDidCancel() {}

    virtual SyncProgressController* progressController() { return nullptr; }
    virtual void showProgressController() {}

    // The expiration handler of the background task that covers a running sync.
    virtual std::function<void()> backgroundTaskExpirationHandler() { return {}; }
    // A password prompt for the space (title null or empty for the prompt's own); null when
    // the shell shows none.
    virtual Ref<SyncPasswordPrompt> passwordPromptWithProtectionSpace_title_options(NSURLProtectionSpace*, NSString*,
                                                                                     NSInteger) {
        return nullptr;
    }
};
