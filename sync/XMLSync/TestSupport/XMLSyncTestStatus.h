#pragma once
// A status object for sync tests: records every report in order and, when asked, defers
// integration as an editing user would.
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "foundation/OpenStepExtensions/NSMutableDictionary+TQExtensions.h"
#include "platform/Foundation/NSRunLoop.h"
#include "sync/XMLSync/XMLSyncClient.h"
#include "sync/XMLSync/XMLSynchronizerStatus.h"

namespace sync_test {

class TestSyncStatus : public NSObject, public XMLSynchronizerStatus {
public:
    bool synchronizerWillStartInBackground_error(XMLSynchronizer*, Ref<NSError>*) override { return true; }
    void synchronizerStarted() override { record("started"); }
    void synchronizerDisplayOperation(NSString* text) override { record("display " + std::string(text->UTF8String())); }
    void synchronizerPercentCompleted(NSNumber* fraction) override {
        std::lock_guard guard(lock);
        percents.push_back(fraction->floatValue());
    }
    void synchronizerPulledTransactionWithIdentifier(NSString* identifier) override {
        record("pulled " + std::string(identifier->UTF8String()));
    }
    void synchronizerPushedTransactionWithIdentifier(NSString* identifier) override {
        record("pushed " + std::string(identifier->UTF8String()));
    }
    void synchronizerWillFinishSynchronizingToState(NSMutableDictionary* state) override {
        record("willFinish");
        if (incorporate)
            incorporate();
        if (defersIntegration)
            setBoolValue_forKey_defaultValue(state, true, XMLSyncClientChangesNotYetIntegratedKey, false);
    }
    void synchronizerDidFinishSynchronizingToState(NSDictionary* state) override {
        record("didFinish");
        std::lock_guard guard(lock);
        finishedState = state;
    }
    void synchronizerTerminatedWithError(NSError* error) override {
        {
            std::lock_guard guard(lock);
            terminationError = error;
        }
        record(error ? "terminated with error" : "terminated");
    }
    void synchronizerCompactedTransactionsUsingDictionary(NSDictionary* dictionary) override {
        record("compacted");
        if (repoint)
            repoint(dictionary);
    }

    // Serves the reports on this (main) thread until the run terminates; false after the time.
    bool runMainLoopUntilTerminated(NSTimeInterval seconds) {
        Ref<NSDate> limit = NSDate::dateWithTimeIntervalSinceNow(seconds);
        auto terminated = [this] {
            std::lock_guard guard(lock);
            return !_events.empty() && _events.back().starts_with("terminated");
        };
        while (!terminated() && limit->timeIntervalSinceNow() > 0) {
            // The loop answers at once while nothing is queued on it yet.
            if (!NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
                    NSDefaultRunLoopMode, terminated, NSDate::dateWithTimeIntervalSinceNow(0.1)))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return terminated();
    }

    std::vector<std::string> events() {
        std::lock_guard guard(lock);
        return _events;
    }

    std::mutex lock;
    bool defersIntegration = false;
    // What the application does on the main thread while the run waits: fold the pulled
    // transactions into its cache, re-point the cache after a compaction.
    std::function<void()> incorporate;
    std::function<void(NSDictionary*)> repoint;
    std::vector<float> percents;
    Ref<NSDictionary> finishedState;
    Ref<NSError> terminationError;

private:
    void record(const std::string& event) {
        std::lock_guard guard(lock);
        _events.push_back(event);
    }
    std::vector<std::string> _events;
};

}  // namespace sync_test
