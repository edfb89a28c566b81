#pragma once
// The transaction files of one document folder read as a history, from their names alone: the
// root identifier, the current tails, the order in which the transactions apply, what a
// compaction left behind, and what one history lacks compared with another. It also reads a
// transaction's "contents.xml" and merges the contents of many transactions into one document.
// Built once, then only read, by one thread at a time.
#include "file-store/TQSFileManager.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSSet.h"
#include "sync/XMLData/XMLDataStoreStatus.h"
#include "sync/XMLData/XMLTransaction.h"

class TQXMLDocument;
class XMLConfiguration;
class XMLTransactionContentsLoader;
class YJUnzipArchive;

// Under these keys the disconnected-root error carries the barren roots and the file manager
// that can move them aside.
inline constexpr NSString* XMLBarrenRootRecoveryRootsKey = NS("XMLBarrenRootRecoveryRootsKey");
inline constexpr NSString* XMLBarrenRootRecoveryFileManagerKey = NS("XMLBarrenRootRecoveryFileManagerKey");
// The preference that makes a cache whose applied transactions left the order rebuild rather
// than re-apply the transactions after the first unapplied one.
inline constexpr NSString* XMLTransactionGraphDisableFastRollbackKey = NS("SyncDisableFastRollback");

class XMLTransactionGraph : public TQObject {
    VORN_DECLARE_CLASS(XMLTransactionGraph)
public:
    // Lists the folder once and builds the history; null with an error when the folder holds no
    // usable history.
    static Ref<XMLTransactionGraph> initWithDocumentURL_error(NSURL* documentURL, Ref<NSError>* outError);

    NSURL* documentURL() const { return _documentURL; }
    TQSFileManager* fileManager() const { return _fileManager; }
    NSArray* unfilteredFileInfos() const { return _unfilteredFileInfos; }
    NSString* rootTransactionIdentifier() const { return _rootTransactionIdentifier; }
    NSArray* tailTransactions() const { return _tailTransactions; }
    NSArray* orderedTransactions() const { return _orderedTransactions; }
    // Each null when empty.
    NSSet* compactedTransactions() const { return _compactedTransactions; }
    NSSet* remainingToDeleteTransactions() const { return _remainingToDeleteTransactions; }
    NSSet* disconnectedTransactions() const { return _disconnectedTransactions; }

    Ref<NSArray> transactions() const;
    NSUInteger transactionCount() const { return _transactions->count(); }
    NSArray* transactionsWithSourceIdentifier(NSString* identifier) const;
    NSArray* transactionsWithDestinationIdentifier(NSString* identifier) const;
    Ref<NSSet> tailTransactionIdentifiers() const;
    Ref<NSArray> sortedTailTransactionIdentifiers() const;
    XMLTransaction* tailTransaction() const;
    NSString* tailTransactionIdentifier() const;
    // The root identifier, then the destinations of the ordered transactions.
    Ref<NSArray> orderedTransactionIdentifiers() const;

    // Ascending by the plain string comparison: the one order of every stored identifier list.
    static Ref<NSArray> sortedTransactionIdentifiers(NSArray* identifiers);
    static Ref<NSArray> sortedIdentifiersForTransactions(NSArray* transactions);

    bool transactionIdentifierReachable(NSString* identifier) const;
    bool canReachTransactionIdentifiers(NSSet* identifiers) const;
    bool canReachTransactionIdentifiersInArray(NSArray* identifiers) const;

    // The transactions with one of the destinations, those with one of their sources as
    // destination, and so on.
    Ref<NSSet> antecedentTransactionsForTransactionIdentifiers(NSArray* identifiers) const;
    Ref<NSSet> antecedentTransactionsForTransactionIdentifier(NSString* identifier) const;
    // The transactions that follow the identifier, directly or through others.
    Ref<NSSet> consequentTransactionsForTransactionIdentifier(NSString* identifier) const;
    // Whether a transaction outside the identifier's history follows a transaction inside it
    // (other than the identifier's own): a root standing for that history would lose the branch.
    bool hasEscapingBranchInAntecedentsOfIdentifier(NSString* identifier) const;

    // This graph's transactions that the other lacks, in this graph's order; null when they do
    // not follow from the other's history (another root, or a gap).
    Ref<NSArray> orderedTransactionsNotContainedByGraph(XMLTransactionGraph* other) const;
    // The transactions still to apply to a cache whose applied tails are the identifiers; empty
    // when it is current, null when it must be rebuilt.
    Ref<NSArray> orderedTransactionsSuffixToRollForwardFromTransactionIdentifiers(NSArray* identifiers) const;

    Ref<NSMutableDictionary> debugDictionary() override;

    // Contents. Only local folders are read.
    static Ref<YJUnzipArchive> unzipArchiveForTransactionURL_error(NSURL* url, Ref<NSError>* outError);
    static Ref<TQXMLDocument> loadXMLDocumentForTransaction_documentURL_configuration_wasCompressed_error(
        XMLTransaction* transaction, NSURL* documentURL, XMLConfiguration* configuration, bool* outWasCompressed,
        Ref<NSError>* outError);
    // The contents unzipped and parsed, their version not checked yet (XMLImporter), with the URL
    // of the transaction's file; safe on any thread.
    static Ref<TQXMLDocument> uncheckedXMLDocumentForTransaction_documentURL_configuration_url_wasCompressed_error(
        XMLTransaction* transaction, NSURL* documentURL, XMLConfiguration* configuration, Ref<NSURL>* outURL,
        bool* outWasCompressed, Ref<NSError>* outError);
    // Only for one of this graph's ordered transactions (error 10 otherwise).
    Ref<TQXMLDocument> xmlDocumentForTransaction_configuration_wasCompressed_appendingWarningsToArray_error(
        XMLTransaction* transaction, XMLConfiguration* configuration, bool* outWasCompressed, NSMutableArray* warnings,
        Ref<NSError>* outError);

    // One document of the transactions' contents, in application order. Starting at a root file
    // the merge stands for the whole history and is what applying it transaction by transaction
    // gives: deleted objects are gone, with what their cascading delete rules take along, and
    // references to them stay as written (a reader takes them for none). Otherwise it is
    // a partial merge that keeps each object's latest element, deletes last. The dictionary
    // records which transaction's element was taken for each identifier.
    static Ref<TQXMLDocument>
    mergedDocumentForTransactions_documentURL_configuration_wasCompressed_elementOrder_elementIDToTransaction_status_appendingWarningsToArray_error(
        NSArray* transactions, NSURL* documentURL, XMLConfiguration* configuration, bool* outWasCompressed,
        NSArray* elementOrder, NSMutableDictionary* elementIDToTransaction, XMLDataStoreStatus* status,
        NSMutableArray* warnings, Ref<NSError>* outError);
    // The same over the documents of a loader made for those transactions, which may have been
    // loading them for a while already.
    static Ref<TQXMLDocument> mergedDocumentFromLoader_transactions_documentURL_configuration_wasCompressed_elementIDToTransaction_status_error(
        XMLTransactionContentsLoader& loader, NSArray* transactions, NSURL* documentURL, XMLConfiguration* configuration,
        bool* outWasCompressed, NSMutableDictionary* elementIDToTransaction, XMLDataStoreStatus* status,
        Ref<NSError>* outError);
    Ref<TQXMLDocument>
    mergedXMLDocument_configuration_wasCompressed_elementOrder_elementIDToTransaction_status_appendingWarningsToArray(
        Ref<NSError>* outError, XMLConfiguration* configuration, bool* outWasCompressed, NSArray* elementOrder,
        NSMutableDictionary* elementIDToTransaction, XMLDataStoreStatus* status, NSMutableArray* warnings);

private:
    [[nodiscard]] bool buildWithDocumentURL_error(NSURL* documentURL, Ref<NSError>* outError);
    [[nodiscard]] bool registerListing_error(Ref<NSMutableArray>& candidateRoots, Ref<NSError>* outError);
    void registerTransaction(XMLTransaction* transaction);
    [[nodiscard]] bool chooseRootAndOrder_from_error(NSArray* candidateRoots, Ref<NSError>* outError);
    [[nodiscard]] bool traverseFromRoot_order_error(XMLTransaction* root, Ref<NSMutableArray>& order,
                                                    Ref<NSError>* outError) const;
    void classifyUntraversed(NSSet* reachableFromCandidates);
    bool hasDanglingInwardArc(XMLTransaction* transaction) const;
    Ref<NSSet> forwardClosureOfIdentifier(NSString* identifier) const;
    void fillUnreadable(Ref<NSError>* outError, NSString* suggestion) const;

    Ref<NSURL> _documentURL;
    Ref<TQSFileManager> _fileManager;
    Ref<NSArray> _unfilteredFileInfos;
    Ref<NSMutableArray> _transactions = NSMutableArray::array();
    Ref<NSMutableDictionary> _transactionsBySourceIdentifier = NSMutableDictionary::dictionary();
    Ref<NSMutableDictionary> _transactionsByDestinationIdentifier = NSMutableDictionary::dictionary();
    Ref<NSSet> _reachableTransactionIdentifiers;
    Ref<NSArray> _orderedTransactions;
    Ref<NSSet> _compactedTransactions;
    Ref<NSSet> _remainingToDeleteTransactions;
    Ref<NSSet> _disconnectedTransactions;
    Ref<NSString> _rootTransactionIdentifier;
    Ref<NSArray> _tailTransactions;
};
