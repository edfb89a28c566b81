#pragma once
// Folds a document's new transactions into the store on a worker while this thread keeps running
// its loop, handing the store over as the application does: the store's undo manager is set
// aside first (the application drops its actions after incorporating anyway, and the worker must
// not register in it while this thread's loop closes its groups), and the worker pauses the
// context's end-of-pass observer, which sits on this thread's loop.
#include <atomic>
#include <thread>

#include "object-database/VYVEditingContext.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSUndoManager.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace xml_test {

inline Ref<XMLTransactionGraph> incorporateOnWorker(XMLDataStore* store, NSURL* documentURL, XMLDataStoreStatus* status,
                                                    Ref<NSError>* outError) {
    VYVEditingContext* context = store->editingContext();
    Ref<NSUndoManager> undoManager = context->undoManager();
    context->setUndoManager(nullptr);
    std::atomic<bool> done = false;
    Ref<XMLTransactionGraph> graph;
    std::thread worker([&] {
        {
            VYVEndOfPassPause pause(context);
            graph = store->incorporateNewTransactionsFromDocumentURL_status_error(documentURL, status, outError);
        }
        done = true;
    });
    while (!done)
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.01));
    worker.join();
    context->setUndoManager(undoManager);
    return graph;
}

}  // namespace xml_test
