// Moving documents into and out of the cloud. The platform's move never replaces what is at the
// destination, so a name already taken there makes the move fail and nothing is lost.
#include <sys/stat.h>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TQSDocumentStoreMainThreadReference.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/OpenStepExtensions/NSFileManager+TQSimpleExtensions.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"

namespace {

// A flag of the item's resource values; a read failure is logged with the format and counts as unset.
bool resourceFlag(NSURL* url, NSString* key, NSString* failureFormat) {
    // Both results live only for this call. The caller learns nothing beyond true or false, so a
    // flag that is unset and a flag that could not be read look the same to it.
    Ref<NSObject> value;
    Ref<NSError> error;
    if (!url->getResourceValue_forKey_error(&value, key, &error)) {
        NSLog(failureFormat, url, toPropertyList(error.get()).get());
        return false;
    }
    // A read can succeed and still leave no number behind, so the null check turns that case into
    // false as well.
    auto* number = cast<NSNumber>(value.get());
    return number && number->boolValue();
}

}  // namespace

// Moves one item and returns its new URL, or null when nothing was moved. Only the last path
// component is kept, so a document in a subfolder lands directly in the documents folder of the
// other side: Documents/Trip/Plan.vdoc in the cloud becomes Plan.vdoc in the local one. The
// download and conflict checks apply only on the way out of the cloud.
Ref<NSURL> TQSDocumentStore::_moveURL_toCloud_error(NSURL* url, bool toCloud, Ref<NSError>* outError) {
    Ref<NSURL> folder;
    if (toCloud) {
        // Without a cloud scope there is nowhere to move to, and the caller gets the same error as
        // for a user's cancel.
        TQSDocumentStoreScope* scope = defaultUbiquitousScope();
        if (!scope) {
            if (outError)
                *outError = TQSDocumentStoreUserCancelledError();
            return nullptr;
        }
        folder = scope->documentsURL(outError);
    } else {
        // Only a document whose content is here can leave the cloud. A flag that cannot be read
        // counts as not downloaded, so the move stops then too.
        if (!resourceFlag(url, NSURLUbiquitousItemIsDownloadedKey, NS("Error checking if source URL %@ is downloaded: %@"))) {
            NSLog(NS("Source URL %@ is not fully downloaded."), url);
            if (outError)
                *outError = TQSDocumentStoreMakeError(TQSDocumentStoreNotDownloadedError);
            return nullptr;
        }
        if (resourceFlag(url, NSURLUbiquitousItemHasUnresolvedConflictsKey,
                         NS("Error checking if source URL %@ is has unresolved conflicts: %@"))) {
            NSLog(NS("Source URL %@ has unresolved conflicts."), url);
            if (outError)
                *outError = TQSDocumentStoreMakeError(TQSDocumentStoreUnresolvedConflictsError);
            return nullptr;
        }
        // The local scope can be absent, so it is checked before it is asked for its folder.
        folder = _localScope ? _localScope->documentsURL(outError) : nullptr;
    }
    if (!folder)
        return nullptr;
    struct stat status;
    bool isDirectory = false;
    // The kind of the source decides how the destination URL is built, since a document can be a
    // folder. A failed stat is only logged and the destination is treated as a plain file; whether
    // the item can move is left to the move itself.
    if (stat(url->path()->UTF8String().c_str(), &status) == 0)
        isDirectory = S_ISDIR(status.st_mode);
    else
        NSLog(NS("Error checking if source URL %@ is a directory: %@"), url,
              toPropertyList(NSFileSystemError(errno, url->path(), false).get()).get());
    Ref<NSURL> destination = NSURL::fileURLWithPath_isDirectory(
        stringByAppendingPathComponent(folder->path(), lastPathComponent(url->path()).get()).get(), isDirectory);
    // The same call serves both directions, with toCloud telling it which. It fills outError
    // itself, so there is nothing to add on failure.
    if (!NSFileManager::defaultManager()->setUbiquitous_itemAtURL_destinationURL_error(toCloud, url, destination.get(), outError))
        return nullptr;
    return destination;
}

// Moves the items one after another and stops at the first failure. With three items where the
// second fails, the first stays moved, the third is not tried and the handler gets the second with
// its error. When all succeed it gets null for both. The order is that of the set's iteration, so
// callers can't rely on it.
void TQSDocumentStore::moveFileItems_toCloud_completionHandler(NSSet* fileItems, bool toCloud, ItemHandler handler) {
    // The items are held by strong references of their own, so the asynchronous block doesn't
    // depend on the caller's set.
    std::vector<Ref<TQSDocumentStoreFileItem>> items;
    for (const id& object : *fileItems)
        items.emplace_back(cast<TQSDocumentStoreFileItem>(object.get()));
    performAsynchronousFileAccessUsingBlock([self = TQSDocumentStoreMainThreadReference(this), items = std::move(items), toCloud, handler] {
        Ref<TQSDocumentStoreFileItem> failedItem;
        Ref<NSError> error;
        for (const Ref<TQSDocumentStoreFileItem>& item : items)
            if (!self->_moveURL_toCloud_error(item->fileURL().get(), toCloud, &error)) {
                failedItem = item;
                break;
            }
        // The error travels only together with a failed item, so whatever a successful move may
        // have left in it is not reported.
        if (handler)
            NSOperationQueue::mainQueue()->addOperationWithBlock([handler, failedItem, error = failedItem ? error : nullptr] {
                handler(failedItem.get(), error.get());
            });
    });
}

// Answers with two dictionaries keyed by source URL: moved holds the new URL of each, failed holds
// the error. Early exits call the handler before this method returns, while the normal path calls
// it later on the main queue, so callers must cope with both.
void TQSDocumentStore::moveItemsAtURLs_toCloudFolderInScope_withName_completionHandler(NSArray* urls, TQSDocumentStoreScope* scope,
                                                                                        NSString* name, MigrationHandler handler) {
    auto moved = NSMutableDictionary::dictionary();
    auto failed = NSMutableDictionary::dictionary();
    // Captures the locals by reference, so it may be used only before this method returns and
    // never inside the asynchronous block.
    auto finish = [&] {
        if (handler)
            handler(moved.get(), failed.get());
    };
    if (!urls || urls->count() == 0)
        return finish();
    Ref<NSError> error;
    Ref<NSURL> documents = scope->documentsURL(&error);
    if (!documents) {
        NSLog(NS("-moveItemsAtURLs:... failed to get ubiquity container URL: %@"), toPropertyList(error.get()).get());
        return finish();
    }
    Ref<NSString> folder = documents->path();
    // Stays true when there is no name, so the items then go straight into the documents folder.
    bool madeFolder = true;
    if (name) {
        // One folder directly in the documents folder, never a path that leads elsewhere.
        folder = stringByAppendingPathComponent(folder.get(), name);
        if (name->length() == 0 || name->rangeOfString(NS("/")).location != NSNotFound || name->isEqualToString(NS(".")) ||
            name->isEqualToString(NS(".."))) {
            error = NSFileSystemError(EINVAL, folder.get(), true);
            madeFolder = false;
        }
    }
    NSFileManager* manager = NSFileManager::defaultManager();
    // A refused name stops here without touching the disk, and its error is kept for the items. A
    // folder that already exists is reused.
    if (madeFolder && !directoryExistsAtPath(manager, folder.get()))
        madeFolder = manager->createDirectoryAtPath_withIntermediateDirectories_attributes_error(folder.get(), true, nullptr, &error);
    if (!madeFolder) {
        // No item was tried, so each gets the one error that kept the folder from being made.
        for (const id& url : *urls)
            failed->setObject_forKey(error.get(), url.get());
        NSLog(NS("-moveItemsAtURLs:... failed to create cloud directory %@: %@"), folder.get(), toPropertyList(error.get()).get());
        return finish();
    }
    // The block runs later, so it works on a copy that the caller's changes to the array can't
    // reach.
    Ref<NSArray> sources = cast<NSArray>(urls->copy());
    performAsynchronousFileAccessUsingBlock([self = TQSDocumentStoreMainThreadReference(this), sources, folder, moved, failed, handler] {
        for (const id& object : *sources) {
            auto* url = static_cast<NSURL*>(object.get());
            Ref<NSURL> destination = NSURL::fileURLWithPath(stringByAppendingPathComponent(folder.get(), lastPathComponent(url->path()).get()).get());
            // A new error for each item: unlike moveFileItems, one failure doesn't stop the rest.
            Ref<NSError> error;
            if (NSFileManager::defaultManager()->setUbiquitous_itemAtURL_destinationURL_error(true, url, destination.get(), &error))
                moved->setObject_forKey(destination.get(), url);
            else
                failed->setObject_forKey(error.get(), url);
        }
        // The scan comes before the answer, so the store's items already reflect the moves when
        // the handler runs.
        NSOperationQueue::mainQueue()->addOperationWithBlock([self, moved, failed, handler] {
            self->scanItemsWithCompletionHandler([moved, failed, handler] {
                if (handler)
                    handler(moved.get(), failed.get());
            });
        });
    });
}
