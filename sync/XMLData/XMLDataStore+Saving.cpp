#include <sys/stat.h>

#include <mutex>

#include "file-store/TQSFileManager.h"
#include "model/TQMAttachment.h"
#include "model/TQMDataStoreOwner.h"
#include "model/TQMEditingContext.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "sync/XMLData/TransactionXMLExporter.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLDataStoreErrors.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace {

bool isFolderAtPath(NSString* path) {
    struct stat info {};
    return path && ::stat(path->UTF8String().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void fillSaveError(Ref<NSError>* outError, XMLDataStoreErrorCode code, NSString* suggestion) {
    XMLDataStoreFillError(outError, code, NS("Unable to save change."), suggestion);
}

}  // namespace

Ref<NSDate> XMLDataStore::_makeSaveDate() {
    static std::mutex lock;
    static NSDate* previous = nullptr;
    std::lock_guard guard(lock);
    // Two saves never share a date, and each is later than the last. A clock that has not moved
    // since the last save (a coarse or a stopped one, as under test) would never give another:
    // step past the last date instead of waiting for it.
    Ref<NSDate> date = NSDate::date();
    if (previous && date->timeIntervalSinceReferenceDate() <= previous->timeIntervalSinceReferenceDate())
        date = previous->dateByAddingTimeInterval(0.001);
    if (previous)
        previous->release();
    previous = Ref<NSDate>(date).leakRef();
    return date;
}

void XMLDataStore::_editingContextDidSave(NSNotification* notification) {
    NSDictionary* userInfo = notification->userInfo();
    _pendingOperationSet = XMLOperationSet::initWithInsertedObjects_updatedObjects_deletedObjects(
        userInfo ? cast<NSSet>(userInfo->objectForKey(VYVInsertedObjectsKey)) : nullptr,
        userInfo ? cast<NSSet>(userInfo->objectForKey(VYVMateriallyUpdatedObjectsKey)) : nullptr,
        userInfo ? cast<NSSet>(userInfo->objectForKey(VYVDeletedObjectsKey)) : nullptr);
}

bool XMLDataStore::_saveToCacheWithDate_sortedTransactionIdentifiers_hadMaterialChanges_error(
    NSDate* date, NSArray* identifiers, bool* outHadMaterialChanges, Ref<NSError>* outError) {
    _setObject_forValidatorKey(identifiers, XMLDataStoreValidatorTailTransactionsKey);
    if (_nonretained_owner)
        _nonretained_owner->dataStore_startingLongOperation_automaticallyEnds(
            this, TQMLocalizedString(NS("Saving to Vornix cache")), false);
    bool saved = editingContext()->saveWithDate_error(date, outError);
    if (outHadMaterialChanges)
        *outHadMaterialChanges = _pendingOperationSet && _pendingOperationSet->hasChanges();
    if (_nonretained_owner)
        _nonretained_owner->dataStoreFinishedLongOperation(this);
    return saved;
}

bool XMLDataStore::writeTransactionNamed_operationSet_attributes_error(NSString* fileName, XMLOperationSet* operationSet,
                                                                       NSDictionary* attributes,
                                                                       Ref<NSError>* outError) {
    NSString* folder = fileURL()->path();
    Ref<NSString> path = stringByAppendingPathComponent(folder, fileName);
    Ref<NSURL> url = NSURL::fileURLWithPath(path);
    Ref<TransactionXMLExporter> exporter = make<TransactionXMLExporter>(operationSet, _configuration);
    exporter->setCompressesXML(_compressTransactions);
    exporter->setIncludesSummaries(_includeSummaries);
    Ref<TQSFileManager> fileManager = TQSFileManager::fileManagerWithBaseURL_error(url, outError);
    if (!fileManager)
        return false;
    // The exporter answers true once the zip and the folder it was renamed into are on disk.
    if (!exporter->writeToAbsoluteURL_attributes_error(url, attributes, outError)) {
        fillSaveError(outError, XMLDataStoreErrorCannotWriteTransaction,
                      NSString::stringWithFormat(TQMLocalizedString(NS("Error writing to \"%@\".")), path.get()));
        return false;
    }
    struct stat info {};
    if (::stat(path->UTF8String().c_str(), &info) != 0) {
        fillSaveError(outError, XMLDataStoreErrorCannotWriteTransaction,
                      TQMLocalizedString(NS("Written transaction is missing.")));
        return false;
    }
    Ref<TQSFileInfo> fileInfo = fileManager->fileInfoAtURL_error(url, outError);
    if (!fileInfo)
        return false;
    Ref<XMLTransaction> transaction = XMLTransaction::initWithFileInfo_error(fileInfo, outError);
    if (!transaction)
        return false;
    _lastWrittenTransactions = NSArray::arrayWithObjects({transaction});
    ++_transactionCountDuringAttach;
    return true;
}

bool XMLDataStore::saveTransaction(Ref<NSError>* outError) {
    VYVEditingContext* context = editingContext();
    if (!context->hasChanges() && !_unwrittenOperationSet)
        return true;
    Ref<NSURL> documentURL = fileURL();
    Ref<NSDictionary> attributes = _nonretained_owner->dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
        this, documentURL, false, documentURL, outError);
    if (!attributes)
        return false;
    NSString* folder = documentURL ? documentURL->path() : nullptr;
    if (!isFolderAtPath(folder)) {
        fillSaveError(outError, XMLDataStoreErrorCannotSave,
                      NSString::stringWithFormat(
                          TQMLocalizedString(NS("Attempt to write to document \"%@\" failed since it doesn't exist on disk.")),
                          folder));
        return false;
    }
    PendingOperationSetScope clearPending{this};
    try {
        Ref<NSString> identifier = XMLTransaction::createTransactionIdentifier();
        Ref<NSDate> saveDate = _makeSaveDate();
        Ref<NSMutableArray> sources = NSMutableArray::array();
        if (_lastWrittenTransactions)
            for (const id& tail : *_lastWrittenTransactions)
                sources->addObject(static_cast<XMLTransaction*>(tail.get())->destinationIdentifier());
        Ref<NSString> fileName =
            XMLTransaction::transactionFileNameForSourceIdentifiers_destinationIdentifier_rootIdentifier_dateString_error(
                sources, identifier, _rootTransactionIdentifier, XMLTransaction::stringForTransactionDate(saveDate),
                outError);
        if (!fileName)
            return false;
        {
            Ref<NSMutableDictionary> archiveCache = NSMutableDictionary::dictionary();
            Ref<NSSet> inserted = context->insertedObjects(), updated = context->updatedObjects();
            for (NSSet* changed : {inserted.get(), updated.get()})
                for (const id& object : *changed)
                    if (auto* attachment = cast<TQMAttachment>(object))
                        attachment->setContainingTransactionHint_withUnzipArchiveCache(fileName, archiveCache);
        }
        // The cache names the new transaction as its only tail before the file exists: a crash
        // or failure before the file is written leaves a tail the log lacks, so a reopen rebuilds
        // from the log instead of trusting changes the log does not hold.
        bool hadMaterialChanges = false;
        if (!_saveToCacheWithDate_sortedTransactionIdentifiers_hadMaterialChanges_error(
                saveDate, NSArray::arrayWithObjects({identifier}), &hadMaterialChanges, outError))
            return false;
        Ref<XMLOperationSet> toWrite = _unwrittenOperationSet
                                           ? _unwrittenOperationSet->operationSetByAppendingOperations(_pendingOperationSet)
                                           : _pendingOperationSet;
        _clearPendingOperationSet();
        if (!toWrite || !toWrite->hasChanges()) {
            _unwrittenOperationSet = nullptr;
            return _saveToCacheWithDate_sortedTransactionIdentifiers_hadMaterialChanges_error(
                saveDate, XMLTransactionGraph::sortedTransactionIdentifiers(sources), nullptr, outError);
        }
        // Kept until a transaction holds them, so that the next save writes them too.
        _unwrittenOperationSet = toWrite;
        if (!writeTransactionNamed_operationSet_attributes_error(fileName, toWrite, attributes, outError))
            return false;
        _unwrittenOperationSet = nullptr;
        return true;
    } catch (const NSException& exception) {
        fillSaveError(outError, XMLDataStoreErrorCannotSave,
                      NSString::stringWithFormat(TQMLocalizedString(NS("Exception while writing transaction: %@")),
                                                 exception.reason()));
        return false;
    }
}
