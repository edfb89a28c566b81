#pragma once
// Writes the merged contents of a document folder's whole history as one root transaction,
// without loading any object: each live object once, as its latest element, every one an insert.
// The attachment files of each object come from the latest of the given transactions that
// carries files for it. Compaction writes its new root with it, and so does exporting a copy.
#include "sync/XMLData/XMLExporter.h"

class XMLTransactionGraph;

class DocumentMergeXMLExporter : public XMLExporter {
    VORN_DECLARE_CLASS(DocumentMergeXMLExporter)
public:
    // Over the folder's graph and its whole order; null with the graph's error.
    static Ref<DocumentMergeXMLExporter> initWithDocumentURL_configuration_error(NSURL* documentURL,
                                                                                 XMLConfiguration* configuration,
                                                                                 Ref<NSError>* outError);
    // The transactions are those whose attachment files are carried over.
    DocumentMergeXMLExporter(XMLTransactionGraph* graph, NSArray* orderedTransactions, XMLConfiguration* configuration);
    ~DocumentMergeXMLExporter() override;

    XMLTransactionGraph* graph() const { return _graph; }
    NSArray* orderedTransactions() const { return _orderedTransactions; }

    [[nodiscard]] bool appendDocumentContent_error(TQXMLDocument* document, Ref<NSError>* outError) override;

    // Not an object-based exporter: calling these is a programmer error.
    Ref<NSArray> instancesOfEntityNamed_error(NSString* entityName, Ref<NSError>* outError) override;
    bool shouldWriteContainerRelationshipForObject(NSObject* container) override;

private:
    [[nodiscard]] bool collectAttachmentDataForIdentifiers_error(NSMutableSet* wanted, Ref<NSError>* outError);

    Ref<XMLTransactionGraph> _graph;
    Ref<NSArray> _orderedTransactions;
};

// Whether a zip entry name from another device may be copied: relative, without a ".." segment,
// a backslash or NUL.
bool XMLIsSafeZipEntryName(NSString* name);
