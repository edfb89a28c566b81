/*
 * Saves the editing context's changes in two places: a transaction file in the document's folder
 * and the rows of the database cache. saveTransaction first takes in what others wrote to the
 * folder, then names the new transaction after the current tails, and then starts the cache save
 * with a hook that writes the file between the rows and the commit. The two places are kept in
 * step by that order: a failed write stops the commit, and a failed commit removes the file. The
 * hook and the did-save observer share _pendingOperationSet, and a successful save leaves the new
 * transaction in _lastWrittenTransactions as the sole tail.
 */
#include <sys/stat.h>

#include <mutex>

#include "file-store/TQSFileManager.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "model/TQMAttachment.h"
#include "model/TQMDataStoreOwner.h"
#include "model/TQMEditingContext.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "sync/XMLData/TransactionXMLExporter.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLDataStoreErrors.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace {

// A null path answers false. stat follows links, so a link that leads to a folder passes.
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
    // The static pointer owns one reference. It is given back here, after the last use of the old
    // date, and leakRef below hands over the reference for the new one.
    if (previous)
        previous->release();
    previous = Ref<NSDate>(date).leakRef();
    return date;
}

// Builds the operation set for saves that ran without a hook, such as a roll forward. The hook in
// saveTransaction keeps the change dictionary it was given, so comparing pointers is enough to
// tell that its set is already in place.
void XMLDataStore::_editingContextDidSave(NSNotification* notification) {
    NSDictionary* userInfo = notification->userInfo();
    // A save that wrote its transaction before its commit made the set from these very changes.
    if (_pendingOperationSet && userInfo && userInfo == _pendingOperationSetChanges)
        return;
    _pendingOperationSet = XMLOperationSet::initWithInsertedObjects_updatedObjects_deletedObjects(
        userInfo ? cast<NSSet>(userInfo->objectForKey(VYVInsertedObjectsKey)) : nullptr,
        userInfo ? cast<NSSet>(userInfo->objectForKey(VYVMateriallyUpdatedObjectsKey)) : nullptr,
        userInfo ? cast<NSSet>(userInfo->objectForKey(VYVDeletedObjectsKey)) : nullptr);
}

// The answer about material changes is read after the save, from the set that
// _editingContextDidSave left while the save's notification was being delivered. With no set it is
// false. A caller that does not need the answer passes null.
bool XMLDataStore::_saveToCacheWithDate_sortedTransactionIdentifiers_hadMaterialChanges_error(
    NSDate* date, NSArray* identifiers, bool* outHadMaterialChanges, Ref<NSError>* outError) {
    bool saved = _saveToCacheWithDate_sortedTransactionIdentifiers_beforeCommit_error(date, identifiers, nullptr, outError);
    if (outHadMaterialChanges)
        *outHadMaterialChanges = _pendingOperationSet && _pendingOperationSet->hasChanges();
    return saved;
}

bool XMLDataStore::_saveToCacheWithDate_sortedTransactionIdentifiers_beforeCommit_error(
    NSDate* date, NSArray* identifiers, VYVEditingContext::BeforeCommit beforeCommit, Ref<NSError>* outError) {
    // The identifiers go into the validator before the save begins, so that the save runs with the
    // cache already naming the transactions its rows will stand for.
    _setObject_forValidatorKey(identifiers, XMLDataStoreValidatorTailTransactionsKey);
    if (_nonretained_owner)
        _nonretained_owner->dataStore_startingLongOperation_automaticallyEnds(
            this, TQMLocalizedString(NS("Saving to Vornix cache")), false);
    bool saved = editingContext()->saveWithDate_beforeCommit_error(date, std::move(beforeCommit), outError);
    if (_nonretained_owner)
        _nonretained_owner->dataStoreFinishedLongOperation(this);
    return saved;
}

Ref<XMLTransaction> XMLDataStore::writeTransactionNamed_operationSet_attributes_error(NSString* fileName,
                                                                                    XMLOperationSet* operationSet,
                                                                                    NSDictionary* attributes,
                                                                                    Ref<NSError>* outError) {
    NSString* folder = fileURL()->path();
    Ref<NSString> path = stringByAppendingPathComponent(folder, fileName);
    Ref<NSURL> url = NSURL::fileURLWithPath(path);
    Ref<TransactionXMLExporter> exporter = make<TransactionXMLExporter>(operationSet, _configuration);
    exporter->setCompressesXML(_compressTransactions);
    exporter->setIncludesSummaries(_includeSummaries);
    // Obtained before the export, so that failing here returns before this method has written
    // anything.
    Ref<TQSFileManager> fileManager = TQSFileManager::fileManagerWithBaseURL_error(url, outError);
    if (!fileManager)
        return nullptr;
    // The exporter answers true once the zip and the folder it was renamed into are on disk.
    if (!exporter->writeToAbsoluteURL_attributes_error(url, attributes, outError)) {
        fillSaveError(outError, XMLDataStoreErrorCannotWriteTransaction,
                      NSString::stringWithFormat(TQMLocalizedString(NS("Error writing to \"%@\".")), path.get()));
        return nullptr;
    }
    struct stat info {};
    if (::stat(path->UTF8String().c_str(), &info) != 0) {
        fillSaveError(outError, XMLDataStoreErrorCannotWriteTransaction,
                      TQMLocalizedString(NS("Written transaction is missing.")));
        return nullptr;
    }
    // The result is made from the file found on disk and not from the names passed in, so a
    // transaction returned here is one that could be looked up again after writing.
    Ref<TQSFileInfo> fileInfo = fileManager->fileInfoAtURL_error(url, outError);
    if (!fileInfo)
        return nullptr;
    return XMLTransaction::initWithFileInfo_error(fileInfo, outError);
}

// A transaction written for a save that then failed to commit goes again, so that the log holds
// nothing the cache lacks.
void XMLDataStore::removeTransactionOfFailedSave(XMLTransaction* transaction) {
    Ref<NSString> path = stringByAppendingPathComponent(fileURL()->path(), transaction->fileName());
    Ref<NSError> error;
    // A failed removal is only logged: the save has already failed, and the caller is told about
    // that failure.
    if (!NSFileManager::defaultManager()->removeItemAtPath_error(path, &error))
        NSLog(NS("Unable to remove \"%@\" after the cache refused its changes: %@"), path.get(), toPropertyList(error));
}

bool XMLDataStore::saveTransaction(Ref<NSError>* outError) {
    VYVEditingContext* context = editingContext();
    if (!context->hasChanges())
        return true;
    Ref<NSURL> documentURL = fileURL();
    Ref<NSDictionary> attributes = _nonretained_owner->dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
        this, documentURL, false, documentURL, outError);
    if (!attributes)
        return false;
    NSString* folder = documentURL ? documentURL->path() : nullptr;
    // The folder must already be there. Saving into a document that was moved or deleted is
    // refused and does not create it afresh.
    if (!isFolderAtPath(folder)) {
        fillSaveError(outError, XMLDataStoreErrorCannotSave,
                      NSString::stringWithFormat(
                          TQMLocalizedString(NS("Attempt to write to document \"%@\" failed since it doesn't exist on disk.")),
                          folder));
        return false;
    }
    // _unreadableTransactions is null when the graph has no disconnected transactions, so testing
    // the pointer is enough. Once _writesPastUnreadableTransactions is set, saving goes on without
    // them.
    if (_unreadableTransactions && !_writesPastUnreadableTransactions) {
        XMLDataStoreFillError(
            outError, XMLDataStoreErrorUnreadableTransactions, NS("Some of the database cannot be read."),
            NSString::stringWithFormat(
                TQMLocalizedString(NS("%u changes follow a file that is missing. Nothing is saved until that file is "
                                      "back or you choose to go on without those changes.")),
                _unreadableTransactions->count()));
        return false;
    }
    // Declared outside the try block, so it lives until the method returns, through the catch
    // block as well.
    PendingOperationSetScope clearPending{this};
    Ref<XMLTransaction> written;
    try {
        // Comes before _lastWrittenTransactions is read below, so that tails taken in here are
        // named as sources of the new transaction.
        if (!_foldInTransactionsWrittenElsewhere_error(outError))
            return false;
        Ref<NSString> identifier = XMLTransaction::createTransactionIdentifier();
        Ref<NSDate> saveDate = _makeSaveDate();
        // Each current tail becomes a source. If two devices left the tails A and B, the new
        // transaction C names both, which joins the branches and leaves C as the one tail.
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
            // The file name is settled before the file exists, so new and changed attachments can
            // be told where their contents will be before the save that stores them starts. One
            // archive cache serves the whole loop.
            Ref<NSMutableDictionary> archiveCache = NSMutableDictionary::dictionary();
            Ref<NSSet> inserted = context->insertedObjects(), updated = context->updatedObjects();
            for (NSSet* changed : {inserted.get(), updated.get()})
                for (const id& object : *changed)
                    if (auto* attachment = cast<TQMAttachment>(object))
                        attachment->setContainingTransactionHint_withUnzipArchiveCache(fileName, archiveCache);
        }
        // The transaction is written inside the cache's save, after its rows and before its
        // commit: a save that cannot write its file leaves the cache as it was, and one whose
        // commit fails takes its file back. A crash between the file and the commit leaves a
        // log one transaction ahead of the cache, which the next open rolls forward.
        bool hadMaterialChanges = false;
        auto writeBeforeCommit = [&](NSDictionary* changes, Ref<NSError>* error) {
            Ref<XMLOperationSet> operations = XMLOperationSet::initWithInsertedObjects_updatedObjects_deletedObjects(
                cast<NSSet>(changes->objectForKey(VYVInsertedObjectsKey)),
                cast<NSSet>(changes->objectForKey(VYVMateriallyUpdatedObjectsKey)),
                cast<NSSet>(changes->objectForKey(VYVDeletedObjectsKey)));
            _pendingOperationSet = operations;
            _pendingOperationSetChanges = changes;
            hadMaterialChanges = operations->hasChanges();
            // Returning true without a file lets the cache commit changes that are not material,
            // since they have no place in the log.
            if (!hadMaterialChanges)
                return true;
            written = writeTransactionNamed_operationSet_attributes_error(fileName, operations, attributes, error);
            return written != nullptr;
        };
        if (!_saveToCacheWithDate_sortedTransactionIdentifiers_beforeCommit_error(
                saveDate, NSArray::arrayWithObjects({identifier}), writeBeforeCommit, outError)) {
            // If the hook failed, written is null and there is no file to take back. It is set
            // here when the file was written and the save failed afterwards.
            if (written)
                removeTransactionOfFailedSave(written);
            return false;
        }
        _clearPendingOperationSet();
        // No file was written, yet the save above recorded the new identifier as the cache's tail.
        // This second save puts the former tails back. Otherwise the next attach would find a
        // stored tail that the folder does not contain.
        if (!hadMaterialChanges)
            return _saveToCacheWithDate_sortedTransactionIdentifiers_hadMaterialChanges_error(
                saveDate, XMLTransactionGraph::sortedTransactionIdentifiers(sources), nullptr, outError);
        // The new transaction names all former tails as its sources, so it replaces the whole
        // list.
        _lastWrittenTransactions = NSArray::arrayWithObjects({written});
        // Despite its name, the count goes on rising with each transaction written after the
        // attach.
        ++_transactionCountDuringAttach;
        _noteFolderSeen();
        return true;
    } catch (const NSException& exception) {
        // An exception after the file was written is handled like a failed commit: the file goes,
        // and the caller gets false and an error in place of the exception. Exceptions of types
        // other than NSException pass through.
        if (written)
            removeTransactionOfFailedSave(written);
        fillSaveError(outError, XMLDataStoreErrorCannotSave,
                      NSString::stringWithFormat(TQMLocalizedString(NS("Exception while writing transaction: %@")),
                                                 exception.reason()));
        return false;
    }
}
