#pragma once
// The application delegate as the sync manager's shell: every question and report of the sync
// manager goes to the delegate's own operation of that name (AppController+Sync.cpp), the
// progress display is the delegate's bezel, and password prompts are shown as password alerts.
// Installed when the delegate launches, for as long as it lives.
#include "sync/Manager/SyncApplicationShell.h"

class AppController;
class ProgressController;

class AppControllerSyncShell : public SyncApplicationShell {
public:
    explicit AppControllerSyncShell(AppController* controller) : _controller(controller) {}

    XMLDataStore* dataStore() override;
    SyncManager* syncManager() override;
    bool shouldAutoSyncNow() override;
    void synchronizerStarted() override;
    Ref<XMLTransactionGraph> incorporatePulledTransactionsIfReady() override;
    void synchronizerTerminatedWithType_error(XMLSynchronizerType type, NSError* error) override;
    void setLastSyncError(NSError* error) override;
    void handleDesyncError(NSError* error) override;
    void presentError(NSError* error) override;
    void endEditingInCurrentView() override;
    bool isDisplayingTrustPrompt() override;
    void showTrustPromptForChallenge(NSURLAuthenticationChallenge* challenge) override;
    void synchronizerLoginSheetDidEndWithUsername_password_forProtectionSpace(NSString* username, NSString* password,
                                                                             NSURLProtectionSpace* space) override;
    void synchronizerLoginSheetDidCancel() override;
    SyncProgressController* progressController() override;
    void showProgressController() override;
    std::function<void()> backgroundTaskExpirationHandler() override;
    Ref<SyncPasswordPrompt> passwordPromptWithProtectionSpace_title_options(NSURLProtectionSpace* space,
                                                                           NSString* title,
                                                                           NSInteger options) override;

private:
    // The bezel as the sync's progress display.
    class Progress : public SyncProgressController {
    public:
        explicit Progress(AppController* controller) : _controller(controller) {}
        void setProgress(float fraction) override;
        void setMessage(NSString* message) override;
        bool isShowingProgress() override;
        void hideProgressBezel() override;

    private:
        ProgressController* bezel();
        AppController* _controller;
    };

    AppController* _controller;
    Progress _progress{_controller};
};
