#pragma once
// An owner of the document store that answers as the application delegate does: the default
// store, the document folder it was given, one shared undo manager made on the first request,
// empty file attributes, nothing for the notices, and progress fractions recorded as shown. A
// test may run code when the store finishes a long operation (the cache save inside a save).
#include <functional>
#include <vector>

#include "model/TQMDataStoreOwner.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/NSURL.h"
#include "sync/XMLData/XMLConfiguration.h"
#include "sync/XMLData/XMLDataStoreStatus.h"

namespace xml_test {

class XMLTestDataStoreOwner : public NSObject,
                              public TQMDataStoreOwner,
                              public XMLDataStoreStatus,
                              public XMLConfigurationDelegate {
public:
    explicit XMLTestDataStoreOwner(NSURL* documentURL) : _documentURL(documentURL) {}

    bool isDefaultDataStore(TQMDataStore*) override { return true; }
    Ref<NSURL> urlForDataStore(TQMDataStore*) override { return _documentURL; }
    Ref<NSDictionary> dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
        TQMDataStore*, NSURL*, bool, NSURL*, Ref<NSError>*) override {
        return NSDictionary::dictionary();
    }
    NSUndoManager* undoManagerForStore(TQMDataStore*) override {
        if (!_undoManager)
            _undoManager = make<NSUndoManager>();
        return _undoManager;
    }
    void dataStoreDidConnect(TQMDataStore*) override {}
    void dataStore_startingLongOperation_automaticallyEnds(TQMDataStore*, NSString*, bool) override {}
    void dataStoreFinishedLongOperation(TQMDataStore*) override {
        if (afterLongOperation)
            afterLongOperation();
    }
    void xmlDataStorePercentCompleted(double fraction) override { fractions.push_back(fraction); }

    std::function<void()> afterLongOperation;
    std::vector<double> fractions;

private:
    Ref<NSURL> _documentURL;
    Ref<NSUndoManager> _undoManager;
};

}  // namespace xml_test
