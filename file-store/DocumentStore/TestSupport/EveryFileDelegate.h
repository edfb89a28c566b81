#pragma once
// A store owner for benchmarks and helper processes: every file is a document, new documents
// cannot be made, and every type can be viewed.
#include "file-store/DocumentStore/TQSDocumentStoreDelegate.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"

namespace document_store_test {

class EveryFileDelegate : public TQSDocumentStoreDelegate {
public:
    Class* documentStore_fileItemClassForURL(TQSDocumentStore*, NSURL*) override { return TQSDocumentStoreFileItem::classObject(); }
    Ref<NSString> documentStoreBaseNameForNewFiles(TQSDocumentStore*) override { return nullptr; }
    void createNewDocumentAtURL_completionHandler(NSURL*, CreationHandler handler) override { handler(false, nullptr); }
    bool documentStore_canViewFileTypeWithIdentifier(TQSDocumentStore*, NSString*) override { return true; }
};

}  // namespace document_store_test
