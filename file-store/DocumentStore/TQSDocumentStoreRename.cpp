// Renaming a document in place. The move runs under file coordination with the file item as
// the coordinator's presenter, and its outcome passes through the item's presenter queue, so the
// item hears of its new URL after the presenter callbacks already queued there.
#include <sys/stat.h>

#include <cerrno>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreMainThreadReference.h"
#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileSteps.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQPathExtensions.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSOperation.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/MobileCoreServices/UTType.h"

namespace {

// Renames a document's file on disk and then tells its item and the caller. The request works out
// the destination beside the source and, on the file access queue, refuses a name already in use.
// The coordinated step then moves the file, going through a temporary name when source and
// destination differ at most in letter case. Its result is captured by an operation on the item's
// presenter queue, which updates the item before it queues the caller's handler. The handler runs
// only when the caller gave both a handler and a completion queue.
bool namesSameFile(NSURL* handedOver, NSURL* expected) {
    Ref<NSString> handedPath = stringByStandardizingPath(handedOver->path());
    Ref<NSString> expectedPath = stringByStandardizingPath(expected->path());
    return stringByDeletingLastPathComponent(handedPath.get())->isEqualToString(stringByDeletingLastPathComponent(expectedPath.get()).get()) &&
           lastPathComponent(handedPath.get())->isEqualToString(lastPathComponent(expectedPath.get()).get());
}

// Adds the owner's write bit and keeps the other permission bits: 0444 becomes 0644. The mask
// 07777 strips the file type bits, which chmod does not take. Failures are only logged, because
// the rename itself is already done by then.
void addOwnerWritePermission(NSURL* url) {
    struct stat status;
    if (stat(url->path()->UTF8String().c_str(), &status) != 0) {
        NSLog(NS("Error getting attributes of \"%@\": %@"), url, toPropertyList(NSFileSystemError(errno, url->path(), false).get()).get());
        return;
    }
    if ((status.st_mode & S_IWUSR) == 0 && chmod(url->path()->UTF8String().c_str(), (status.st_mode & 07777) | S_IWUSR) != 0)
        NSLog(NS("Error setting attributes of \"%@\": %@"), url, toPropertyList(NSFileSystemError(errno, url->path(), true).get()).get());
}

}  // namespace

void TQSDocumentStore::renameFileItem_baseName_fileType_completionQueue_handler(TQSDocumentStoreFileItem* item,
                                                                                NSString* baseName, NSString* fileType,
                                                                                NSOperationQueue* completionQueue,
                                                                                URLHandler handler) {
    Ref<NSString> extension = UTTypeCopyPreferredTagWithClass(fileType, kUTTagClassFilenameExtension);
    if (!extension)
        KZRaiseAbstract(this, "renameFileItem:baseName:fileType:completionQueue:handler:");
    Ref<NSString> fileName = NSString::stringWithFormat(NS("%@.%@"), baseName, extension.get());
    Ref<NSURL> source = item->fileURL();
    // The destination URL has to say whether it names a folder, and a document may be one, so the
    // source is looked up on disk. When that fails the error is logged and the rename goes on as
    // for a plain file.
    struct stat status;
    bool isDirectory = false;
    if (stat(source->path()->UTF8String().c_str(), &status) == 0)
        isDirectory = S_ISDIR(status.st_mode);
    else
        NSLog(NS("Error checking if source URL %@ is a directory: %@"), source.get(),
              toPropertyList(NSFileSystemError(errno, source->path(), false).get()).get());
    // Only the last component changes; the document stays in its folder.
    Ref<NSURL> destination = NSURL::fileURLWithPath_isDirectory(
        stringByAppendingPathComponent(stringByDeletingLastPathComponent(source->path()).get(), fileName.get()).get(), isDirectory);
    Ref<TQSDocumentStoreScope> scope = scopeForFileURL(source.get());
    // The block runs after this method has returned, so the raw pointers are wrapped in owning
    // references for it.
    performAsynchronousFileAccessUsingBlock([self = TQSDocumentStoreMainThreadReference(this), item = Ref<TQSDocumentStoreFileItem>(item),
                                             baseName = Ref<NSString>(baseName), fileName, source, destination, scope,
                                             queue = Ref<NSOperationQueue>(completionQueue), handler] {
        // The document's own name is left out of the check; otherwise changing "report.txt" to
        // "Report.txt" would be refused because of the file being renamed.
        Ref<NSMutableSet> used = self->_copyCurrentlyUsedFileNames_ignoringFileURL(scope.get(), source.get());
        for (const id& name : *used)
            if (cast<NSString>(name.get())->localizedCaseInsensitiveCompare(fileName.get()) == NSOrderedSame) {
                if (handler && queue)
                    queue->addOperationWithBlock([handler, error = TQSDocumentStoreMakeError(TQSDocumentStoreNameTakenError, baseName.get())] {
                        handler(nullptr, error.get());
                    });
                return;
            }
        self->_performCoordinatedRenameOfFileItem_sourceURL_destinationURL_completionQueue_handler(
            item.get(), source.get(), destination.get(), queue.get(), handler);
    });
}

// Does the moves before it returns; only the reporting is left to the returned operation, which a
// caller can wait for.
Ref<NSOperation> TQSDocumentStore::_performCoordinatedRenameOfFileItem_sourceURL_destinationURL_completionQueue_handler(
    TQSDocumentStoreFileItem* item, NSURL* sourceURL, NSURL* destinationURL, NSOperationQueue* completionQueue,
    URLHandler handler) {
    // A coordinator does not call back the presenter it was created with, so the item gets no
    // notice of this move from it. The report block below delivers the new URL instead.
    auto coordinator = NSFileCoordinator::initWithFilePresenter(item);
    Ref<NSError> outcome;
    // One coordinated move that never replaces: a name taken since it was checked fails the move.
    auto move = [&](NSURL* from, NSURL* to) -> bool {
        bool moved = false;
        Ref<NSError> coordinationError;
        coordinator->coordinateWritingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
            from, NSFileCoordinatorWritingForMoving, to, NSFileCoordinatorWritingForReplacing, &coordinationError,
            [&](NSURL* newFrom, NSURL* newTo) {
                // The coordinator may hand over another URL if the file was moved while this write
                // waited its turn. Such a rename is dropped and reported as cancelled rather than
                // applied to a file in another place.
                if (!namesSameFile(newFrom, from)) {
                    outcome = TQSDocumentStoreUserCancelledError();
                    return;
                }
                if (!TQSDocumentStoreRenameNoReplace(newFrom->path()->UTF8String(), newTo->path()->UTF8String())) {
                    // The error number is turned into an error before anything else runs, since
                    // later calls may overwrite it.
                    outcome = NSFileSystemError(errno, newFrom->path(), true);
                    NSLog(NS("Error moving \"%@\" to \"%@\": %@"), newFrom, newTo, toPropertyList(outcome.get()).get());
                    return;
                }
                TQSDocumentStoreSyncFolder(stringByDeletingLastPathComponent(newTo->path())->UTF8String());
                // Announced only after the move has succeeded, so that other presenters of the
                // file follow it to its new URL.
                coordinator->itemAtURL_didMoveToURL(newFrom, newTo);
                moved = true;
            });
        // Coordination can fail without running the block at all, in which case its error is the
        // only one there is. An error set inside the block is more exact and is kept.
        if (coordinationError && !outcome)
            outcome = coordinationError;
        return moved;
    };

    Ref<NSURL> current = sourceURL;
    // Starts as true so that an ordinary rename, which needs no temporary name, goes straight to
    // the final move.
    bool moved = true;
    if (sourceURL->path()->localizedCaseInsensitiveCompare(destinationURL->path()) == NSOrderedSame) {
        // A name that differs only in letter case may be the same name to the file system: the
        // file steps aside to a free name first.
        Ref<NSString> name = lastPathComponent(sourceURL->path());
        Ref<NSString> baseName;
        NSInteger split = 0;
        splitName_andCounter(stringByDeletingPathExtension(name.get()).get(), &baseName, &split);
        NSUInteger counter = NSUInteger(split);
        // This lookup does not ignore the source, so the source's own name counts as taken. For
        // "report.txt" with no number split off, the plain name is passed over and the first
        // temporary name tried is "report 2.txt".
        Ref<NSURL> temporary = _availableURLInDirectoryAtURL_baseName_extension_counter_scope(
            NSURL::fileURLWithPath(stringByDeletingLastPathComponent(sourceURL->path()).get()).get(), baseName.get(),
            pathExtension(name.get()).get(), &counter, scopeForFileURL(sourceURL));
        moved = move(sourceURL, temporary.get());
        if (moved)
            current = temporary;
    }
    // Stays null unless the final move succeeds, and the report tells success from failure by that
    // alone.
    Ref<NSURL> newURL;
    if (moved && move(current.get(), destinationURL)) {
        newURL = destinationURL;
        addOwnerWritePermission(destinationURL);
    }

    Ref<NSBlockOperation> report = NSBlockOperation::blockOperationWithBlock(
        [item = Ref<TQSDocumentStoreFileItem>(item), newURL, outcome, queue = Ref<NSOperationQueue>(completionQueue), handler] {
            // The item takes its new URL before the handler is queued, so the handler finds the
            // item already up to date.
            if (newURL)
                item->presentedItemDidMoveToURL(newURL.get());
            else
                NSLog(NS("Error renaming %@: %@"), item->shortDescription().get(), toPropertyList(outcome.get()).get());
            if (handler && queue)
                queue->addOperationWithBlock([handler, newURL, outcome] { handler(newURL.get(), outcome.get()); });
        });
    item->presentedItemOperationQueue()->addOperation(report.get());
    return report;
}
