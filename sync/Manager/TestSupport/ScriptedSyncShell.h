/*
 * Puts a recording object in the place of the application shell. Callbacks from the manager become
 * short strings in one vector, so a test can check both what happened and in which order, while
 * plain public fields set the answers and are read at the time of each question. Prompts are
 * collected for the test to fill in and dismiss, and the run loop helper lets reports queued for
 * the main thread arrive while the test waits.
 */
#pragma once
// A shell for the sync manager's tests: installed for its lifetime, it answers as the test sets it
// up and records what the manager asks of it, in order. Its password prompts show nothing and
// are dismissed by the test as a user would.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "sync/Manager/SyncApplicationShell.h"
#include "sync/Manager/SyncManager.h"

namespace sync_test {

class ScriptedPasswordPrompt : public SyncPasswordPrompt {
public:
    using SyncPasswordPrompt::SyncPasswordPrompt;
    void show() override { ++shown; }
    // Tells a prompt that was merely made from one that was also shown.
    int shown = 0;
};

class ScriptedProgress : public SyncProgressController {
public:
    void setProgress(float fraction) override { progress = fraction; }
    void setMessage(NSString* text) override { message = text ? text->UTF8String() : ""; }
    bool isShowingProgress() override { return showing; }
    // Hiding leaves the last fraction and message in place, so a test can still read them after
    // the sync ended.
    void hideProgressBezel() override { showing = false; }
    // Starts below the range of a fraction, so a test can tell that no progress was set yet.
    float progress = -1;
    std::string message;
    bool showing = false;
};

class ScriptedSyncShell : public SyncApplicationShell {
public:
    ScriptedSyncShell() { setCurrent(this); }
    // Clears the current shell whichever object it is, so two of these must not overlap in time.
    ~ScriptedSyncShell() override { setCurrent(nullptr); }

    SyncManager* syncManager() override { return manager; }
    bool shouldAutoSyncNow() override { return autoSync; }
    void synchronizerStarted() override { record("started"); }
    // A run of type 2 that ends with error code 17 is recorded as "terminated 2 17", and one
    // without an error as "terminated 2 none".
    void synchronizerTerminatedWithType_error(XMLSynchronizerType type, NSError* error) override {
        record("terminated " + std::to_string(type) + " " + codeOf(error));
    }
    void setLastSyncError(NSError* error) override { record("last error " + codeOf(error)); }
    void handleDesyncError(NSError* error) override {
        record("desync " + codeOf(error));
        // The event carries just the code; the error itself is kept for tests that look at its
        // texts.
        desyncError = error;
    }
    void presentError(NSError* error) override { record("present " + codeOf(error)); }
    void endEditingInCurrentView() override { record("end editing"); }
    bool isDisplayingTrustPrompt() override { return trustPrompt; }
    void showTrustPromptForChallenge(NSURLAuthenticationChallenge*) override { record("trust prompt"); }
    // Both strings must be non-null, as they are read without a test. User "ann" with password
    // "pw" gives "login ann:pw".
    void synchronizerLoginSheetDidEndWithUsername_password_forProtectionSpace(NSString* user, NSString* password,
                                                                             NSURLProtectionSpace*) override {
        record(std::string("login ") + user->UTF8String() + ":" + password->UTF8String());
    }
    void synchronizerLoginSheetDidCancel() override { record("login cancelled"); }
    SyncProgressController* progressController() override { return &progress; }
    void showProgressController() override {
        progress.showing = true;
        record("show progress");
    }
    std::function<void()> backgroundTaskExpirationHandler() override {
        // The closure holds a bare this, so it must not be called after the shell is destroyed.
        return [this] { record("background task expired"); };
    }
    Ref<SyncPasswordPrompt> passwordPromptWithProtectionSpace_title_options(NSURLProtectionSpace* space,
                                                                           NSString* title,
                                                                           NSInteger options) override {
        Ref<ScriptedPasswordPrompt> prompt = make<ScriptedPasswordPrompt>(space, title, options);
        // The reference held here lets the test reach and dismiss the prompt later; the newest one
        // is at the back.
        prompts.push_back(prompt);
        record("prompt");
        return prompt;
    }

    // Serves the main thread's queue until the condition holds; false after a minute.
    static bool runMainLoopUntil(const std::function<bool()>& condition) {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < limit) {
            // Each pass waits at most 0.05 seconds before the condition is asked again. When the
            // mode has nothing to wait for, the call returns false at once, and the short sleep
            // keeps the loop from spinning.
            if (!NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode,
                                                                  NSDate::dateWithTimeIntervalSinceNow(0.05)))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asked once more, so a condition met during the last pass counts even though the time is
        // up. It is called many times and should have no side effects.
        return condition();
    }

    static std::string codeOf(NSError* error) { return error ? std::to_string(error->code()) : "none"; }
    bool saw(const std::string& event) const {
        // Matches the whole text: "terminated" alone does not find "terminated 0 none".
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    void record(const std::string& event) { events.push_back(event); }

    SyncManager* manager = nullptr;
    bool autoSync = true;
    bool trustPrompt = false;
    ScriptedProgress progress;
    std::vector<Ref<ScriptedPasswordPrompt>> prompts;
    Ref<NSError> desyncError;
    std::vector<std::string> events;
};

}  // namespace sync_test
