#pragma once
// A status object for sync tests: records every report in order and, when asked, defers
// integration as an editing user would.
#include <mutex>
#include <string>
#include <vector>

#include "foundation/OpenStepExtensions/NSMutableDictionary+TQExtensions.h"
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
        if (defersIntegration)
            setBoolValue_forKey_defaultValue(state, true, XMLSyncClientChangesNotYetIntegratedKey, false);
    }
    void synchronizerDidFinishSynchronizingToState(NSDictionary* state) override {
        record("didFinish");
        std::lock_guard guard(lock);
        finishedState = state;
    }
    void synchronizerTerminatedWithError(NSError* error) override {
        record(error ? "terminated with error" : "terminated");
    }
    void synchronizerCompactedTransactionsUsingDictionary(NSDictionary*) override { record("compacted"); }

    std::vector<std::string> events() {
        std::lock_guard guard(lock);
        return _events;
    }

    std::mutex lock;
    bool defersIntegration = false;
    std::vector<float> percents;
    Ref<NSDictionary> finishedState;

private:
    void record(const std::string& event) {
        std::lock_guard guard(lock);
        _events.push_back(event);
    }
    std::vector<std::string> _events;
};

}  // namespace sync_test
