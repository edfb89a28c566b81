#pragma once
// What a picker shows: a document (TQSDocumentStoreFileItem) or a group folder
// (TQSDocumentStoreGroupItem) of a document store. An item keeps a non-owning reference to its
// store until the store invalidates it. Main thread only.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSString.h"

class TQSDocumentStore;

class TQSDocumentStoreItem : public TQObject {
    VORN_DECLARE_CLASS(TQSDocumentStoreItem)
public:
    explicit TQSDocumentStoreItem(TQSDocumentStore* store) : _nonretained_documentStore(store) {}

    TQSDocumentStore* documentStore() const { return _nonretained_documentStore; }
    virtual void _invalidate() { _nonretained_documentStore = nullptr; }
    bool _hasBeenInvalidated() const { return _nonretained_documentStore == nullptr; }

    virtual Ref<NSString> name() = 0;
    virtual Ref<NSDate> date() = 0;
    virtual bool isReady() = 0;
    virtual bool hasUnresolvedConflicts() = 0;
    virtual bool isDownloaded() = 0;
    virtual bool isDownloading() = 0;
    virtual bool isUploaded() = 0;
    virtual bool isUploading() = 0;
    virtual double percentDownloaded() = 0;
    virtual double percentUploaded() = 0;

    // "Today, 9:41 AM", "Yesterday, 11:59 PM" or the full date of another day; empty for none.
    static Ref<NSString> displayStringForDate(NSDate* date);

protected:
    // For file items, which the store makes by class and then sets up with their store.
    TQSDocumentStoreItem() : _nonretained_documentStore(nullptr) {}
    void setDocumentStore(TQSDocumentStore* store) { _nonretained_documentStore = store; }

private:
    TQSDocumentStore* _nonretained_documentStore;
};

// Same object, both absent or null, or equal: the setters' rule for "unchanged".
bool TQSDocumentStoreObjectsEqual(NSObject* a, NSObject* b);
