/*
 * Connects a document, which is a folder of transaction files, to a database cache of its
 * contents. Attaching tries the cheapest way first: it reuses a cache whose stored validator
 * matches the folder's transaction graph, rolls it forward if only the tails differ, and otherwise
 * builds a new cache from the files. _rootTransactionIdentifier marks the store as attached, and
 * _lastWrittenTransactions holds the tails the cache stands for, from which later roll forwards
 * and saves start. Failed steps reset the editing context so that half-read changes are not saved
 * as local edits. documentClosed ends the connection and deletes the cache if that was asked for.
 */
#include "sync/XMLData/XMLDataStore.h"

#include <sys/stat.h>

#include "file-store/Zip/YJUnzipArchive.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "foundation/XML/TQXMLIdentifier.h"
#include "model/TQMAttachment.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMDataStoreOwner.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModel.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSCompoundPredicate.h"
#include "platform/Foundation/NSComparisonPredicate.h"
#include "platform/Foundation/NSExpression.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSUndoManager.h"
#include "sync/XMLData/DocumentXMLImporter.h"
#include "sync/XMLData/XMLDataStoreErrors.h"
#include "sync/XMLData/XMLTransactionGraph.h"

VORN_DEFINE_CLASS(XMLDataStore, TQMDataStore)

namespace {

// lstat does not follow links, so a link whose target is gone still counts as existing and gets
// removed with the rest. A failure of any kind answers false, including a folder that may not be
// searched, so a caller that must tell the two apart has to look at errno itself.
bool fileExistsAtPath(NSString* path) {
    struct stat info {};
    return ::lstat(path->UTF8String().c_str(), &info) == 0;
}

// Turns the undo manager's registration off for a scope, however the scope ends.
class UndoRegistrationOff {
public:
    // A null undo manager is accepted, and the scope then does nothing.
    explicit UndoRegistrationOff(NSUndoManager* undoManager) : _undoManager(undoManager) {
        if (_undoManager)
            _undoManager->disableUndoRegistration();
    }
    ~UndoRegistrationOff() {
        if (_undoManager)
            _undoManager->enableUndoRegistration();
    }
    // Disabling and enabling are counted in pairs by the undo manager. A copy would enable twice
    // for one disable.
    UndoRegistrationOff(const UndoRegistrationOff&) = delete;
    UndoRegistrationOff& operator=(const UndoRegistrationOff&) = delete;

private:
    NSUndoManager* _undoManager;
};

// Takes the editing context's undo manager away for a scope and gives it back however the scope
// ends. A rebuild inserts every object of the document with undo registration off: without an
// undo manager the context keeps no snapshot of what each new object held, which only undo reads.
class UndoManagerSetAside {
public:
    explicit UndoManagerSetAside(VYVEditingContext* context)
        : _context(context), _undoManager(context->undoManager()) {
        if (_undoManager)
            _context->setUndoManager(nullptr);
    }
    ~UndoManagerSetAside() {
        if (_undoManager)
            _context->setUndoManager(_undoManager);
    }
    UndoManagerSetAside(const UndoManagerSetAside&) = delete;
    UndoManagerSetAside& operator=(const UndoManagerSetAside&) = delete;

private:
    // Not retained: the context has to outlive the scope.
    VYVEditingContext* _context;
    // Retained, because the context lets go of its undo manager while the scope lasts and might
    // have held the last reference.
    Ref<NSUndoManager> _undoManager;
};

// tailTransaction takes the last element of the stored list, so this order decides which of
// several tails it answers with.
Ref<NSArray> sortedByDateString(NSArray* transactions) {
    return transactions->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
        return static_cast<XMLTransaction*>(a)->compareByDateString(static_cast<XMLTransaction*>(b));
    });
}

// An unknown version becomes an empty string, because the result is stored as a value in the
// validator dictionary.
NSString* operatingSystemVersion() {
    TQVersionNumber* version = TQVersionNumber::userVisibleOperatingSystemVersionNumber();
    return version ? version->cleanVersionString() : NS("");
}

}  // namespace

Ref<XMLConfiguration> XMLDataStore::createConfigurationWithUnparsedText(bool unparsedText) {
    return XMLMakeTransactionContentsConfiguration(TQMModel(), unparsedText);
}

// Worked out once per process and kept for its lifetime. Without a bundle version a random
// identifier stands in. It stays the same while the process runs, but it does not match what an
// earlier launch stored, so caches from earlier launches are rebuilt and not trusted blindly.
NSString* XMLDataStore::applicationVersion() {
    static NSString* const version = [] {
        auto* bundleVersion = cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("CFBundleVersion")));
        return (bundleVersion ? Ref<NSString>(bundleVersion) : TQXMLCreateRandomIdentifier()).leakRef();
    }();
    return version;
}

XMLDataStore::XMLDataStore() = default;

XMLDataStore::~XMLDataStore() {
    // The observer's block captures this, so it must be gone before the object is.
    if (_observingSaves)
        NSNotificationCenter::defaultCenter()->removeObserver(this);
    // The configuration is reference counted and may live longer than this store, so it must not
    // keep pointing at the owner.
    if (_configuration)
        _configuration->setDelegate(nullptr);
}

// Compression starts on and summaries start off. Attaching can replace both with what the cache or
// the document says. The configuration is made only after the base class has been set up
// successfully.
bool XMLDataStore::initWithOwner_liveFetchClass(TQMDataStoreOwner* owner, Class* liveFetchClass) {
    _nonretained_owner = owner;
    _compressTransactions = true;
    _includeSummaries = false;
    if (!TQMDataStore::initWithOwner_liveFetchClass(owner, liveFetchClass))
        return false;
    _configuration = createConfiguration();
    // The cast gives null when the owner does not implement the delegate interface, and the
    // configuration then has no delegate.
    _configuration->setDelegate(dynamic_cast<XMLConfigurationDelegate*>(owner));
    return true;
}

// Names that parse as transaction file names are looked up in the document's folder. Other names,
// and a store with no document URL, go to the base class.
Ref<YJUnzipArchive> XMLDataStore::unzipArchiveForTransactionNamed_error(NSString* name, Ref<NSError>* outError) {
    XMLTransactionNameParts parts;
    Ref<NSURL> documentURL = fileURL();
    if (!documentURL || !XMLTransactionParseFileName(name, &parts, outError))
        return TQMConcreteDataStore::unzipArchiveForTransactionNamed_error(name, outError);
    return XMLTransactionGraph::unzipArchiveForTransactionURL_error(
        XMLTransaction::urlForTransactionNamed_relativeToDocumentURL(name, documentURL), outError);
}

// The choice is stored in the cache only while connected. One made earlier does not last through
// an attach: a reused cache supplies its own stored value, and a rebuild takes over whether the
// document's files were compressed.
void XMLDataStore::setCompressesTransactions(bool compress) {
    _compressTransactions = compress;
    if (isConnected())
        setObject_forMetadataKey(NSNumber::numberWithBool(compress), XMLDataStoreCompressesTransactionsKey);
}

// A choice made before attaching is written into a newly created cache, but a reused cache
// replaces it with its stored value.
void XMLDataStore::setIncludesSummaries(bool include) {
    _includeSummaries = include;
    if (isConnected())
        setObject_forMetadataKey(NSNumber::numberWithBool(include), XMLDataStoreIncludesSummariesKey);
}

// Gives a copy, so that a caller may keep it while saves and roll forwards replace the list. Null
// until the store has connected.
Ref<NSArray> XMLDataStore::lastWrittenTransactions() const {
    return _lastWrittenTransactions ? NSArray::arrayWithArray(_lastWrittenTransactions) : nullptr;
}

// With several tails this is the last one by date string. Null before connecting and when there
// are no tails.
XMLTransaction* XMLDataStore::tailTransaction() const {
    return _lastWrittenTransactions && _lastWrittenTransactions->count()
               ? static_cast<XMLTransaction*>(_lastWrittenTransactions->lastObject())
               : nullptr;
}

NSString* XMLDataStore::tailTransactionIdentifier() const {
    XMLTransaction* tail = tailTransaction();
    return tail ? tail->destinationIdentifier() : nullptr;
}

NSObject* XMLDataStore::_objectForValidatorKey(NSString* key) const {
    auto* validator = cast<NSDictionary>(objectForMetadataKey(XMLDataStoreCacheValidatorKey));
    return validator ? validator->objectForKey(key) : nullptr;
}

// Changes one entry by copying the stored dictionary and storing the copy whole, so the other
// entries survive and the old dictionary is left untouched. A null value removes the entry, which
// deleteCacheOnClose uses to make the validator fail.
void XMLDataStore::_setObject_forValidatorKey(NSObject* value, NSString* key) {
    auto* validator = cast<NSDictionary>(objectForMetadataKey(XMLDataStoreCacheValidatorKey));
    Ref<NSMutableDictionary> changed =
        validator ? NSMutableDictionary::dictionaryWithDictionary(validator) : NSMutableDictionary::dictionary();
    if (value)
        changed->setObject_forKey(value, key);
    else
        changed->removeObjectForKey(key);
    setObject_forMetadataKey(changed, XMLDataStoreCacheValidatorKey);
}

// The default store has one fixed cache path, whatever the root identifier. It can therefore come
// upon the cache of a different document there, which the root entry of the validator reveals.
// Other stores put the root identifier into the file name, so documents with different roots get
// separate files in the temporary directory.
Ref<NSString> XMLDataStore::_absoluteCachePathForDocumentWithRootTransaction_error(NSString* rootIdentifier,
                                                                                   Ref<NSError>* outError) {
    if (isDefaultDataStore()) {
        Ref<NSString> caches = ApplicationContainerPath(ApplicationContainerFolder::Caches);
        // An empty path counts as no path, since appending to it would yield a location relative
        // to the working directory.
        if (!caches || !caches->length()) {
            if (outError)
                *outError = nullptr;
            XMLDataStoreFillError(outError, XMLDataStoreErrorCacheLocation, NS("Unable to read document."),
                                  TQMLocalizedString(NS("Unable to locate the user's caches directory.")));
            return nullptr;
        }
        NSString* bundleIdentifier = NSBundle::mainBundle()->bundleIdentifier();
        Ref<NSString> folder = stringByAppendingPathComponent(
            caches, bundleIdentifier && bundleIdentifier->length() ? bundleIdentifier : NS("com.tarvelworks.Vornix.iPad"));
        return stringByAppendingPathComponent(folder, XMLDataStoreCacheFileName);
    }
    Ref<NSString> temporary = NSTemporaryDirectory();
    if (!temporary) {
        if (outError)
            *outError = nullptr;
        XMLDataStoreFillError(outError, XMLDataStoreErrorCacheLocation, NS("Unable to read document."),
                              TQMLocalizedString(NS("Unable to locate the user's caches directory.")));
        return nullptr;
    }
    Ref<NSString> folder = stringByAppendingPathComponent(temporary, NS("com.tarvelworks.Vornix.iPad"));
    return stringByAppendingPathComponent(
        folder, NSString::stringWithFormat(NS("%@-%@"), XMLDataStoreCacheFileName, rootIdentifier));
}

// Removes the database, the side files SQLite may leave beside it and the roll forward marker. A
// journal or log left behind could be taken by SQLite as belonging to a new database of the same
// name. Files that do not exist are skipped, so having nothing to remove is a success, and the
// first failure ends the loop. The database must not be connected at the time.
bool XMLDataStore::removeCacheFilesAtPath_error(NSString* path, Ref<NSError>* outError) {
    NSFileManager* files = NSFileManager::defaultManager();
    for (NSString* suffix : {NS(""), NS("-journal"), NS("-wal"), NS("-shm"), NS(".rolling_forward")}) {
        Ref<NSString> file = path->stringByAppendingString(suffix);
        if (fileExistsAtPath(file) && !files->removeItemAtPath_error(file, outError))
            return false;
    }
    return true;
}

// The marker sits beside the cache and not in the document, as it describes the state of this one
// cache. Null while not connected.
Ref<NSString> XMLDataStore::rollForwardMarkerPath() const {
    NSURL* url = connectedURL();
    return url ? url->path()->stringByAppendingFormat(NS(".%@"), XMLDataStoreRollForwardMarkerExtension) : nullptr;
}

// Describes the cache that would fit this graph, to be compared as a whole with the stored
// validator. The tails are sorted, so the order in which they were found does not matter. The
// entries must agree with those written by
// _createEmptyPersistentStoreWithRootTransaction_documentURL_error and by the cache save: an entry
// added on one side alone would make each attach rebuild.
Ref<NSDictionary> XMLDataStore::expectedValidatorForGraph(XMLTransactionGraph* graph) const {
    Ref<NSMutableDictionary> validator = NSMutableDictionary::dictionary();
    validator->setObject_forKey(graph->rootTransactionIdentifier(), XMLDataStoreValidatorRootTransactionKey);
    validator->setObject_forKey(graph->sortedTailTransactionIdentifiers(), XMLDataStoreValidatorTailTransactionsKey);
    validator->setObject_forKey(applicationVersion(), XMLDataStoreValidatorAppVersionKey);
    validator->setObject_forKey(operatingSystemVersion(), XMLDataStoreValidatorOSVersionKey);
    validator->setObject_forKey(NS("1"), XMLDataStoreValidatorObjectsVersionKey);
    return validator;
}

bool XMLDataStore::attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
    NSURL* documentURL, bool usingExistingCache, XMLDataStoreStatus* status, NSMutableArray* warnings,
    Ref<NSError>* outError) {
    try {
        return _locked_attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
            documentURL, usingExistingCache, status, warnings, outError);
    } catch (const NSException& exception) {
        // The exception is logged for its URL and passed on, not turned into an error.
        NSLog(NS("Exception raised while attaching to %@: %@"), documentURL->absoluteString(), exception.reason());
        throw;
    }
}

bool XMLDataStore::_locked_attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
    NSURL* documentURL, bool usingExistingCache, XMLDataStoreStatus* status, NSMutableArray* warnings,
    Ref<NSError>* outError) {
    // A root identifier means that a cache is in use. Attaching again would mix two documents in
    // one editing context, so it is refused.
    if (_rootTransactionIdentifier) {
        XMLDataStoreFillError(outError, XMLDataStoreErrorAlreadyAttached, NS("Unable to read document."),
                              NSString::stringWithFormat(TQMLocalizedString(NS(
                                                             "Attempted to attach to an existing file at %@ when "
                                                             "already attached elsewhere.")),
                                                         documentURL->path()));
        return false;
    }
    // Reading the document is not something the user did, so nothing done here may be undone
    // later.
    UndoRegistrationOff undoOff(undoManager());
    PendingOperationSetScope clearPending{this};

    Ref<DocumentXMLImporter> importer =
        DocumentXMLImporter::initWithEditingContext_configuration_absoluteURL_error(editingContext(), _configuration,
                                                                                    documentURL, outError);
    if (!importer)
        return false;
    _transactionCountDuringAttach = importer->transactionGraph()->transactionCount();
    // Noted before the choice between reuse and rebuild, because saveTransaction needs to know of
    // unreadable transactions in both cases.
    _noteUnreadableTransactionsOfGraph(importer->transactionGraph());
    // Failing to reuse the cache is not an error. The reasons are logged there, outError stays
    // untouched by that call, and the rebuild follows.
    if (usingExistingCache && _attachToExistingPersistentStoreWithImporter_documentURL_status(importer, documentURL, status))
        return true;
    // The contents are needed only for a rebuild, so this is not started when the cache could be
    // reused.
    importer->startLoadingContents();
    if (!_createEmptyPersistentStoreWithRootTransaction_documentURL_error(importer->transactionGraph()->rootTransactionIdentifier(),
                                                                          documentURL, outError))
        return false;
    return _rebuildWithImporter_status_warnings_error(importer, status, warnings, outError);
}

// Leaves null, not an empty array, when nothing is disconnected, since saveTransaction tests only
// the pointer. Called again after later roll forwards, it also clears the list once the missing
// file has come back.
void XMLDataStore::_noteUnreadableTransactionsOfGraph(XMLTransactionGraph* graph) {
    NSSet* disconnected = graph->disconnectedTransactions();
    if (!disconnected || disconnected->count() == 0) {
        _unreadableTransactions = nullptr;
        return;
    }
    _unreadableTransactions = disconnected->allObjects()->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
        return static_cast<XMLTransaction*>(a)->fileName()->compare(static_cast<XMLTransaction*>(b)->fileName());
    });
    NSLog(NS("%u transactions of %@ follow a missing one and cannot be read: %@"), _unreadableTransactions->count(),
          graph->documentURL(), _unreadableTransactions.get());
}

bool XMLDataStore::_rebuildWithImporter_status_warnings_error(DocumentXMLImporter* importer, XMLDataStoreStatus* status,
                                                              NSMutableArray* warnings, Ref<NSError>* outError) {
    {
        // The inner block ends before _didConnectWithTailTransactions, so the owner is told of the
        // connection with the undo manager back in place.
        UndoManagerSetAside noUndo(editingContext());
        if (!_readAndSaveWithImporter_status_warnings_error(importer, status, warnings, outError)) {
            // Drops the objects read so far, so that a later save cannot write part of a document
            // as if it were an edit.
            editingContext()->reset();
            return false;
        }
    }
    _didConnectWithTailTransactions(importer->transactionGraph()->tailTransactions());
    return true;
}

bool XMLDataStore::_readAndSaveWithImporter_status_warnings_error(DocumentXMLImporter* importer,
                                                                  XMLDataStoreStatus* status, NSMutableArray* warnings,
                                                                  Ref<NSError>* outError) {
    if (!importer->read_status_appendingWarningsToArray(outError, status, warnings))
        return false;
    Ref<NSMutableDictionary> archiveCache = NSMutableDictionary::dictionary();
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(model()->entityNamed(TQMAttachmentEntityName));
    Ref<NSMutableArray> attachments = editingContext()->executeFetchRequest_error(request, outError);
    if (!attachments)
        return false;
    // Each attachment is told which transaction holds its contents, by looking up its persistent
    // identifier in the importer. This has to precede the save below to be part of it.
    for (const id& object : *attachments) {
        auto* attachment = static_cast<TQMAttachment*>(object.get());
        attachment->setContainingTransactionHint_withUnzipArchiveCache(
            importer->transactionNameForIdentifier(attachment->persistentIdentifier()), archiveCache);
    }
    // Drops the archives gathered for the hints, which the save has no use for.
    archiveCache = nullptr;
    // The setting follows the document, so that new transactions are written like the ones just
    // read. It replaces the value stored when the empty cache was created.
    _compressTransactions = importer->wasCompressed();
    setObject_forMetadataKey(NSNumber::numberWithBool(_compressTransactions), XMLDataStoreCompressesTransactionsKey);
    // This save adds the tail identifiers, the last entry the validator needs. A rebuild that
    // stops earlier leaves a cache without them, which the next attach neither accepts nor rolls
    // forward.
    return _saveToCacheWithDate_sortedTransactionIdentifiers_hadMaterialChanges_error(
        _makeSaveDate(), importer->transactionGraph()->sortedTailTransactionIdentifiers(), nullptr, outError);
}

// Answers false whenever a rebuild is needed, with the reason in the log and not in an error. On
// success the store is fully connected. When a validator does not fit, the cache is disconnected
// and the root identifier cleared, so the rebuild can start afresh.
bool XMLDataStore::_attachToExistingPersistentStoreWithImporter_documentURL_status(DocumentXMLImporter* importer,
                                                                                   NSURL* documentURL,
                                                                                   XMLDataStoreStatus* status) {
    XMLTransactionGraph* graph = importer->transactionGraph();
    Ref<NSError> error;
    Ref<NSString> cachePath =
        _absoluteCachePathForDocumentWithRootTransaction_error(graph->rootTransactionIdentifier(), &error);
    if (!cachePath || !fileExistsAtPath(cachePath)) {
        NSLog(NS("No cache exists at %@ -- need to rebuild it."), cachePath.get());
        return false;
    }
    Ref<NSURL> cacheURL = NSURL::fileURLWithPath(cachePath);
    if (!connectToURL_error(cacheURL, &error)) {
        NSLog(NS("Unable to connect database to %@ -- need to rebuild it: %@"), cachePath.get(), toPropertyList(error));
        return false;
    }
    Ref<NSDictionary> expected = expectedValidatorForGraph(graph);
    // Set before the cache is known to be usable, and taken back below if it is not.
    _rootTransactionIdentifier = graph->rootTransactionIdentifier();
    auto* actual = cast<NSDictionary>(objectForMetadataKey(XMLDataStoreCacheValidatorKey));
    bool reusable = actual && actual->isEqual(expected);
    if (!reusable && actual) {
        Ref<NSMutableDictionary> actualOtherwise = NSMutableDictionary::dictionaryWithDictionary(actual);
        Ref<NSMutableDictionary> expectedOtherwise = NSMutableDictionary::dictionaryWithDictionary(expected);
        auto* storedTails = cast<NSArray>(actual->objectForKey(XMLDataStoreValidatorTailTransactionsKey));
        actualOtherwise->removeObjectForKey(XMLDataStoreValidatorTailTransactionsKey);
        expectedOtherwise->removeObjectForKey(XMLDataStoreValidatorTailTransactionsKey);
        // Only the tails may differ. If the cache stored the tail B and the graph now ends in D
        // with all else equal, the transactions after B are applied. If the application version
        // differs as well, the remaining entries are unequal and the cache is rebuilt. A cache
        // that lacks the tails entry cannot be rolled forward, as there is no starting point.
        if (storedTails && actualOtherwise->isEqual(expectedOtherwise)) {
            Ref<NSError> rollError;
            reusable = _attemptRollForwardWithGraph_fromIdentifiers_documentURL_status_error(graph, storedTails, documentURL,
                                                                                             status, &rollError);
            if (!reusable)
                NSLog(NS("Unable to roll the cache forward: %@"), toPropertyList(rollError));
        }
    }
    if (!reusable) {
        NSLog(NS("Need to rebuild SQLite cache for '%@'."), documentURL->path());
        NSLog(NS("Actual cache metadata is %@"), actual);
        NSLog(NS("Expected cache metadata is %@"), expected.get());
        // A half-applied roll forward must not reach the rebuilt cache as a local edit.
        editingContext()->reset();
        if (!disconnect(&error))
            NSLog(NS("Error removing persistent store for out-of-date cache: %@"), toPropertyList(error));
        _rootTransactionIdentifier = nullptr;
        return false;
    }
    auto* compresses = cast<NSNumber>(objectForMetadataKey(XMLDataStoreCompressesTransactionsKey));
    // A cache without the entry counts as compressing. The summaries setting below goes the other
    // way and counts as off, matching the defaults set on initialization.
    _compressTransactions = !compresses || compresses->boolValue();
    auto* summaries = cast<NSNumber>(objectForMetadataKey(XMLDataStoreIncludesSummariesKey));
    _includeSummaries = summaries && summaries->boolValue();
    _didConnectWithTailTransactions(graph->tailTransactions());
    return true;
}

// The order matters: the old database is disconnected before its files are removed, and these are
// gone before connecting creates a new one at the same path. Otherwise old rows or an old
// validator could end up in the new cache.
bool XMLDataStore::_createEmptyPersistentStoreWithRootTransaction_documentURL_error(NSString* rootIdentifier, NSURL*,
                                                                                   Ref<NSError>* outError) {
    Ref<NSString> cachePath = _absoluteCachePathForDocumentWithRootTransaction_error(rootIdentifier, outError);
    if (!cachePath)
        return false;
    if (isConnected() && !disconnect(outError))
        return false;
    if (!removeCacheFilesAtPath_error(cachePath, outError)) {
        XMLDataStoreFillError(outError, XMLDataStoreErrorCacheLocation, NS("Unable to save document."),
                              TQMLocalizedString(NS("Unable to remove pre-existing cache when trying to create new one.")));
        return false;
    }
    if (!NSFileManager::defaultManager()->createDirectoryAtPath_withIntermediateDirectories_attributes_error(
            stringByDeletingLastPathComponent(cachePath), true, nullptr, outError))
        return false;
    if (!connectToURL_error(NSURL::fileURLWithPath(cachePath), outError))
        return false;
    _rootTransactionIdentifier = rootIdentifier;
    _recached = true;
    // The tails entry is left out on purpose: the cache holds no objects yet. It is added by the
    // save that ends the rebuild, and until then the validator cannot match.
    _setObject_forValidatorKey(rootIdentifier, XMLDataStoreValidatorRootTransactionKey);
    _setObject_forValidatorKey(applicationVersion(), XMLDataStoreValidatorAppVersionKey);
    _setObject_forValidatorKey(operatingSystemVersion(), XMLDataStoreValidatorOSVersionKey);
    _setObject_forValidatorKey(NS("1"), XMLDataStoreValidatorObjectsVersionKey);
    setObject_forMetadataKey(NSNumber::numberWithBool(_compressTransactions), XMLDataStoreCompressesTransactionsKey);
    setObject_forMetadataKey(NSNumber::numberWithBool(_includeSummaries), XMLDataStoreIncludesSummariesKey);
    return true;
}

// Comes last in an attach, whether the cache was reused or rebuilt. Saves made during a first
// attach are therefore not seen by _editingContextDidSave. The owner is told at the very end, when
// the tails and the observer are in place.
void XMLDataStore::_didConnectWithTailTransactions(NSArray* tails) {
    _lastWrittenTransactions = sortedByDateString(tails);
    _noteFolderSeen();
    // Registers once, so that one save does not call the block twice. documentClosed clears the
    // flag again.
    if (!_observingSaves) {
        _observingSaves = true;
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this, [this](NSNotification* notification) { _editingContextDidSave(notification); },
            VYVEditingContextDidSaveNotification, editingContext());
    }
    if (_nonretained_owner)
        _nonretained_owner->dataStoreDidConnect(this);
}

// Reads the folder anew and applies what lies beyond the current tails. On failure it returns null
// and leaves the list of unreadable transactions as it was. On success the graph is returned for
// the caller to use.
Ref<XMLTransactionGraph> XMLDataStore::incorporateNewTransactionsFromDocumentURL_status_error(NSURL* documentURL,
                                                                                             XMLDataStoreStatus* status,
                                                                                             Ref<NSError>* outError) {
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(documentURL, outError);
    if (!graph)
        return nullptr;
    Ref<NSArray> applied = XMLTransactionGraph::sortedIdentifiersForTransactions(_lastWrittenTransactions);
    if (!_attemptRollForwardWithGraph_fromIdentifiers_documentURL_status_error(graph, applied, documentURL, status,
                                                                               outError))
        return nullptr;
    _noteUnreadableTransactionsOfGraph(graph);
    _noteFolderSeen();
    return graph;
}

// Applies the transactions that follow the given identifiers. The marker file exists from before
// the first change until after the save, so finding one at the start means that an earlier attempt
// did not finish. A failed attempt returns without removing it, and the next attempt then refuses
// and asks for a rebuild.
bool XMLDataStore::_attemptRollForwardWithGraph_fromIdentifiers_documentURL_status_error(XMLTransactionGraph* graph,
                                                                                         NSArray* identifiers,
                                                                                         NSURL* documentURL,
                                                                                         XMLDataStoreStatus* status,
                                                                                         Ref<NSError>* outError) {
    PendingOperationSetScope clearPending{this};
    Ref<NSArray> suffix = graph->orderedTransactionsSuffixToRollForwardFromTransactionIdentifiers(identifiers);
    // Null means that the graph cannot be reached by adding to the end, for instance because a new
    // transaction sorts before one already applied. An empty suffix is different: there is nothing
    // to apply, and the attempt succeeds.
    if (!suffix) {
        XMLDataStoreFillError(
            outError, XMLDataStoreErrorMustReopen,
            NS("In order to display changes from the server database, your local database needs to be reopened."),
            TQMLocalizedString(NS("Some recently synchronized changes happened before your most recent local change.")));
        return false;
    }
    Ref<NSString> marker = rollForwardMarkerPath();
    NSFileManager* files = NSFileManager::defaultManager();
    struct stat info {};
    // Only ENOENT proves that there is no marker. Any other lstat failure, such as a denied
    // permission, is treated like a marker that exists.
    bool markerUnknown = !marker || (::lstat(marker->UTF8String().c_str(), &info) != 0 && errno != ENOENT);
    if (markerUnknown || fileExistsAtPath(marker)) {
        NSLog(NS("Not attempting to incorporate transactions since \"%@\" exists or existence couldn't be determined; "
                 "will do full rebuild."),
              marker.get());
        Ref<NSError> removeError;
        // The old marker has done its work once this attempt is refused. Left in place, it would
        // block later attempts too.
        if (marker && fileExistsAtPath(marker) && !files->removeItemAtPath_error(marker, &removeError))
            NSLog(NS("Unable to remove \"%@\": %@"), marker.get(), toPropertyList(removeError));
        XMLDataStoreFillError(
            outError, XMLDataStoreErrorMustReopen,
            NS("In order to display changes from the server database, your local database needs to be reopened."),
            TQMLocalizedString(NS("The most recent attempt to incrementally incorporate changes failed.")));
        return false;
    }
    Ref<NSError> markerError;
    // Not being able to create the marker does not stop the roll forward. It only means that an
    // interruption would leave no trace.
    if (!NSData::data()->writeToFile_options_error(marker, 0, &markerError))
        NSLog(NS("Unable to create \"%@\": %@"), marker.get(), toPropertyList(markerError));
    VYVEditingContext* context = editingContext();
    context->setShouldSetSaveDates(false);
    // Turns save dates on again however the method ends, by return or by exception. It sets true
    // whatever the value was before.
    struct SaveDatesBack {
        VYVEditingContext* context;
        ~SaveDatesBack() { context->setShouldSetSaveDates(true); }
    } saveDatesBack{context};

    Ref<NSMutableSet> appliedTails = NSMutableSet::setWithArray(identifiers);
    if (!_applySuffix_graph_appliedTails_documentURL_status_error(suffix, graph, appliedTails, documentURL, status,
                                                                   outError)) {
        // Nothing half-applied may stay in the context to be saved later as a local edit.
        context->reset();
        return false;
    }
    XMLDataStoreReportProgress(status, 0.75);
    // During a first attach the list is still null, and _didConnectWithTailTransactions fills it
    // afterwards.
    if (_lastWrittenTransactions)
        _lastWrittenTransactions = sortedByDateString(graph->tailTransactions());
    // Posted while the marker still exists, so an exception thrown by an observer counts as an
    // unfinished attempt. It is also posted for an empty suffix, so observers must expect an empty
    // array.
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
        XMLDataStoreIncorporatedTransactionsNotification, this,
        NSDictionary::dictionaryWithObject_forKey(suffix, NS("transactions")));
    Ref<NSError> removeError;
    // If the marker cannot be removed, the changes are still in and the answer is true. The next
    // roll forward will then be refused and lead to a rebuild.
    if (!files->removeItemAtPath_error(marker, &removeError))
        NSLog(NS("Unable to remove \"%@\": %@"), marker.get(), toPropertyList(removeError));
    return true;
}

// Merges the suffix into one document, imports it into the editing context and saves the result
// with the new tails. It does not clean up after a failure: the caller resets the context.
bool XMLDataStore::_applySuffix_graph_appliedTails_documentURL_status_error(NSArray* suffix, XMLTransactionGraph* graph,
                                                                            NSMutableSet* appliedTails,
                                                                            NSURL* documentURL,
                                                                            XMLDataStoreStatus* status,
                                                                            Ref<NSError>* outError) {
    NSUInteger count = suffix->count();
    if (count == 0)
        return true;
    // One transaction goes through the merge too, so that rolling forward reads a transaction by
    // the rules a rebuild reads it by: every element names its object, and deletes come after
    // the elements that may still refer to what they delete.
    Ref<NSMutableDictionary> elementIDToTransaction = NSMutableDictionary::dictionary();
    Ref<TQXMLDocument> merged = XMLTransactionGraph::
        mergedDocumentForTransactions_documentURL_configuration_wasCompressed_elementOrder_elementIDToTransaction_status_appendingWarningsToArray_error(
            suffix, documentURL, _configuration, nullptr, _configuration->elementNames(), elementIDToTransaction, status,
            nullptr, outError);
    if (!merged)
        return false;
    VYVEditingContext* context = editingContext();
    auto* last = static_cast<XMLTransaction*>(suffix->lastObject());
    Ref<TransactionXMLImporter> importer = make<TransactionXMLImporter>(context, _configuration, last->fileName());
    if (!importer->readXMLDocument_fileURL_error(merged, documentURL, outError))
        return false;
    Ref<NSMutableDictionary> archiveCache = NSMutableDictionary::dictionary();
    Ref<NSSet> inserted = context->insertedObjects(), updated = context->updatedObjects();
    // Attachments without an entry in the dictionary keep the hint they had.
    for (NSSet* changed : {inserted.get(), updated.get()})
        for (const id& object : *changed)
            if (auto* attachment = cast<TQMAttachment>(object))
                if (auto* transaction =
                        cast<XMLTransaction>(elementIDToTransaction->objectForKey(attachment->persistentIdentifier())))
                    attachment->setContainingTransactionHint_withUnzipArchiveCache(transaction->fileName(), archiveCache);
    Ref<NSArray> tails;
    // For one transaction the new tails follow from the old: with the tails A and B, a transaction
    // from A to C leaves B and C, and one that joins A and B into C leaves only C. For several,
    // the graph's own tails are taken.
    if (count == 1) {
        for (const id& source : *last->sourceIdentifiers())
            appliedTails->removeObject(source);
        appliedTails->addObject(last->destinationIdentifier());
        tails = XMLTransactionGraph::sortedTransactionIdentifiers(appliedTails->allObjects());
    } else {
        tails = graph->sortedTailTransactionIdentifiers();
    }
    if (!_saveToCacheWithDate_sortedTransactionIdentifiers_hadMaterialChanges_error(_makeSaveDate(), tails, nullptr,
                                                                                    outError))
        return false;
    // The save may have left an operation set through _editingContextDidSave. These changes came
    // from files already in the log, so the set must not pass for local work.
    _clearPendingOperationSet();
    return true;
}

// Repairs tasks that would show up nowhere, starts the elapsed date controllers and saves what
// either of them changed. Undo registration is off, so the user cannot undo the repair. Problems
// are logged and do not stop the document from opening.
void XMLDataStore::performPostConnectionUpdates() {
    UndoRegistrationOff undoOff(undoManager());
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(model()->entityNamed(TQMTaskEntityName));
    auto isNull = [](NSString* key) {
        return NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
            NSExpression::expressionForKeyPath(key), NSExpression::expressionForConstantValue(NSNull::null()),
            NSDirectPredicateModifier, NSEqualToPredicateOperatorType, 0);
    };
    Ref<NSPredicate> notInInbox = NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
        NSExpression::expressionForKeyPath(TQMInInboxKey),
        NSExpression::expressionForConstantValue(NSNumber::numberWithBool(false)), NSDirectPredicateModifier,
        NSEqualToPredicateOperatorType, 0);
    // All three conditions must hold: a task with a parent, one with project info or one already
    // in the inbox has its place and is left alone.
    request->setPredicate(NSCompoundPredicate::andPredicateWithSubpredicates(
        NSArray::arrayWithObjects({isNull(TQMParentKey), isNull(TQMProjectInfoKey), notInInbox})));
    request->setReason(NS("looking for tasks to rescue"));
    Ref<NSError> error;
    Ref<NSMutableArray> orphans = editingContext()->executeFetchRequest_error(request, &error);
    // Null means that the fetch failed, an empty array that there was nothing to rescue. The
    // remaining steps run in both cases.
    if (!orphans) {
        NSLog(NS("Error looking for orphaned tasks: %@"), toPropertyList(error));
    } else if (orphans->count()) {
        for (const id& task : *orphans)
            task->setValue_forKey(NSNumber::numberWithBool(true), TQMInInboxKey);
        NSLog(NS("Moved %u tasks to the inbox (no parent, not a project root, not in the inbox): %@"),
              orphans->count(), orphans.get());
    }
    caches()->startTaskElapsedDateControllers();
    // Has the context register the changes just made, so that the hasChanges test after it counts
    // them.
    editingContext()->processPendingChanges();
    if (editingContext()->hasChanges() && !saveTransaction(&error)) {
        NSLog(NS("Error saving after updating task elapsed date controllers: %@"), toPropertyList(error));
        // Changes that could not be saved are dropped, so that they do not slip into the user's
        // next save.
        editingContext()->reset();
    }
}

// Called when several transactions were replaced by one new root. Attachments whose hints name a
// replaced file are moved to the new one. If that fails, the cache may still point at files that
// were replaced, so it is given up and rebuilt at the next attach.
bool XMLDataStore::synchronizerCompactedTransactionsNamed_intoTransactionNamed_error(NSArray* replacedNames,
                                                                                     NSString* newRootName,
                                                                                     Ref<NSError>* outError) {
    NSUInteger replaced = replacedNames ? replacedNames->count() : 0;
    // The replaced files go and one new file comes: from 10 transactions with 4 replaced, 10 + 1 -
    // 4 leaves 7. The comparison comes before the subtraction because the numbers are unsigned:
    // with 3 counted and 5 replaced, 4 > 6 is false and the count becomes 1 where it would
    // otherwise wrap around.
    _transactionCountDuringAttach =
        _transactionCountDuringAttach + 1 > replaced + 1 ? _transactionCountDuringAttach + 1 - replaced : 1;
    if (!TQMAttachment::attachmentsWithTransactionHints_movedToTransactionHint_dataStore_error(replacedNames, newRootName,
                                                                                             this, outError)) {
        deleteCacheOnClose();
        return false;
    }
    return true;
}

// Makes the cache useless for the next attach as well as marking it for deletion, in case the
// process ends before documentClosed can remove the files.
void XMLDataStore::deleteCacheOnClose() {
    _deleteCacheOnClose = true;
    Ref<NSError> error;
    // Takes the committed validator away at once. An attach that finds no validator rebuilds
    // without trying to roll forward.
    if (database() && isConnected() && !database()->deleteCommittedMetadataForKey_error(XMLDataStoreCacheValidatorKey, &error))
        NSLog(NS("Error deleting cache validator record: %@"), toPropertyList(error));
    // Later saves still write the validator with their tails. Without its objects version entry it
    // stays unequal to the expected one, even with the tails set aside, so those saves cannot make
    // the cache valid again.
    _setObject_forValidatorKey(nullptr, XMLDataStoreValidatorObjectsVersionKey);
}

// The URL is fetched first, while the store is still connected. The observer goes before
// invalidate, and the files are removed after it, when the store has finished with the database. A
// failed deletion is only logged.
void XMLDataStore::documentClosed() {
    Ref<NSURL> cacheURL = connectedURL();
    if (_observingSaves) {
        NSNotificationCenter::defaultCenter()->removeObserver(this);
        _observingSaves = false;
    }
    invalidate();
    if (_deleteCacheOnClose && cacheURL) {
        Ref<NSError> error;
        if (!removeCacheFilesAtPath_error(cacheURL->path(), &error)) {
            NSLog(NS("Unable to delete cache at '%@'"), cacheURL->path());
            NSLog(NS("Error: %@"), toPropertyList(error));
        }
    }
}

Ref<NSMutableDictionary> XMLDataStore::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQMDataStore::debugDictionary();
    // Entries that are still null are left out, since a dictionary cannot hold null values.
    if (_rootTransactionIdentifier)
        dictionary->setObject_forKey(_rootTransactionIdentifier, NS("_rootTransactionIdentifier"));
    if (_lastWrittenTransactions)
        dictionary->setObject_forKey(_lastWrittenTransactions, NS("_lastWrittenTransactions"));
    dictionary->setObject_forKey(NSNumber::numberWithUnsignedInt(_transactionCountDuringAttach),
                                 NS("_transactionCountDuringAttach"));
    return dictionary;
}
