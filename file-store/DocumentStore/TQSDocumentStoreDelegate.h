#pragma once
// What a document store asks of its owner. The first four must be answered; the others have
// defaults that do what an owner who does not answer would (nothing, or no answer).
#include <functional>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

class NSFileVersion;
class TQSDocumentStore;
class TQSDocumentStoreFileItem;

class TQSDocumentStoreDelegate {
public:
    using CreationHandler = std::function<void(bool success, NSError* error)>;

    virtual ~TQSDocumentStoreDelegate() = default;

    // The file item class (TQSDocumentStoreFileItem or a subclass, made by its default
    // constructor) for a file; null: the file is not a document.
    virtual Class* documentStore_fileItemClassForURL(TQSDocumentStore* store, NSURL* fileURL) = 0;
    // Null: "My Document".
    virtual Ref<NSString> documentStoreBaseNameForNewFiles(TQSDocumentStore* store) = 0;
    // Writes an empty document and answers on the main thread.
    virtual void createNewDocumentAtURL_completionHandler(NSURL* url, CreationHandler handler) = 0;
    virtual bool documentStore_canViewFileTypeWithIdentifier(TQSDocumentStore* store, NSString* fileType) = 0;

    virtual Ref<NSString> documentStoreDocumentTypeForNewFiles(TQSDocumentStore*) { return nullptr; }
    virtual Ref<NSArray> documentStoreEditableDocumentTypes(TQSDocumentStore*) { return nullptr; }
    // The file-item set after every merge.
    virtual void documentStore_scannedFileItems(TQSDocumentStore*, NSSet*) {}
    virtual void documentStore_fileWithURL_andDate_didMoveToURL(TQSDocumentStore*, NSURL*, NSDate*, NSURL*) {}
    virtual void documentStore_fileWithURL_andDate_didCopyToURL_andDate(TQSDocumentStore*, NSURL*, NSDate*, NSURL*, NSDate*) {}
    virtual void documentStore_fileItem_didGainVersion(TQSDocumentStore*, TQSDocumentStoreFileItem*, NSFileVersion*) {}
    virtual TQSDocumentStoreFileItem* documentStore_preferredFileItemForNextAutomaticDownload(TQSDocumentStore*, NSSet*) {
        return nullptr;
    }
};
