#pragma once
// A concrete store for the tests and benchmarks of the task model, standing in for the
// transaction store: it keeps an owner that answers as the application does (the default store,
// the document URL it was given, one shared undo manager, empty file attributes, nothing for the
// notices), plain white-space behaviours and no compression. The model's resources are read from
// the source tree.
#include "model/TQMConcreteDataStore.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreConfiguration.h"
#include "model/TQMDataStoreOwner.h"
#include "platform/Foundation/NSUndoManager.h"

class TQXMLWhitespaceBehavior;

// Makes the source tree's "resources" folder the main bundle, once per process.
void TQMUseSourceTreeResources();

class TQMTestDataStoreOwner : public NSObject, public TQMDataStoreOwner {
public:
    explicit TQMTestDataStoreOwner(NSURL* documentURL) : _documentURL(documentURL) {}

    bool isDefaultDataStore(TQMDataStore*) override { return true; }
    Ref<NSURL> urlForDataStore(TQMDataStore*) override { return _documentURL; }
    Ref<NSDictionary> dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
        TQMDataStore*, NSURL*, bool, NSURL*, Ref<NSError>*) override;
    NSUndoManager* undoManagerForStore(TQMDataStore*) override;
    void dataStoreDidConnect(TQMDataStore*) override {}
    void dataStore_startingLongOperation_automaticallyEnds(TQMDataStore*, NSString*, bool) override {}
    void dataStoreFinishedLongOperation(TQMDataStore*) override {}

    // How many times a store asked for the undo manager.
    int undoManagerRequests() const { return _undoManagerRequests; }

private:
    Ref<NSURL> _documentURL;
    Ref<NSUndoManager> _undoManager;
    int _undoManagerRequests = 0;
};

class TQMTestDataStore : public TQMDataStore, public TQMConcreteDataStore, public TQMDataStoreConfiguration {
public:
    // Keeps the owner without owning it, then sets the store up; check isUsable.
    TQMTestDataStore(TQMDataStoreOwner* owner, Class* liveFetchClass = nullptr);

    bool isUsable() const { return _usable; }

    TQMDataStoreOwner* owner() override { return _nonretained_owner; }
    TQMDataStoreConfiguration* configuration() override { return this; }
    bool compressesTransactions() override { return false; }
    TQXMLWhitespaceBehavior* whitespaceBehavior() override;
    TQXMLWhitespaceBehavior* compressedWhitespaceBehavior() override;

private:
    TQMDataStoreOwner* _nonretained_owner;
    bool _usable = false;
};
