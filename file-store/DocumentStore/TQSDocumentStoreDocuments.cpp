// Adding, moving and deleting documents. File work runs on the serial queue under file
// coordination; results are registered and answered on the main thread.
#include <sys/stat.h>

#include <cerrno>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreMainThreadReference.h"
#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileSteps.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/FileTypes/TQUTI.h"
#include "foundation/OpenStepExtensions/NSString+TQPathExtensions.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"

namespace {

// Adds, moves and deletes documents on disk and brings the store's item sets in line with added
// and moved files. Adding and moving share one path: settle the scope, queue the file work, choose
// a destination name, rename into place under coordination, then return to the main queue to
// register the result and answer. A name is only a guess until the rename succeeds, because
// another writer may take it first, so the renames refuse to overwrite and the loops around them
// deal with a taken name. Deleting answers with an error or null and does not touch the item sets
// here.
std::string documentPath(NSString* path) { return path->UTF8String(); }
std::string documentPath(NSURL* url) { return documentPath(url->path()); }

Ref<NSURL> fileURLOfPath(const std::string& path) { return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()); }

Ref<NSError> systemError(int errorNumber, const std::string& path) {
    return NSFileSystemError(errorNumber, NSString::stringWithUTF8String(path).get(), true);
}

// Null when the file cannot be examined, for instance because it has gone again since it was
// written.
Ref<NSDate> modificationDate(NSURL* url) {
    struct stat status;
    if (stat(documentPath(url).c_str(), &status) != 0)
        return nullptr;
    // Whole seconds and nanoseconds are joined: 100 s and 500000000 ns give 100.5.
    return NSDate::dateWithTimeIntervalSince1970(double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) * 1e-9);
}

TQSDocumentStore::ItemHandler loggingUnlessGiven(TQSDocumentStore::ItemHandler handler, NSURL* source) {
    if (handler)
        return handler;
    return [source = Ref<NSURL>(source)](TQSDocumentStoreFileItem*, NSError* error) {
        if (error)
            NSLog(NS("Error adding document from %@: %@"), source.get(), toPropertyList(error).get());
    };
}

// The name's base and counter ("Report 3" gives "Report" and 3) for the unique-name algorithm.
void splitFileName(NSString* fileName, Ref<NSString>* baseName, NSUInteger* counter) {
    NSInteger split = 0;
    splitName_andCounter(stringByDeletingPathExtension(fileName).get(), baseName, &split);
    *counter = NSUInteger(split);
}

}  // namespace

// Changes the item sets and notifies their observers, so callers post it to the main queue. The
// handler is called exactly once, before this returns.
void TQSDocumentStore::_registerFileAtURL_ubiquitous_completion(NSURL* url, bool ubiquitous, const ItemHandler& handler) {
    Ref<NSDate> date = modificationDate(url);
    Ref<TQSDocumentStoreFileItem> existing = fileItemWithURL(url);
    // An item already known for this URL is kept and only gets the new date, so its identity
    // survives a replaced document. One that is being deleted is not reused: a fresh item takes
    // its place below.
    if (existing && !existing->isBeingDeleted()) {
        existing->setDate(date.get());
        handler(existing.get(), nullptr);
        return;
    }
    Ref<TQSDocumentStoreFileItem> item = _newFileItemForURL_date(url, date.get());
    if (item) {
        if (ubiquitous)
            item->_updateUbiquitousItemWithMetadataItem_modificationDate(nullptr, date.get());
        else
            item->_updateLocalItemWithModificationDate(date.get());
    }
    // Removes or adds one item in both sets, with the change announced before and after each
    // mutation as key-value observing requires. A mutation outside the two calls would leave
    // observers with a stale set.
    auto changeSets = [&](TQSDocumentStoreFileItem* changed, NSKeyValueSetMutationKind kind) {
        Ref<NSSet> objects = NSSet::setWithObject(changed);
        for (NSString* key : {NS("fileItems"), NS("topLevelItems")}) {
            NSMutableSet* set = key == NS("fileItems") ? _fileItems.get() : _topLevelItems.get();
            willChangeValueForKey_withSetMutation_usingObjects(key, kind, objects.get());
            if (kind == NSKeyValueMinusSetMutation)
                set->removeObject(changed);
            else
                set->addObject(changed);
            didChangeValueForKey_withSetMutation_usingObjects(key, kind, objects.get());
        }
    };
    // The old item leaves both sets before it is invalidated, so the sets do not hold an
    // invalidated item.
    if (existing) {
        changeSets(existing.get(), NSKeyValueMinusSetMutation);
        existing->_invalidateAfterWriter();
    }
    if (item)
        changeSets(item.get(), NSKeyValueUnionSetMutation);
    handler(item.get(), nullptr);
}

// Without a base name, the copy's name is taken from the source's last path component.
void TQSDocumentStore::addDocumentWithScope_inFolderNamed_fromURL_option_completionHandler(TQSDocumentStoreScope* scope,
                                                                                           NSString* folderName,
                                                                                           NSURL* fromURL, NSInteger option,
                                                                                           ItemHandler handler) {
    addDocumentWithScope_inFolderNamed_baseName_fromURL_option_completionHandler(scope, folderName, nullptr, fromURL, option,
                                                                                 std::move(handler));
}

void TQSDocumentStore::addDocumentWithScope_inFolderNamed_baseName_fromURL_option_completionHandler(
    TQSDocumentStoreScope* scope, NSString* folderName, NSString* baseName, NSURL* fromURL, NSInteger option,
    ItemHandler handler) {
    // Done before the checks, so that an early refusal is logged too when the caller gave no
    // handler.
    handler = loggingUnlessGiven(std::move(handler), fromURL);
    Class* itemClass = _nonretained_delegate ? _nonretained_delegate->documentStore_fileItemClassForURL(this, fromURL) : nullptr;
    Ref<NSString> type = TQUTIForFileURL(fromURL, nullptr);
    // Without a delegate the item class is null, which ends this test before the delegate is used.
    // A refusal here calls the handler at once, before any file work is queued.
    if (!type || !itemClass || !_nonretained_delegate->documentStore_canViewFileTypeWithIdentifier(this, type.get())) {
        handler(nullptr, TQSDocumentStoreMakeError(TQSDocumentStoreCannotAddError).get());
        return;
    }
    // A scope without a documents folder has nowhere to put the file, so the default scope stands
    // in for it.
    if (!scope || !scope->documentsURL(nullptr))
        scope = _defaultScope();
    // The block outlives this call, so it takes references to what arrived as plain pointers.
    performAsynchronousFileAccessUsingBlock([self = TQSDocumentStoreMainThreadReference(this), scope = Ref<TQSDocumentStoreScope>(scope),
                                             folderName = Ref<NSString>(folderName), baseName = Ref<NSString>(baseName),
                                             source = Ref<NSURL>(fromURL), option, handler] {
        Ref<NSError> error;
        bool ignored = false;
        Ref<NSURL> destination = self->_addCopyOfURL_scope_folderName_baseName_option_added_error(
            source.get(), scope.get(), folderName.get(), baseName.get(), option, &ignored, &error);
        // Registration needs the main queue. An ignored option reaches the handler with neither
        // item nor error, which sets it apart from a failure.
        NSOperationQueue::mainQueue()->addOperationWithBlock([self, destination, ignored, error, scope, handler] {
            if (destination)
                self->_registerFileAtURL_ubiquitous_completion(destination.get(), scope->isUbiquitous(), handler);
            else
                handler(nullptr, ignored ? nullptr : error.get());
        });
    });
}

// Null with ignored set when the option names no way of adding (nothing done, nothing to report).
Ref<NSURL> TQSDocumentStore::_addCopyOfURL_scope_folderName_baseName_option_added_error(
    NSURL* source, TQSDocumentStoreScope* scope, NSString* folderName, NSString* baseName, NSInteger option,
    bool* outIgnored, Ref<NSError>* outError) {
    if (option != TQSDocumentStoreAddKeepingName && option != TQSDocumentStoreAddReplacingExisting &&
        option != TQSDocumentStoreAddWithUniqueName) {
        *outIgnored = true;
        return nullptr;
    }
    Ref<NSString> extension = pathExtension(source->path());
    // A given base name replaces only the name and keeps the source's extension: "Plan" with
    // Note.vdoc gives "Plan.vdoc".
    Ref<NSString> fileName = baseName ? NSString::stringWithFormat(NS("%@.%@"), baseName, extension.get())
                                      : lastPathComponent(source->path());
    Ref<NSString> base;
    NSUInteger counter = 0;
    if (option == TQSDocumentStoreAddWithUniqueName) {
        // "Report 3.vdoc" gives "Report" and 3. Both are kept outside the block because the retry
        // there goes on from the same counter.
        splitFileName(fileName.get(), &base, &counter);
        fileName = _availableFileNameWithBaseName_extension_counter_scope(base.get(), extension.get(), &counter, scope);
    }
    Ref<NSURL> destination = _urlForScope_folderName_fileName_error(scope, folderName, fileName.get(), outError);
    if (!destination)
        return nullptr;

    Ref<NSError> stepError;
    auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
    // The accessor runs before this call returns, so it can capture locals by reference. It may be
    // handed URLs other than those passed in, which is why it works from its own two.
    coordinator->coordinateReadingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
        source, 0, destination.get(), NSFileCoordinatorWritingForReplacing, &stepError, [&](NSURL* readURL, NSURL* writeURL) {
            std::string folder = documentPath(stringByDeletingLastPathComponent(writeURL->path()).get());
            // The copy is staged for the destination's folder because a rename works only within
            // one file system. The slow part, copying, is thus over before the final name is
            // touched.
            std::string staged = TQSDocumentStoreStageCopy(documentPath(readURL), folder, documentPath(lastPathComponent(writeURL->path()).get()));
            if (staged.empty()) {
                stepError = systemError(errno, documentPath(readURL));
                NSLog(NS("Error copying %@ to %@: %@"), readURL, writeURL, toPropertyList(stepError.get()).get());
                return;
            }
            std::string target = documentPath(writeURL);
            for (;;) {
                // Replacing swaps the staged copy with the old document in one step, so a crash
                // leaves one of the two under the name; the old one then goes with the staging folder.
                if (option == TQSDocumentStoreAddReplacingExisting && TQSDocumentStoreRenameExchange(staged, target))
                    break;
                // Reached when replacing only if the exchange failed. ENOENT then means there was
                // no old document to swap with, so a plain rename will do. After any other errno
                // the rename is skipped and that errno is the one reported.
                if ((option != TQSDocumentStoreAddReplacingExisting || errno == ENOENT) &&
                    TQSDocumentStoreRenameNoReplace(staged, target))
                    break;
                // Saved at once, since later calls may change errno.
                int failure = errno;
                // With the keep-name option a taken name is an error for the caller. When
                // replacing, the document appeared between the failed exchange and the rename, so
                // the next round tries the exchange again.
                if (failure == EEXIST && option != TQSDocumentStoreAddKeepingName) {
                    // Taken since the names were read: replace it after all, or take the next free name.
                    if (option == TQSDocumentStoreAddWithUniqueName) {
                        // The shared counter moves the search on. With "Report 3.vdoc" just taken,
                        // the target becomes the next free name in the same folder.
                        Ref<NSString> next = _availableFileNameWithBaseName_extension_counter_scope(base.get(), extension.get(),
                                                                                                  &counter, scope);
                        target = folder + "/" + next->UTF8String();
                    }
                    continue;
                }
                stepError = systemError(failure, target);
                NSLog(NS("Error moving %@ -> %@: %@"), fileURLOfPath(staged).get(), fileURLOfPath(target).get(),
                      toPropertyList(stepError.get()).get());
                break;
            }
            // Runs after success and failure alike. After an exchange the staged path holds the
            // old document, so this must not come before the swap.
            TQSDocumentStoreEndStaging(staged);
            TQSDocumentStoreSyncFolder(folder);
            // The target may have changed in the loop, so the URL to register is built from the
            // name that was really used.
            if (!stepError)
                destination = fileURLOfPath(target);
        });
    // Covers a failed coordination as well as a failed step, as both write to the same error. The
    // planned destination must not be returned then, because nothing was put there.
    if (stepError) {
        if (outError)
            *outError = stepError;
        return nullptr;
    }
    return destination;
}

void TQSDocumentStore::moveDocumentFromURL_toScope_inFolderNamed_completionHandler(NSURL* fromURL, TQSDocumentStoreScope* scope,
                                                                                   NSString* folderName, ItemHandler handler) {
    handler = loggingUnlessGiven(std::move(handler), fromURL);
    // The same fallback as when adding: a scope that cannot name its documents folder gives way to
    // the default one.
    if (!scope || !scope->documentsURL(nullptr))
        scope = _defaultScope();
    performAsynchronousFileAccessUsingBlock([self = TQSDocumentStoreMainThreadReference(this), scope = Ref<TQSDocumentStoreScope>(scope),
                                             folderName = Ref<NSString>(folderName), source = Ref<NSURL>(fromURL), handler] {
        Ref<NSError> error;
        Ref<NSURL> destination = self->_moveURL_toScope_folderName_error(source.get(), scope.get(), folderName.get(), &error);
        NSOperationQueue::mainQueue()->addOperationWithBlock([self, destination, error, scope, handler] {
            if (destination)
                self->_registerFileAtURL_ubiquitous_completion(destination.get(), scope->isUbiquitous(), handler);
            else
                handler(nullptr, error.get());
        });
    });
}

// Moves under a free name and never replaces a document at the destination. On failure it returns
// null and the source keeps its place.
Ref<NSURL> TQSDocumentStore::_moveURL_toScope_folderName_error(NSURL* source, TQSDocumentStoreScope* scope,
                                                              NSString* folderName, Ref<NSError>* outError) {
    Ref<NSString> extension = pathExtension(source->path());
    Ref<NSString> base;
    NSUInteger counter = 0;
    // The counter starts from the one in the source's name and is carried through the retries
    // below.
    splitFileName(lastPathComponent(source->path()).get(), &base, &counter);
    Ref<NSString> fileName = _availableFileNameWithBaseName_extension_counter_scope(base.get(), extension.get(), &counter, scope);
    Ref<NSURL> destination = _urlForScope_folderName_fileName_error(scope, folderName, fileName.get(), outError);
    if (!destination)
        return nullptr;
    Ref<NSError> stepError;
    auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
    // Both ends are claimed in one coordinated call, as the move changes the source as well as the
    // destination.
    coordinator->coordinateWritingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
        source, NSFileCoordinatorWritingForMoving, destination.get(), NSFileCoordinatorWritingForReplacing, &stepError,
        [&](NSURL* fromURL, NSURL* toURL) {
            std::string folder = documentPath(stringByDeletingLastPathComponent(toURL->path()).get());
            std::string target = documentPath(toURL);
            // The name was free when read; one taken since gives way to the next free name.
            while (!TQSDocumentStoreRenameNoReplace(documentPath(fromURL), target)) {
                // Only a taken name leads to another round. Any other failure, such as a
                // destination on another file system, is reported and ends the move.
                if (errno != EEXIST) {
                    stepError = systemError(errno, documentPath(fromURL));
                    NSLog(NS("Error moving %@ -> %@: %@"), fromURL, fileURLOfPath(target).get(),
                          toPropertyList(stepError.get()).get());
                    return;
                }
                Ref<NSString> next = _availableFileNameWithBaseName_extension_counter_scope(base.get(), extension.get(),
                                                                                          &counter, scope);
                target = folder + "/" + next->UTF8String();
            }
            TQSDocumentStoreSyncFolder(folder);
            // A rename changes two folders, so the one the document left is synced as well as the
            // one it entered.
            TQSDocumentStoreSyncFolder(documentPath(stringByDeletingLastPathComponent(fromURL->path()).get()));
            destination = fileURLOfPath(target);
            // Told only after the rename, and with the final URL, since the name may differ from
            // the one coordination was asked for.
            coordinator->itemAtURL_didMoveToURL(fromURL, destination.get());
        });
    if (stepError) {
        if (outError)
            *outError = stepError;
        return nullptr;
    }
    return destination;
}

// The item is held by the block until the removal has been tried. Its URL is read when the block
// runs, not when the deletion is requested.
void TQSDocumentStore::deleteItem_completionHandler(TQSDocumentStoreFileItem* item, ErrorHandler handler) {
    performAsynchronousFileAccessUsingBlock([item = Ref<TQSDocumentStoreFileItem>(item), handler] {
        Ref<NSError> coordinationError;
        Ref<NSError> removalError;
        // The item is passed as the presenter, so coordination does not send it notices about its
        // own deletion.
        auto coordinator = NSFileCoordinator::initWithFilePresenter(item.get());
        coordinator->coordinateWritingItemAtURL_options_error_byAccessor(
            item->fileURL().get(), NSFileCoordinatorWritingForDeleting, &coordinationError, [&](NSURL* url) {
                // The folder is synced only after a successful removal. On failure errno is read
                // first, before logging can change it.
                if (!TQSDocumentStoreRemoveItem(documentPath(url))) {
                    removalError = systemError(errno, documentPath(url));
                    NSLog(NS("Error deleting %@: %@"), url, toPropertyList(removalError.get()).get());
                    return;
                }
                TQSDocumentStoreSyncFolder(documentPath(stringByDeletingLastPathComponent(url->path()).get()));
            });
        // At most one of the two errors is set, because the accessor does not run when
        // coordination fails. With both null the handler receives null, meaning the item is gone
        // from disk.
        if (handler)
            NSOperationQueue::mainQueue()->addOperationWithBlock([handler, error = coordinationError ? coordinationError : removalError] {
                handler(error.get());
            });
    });
}
