#pragma once
// An owner of the document store that answers as the application delegate does: the default
// store, the document folder it was given, one shared undo manager made on the first request,
// empty file attributes, nothing for the notices, and progress fractions recorded as shown. A
// test may run code when the store finishes a long operation (the cache save inside a save).
#include <functional>
#include <vector>

#include "model/TestSupport/TQMTestDataStore.h"
#include "sync/XMLData/XMLConfiguration.h"
#include "sync/XMLData/XMLDataStoreStatus.h"

namespace xml_test {

class XMLTestDataStoreOwner : public TQMTestDataStoreOwner,
                              public XMLDataStoreStatus,
                              public XMLConfigurationDelegate {
public:
    using TQMTestDataStoreOwner::TQMTestDataStoreOwner;

    void dataStoreFinishedLongOperation(TQMDataStore*) override {
        if (afterLongOperation)
            afterLongOperation();
    }
    void xmlDataStorePercentCompleted(double fraction) override { fractions.push_back(fraction); }

    std::function<void()> afterLongOperation;
    std::vector<double> fractions;
};

}  // namespace xml_test
