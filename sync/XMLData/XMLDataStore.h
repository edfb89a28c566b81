#pragma once
// The open document: a folder of transaction files (the log) with a SQLite cache of the state
// they produce. The store decides whether the cache can be reused, rolls it forward over
// transactions it has not seen, or rebuilds it from the whole log; each save writes the cache
// and a new transaction that becomes the log's only tail. Used by one thread at a time, the one
// that owns its editing context; only the unique save date is shared, under a lock.
#include <time.h>

#include "model/TQMConcreteDataStore.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreConfiguration.h"
#include "object-database/VYVEditingContext.h"
#include "platform/Foundation/NSMutableArray.h"
#include "sync/XMLData/XMLConfiguration.h"
#include "sync/XMLData/XMLDataStoreStatus.h"
#include "sync/XMLData/XMLOperationSet.h"
#include "sync/XMLData/XMLTransaction.h"

class DocumentXMLImporter;
class NSNotification;
class XMLTransactionGraph;

// The cache's validator and the flags recorded beside it in the database's metadata.
inline constexpr NSString* XMLDataStoreCacheValidatorKey = NS("com.tarvelworks.vornix.cache.validator");
inline constexpr NSString* XMLDataStoreCompressesTransactionsKey = NS("com.tarvelworks.vornix.compresses_transactions");
inline constexpr NSString* XMLDataStoreIncludesSummariesKey = NS("com.tarvelworks.vornix.includes_summaries");
inline constexpr NSString* XMLDataStoreValidatorRootTransactionKey = NS("root_transaction");
inline constexpr NSString* XMLDataStoreValidatorTailTransactionsKey = NS("tail_transactions");
inline constexpr NSString* XMLDataStoreValidatorAppVersionKey = NS("app_version");
inline constexpr NSString* XMLDataStoreValidatorOSVersionKey = NS("os_version");
inline constexpr NSString* XMLDataStoreValidatorObjectsVersionKey = NS("tarvel_data_objects_version");
inline constexpr NSString* XMLDataStoreCacheFileName = NS("VornixDatabase2");
inline constexpr NSString* XMLDataStoreRollForwardMarkerExtension = NS("rolling_forward");
// Posted from the store after a roll forward, with the applied transactions under "transactions".
inline constexpr NSString* XMLDataStoreIncorporatedTransactionsNotification =
    NS("XMLDataStoreIncorporatedTransactionsNotification");

class XMLDataStore : public TQMDataStore, public TQMConcreteDataStore, public TQMDataStoreConfiguration {
    VORN_DECLARE_CLASS(XMLDataStore)
public:
    static Ref<XMLConfiguration> createConfigurationWithUnparsedText(bool unparsedText);
    static Ref<XMLConfiguration> createConfiguration() { return createConfigurationWithUnparsedText(true); }
    // The version that caches are validated against: the main bundle's, else a fresh identifier
    // so that no existing cache matches. Read once.
    static NSString* applicationVersion();

    XMLDataStore();
    ~XMLDataStore() override;
    // Keeps the owner without owning it; false when the model cannot be loaded.
    [[nodiscard]] bool initWithOwner_liveFetchClass(TQMDataStoreOwner* owner, Class* liveFetchClass);

    TQMDataStoreOwner* owner() override { return _nonretained_owner; }
    TQMDataStoreConfiguration* configuration() override { return this; }
    XMLConfiguration* xmlConfiguration() const { return _configuration; }
    bool compressesTransactions() override { return _compressTransactions; }
    TQXMLWhitespaceBehavior* whitespaceBehavior() override { return _configuration->whitespaceBehavior(); }
    TQXMLWhitespaceBehavior* compressedWhitespaceBehavior() override {
        return _configuration->compressedWhitespaceBehavior();
    }
    // The zip of a transaction of the document folder; a name outside the transaction grammar
    // opens nothing.
    Ref<YJUnzipArchive> unzipArchiveForTransactionNamed_error(NSString* name, Ref<NSError>* outError) override;

    NSString* rootTransactionIdentifier() const { return _rootTransactionIdentifier; }
    NSUInteger transactionCountDuringAttach() const { return _transactionCountDuringAttach; }
    bool includesSummaries() const { return _includeSummaries; }
    bool recached() const { return _recached; }
    void setCompressesTransactions(bool compress);
    void setIncludesSummaries(bool include);
    // The transactions of the folder that no history from the root reaches (a file missing before
    // them), by file name; null when the whole log was read. The store writes no transaction
    // while there are any, unless told to go on without them: sync may still bring the missing
    // file, and a save would make them a dead branch for good.
    NSArray* unreadableTransactions() const { return _unreadableTransactions; }
    bool writesPastUnreadableTransactions() const { return _writesPastUnreadableTransactions; }
    void setWritesPastUnreadableTransactions(bool writes) { _writesPastUnreadableTransactions = writes; }
    Ref<NSArray> lastWrittenTransactions() const;
    XMLTransaction* tailTransaction() const;
    NSString* tailTransactionIdentifier() const;

    NSObject* _objectForValidatorKey(NSString* key) const;
    void _setObject_forValidatorKey(NSObject* value, NSString* key);

    // The cache file of a document with that root: in the application's Caches folder for the
    // default store, else in the temporary folder under the root's name.
    Ref<NSString> _absoluteCachePathForDocumentWithRootTransaction_error(NSString* rootIdentifier,
                                                                         Ref<NSError>* outError);
    // Removes a cache file together with its journal, write-ahead log, shared memory and
    // roll-forward marker, so that no stale journal rolls into a later file of that name and no
    // old marker refuses the new cache's first roll forward. Missing files are no failure.
    [[nodiscard]] static bool removeCacheFilesAtPath_error(NSString* path, Ref<NSError>* outError);

    // Opening.
    [[nodiscard]] bool attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
        NSURL* documentURL, bool usingExistingCache, XMLDataStoreStatus* status, NSMutableArray* warnings,
        Ref<NSError>* outError);
    // Rolls the cache forward over what the folder's history adds to the store's tails; the new
    // graph, or null with the error.
    Ref<XMLTransactionGraph> incorporateNewTransactionsFromDocumentURL_status_error(NSURL* documentURL,
                                                                                    XMLDataStoreStatus* status,
                                                                                    Ref<NSError>* outError);
    void performPostConnectionUpdates();

    // Sync and closing.
    [[nodiscard]] bool synchronizerCompactedTransactionsNamed_intoTransactionNamed_error(NSArray* replacedNames,
                                                                                        NSString* newRootName,
                                                                                        Ref<NSError>* outError);
    void deleteCacheOnClose();
    void documentClosed();

    // Saving.
    [[nodiscard]] bool saveTransaction(Ref<NSError>* outError);
    static Ref<NSDate> _makeSaveDate();
    [[nodiscard]] bool _saveToCacheWithDate_sortedTransactionIdentifiers_hadMaterialChanges_error(
        NSDate* date, NSArray* identifiers, bool* outHadMaterialChanges, Ref<NSError>* outError);
    void _editingContextDidSave(NSNotification* notification);
    void _clearPendingOperationSet() {
        _pendingOperationSet = nullptr;
        _pendingOperationSetChanges = nullptr;
    }

    // Whole documents. A new document folder holding one root transaction: the store becomes it,
    // or (exporting) a compact copy of the store's document that continues its history.
    [[nodiscard]] bool writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(
        NSURL* url, bool exporting, NSURL* originalContentsURL, Ref<NSError>* outError);
    [[nodiscard]] bool finishedWritingNewDocumentToURL_error(NSURL*, Ref<NSError>*) { return true; }
    // Reads another document into the editing context with new identifiers and fresh dates: its
    // top-level folders go to the index among the sibling folders, its top-level contexts likewise,
    // its inbox items after the inbox. Saving is the caller's. A failed import leaves none of the
    // document's objects behind.
    [[nodiscard]] bool
    importContentsOfURL_sectionsContainer_sectionsChildIndex_existingSectionSiblings_contextsContainer_contextsChildIndex_existingContextSiblings_appendingWarningsToArray_error(
        NSURL* url, NSObject* sectionsContainer, NSUInteger sectionsChildIndex, NSArray* existingSectionSiblings,
        NSObject* contextsContainer, NSUInteger contextsChildIndex, NSArray* existingContextSiblings,
        NSMutableArray* warnings, Ref<NSError>* outError);

    Ref<NSMutableDictionary> debugDictionary() override;

private:
    // Clears the pending operation set however the scope ends.
    struct PendingOperationSetScope {
        XMLDataStore* store;
        ~PendingOperationSetScope() { store->_clearPendingOperationSet(); }
    };

    [[nodiscard]] bool _locked_attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
        NSURL* documentURL, bool usingExistingCache, XMLDataStoreStatus* status, NSMutableArray* warnings,
        Ref<NSError>* outError);
    [[nodiscard]] bool _createEmptyPersistentStoreWithRootTransaction_documentURL_error(NSString* rootIdentifier,
                                                                                       NSURL* documentURL,
                                                                                       Ref<NSError>* outError);
    bool _attachToExistingPersistentStoreWithImporter_documentURL_status(DocumentXMLImporter* importer,
                                                                          NSURL* documentURL,
                                                                          XMLDataStoreStatus* status);
    [[nodiscard]] bool _rebuildWithImporter_status_warnings_error(DocumentXMLImporter* importer,
                                                                  XMLDataStoreStatus* status, NSMutableArray* warnings,
                                                                  Ref<NSError>* outError);
    // Reads the whole log into the empty cache and saves it; the context is left to the caller.
    [[nodiscard]] bool _readAndSaveWithImporter_status_warnings_error(DocumentXMLImporter* importer,
                                                                      XMLDataStoreStatus* status,
                                                                      NSMutableArray* warnings, Ref<NSError>* outError);
    [[nodiscard]] bool _attemptRollForwardWithGraph_fromIdentifiers_documentURL_status_error(
        XMLTransactionGraph* graph, NSArray* identifiers, NSURL* documentURL, XMLDataStoreStatus* status,
        Ref<NSError>* outError);
    [[nodiscard]] bool _applySuffix_graph_appliedTails_documentURL_status_error(NSArray* suffix,
                                                                                 XMLTransactionGraph* graph,
                                                                                 NSMutableSet* appliedTails,
                                                                                 NSURL* documentURL,
                                                                                 XMLDataStoreStatus* status,
                                                                                 Ref<NSError>* outError);
    void _didConnectWithTailTransactions(NSArray* tails);
    void _noteUnreadableTransactionsOfGraph(XMLTransactionGraph* graph);
    Ref<NSDictionary> expectedValidatorForGraph(XMLTransactionGraph* graph) const;
    Ref<NSString> rollForwardMarkerPath() const;
    // The cache save with a step of the caller's between its rows and its commit.
    [[nodiscard]] bool _saveToCacheWithDate_sortedTransactionIdentifiers_beforeCommit_error(
        NSDate* date, NSArray* identifiers, VYVEditingContext::BeforeCommit beforeCommit, Ref<NSError>* outError);
    // The written transaction, or null with the error.
    Ref<XMLTransaction> writeTransactionNamed_operationSet_attributes_error(NSString* fileName,
                                                                          XMLOperationSet* operationSet,
                                                                          NSDictionary* attributes,
                                                                          Ref<NSError>* outError);
    void removeTransactionOfFailedSave(XMLTransaction* transaction);
    // Before a save: rolls the cache forward over transactions that another copy wrote after this
    // store's tails and puts this store's unsaved changes back on top (XMLDataStore+FoldIn.cpp).
    [[nodiscard]] bool _foldInTransactionsWrittenElsewhere_error(Ref<NSError>* outError);
    // Whether the document folder changed since this store last wrote or read it.
    bool _folderChangedSinceLastSeen();
    void _noteFolderSeen();

    TQMDataStoreOwner* _nonretained_owner = nullptr;
    Ref<XMLConfiguration> _configuration;
    Ref<NSString> _rootTransactionIdentifier;
    Ref<NSArray> _lastWrittenTransactions;
    Ref<XMLOperationSet> _pendingOperationSet;
    // The changes the pending set was made from, when a save made it before its commit.
    Ref<NSDictionary> _pendingOperationSetChanges;
    Ref<NSArray> _unreadableTransactions;
    struct timespec _folderSeen {};
    bool _writesPastUnreadableTransactions = false;
    NSUInteger _transactionCountDuringAttach = 0;
    bool _compressTransactions = true;
    bool _includeSummaries = false;
    bool _deleteCacheOnClose = false;
    bool _recached = false;
    bool _observingSaves = false;
};
