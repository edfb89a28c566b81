#pragma once
// A reference to the store held by file work on the serial queue. When it goes, it hands its
// reference to the main queue, so that the store's last reference never goes on the serial queue:
// the store's teardown waits for that queue and invalidates items the main thread reads.
#include "file-store/DocumentStore/TQSDocumentStore.h"

class TQSDocumentStoreMainThreadReference {
public:
    explicit TQSDocumentStoreMainThreadReference(TQSDocumentStore* store) : _store(store) {}
    TQSDocumentStoreMainThreadReference(const TQSDocumentStoreMainThreadReference&) = default;
    TQSDocumentStoreMainThreadReference& operator=(const TQSDocumentStoreMainThreadReference&) = delete;
    ~TQSDocumentStoreMainThreadReference() {
        if (_store)
            NSOperationQueue::mainQueue()->addOperationWithBlock([store = std::move(_store)] {});
    }

    TQSDocumentStore* operator->() const { return _store.get(); }
    TQSDocumentStore* get() const { return _store.get(); }

private:
    Ref<TQSDocumentStore> _store;
};
