#pragma once
// What a sync run reports to the main thread. The status object is an NSObject that adopts
// XMLSynchronizerStatus; every report but the first is performed on the main thread, in the order
// the run sends them.
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"

class XMLSynchronizer;

class XMLSynchronizerCompactHandler {
public:
    // New root file name to the file names it replaces; the run waits until it returns.
    virtual void synchronizerCompactedTransactionsUsingDictionary(NSDictionary* replacements) = 0;

protected:
    ~XMLSynchronizerCompactHandler() = default;
};

class XMLSynchronizerStatus : public XMLSynchronizerCompactHandler {
public:
    // Sent directly on the calling thread before the run's thread starts; false refuses the run.
    [[nodiscard]] virtual bool synchronizerWillStartInBackground_error(XMLSynchronizer* synchronizer,
                                                                       Ref<NSError>* outError) = 0;
    virtual void synchronizerStarted() = 0;
    virtual void synchronizerDisplayOperation(NSString* text) = 0;
    // A float from 0.0 to 1.0.
    virtual void synchronizerPercentCompleted(NSNumber* fraction) = 0;
    virtual void synchronizerPulledTransactionWithIdentifier(NSString* identifier) = 0;
    virtual void synchronizerPushedTransactionWithIdentifier(NSString* identifier) = 0;
    // The run waits; the receiver may set "syncChangesNotYetIntegrated" in the state.
    virtual void synchronizerWillFinishSynchronizingToState(NSMutableDictionary* state) = 0;
    virtual void synchronizerDidFinishSynchronizingToState(NSDictionary* state) = 0;
    // Null on success.
    virtual void synchronizerTerminatedWithError(NSError* error) = 0;

protected:
    ~XMLSynchronizerStatus() = default;
};
