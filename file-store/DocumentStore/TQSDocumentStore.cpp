/*
 * Sets up and tears down a store of documents, orders the actions that wait for its file work, and
 * relays file events to the delegate. File work enters through
 * performAsynchronousFileAccessUsingBlock(), one block at a time;
 * afterAsynchronousFileAccessFinishes() and _performActions() get their order by queueing behind
 * it. A store has to come from the factory, since the constructor alone neither observes the cloud
 * preference nor starts the metadata query nor requests the first scan.
 */
#include "file-store/DocumentStore/TQSDocumentStore.h"

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileSteps.h"
#include "file-store/DocumentStore/TQSDocumentStoreGroupItem.h"
#include "foundation/Base/KZError.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSPathUtilities.h"

VORN_DEFINE_CLASS(TQSDocumentStore, TQObject)

VORN_PROPERTIES(TQSDocumentStore,
    VORN_READONLY_PROPERTY(fileItems, &TQSDocumentStore::fileItems),
    VORN_READONLY_PROPERTY(topLevelItems, &TQSDocumentStore::topLevelItems))

Ref<TQSDocumentStore> TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
    NSURL* directoryURL, NSArray* containerScopes, TQSDocumentStoreDelegate* delegate, Action handler) {
    auto store = make<TQSDocumentStore>(directoryURL, containerScopes, delegate);
    // A plain pointer, because a Ref held by the registration would keep the store alive, and its
    // destructor, which removes the registration, would not run.
    TQSDocumentStore* observer = store.get();
    TQPreference::addObserver_selector_forPreference(
        observer, [observer](NSNotification* note) { observer->_ubiquityAllowedPreferenceChanged(note); },
        TQPreference::preferenceForKey(NS("TQSDocumentStoreUserWantsUbiquity")));
    store->_startMetadataQuery();
    store->_lastNotifiedUbiquityEnabled = isUbiquityAccessEnabled();
    // Copies a crash caught before they were renamed into place are no one's documents.
    std::vector<Ref<TQSDocumentStoreScope>> scopes;
    if (store->_localScope)
        scopes.emplace_back(store->_localScope);
    for (const id& scope : *store->_ubiquitousScopes)
        scopes.emplace_back(cast<TQSDocumentStoreScope>(scope.get()));
    // Queued before the first scan is requested below, so leftovers are gone when that scan walks
    // the folders. The block holds its own references to the scopes.
    store->performAsynchronousFileAccessUsingBlock([scopes = std::move(scopes)] {
        for (const Ref<TQSDocumentStoreScope>& scope : scopes)
            if (Ref<NSURL> documents = scope->documentsURL(nullptr))
                TQSDocumentStoreRemoveStagedCopies(documents->path()->UTF8String());
    });
    // With a metadata query the first scan waits for its first gathering.
    if (!store->_metadataQuery)
        store->scanItemsWithCompletionHandler(std::move(handler));
    else if (handler)
        store->addAfterInitialDocumentScanAction(std::move(handler));
    return store;
}

// The copy keeps later changes to the caller's array out of the store. Null scopes become an empty
// array, and a null directory leaves no local scope.
TQSDocumentStore::TQSDocumentStore(NSURL* directoryURL, NSArray* containerScopes, TQSDocumentStoreDelegate* delegate)
    : _nonretained_delegate(delegate),
      _ubiquitousScopes(containerScopes ? Ref<NSArray>(cast<NSArray>(containerScopes->copy())) : NSArray::array()),
      _localScope(directoryURL ? TQSDocumentStoreScope::initLocalScopeWithURL(directoryURL) : nullptr) {
    _actionOperationQueue->setName(NS("TQSDocumentStore file actions"));
    // The waiting methods rest on this limit: with a higher number, an action could overtake file
    // work queued before it.
    _actionOperationQueue->setMaxConcurrentOperationCount(1);
}

// What can request new work stops first: the preference observer, the query and the notifications.
// Then the queue drains, and the items are invalidated last.
TQSDocumentStore::~TQSDocumentStore() {
    TQPreference::removeObserver_forPreference(this, TQPreference::preferenceForKey(NS("TQSDocumentStoreUserWantsUbiquity")));
    _stopMetadataQuery();
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // Queued file work may still name the items; let it end before they go.
    _actionOperationQueue->waitUntilAllOperationsAreFinished();
    _invalidateItems();
}

void TQSDocumentStore::_invalidateItems() {
    for (const id& item : *_fileItems)
        static_cast<TQSDocumentStoreItem*>(item.get())->_invalidate();
    for (const auto& entry : *_groupItemByName)
        static_cast<TQSDocumentStoreItem*>(entry.value.get())->_invalidate();
}

NSURL* TQSDocumentStore::userDocumentsDirectoryURL() {
    // The static keeps the outcome of the first call, a failure included: null then stays null
    // until the process ends.
    static NSURL* const url = [] () -> NSURL* {
        Ref<NSError> error;
        Ref<NSString> path = ApplicationContainerDirectory(ApplicationContainerFolder::Documents, &error);
        if (!path) {
            NSLog(NS("Error creating user documents directory: %@"), toPropertyList(error.get()).get());
            return nullptr;
        }
        return immortal(NSURL::fileURLWithPath_isDirectory(stringByStandardizingPath(path.get()).get(), true));
    }();
    return url;
}

bool TQSDocumentStore::isURLInInbox(NSURL* url) {
    NSString* path = url ? url->path() : nullptr;
    if (!path)
        return false;
    // Ignores case and looks one level up only: ".../Inbox" and ".../inbox/a.txt" match,
    // ".../Inbox/sub/a.txt" does not.
    return lastPathComponent(path)->caseInsensitiveCompare(NS("Inbox")) == NSOrderedSame ||
           lastPathComponent(stringByDeletingLastPathComponent(path).get())->caseInsensitiveCompare(NS("Inbox")) == NSOrderedSame;
}

Ref<NSString> TQSDocumentStore::documentTypeForNewFiles() {
    if (!_nonretained_delegate)
        return nullptr;
    // The delegate's own choice wins; otherwise the last of its editable types is taken, so their
    // order matters.
    if (Ref<NSString> type = _nonretained_delegate->documentStoreDocumentTypeForNewFiles(this))
        return type;
    Ref<NSArray> editable = _nonretained_delegate->documentStoreEditableDocumentTypes(this);
    return editable && editable->count() ? Ref<NSString>(cast<NSString>(editable->lastObject())) : nullptr;
}

void TQSDocumentStore::performAsynchronousFileAccessUsingBlock(Action action) {
    _actionOperationQueue->addOperationWithBlock(std::move(action));
}

void TQSDocumentStore::afterAsynchronousFileAccessFinishes(Action action) {
    // Read here, on the caller's thread; inside the block it would name the store's own queue.
    Ref<NSOperationQueue> queue = NSOperationQueue::currentQueue();
    performAsynchronousFileAccessUsingBlock([queue, action = std::move(action)]() mutable {
        if (queue)
            queue->addOperationWithBlock(std::move(action));
        else
            action();
    });
}

void TQSDocumentStore::addAfterInitialDocumentScanAction(Action action) {
    if (!action)
        return;
    _afterInitialDocumentScanActions.push_back(std::move(action));
    // Without a metadata query, or once its first scan is done, the action is handed on at once;
    // otherwise it stays in the list.
    _flushAfterInitialDocumentScanActions();
}

// Stored only: unlike the method above, this one does not flush.
void TQSDocumentStore::addAfterMetadataUpdateAction(Action action) {
    if (action)
        _afterMetadataUpdateActions.push_back(std::move(action));
}

void TQSDocumentStore::_flushAfterInitialDocumentScanActions() {
    if (!hasFinishedInitialMetdataQuery())
        return;
    // exchange empties the member before the actions run, so each runs once and an action that
    // adds another puts it in a fresh list. Initial-scan actions are queued ahead of the update
    // actions.
    _performActions(std::exchange(_afterInitialDocumentScanActions, {}));
    _performActions(std::exchange(_afterMetadataUpdateActions, {}));
}

// Through the serial queue and back: the actions run after all file work queued before them and
// after the main-queue work that file work queued.
void TQSDocumentStore::_performActions(std::vector<Action> actions) {
    if (actions.empty())
        return;
    performAsynchronousFileAccessUsingBlock([actions = std::move(actions)]() mutable {
        NSOperationQueue::mainQueue()->addOperationWithBlock([actions = std::move(actions)] {
            for (const Action& action : actions)
                action();
        });
    });
}

void TQSDocumentStore::startDeferringScanRequests() {
    ++_deferScanRequestCount;
}

void TQSDocumentStore::stopDeferringScanRequests(Action action) {
    // A stop without a start runs its action at once and requests no scan. It must return here:
    // the count is unsigned and would wrap below 0.
    if (_deferScanRequestCount == 0) {
        if (action)
            action();
        return;
    }
    // Deferrals nest: after two starts the first stop leaves 1, and the second reaches 0 and
    // requests the scan.
    if (--_deferScanRequestCount == 0)
        scanItemsWithCompletionHandler(std::move(action));
}

// Like the two relays below, does nothing without a delegate.
void TQSDocumentStore::_fileWithURL_andDate_didMoveToURL(NSURL* oldURL, NSDate* date, NSURL* newURL) {
    if (_nonretained_delegate)
        _nonretained_delegate->documentStore_fileWithURL_andDate_didMoveToURL(this, oldURL, date, newURL);
}

void TQSDocumentStore::_fileWithURL_andDate_didCopyToURL_andDate(NSURL* sourceURL, NSDate* sourceDate, NSURL* copyURL,
                                                                 NSDate* copyDate) {
    if (_nonretained_delegate)
        _nonretained_delegate->documentStore_fileWithURL_andDate_didCopyToURL_andDate(this, sourceURL, sourceDate, copyURL, copyDate);
}

void TQSDocumentStore::_fileItem_didGainVersion(TQSDocumentStoreFileItem* item, NSFileVersion* version) {
    if (_nonretained_delegate)
        _nonretained_delegate->documentStore_fileItem_didGainVersion(this, item, version);
}
