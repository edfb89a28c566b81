// Scanning: a walk of the scopes on the serial queue, then a merge on the main queue that keeps
// the items of files already known (found by path key), makes items for new files, groups the
// documents of group folders and replaces the observable sets only when their contents changed.
#include <algorithm>
#include <unordered_map>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TQSDocumentStoreGroupItem.h"
#include "file-store/DocumentStore/TQSDocumentStoreWalker.h"
#include "platform/Foundation/NSMetadataItem.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSPathUtilities.h"

// Runs one scan at a time: the scopes are chosen when the scan starts, walked on the file access
// queue, and the files found are merged into the store's items on the main queue. The scanning
// flag is set here and cleared at the end of the merge, so requests in between are queued. The
// merge then starts the next queued request, unless scans are being deferred. During a deferral a
// request without a handler is dropped, while one that comes during a running scan is still
// queued, because that walk may have passed the changed file already.
void TQSDocumentStore::scanItemsWithCompletionHandler(Action action) {
    if (_isScanningItems || _deferScanRequestCount > 0) {
        if (_deferScanRequestCount > 0 && !action)
            return;
        _deferredScanCompletionHandlers.push_back(action ? std::move(action) : Action([] {}));
        return;
    }
    _isScanningItems = true;
    _scanItems(std::move(action));
}

// Cloud scopes join only after the metadata query has finished its first gathering. Files of a
// scope left out here are not walked, and the merge drops items whose files were not found.
std::vector<Ref<TQSDocumentStoreScope>> TQSDocumentStore::_scanItemsScopes() const {
    std::vector<Ref<TQSDocumentStoreScope>> scopes;
    if (_localScope)
        scopes.emplace_back(_localScope);
    // The query is asked first: the access check asks the platform for the container.
    if (_metadataQuery && _metadataInitialScanFinished && isUbiquityAccessEnabled())
        for (const id& scope : *_ubiquitousScopes)
            scopes.emplace_back(cast<TQSDocumentStoreScope>(scope.get()));
    return scopes;
}

void TQSDocumentStore::_scanItems(Action action) {
    // The scopes are gathered while the block is being built, on the calling thread, so the walk
    // itself does not touch the store's scope members.
    performAsynchronousFileAccessUsingBlock(
        [self = Ref<TQSDocumentStore>(this), scopes = _scanItemsScopes(), action = std::move(action)]() mutable {
            std::vector<ScannedFile> scanned;
            for (const Ref<TQSDocumentStoreScope>& scope : scopes) {
                Ref<NSURL> documents = scope->documentsURL(nullptr);
                // A scope without a documents folder contributes no files, which for the merge is
                // the same as an empty one.
                if (!documents)
                    continue;
                bool ubiquitous = scope->isUbiquitous();
                TQSDocumentStoreWalkFolder(documents.get(), [&](TQSDocumentStoreWalkedFile& file) {
                    scanned.push_back({std::move(file.path), std::move(file.modificationDate), std::move(file.key), ubiquitous});
                });
            }
            // The store's last reference, when it is this one, goes on the main thread.
            NSOperationQueue::mainQueue()->addOperationWithBlock(
                [self = std::move(self), scanned = std::move(scanned), action = std::move(action)]() mutable {
                    self->_mergeScannedFiles(scanned, std::move(action));
                });
        });
}

// Returns null when there is no delegate, the delegate gives no class, the class does not make a
// file item, or the item refuses to initialize. The file is then left out of this scan and asked
// about again in the next one, as nothing is remembered about it.
Ref<TQSDocumentStoreFileItem> TQSDocumentStore::_newFileItemForURL_date(NSURL* url, NSDate* date) {
    Class* itemClass = _nonretained_delegate ? _nonretained_delegate->documentStore_fileItemClassForURL(this, url) : nullptr;
    if (!itemClass)
        return nullptr;
    Ref<TQSDocumentStoreFileItem> item = cast<TQSDocumentStoreFileItem>(itemClass->createInstance());
    if (!item || !item->initWithDocumentStore_fileURL_date(this, url, date))
        return nullptr;
    return item;
}

// Builds the next set of items without changing the current one, which the caller still needs to
// find the items that have gone. The map holds plain pointers: known items are kept alive by the
// current set, new ones by the set being built.
Ref<NSSet> TQSDocumentStore::_mergeFileItems(const std::vector<ScannedFile>& scanned) {
    std::unordered_map<std::string, TQSDocumentStoreFileItem*> itemByKey;
    for (const id& object : *_fileItems) {
        auto* item = static_cast<TQSDocumentStoreFileItem*>(object.get());
        Ref<NSURL> url = item->fileURL();
        auto cached = _pathKeyByItem.find(item);
        // A cached key counts only while the item still has the URL it was computed for; after a
        // rename the key is worked out afresh.
        bool current = cached != _pathKeyByItem.end() && cached->second.first == url;
        itemByKey.emplace(current ? cached->second.second : TQSDocumentStorePathKey(url.get()), item);
    }
    std::unordered_map<std::string, Ref<NSMetadataItem>> metadataByKey;
    if (_metadataQuery && _metadataInitialScanFinished) {
        // Updates are held off so that the count and the indexes stay valid during the loop.
        _metadataQuery->disableUpdates();
        NSUInteger count = _metadataQuery->resultCount();
        for (NSUInteger index = 0; index < count; ++index)
            if (auto* result = cast<NSMetadataItem>(_metadataQuery->resultAtIndex(index)))
                if (auto* url = cast<NSURL>(result->valueForAttribute(NSMetadataItemURLKey)))
                    metadataByKey.emplace(TQSDocumentStorePathKey(url), result);
        _metadataQuery->enableUpdates();
    }

    auto newItems = NSMutableSet::set();
    std::unordered_map<const TQSDocumentStoreFileItem*, std::pair<Ref<NSURL>, std::string>> pathKeyByItem;
    for (const ScannedFile& file : scanned) {
        auto known = itemByKey.find(file.key);
        Ref<TQSDocumentStoreFileItem> item = known != itemByKey.end() ? known->second : nullptr;
        bool isNew = !item;
        if (isNew) {
            item = _newFileItemForURL_date(NSURL::fileURLWithPath(NSString::stringWithUTF8String(file.path).get()).get(),
                                           file.date.get());
            if (!item)
                continue;
            // A second spelling of the same file in this walk meets this item.
            itemByKey.emplace(file.key, item.get());
        }
        if (file.ubiquitous) {
            auto metadata = metadataByKey.find(file.key);
            // Null when the query has no result for this file yet; the item is still updated with
            // the date from the walk.
            NSMetadataItem* metadataItem = metadata != metadataByKey.end() ? metadata->second.get() : nullptr;
            item->_updateUbiquitousItemWithMetadataItem_modificationDate(metadataItem, file.date.get());
            // Only new items are considered for download here, so a known item is not queued again
            // by each scan.
            if (isNew)
                _possiblyEnqueueDownloadRequestForNewlyAddedUbiquitousFileItem_metadataItem(item.get(), metadataItem);
        } else {
            item->_updateLocalItemWithModificationDate(file.date.get());
        }
        newItems->addObject(item.get());
        pathKeyByItem.try_emplace(item.get(), item->fileURL(), file.key);
    }
    // Swapping the whole map drops the entries of items that were not found, whose plain pointer
    // keys could otherwise outlive them.
    _pathKeyByItem = std::move(pathKeyByItem);
    return newItems;
}

// Sorts the documents by folder name. The files "a.txt", "Notes/b.txt" and "Notes/c.txt" give two
// top-level items: the document a.txt and a group "Notes" holding the other two. A group exists
// only while at least one document is in its folder.
void TQSDocumentStore::_mergeGroups(NSSet* fileItems) {
    std::vector<std::pair<Ref<NSString>, Ref<NSMutableSet>>> members;
    auto topLevel = NSMutableSet::set();
    for (const id& object : *fileItems) {
        auto* item = static_cast<TQSDocumentStoreFileItem*>(object.get());
        Ref<NSString> group = folderNameForFileURL(item->fileURL().get());
        if (!group) {
            topLevel->addObject(item);
            continue;
        }
        auto found = std::find_if(members.begin(), members.end(), [&](const auto& entry) { return entry.first->isEqualToString(group.get()); });
        if (found == members.end())
            found = members.insert(members.end(), {group, NSMutableSet::set()});
        found->second->addObject(item);
    }

    auto groups = NSMutableDictionary::dictionary();
    for (const auto& [name, items] : members) {
        // An existing group is reused by name, so whoever holds it keeps the same object and sees
        // its members change.
        Ref<TQSDocumentStoreGroupItem> group = cast<TQSDocumentStoreGroupItem>(_groupItemByName->objectForKey(name.get()));
        if (!group) {
            group = make<TQSDocumentStoreGroupItem>(this);
            group->setName(name.get());
        }
        group->setFileItems(items.get());
        groups->setObject_forKey(group.get(), name.get());
        topLevel->addObject(group.get());
    }
    // Groups left without documents are invalidated while the old dictionary is still in place, as
    // it is the only list of them.
    for (const auto& entry : *_groupItemByName)
        if (!groups->objectForKey(entry.key.get()))
            static_cast<TQSDocumentStoreItem*>(entry.value.get())->_invalidate();
    _groupItemByName = Ref<NSDictionary>(groups.get());

    // A group that merely gains or loses members is still the same object in the set, so observers
    // of the top-level items are not notified for that.
    if (!topLevel->isEqualToSet(_topLevelItems.get())) {
        willChangeValueForKey(NS("topLevelItems"));
        _topLevelItems = topLevel;
        didChangeValueForKey(NS("topLevelItems"));
    }
}

// The order matters: vanished items are invalidated while the old set is still there to compare
// with, and groups are built only after the new set is in place.
void TQSDocumentStore::_mergeScannedFiles(const std::vector<ScannedFile>& scanned, Action action) {
    Ref<NSSet> newItems = _mergeFileItems(scanned);
    for (const id& object : *_fileItems)
        if (!newItems->containsObject(object.get()))
            static_cast<TQSDocumentStoreFileItem*>(object.get())->_invalidate();
    if (!newItems->isEqualToSet(_fileItems.get())) {
        willChangeValueForKey(NS("fileItems"));
        _fileItems = cast<NSMutableSet>(newItems->mutableCopy());
        didChangeValueForKey(NS("fileItems"));
    }
    _mergeGroups(_fileItems.get());
    _checkFileItemsForUniqueFileNames();
    // No download is requested while a rename for uniqueness is under way; the waiting items stay
    // queued.
    if (!_isRenamingForUniqueness && _ubiquitiousFileItemsToAutomaticallyDownload->count() > 0)
        _requestDownloadOfUbiquitousItem();
    // The delegate is told after each merge, even when no set has changed.
    if (_nonretained_delegate)
        _nonretained_delegate->documentStore_scannedFileItems(this, _fileItems.get());
    _flushAfterInitialDocumentScanActions();
    // Runs with the scanning flag still set, so a scan requested with a handler from inside the
    // action is queued instead of starting within this merge.
    if (action)
        action();
    _isScanningItems = false;
    if (_deferScanRequestCount == 0 && !_deferredScanCompletionHandlers.empty()) {
        // One waiting request is served per merge: three handlers queued during a scan lead to
        // three further scans, one after another. The handler leaves the queue before its scan is
        // requested, so it cannot be picked up twice.
        Action next = std::move(_deferredScanCompletionHandlers.front());
        _deferredScanCompletionHandlers.erase(_deferredScanCompletionHandlers.begin());
        scanItemsWithCompletionHandler(std::move(next));
    }
}
