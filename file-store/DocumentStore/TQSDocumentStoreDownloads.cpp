// Automatic downloads of cloud documents: new cloud items small enough, found while the network
// is reachable other than over the cellular link, wait in a set and are downloaded one at a time.
#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/Network/TQNetReachability.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMetadataItem.h"
#include "platform/Foundation/NSNumber.h"

// Only puts the item in the waiting set; the download is asked for later by
// _requestDownloadOfUbiquitousItem. An item whose size is not known is left out, and so is every
// item while no limit is set.
void TQSDocumentStore::_possiblyEnqueueDownloadRequestForNewlyAddedUbiquitousFileItem_metadataItem(
    TQSDocumentStoreFileItem* item, NSMetadataItem* metadataItem) {
    if (item->isDownloaded() || !_netReachability || !_netReachability->isReachable() || _netReachability->isUsingCell())
        return;
    auto* size = metadataItem ? cast<NSNumber>(metadataItem->valueForAttribute(NSMetadataItemFSSizeKey)) : nullptr;
    if (!size)
        return;
    auto* limit = cast<NSNumber>(TQPreference::preferenceForKey(NS("TQSDocumentStoreMaximumAutomaticDownloadSize"))->objectValue().get());
    // The limit is inclusive: with a limit of 1000, an item of 1000 is queued and one of 1001 is
    // not.
    if (limit && size->unsignedLongLongValue() <= limit->unsignedLongLongValue())
        _ubiquitiousFileItemsToAutomaticallyDownload->addObject(item);
}

void TQSDocumentStore::_requestDownloadOfUbiquitousItem() {
    // Works on a copy of the members, because the loop removes items from the set itself.
    Ref<NSArray> waiting = _ubiquitiousFileItemsToAutomaticallyDownload->allObjects();
    for (const id& item : *waiting)
        if (!_fileItems->containsObject(item.get()))
            _ubiquitiousFileItemsToAutomaticallyDownload->removeObject(item.get());
    // One download at a time.
    for (const id& object : *_fileItems) {
        auto* item = static_cast<TQSDocumentStoreFileItem*>(object.get());
        // A request that has not yet turned into a running download blocks a second one too.
        if (item->isDownloading() || item->downloadRequested())
            return;
    }
    TQSDocumentStoreFileItem* next = _nonretained_delegate
        ? _nonretained_delegate->documentStore_preferredFileItemForNextAutomaticDownload(this, _ubiquitiousFileItemsToAutomaticallyDownload.get())
        : nullptr;
    if (!next)
        next = cast<TQSDocumentStoreFileItem>(_ubiquitiousFileItemsToAutomaticallyDownload->anyObject());
    if (!next)
        return;
    Ref<NSError> error;
    // A failure is only logged. The item stays in the set and can be picked again on a later call.
    if (!next->requestDownload(&error))
        NSLog(NS("automatic download request for %@ failed with %@"), next->fileURL().get(), toPropertyList(error.get()).get());
}

// Keeps the chain going: the finished item leaves the set first so that it cannot be picked again,
// then the next one is requested.
void TQSDocumentStore::_fileItemFinishedDownloading(TQSDocumentStoreFileItem* item) {
    _ubiquitiousFileItemsToAutomaticallyDownload->removeObject(item);
    _requestDownloadOfUbiquitousItem();
}
