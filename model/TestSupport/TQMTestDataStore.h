#pragma once
// A concrete store for the tests and benchmarks of the task model, standing in for the
// transaction store: it keeps an owner that answers as the application does (the default store,
// the document URL it was given, one shared undo manager, empty file attributes, nothing for the
// notices), plain white-space behaviours and no compression. The model's resources are read from
// the source tree, whose path is the VORNIX_SOURCE_DIR definition of every test and benchmark.
#include <mutex>

#include "file-store/Zip/YJUnzipArchive.h"
#include "foundation/Preferences/TQBundleRegistry.h"
#include "foundation/XML/TQXMLWhitespaceBehavior.h"
#include "model/TQMConcreteDataStore.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreConfiguration.h"
#include "model/TQMDataStoreOwner.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSUndoManager.h"

// Makes the source tree's "resources" folder the main bundle and registers what it asks for (the
// database settings' defaults among them), once per process.
inline void TQMUseSourceTreeResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
        TQBundleRegistry::registerKnownBundles();
    });
}

class TQMTestDataStoreOwner : public NSObject, public TQMDataStoreOwner {
public:
    explicit TQMTestDataStoreOwner(NSURL* documentURL) : _documentURL(documentURL) {}

    bool isDefaultDataStore(TQMDataStore*) override { return true; }
    Ref<NSURL> urlForDataStore(TQMDataStore*) override { return _documentURL; }
    Ref<NSDictionary> dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
        TQMDataStore*, NSURL*, bool, NSURL*, Ref<NSError>*) override {
        return NSDictionary::dictionary();
    }
    NSUndoManager* undoManagerForStore(TQMDataStore*) override {
        ++_undoManagerRequests;
        if (!_undoManager)
            _undoManager = make<NSUndoManager>();
        return _undoManager;
    }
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
    TQMTestDataStore(TQMDataStoreOwner* owner, Class* liveFetchClass = nullptr) : _nonretained_owner(owner) {
        TQMUseSourceTreeResources();
        _usable = initWithOwner_liveFetchClass(owner, liveFetchClass);
    }

    bool isUsable() const { return _usable; }

    TQMDataStoreOwner* owner() override { return _nonretained_owner; }
    TQMDataStoreConfiguration* configuration() override { return this; }
    bool compressesTransactions() override { return false; }
    TQXMLWhitespaceBehavior* whitespaceBehavior() override {
        static TQXMLWhitespaceBehavior* const preserve =
            make<TQXMLWhitespaceBehavior>(TQXMLWhitespaceBehaviorTypePreserve).leakRef();
        return preserve;
    }
    TQXMLWhitespaceBehavior* compressedWhitespaceBehavior() override {
        return TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior();
    }
    // Transactions are the zips in the document's folder; a name with a slash names none.
    Ref<YJUnzipArchive> unzipArchiveForTransactionNamed_error(NSString* name, Ref<NSError>* outError) override {
        if (!name || name->rangeOfString(NS("/")).location != NSNotFound)
            return TQMConcreteDataStore::unzipArchiveForTransactionNamed_error(name, outError);
        Ref<NSURL> document = _nonretained_owner->urlForDataStore(this);
        return YJUnzipArchive::initWithPath_error(stringByAppendingPathComponent(document->path(), name), outError);
    }

private:
    TQMDataStoreOwner* _nonretained_owner;
    bool _usable = false;
};
