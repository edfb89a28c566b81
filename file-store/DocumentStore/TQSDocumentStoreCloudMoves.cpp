// Moving documents into and out of the cloud. The platform's move never replaces what is at the
// destination, so a name already taken there makes the move fail and nothing is lost.
#include <sys/stat.h>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TQSDocumentStoreMainThreadReference.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"

namespace {

// A flag of the item's resource values; a read failure is logged with the format and counts as unset.
bool resourceFlag(NSURL* url, NSString* key, NSString* failureFormat) {
    Ref<NSObject> value;
    Ref<NSError> error;
    if (!url->getResourceValue_forKey_error(&value, key, &error)) {
        NSLog(failureFormat, url, toPropertyList(error.get()).get());
        return false;
    }
    auto* number = cast<NSNumber>(value.get());
    return number && number->boolValue();
}

}  // namespace

Ref<NSURL> TQSDocumentStore::_moveURL_toCloud_error(NSURL* url, bool toCloud, Ref<NSError>* outError) {
    Ref<NSURL> folder;
    if (toCloud) {
        TQSDocumentStoreScope* scope = defaultUbiquitousScope();
        if (!scope) {
            if (outError)
                *outError = TQSDocumentStoreUserCancelledError();
            return nullptr;
        }
        folder = scope->documentsURL(outError);
    } else {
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
        folder = _localScope ? _localScope->documentsURL(outError) : nullptr;
    }
    if (!folder)
        return nullptr;
    struct stat status;
    bool isDirectory = false;
    if (stat(url->path()->UTF8String().c_str(), &status) == 0)
        isDirectory = S_ISDIR(status.st_mode);
    else
        NSLog(NS("Error checking if source URL %@ is a directory: %@"), url,
              toPropertyList(NSFileSystemError(errno, url->path(), false).get()).get());
    Ref<NSURL> destination = NSURL::fileURLWithPath_isDirectory(
        stringByAppendingPathComponent(folder->path(), lastPathComponent(url->path()).get()).get(), isDirectory);
    if (!NSFileManager::defaultManager()->setUbiquitous_itemAtURL_destinationURL_error(toCloud, url, destination.get(), outError))
        return nullptr;
    return destination;
}

void TQSDocumentStore::moveFileItems_toCloud_completionHandler(NSSet* fileItems, bool toCloud, ItemHandler handler) {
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
        if (handler)
            NSOperationQueue::mainQueue()->addOperationWithBlock([handler, failedItem, error = failedItem ? error : nullptr] {
                handler(failedItem.get(), error.get());
            });
    });
}
