// Writing a new document folder: the root transaction is written into a staging folder beside the
// target, which is renamed into place only once the root is on disk, and never over anything that
// is there: a failure or a crash leaves no package without a root under the target name.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "file-store/TQSFileManager.h"
#include "model/TQMAttachment.h"
#include "model/TQMDataStoreOwner.h"
#include "model/TQMEditingContext.h"
#include "model/TQMErrors.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "sync/XMLData/DocumentCacheXMLExporter.h"
#include "sync/XMLData/DocumentMergeXMLExporter.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLSyncToDisk.h"

namespace {

// The number counts within TQMModelErrorDomain only. XMLDataErrorBadTransactionDate is 9 too, in
// another domain, so a caller has to compare the domain along with the code.
constexpr NSInteger kUnableToSaveDocument = 9;

// The description is an English key and is localized here, while the suggestion goes in as given:
// callers localize it themselves, or pass text such as a URL that has no translation.
void fillDocumentError(Ref<NSError>* outError, NSString* description, NSString* suggestion) {
    KZFillError(outError, TQMModelErrorDomain, kUnableToSaveDocument,
                {{NSLocalizedDescriptionKey, TQMLocalizedString(description)},
                 {NSLocalizedRecoverySuggestionErrorKey, suggestion}});
}

void fillPOSIXError(Ref<NSError>* outError, int code, NSString* path) {
    KZFillError(outError, NSPOSIXErrorDomain, code, {{NSFilePathErrorKey, path}});
}

// A folder of its own beside the target, removed again unless it was moved into place.
class StagingFolder {
public:
    // An empty _path means that the folder was never made or has been moved to the target, so
    // there is nothing to remove. The error_code form is used because a destructor must not throw.
    ~StagingFolder() {
        if (!_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(_path, ignored);
        }
    }

    // A private folder, then given the owner's attributes.
    bool createBeside(NSString* target, NSDictionary* attributes, Ref<NSError>* outError) {
        Ref<NSString> parent = stringByDeletingLastPathComponent(target);
        if (!NSFileManager::defaultManager()->createDirectoryAtPath_withIntermediateDirectories_attributes_error(
                parent, true, nullptr, outError))
            return false;
        // The folder is made in the target's own parent because a rename cannot cross file
        // systems. For /docs/New.vornix the pattern is /docs/.New.vornix.staging-XXXXXX; mkdtemp
        // replaces the six X in place, which is why it gets the string's own buffer, and creates
        // the folder with access for its owner only.
        std::string pattern = std::string(parent->UTF8String()) + "/." +
                              std::string(lastPathComponent(target)->UTF8String()) + ".staging-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            fillPOSIXError(outError, errno, target);
            return false;
        }
        // Recorded before the attributes are set, so that the destructor removes the folder if
        // setting them fails.
        _path = pattern;
        _parent = parent->UTF8String();
        return !attributes || attributes->count() == 0 ||
               NSFileManager::defaultManager()->setAttributes_ofItemAtPath_error(attributes, path(), outError);
    }

    Ref<NSString> path() const { return NSString::stringWithUTF8String(_path); }

    // Moves the folder to the target unless something is there; then the move is made durable.
    bool moveTo(NSString* target, Ref<NSError>* outError) {
        // The entry of the root file inside the staging folder has to reach the disk before the
        // target name exists; otherwise a crash could leave the renamed package empty.
        if (!XMLSyncPathToDisk(_path, O_RDONLY | O_DIRECTORY, outError))
            return false;
        // With RENAME_NOREPLACE the check and the move are one step, so nothing can appear at the
        // target in between. A plain rename would replace an empty folder there without complaint.
        if (::renameat2(AT_FDCWD, _path.c_str(), AT_FDCWD, target->UTF8String().c_str(), RENAME_NOREPLACE) != 0) {
            // Kept at once, since the calls that build the error may change errno.
            int failure = errno;
            if (failure == EEXIST)
                fillDocumentError(outError, NS("Unable to save document."),
                                  NSString::stringWithFormat(
                                      TQMLocalizedString(NS("Attempt to write document to \"%@\" failed since there is "
                                                            "already a file located there.")),
                                      target));
            else
                fillPOSIXError(outError, failure, target);
            return false;
        }
        // The staged name is gone after the rename, so the destructor is told to leave it alone.
        // Syncing the parent then puts the rename itself on disk.
        _path.clear();
        return XMLSyncPathToDisk(_parent, O_RDONLY | O_DIRECTORY, outError);
    }

private:
    std::string _path;
    std::string _parent;
};

}  // namespace

// Checks the state of the store, stages a single root transaction, moves it into place and then
// adopts it as the store's tail. A new document is written from the editing context and gets fresh
// identifiers; an export is merged from the transactions of the open document and keeps its root
// and tail identifiers.
bool XMLDataStore::writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(
    NSURL* url, bool exporting, NSURL* originalContentsURL, Ref<NSError>* outError) {
    // Root identifier and tails together tell whether the store has a document: a new one needs
    // both absent, an export needs both present.
    bool hasTails = _lastWrittenTransactions && _lastWrittenTransactions->count() > 0;
    if (!exporting && (_rootTransactionIdentifier || hasTails || originalContentsURL)) {
        fillDocumentError(outError, NS("Unable to save document."),
                          TQMLocalizedString(NS("Attempt to save-as-new on a document that has already been saved.")));
        return false;
    }
    if (exporting && (!originalContentsURL || !_rootTransactionIdentifier || !hasTails)) {
        fillDocumentError(outError, NS("Unable to save document."),
                          TQMLocalizedString(NS("Attempt to save-as-copy on a document that has not already been saved")));
        return false;
    }
    // The merge exporter is given the document's URL and not the editing context, so changes that
    // are still pending would be missing from the copy.
    if (exporting && editingContext()->hasChanges()) {
        fillDocumentError(outError, NS("Unable to export while there are pending changes."),
                          TQMLocalizedString(NS("Unable to export while there are pending changes.")));
        return false;
    }
    if (!url || !url->isFileURL()) {
        fillDocumentError(outError, NS("Unable to save document."), url ? url->absoluteString() : nullptr);
        return false;
    }
    NSString* targetPath = url->path();
    // Null means that the owner failed and filled the error; an empty dictionary is a valid answer
    // and sets no attributes on the folder.
    Ref<NSDictionary> attributes = _nonretained_owner->dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
        this, url, exporting, originalContentsURL, outError);
    if (!attributes)
        return false;
    // The checks above guarantee that a new document has no root identifier yet. It has to be set
    // up here because the file name below is built from _rootTransactionIdentifier.
    if (!exporting) {
        Ref<NSString> root = XMLTransaction::createTransactionIdentifier();
        if (!_createEmptyPersistentStoreWithRootTransaction_documentURL_error(root, url, outError))
            return false;
    }
    StagingFolder staging;
    if (!staging.createBeside(targetPath, attributes, outError))
        return false;

    Ref<NSString> destination;
    Ref<NSString> dateString;
    Ref<NSDate> saveDate;
    // The copy ends at the same point of the history as the original. For a root ROOT and a tail
    // d1 its only file becomes 00000000000000=ROOT+d1.zip, so later transactions that name d1 as
    // parent fit the copy as well.
    if (exporting) {
        XMLTransaction* tail = tailTransaction();
        destination = tail->destinationIdentifier();
        dateString = tail->dateString();
    } else {
        destination = XMLTransaction::createTransactionIdentifier();
        saveDate = _makeSaveDate();
        dateString = XMLTransaction::stringForTransactionDate(saveDate);
    }
    Ref<NSString> fileName =
        XMLTransaction::transactionFileNameForSourceIdentifiers_destinationIdentifier_rootIdentifier_dateString_error(
            NSArray::arrayWithObjects({_rootTransactionIdentifier}), destination, _rootTransactionIdentifier, dateString,
            outError);
    if (!fileName)
        return false;

    Ref<XMLExporter> exporter;
    if (exporting) {
        Ref<DocumentMergeXMLExporter> merge =
            DocumentMergeXMLExporter::initWithDocumentURL_configuration_error(fileURL(), _configuration, outError);
        if (!merge)
            return false;
        exporter = Ref<XMLExporter>(merge.get());
    } else {
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(VYVEntity_VYVEditingContext::entityForName_inEditingContext(TQMAttachmentEntityName, editingContext()));
        Ref<NSMutableArray> attachments = editingContext()->executeFetchRequest_error(request, outError);
        if (!attachments)
            return false;
        Ref<NSMutableDictionary> archiveCache = NSMutableDictionary::dictionary();
        // The attachments learn the name of the transaction that will contain them before the
        // cache is saved. One unzip cache is shared by the whole loop.
        for (const id& attachment : *attachments)
            static_cast<TQMAttachment*>(attachment.get())->setContainingTransactionHint_withUnzipArchiveCache(fileName,
                                                                                                            archiveCache);
        // The cache is saved under the new tail identifier before the export, because the exporter
        // below reads from the editing context.
        if (!_saveToCacheWithDate_sortedTransactionIdentifiers_hadMaterialChanges_error(
                saveDate, NSArray::arrayWithObjects({destination}), nullptr, outError)) {
            _clearPendingOperationSet();
            return false;
        }
        exporter = Ref<XMLExporter>(make<DocumentCacheXMLExporter>(editingContext(), _configuration).get());
    }
    exporter->setCompressesXML(_compressTransactions);
    exporter->setIncludesSummaries(_includeSummaries);
    Ref<NSString> stagedRoot = stringByAppendingPathComponent(staging.path(), fileName);
    // The root is written completely inside the staging folder before the move is tried. On
    // failure of either step the staging folder goes when this method returns, and the pending
    // operations of the cache save are dropped.
    if (!exporter->writeToAbsoluteURL_attributes_error(NSURL::fileURLWithPath(stagedRoot), attributes, outError) ||
        !staging.moveTo(targetPath, outError)) {
        _clearPendingOperationSet();
        return false;
    }

    // The transaction is built from the file at its final place, since the staged path no longer
    // exists.
    Ref<NSURL> rootURL = NSURL::fileURLWithPath(stringByAppendingPathComponent(targetPath, fileName));
    Ref<TQSFileManager> fileManager = TQSFileManager::fileManagerWithBaseURL_error(rootURL, outError);
    Ref<TQSFileInfo> fileInfo = fileManager ? fileManager->fileInfoAtURL_error(rootURL, outError) : nullptr;
    Ref<XMLTransaction> transaction = fileInfo ? XMLTransaction::initWithFileInfo_error(fileInfo, outError) : nullptr;
    _clearPendingOperationSet();
    if (!transaction)
        return false;
    // After an export the store only swaps its tail for the copy's transaction, which has the same
    // destination identifier. A new document connects for the first time and goes through the full
    // connection step.
    if (hasTails)
        _lastWrittenTransactions = NSArray::arrayWithObjects({transaction});
    else
        _didConnectWithTailTransactions(NSArray::arrayWithObjects({transaction}));
    return _lastWrittenTransactions && _lastWrittenTransactions->count() > 0;
}
