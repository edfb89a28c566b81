/*
 * Keeps one file's URL, date, type and cloud state for a document store, and announces changes of
 * the date and the cloud state to observers. Setup fills in the URL and type, then registers the
 * item with file coordination; _invalidate or the destructor ends that registration. Fresh facts
 * come in through two update methods, one for cloud files and one for local ones, which set the
 * date and hand a complete transfer state to applyTransferState. That method publishes it field by
 * field, then lets checkFinishedDownload start a re-read and tell the store. The lock is not held
 * while change notices go out.
 */
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"

#include <sys/stat.h>

#include <cerrno>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "foundation/FileTypes/TQUTI.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQPathExtensions.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMetadataItem.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"

VORN_DEFINE_CLASS(TQSDocumentStoreFileItem, TQSDocumentStoreItem)

VORN_PROPERTIES(TQSDocumentStoreFileItem,
    VORN_READONLY_PROPERTY(displayedFileURL, &TQSDocumentStoreFileItem::displayedFileURL),
    VORN_READONLY_PROPERTY(name, &TQSDocumentStoreFileItem::name),
    VORN_PROPERTY(date, &TQSDocumentStoreFileItem::date, &TQSDocumentStoreFileItem::setDate),
    VORN_PROPERTY(fileType, &TQSDocumentStoreFileItem::fileType, &TQSDocumentStoreFileItem::setFileType),
    VORN_READONLY_PROPERTY(isUbiquitous, &TQSDocumentStoreFileItem::isUbiquitous),
    VORN_READONLY_PROPERTY(hasUnresolvedConflicts, &TQSDocumentStoreFileItem::hasUnresolvedConflicts),
    VORN_READONLY_PROPERTY(isDownloaded, &TQSDocumentStoreFileItem::isDownloaded),
    VORN_READONLY_PROPERTY(isDownloading, &TQSDocumentStoreFileItem::isDownloading),
    VORN_READONLY_PROPERTY(isUploaded, &TQSDocumentStoreFileItem::isUploaded),
    VORN_READONLY_PROPERTY(isUploading, &TQSDocumentStoreFileItem::isUploading),
    VORN_READONLY_PROPERTY(percentDownloaded, &TQSDocumentStoreFileItem::percentDownloaded),
    VORN_READONLY_PROPERTY(percentUploaded, &TQSDocumentStoreFileItem::percentUploaded),
    VORN_PROPERTY(selected, &TQSDocumentStoreFileItem::selected, &TQSDocumentStoreFileItem::setSelected))

namespace {

// An empty folder answer is passed on as it is, so a failed look at the disk is not mistaken for a
// plain file.
Ref<NSString> typeForURL(NSURL* url, std::optional<bool> isDirectory) {
    return TQUTIForFileExtensionIsDirectory(pathExtension(url->path()).get(), isDirectory);
}

// The field must change between the two notices, because key-value observing reads the old value
// at the first and the new one at the second. An equal value sends nothing, so repeated updates
// with the same state stay silent.
template <class T>
void setNotifying(NSObject* object, T& field, T value, NSString* key) {
    if (field == value)
        return;
    object->willChangeValueForKey(key);
    field = value;
    object->didChangeValueForKey(key);
}

}  // namespace

std::optional<bool> TQSDocumentStoreFileItem::isDirectoryAtURL(NSURL* url, Ref<NSError>* outError) {
    struct stat status;
    // Without a path lstat is not called and errno would be left over from something else, so
    // EINVAL is reported in its place.
    if (!url->path() || lstat(url->path()->UTF8String().c_str(), &status) != 0) {
        if (outError)
            *outError = NSFileSystemError(url->path() ? errno : EINVAL, url->path(), false);
        return std::nullopt;
    }
    return S_ISDIR(status.st_mode);
}

void TQSDocumentStoreFileItem::setDownloadRequested(bool requested) {
    setNotifying(this, _downloadRequested, requested, NS("downloadRequested"));
}

void TQSDocumentStoreFileItem::setSelected(bool selected) { setNotifying(this, _selected, selected, NS("selected")); }

// The flag is false for an item whose setup was refused or that was already invalidated, so a
// registration is removed once at most.
TQSDocumentStoreFileItem::~TQSDocumentStoreFileItem() {
    if (_hasRegisteredAsFilePresenter)
        NSFileCoordinator::removeFilePresenter(this);
}

// A missing URL is refused before anything is stored, so the destructor of such an item has
// nothing to undo. A file that cannot be read does not fail the setup: the error is logged and the
// type is worked out without a folder answer.
bool TQSDocumentStoreFileItem::initWithDocumentStore_fileURL_date(TQSDocumentStore* store, NSURL* fileURL, NSDate* date) {
    if (!fileURL)
        return false;
    setDocumentStore(store);
    _filePresenterURL = fileURL;
    _displayedFileURL = fileURL;
    _date = date ? Ref<NSDate>(cast<NSDate>(date->copy())) : nullptr;
    Ref<NSError> error;
    std::optional<bool> isDirectory = isDirectoryAtURL(fileURL, &error);
    if (!isDirectory)
        NSLog(NS("Error getting directory key for %@: %@"), fileURL, toPropertyList(error.get()).get());
    _fileType = typeForURL(fileURL, isDirectory);
    _presentedItemOperationQueue = make<NSOperationQueue>();
    _presentedItemOperationQueue->setName(
        NSString::stringWithFormat(NS("TQSDocumentStoreFileItem presenter queue -- %@"), KZClassAndPointerDescription(this).get()).get());
    // One operation at a time keeps the callbacks in order: a move or change is handled before the
    // writer's later give-back, and an operation added by _queueContentsChanged runs behind the
    // callbacks queued earlier.
    _presentedItemOperationQueue->setMaxConcurrentOperationCount(1);
    // Registration comes after the URL and the queue are set, because file coordination asks the
    // presenter for both and may call back from here on.
    NSFileCoordinator::addFilePresenter(this);
    _hasRegisteredAsFilePresenter = true;
    return true;
}

// Clearing the flag makes a second call, and the destructor after it, skip the removal. The item
// leaves file coordination before the base class does its part.
void TQSDocumentStoreFileItem::_invalidate() {
    if (_hasRegisteredAsFilePresenter) {
        NSFileCoordinator::removeFilePresenter(this);
        _hasRegisteredAsFilePresenter = false;
    }
    TQSDocumentStoreItem::_invalidate();
}

// Drops the last extension only: "/Docs/Plan.v2.vdoc" gives "Plan.v2". The type plays no part
// here; it is a parameter for subclasses that name by type.
Ref<NSString> TQSDocumentStoreFileItem::editingNameForFileURL_fileType(NSURL* fileURL, NSString*) {
    return stringByDeletingPathExtension(lastPathComponent(fileURL->path()).get());
}

// Display names fall back on editing names, and exporting names on display names, so a subclass
// that overrides the editing name changes all three unless it overrides the others too.
Ref<NSString> TQSDocumentStoreFileItem::displayNameForFileURL_fileType(NSURL* fileURL, NSString* fileType) {
    return editingNameForFileURL_fileType(fileURL, fileType);
}

Ref<NSString> TQSDocumentStoreFileItem::exportingNameForFileURL_fileType(NSURL* fileURL, NSString* fileType) {
    return displayNameForFileURL_fileType(fileURL, fileType);
}

// Built from the presenter URL, whereas the editing, exporting and email names use the displayed
// one. Between a move from A to B and its main-thread step, this gives "B" while editingName still
// gives "A".
Ref<NSString> TQSDocumentStoreFileItem::name() {
    return displayNameForFileURL_fileType(fileURL().get(), fileType().get());
}

Ref<NSString> TQSDocumentStoreFileItem::editingName() {
    return editingNameForFileURL_fileType(_displayedFileURL.get(), fileType().get());
}

Ref<NSString> TQSDocumentStoreFileItem::exportingName() {
    return exportingNameForFileURL_fileType(_displayedFileURL.get(), fileType().get());
}

Ref<NSString> TQSDocumentStoreFileItem::emailFilename() {
    return lastPathComponent(_displayedFileURL->path());
}

Ref<NSData> TQSDocumentStoreFileItem::emailData() {
    return NSData::dataWithContentsOfFile(fileURL()->path());
}

Ref<NSURL> TQSDocumentStoreFileItem::fileURL() {
    std::lock_guard guard(_lock);
    return _filePresenterURL;
}

Ref<NSString> TQSDocumentStoreFileItem::fileType() {
    std::lock_guard guard(_lock);
    return _fileType;
}

void TQSDocumentStoreFileItem::setFileType(NSString* fileType) {
    std::lock_guard guard(_lock);
    if (!TQSDocumentStoreObjectsEqual(_fileType.get(), fileType))
        _fileType = fileType ? Ref<NSString>(cast<NSString>(fileType->copy())) : nullptr;
}

Ref<NSDate> TQSDocumentStoreFileItem::date() {
    std::lock_guard guard(_lock);
    return _date;
}

// The lock covers the assignment alone. Observers run inside the two notices, and with the lock
// held there a slow one would block the presenter queue. An equal date returns early without a
// notice.
void TQSDocumentStoreFileItem::setDate(NSDate* date) {
    if (TQSDocumentStoreObjectsEqual(this->date().get(), date))
        return;
    willChangeValueForKey(NS("date"));
    {
        std::lock_guard guard(_lock);
        _date = date ? Ref<NSDate>(cast<NSDate>(date->copy())) : nullptr;
    }
    didChangeValueForKey(NS("date"));
}

// Asks the store with the current URL on each call, so no scope is kept here that a move could
// outdate. Null when the item has no store.
TQSDocumentStoreScope* TQSDocumentStoreFileItem::scope() {
    TQSDocumentStore* store = documentStore();
    return store ? store->scopeForFileURL(fileURL().get()) : nullptr;
}

bool TQSDocumentStoreFileItem::isBeingDeleted() {
    std::lock_guard guard(_lock);
    return _edits.deleted;
}

// The flag stays set after this returns, since the download runs on by itself;
// checkFinishedDownload clears it when the file has arrived.
bool TQSDocumentStoreFileItem::requestDownload(Ref<NSError>* outError) {
    _downloadRequested = true;
    return NSFileManager::defaultManager()->startDownloadingUbiquitousItemAtURL_error(fileURL().get(), outError);
}

NSComparisonResult TQSDocumentStoreFileItem::compare(TQSDocumentStoreFileItem* other) {
    Ref<NSDate> mine = date();
    Ref<NSDate> theirs = other->date();
    if (mine && theirs) {
        // Later dates first.
        if (NSComparisonResult order = theirs->compare(mine.get()); order != NSOrderedSame)
            return order;
    } else if (mine || theirs) {
        // A dated item goes before an undated one. Two undated items fall through to the names, as
        // two equal dates do.
        return mine ? NSOrderedAscending : NSOrderedDescending;
    }
    Ref<NSString> myBase, theirBase;
    NSInteger myCounter = 0, theirCounter = 0;
    splitName_andCounter(name().get(), &myBase, &myCounter);
    splitName_andCounter(other->name().get(), &theirBase, &theirCounter);
    if (NSComparisonResult order = myBase->localizedCaseInsensitiveCompare(theirBase.get()); order != NSOrderedSame)
        return order;
    // Counters are compared as numbers, so with equal bases 10 comes before 9, which a comparison
    // of the text would not give.
    if (myCounter != theirCounter)
        return myCounter > theirCounter ? NSOrderedAscending : NSOrderedDescending;
    // The URL settles what is left, such as files of the same name and date in two folders, so
    // their order does not depend on where the sort began.
    return displayedFileURL()->absoluteString()->compare(other->displayedFileURL()->absoluteString());
}

Ref<NSString> TQSDocumentStoreFileItem::shortDescription() {
    Ref<NSDate> when = date();
    return NSString::stringWithFormat(NS("<%@:%p '%@' date:%@>"), objectClass()->nameString().get(),
                                      static_cast<const void*>(this), fileURL().get(),
                                      when ? xmlString(when.get()).get() : nullptr);
}

// With a metadata item the date argument is ignored, and a missing date in the metadata becomes
// the current time. Without one the argument is used, again with the current time as the last
// resort, and the empty dictionary gives the state of a fully transferred file.
void TQSDocumentStoreFileItem::_updateUbiquitousItemWithMetadataItem_modificationDate(NSMetadataItem* metadataItem,
                                                                                      NSDate* date) {
    static NSArray* const attributes = immortal(NSArray::arrayWithObjects({
        NSMetadataItemFSContentChangeDateKey, NSMetadataUbiquitousItemHasUnresolvedConflictsKey,
        NSMetadataUbiquitousItemIsDownloadedKey, NSMetadataUbiquitousItemIsDownloadingKey,
        NSMetadataUbiquitousItemIsUploadedKey, NSMetadataUbiquitousItemIsUploadingKey,
        NSMetadataUbiquitousItemPercentUploadedKey, NSMetadataUbiquitousItemPercentDownloadedKey}));
    Ref<NSDictionary> values = metadataItem ? metadataItem->valuesForAttributes(attributes) : NSDictionary::dictionary();
    auto number = [&](NSString* key) { return cast<NSNumber>(values->objectForKey(key)); };
    // The second argument is the answer for an absent attribute. The two "is done" flags pass true
    // and the others false, so silence from the metadata reads as a finished file and not as one
    // waiting for its download.
    auto flag = [&](NSString* key, bool missing) {
        NSNumber* value = number(key);
        return value ? value->boolValue() : missing;
    };

    Ref<NSDate> newDate = metadataItem ? Ref<NSDate>(cast<NSDate>(values->objectForKey(NSMetadataItemFSContentChangeDateKey)))
                                       : Ref<NSDate>(date);
    setDate(newDate ? newDate.get() : NSDate::date().get());

    TransferState state;
    state.hasUnresolvedConflicts = flag(NSMetadataUbiquitousItemHasUnresolvedConflictsKey, false);
    state.isDownloaded = flag(NSMetadataUbiquitousItemIsDownloadedKey, true);
    state.isDownloading = flag(NSMetadataUbiquitousItemIsDownloadingKey, false);
    state.isUploaded = flag(NSMetadataUbiquitousItemIsUploadedKey, true);
    state.isUploading = flag(NSMetadataUbiquitousItemIsUploadingKey, false);
    NSNumber* uploaded = number(NSMetadataUbiquitousItemPercentUploadedKey);
    NSNumber* downloaded = number(NSMetadataUbiquitousItemPercentDownloadedKey);
    // A percentage counts only while its transfer runs: uploading at 40 gives 40, but a leftover
    // 40 with no upload running gives 100, as does a running upload without a number.
    state.percentUploaded = state.isUploading && uploaded ? uploaded->doubleValue() : 100;
    state.percentDownloaded = state.isDownloading && downloaded ? downloaded->doubleValue() : 100;
    applyTransferState(true, state);
}

// The default state counts as downloaded. An item that was a cloud file not yet downloaded
// therefore goes through the finished-download steps when it turns local.
void TQSDocumentStoreFileItem::_updateLocalItemWithModificationDate(NSDate* date) {
    setDate(date);
    applyTransferState(false, TransferState());
}

void TQSDocumentStoreFileItem::applyTransferState(bool isUbiquitous, const TransferState& state) {
    // Taken before the fields are overwritten, since checkFinishedDownload needs the old value to
    // see the step from false to true.
    bool wasDownloaded = _transfer.isDownloaded;
    // Notices go out one field at a time, so an observer called for an early key can still read
    // old values of the later ones, such as percentDownloaded during the notice for isDownloaded.
    setNotifying(this, _isUbiquitous, isUbiquitous, NS("isUbiquitous"));
    setNotifying(this, _transfer.hasUnresolvedConflicts, state.hasUnresolvedConflicts, NS("hasUnresolvedConflicts"));
    setNotifying(this, _transfer.isDownloaded, state.isDownloaded, NS("isDownloaded"));
    setNotifying(this, _transfer.isDownloading, state.isDownloading, NS("isDownloading"));
    setNotifying(this, _transfer.isUploaded, state.isUploaded, NS("isUploaded"));
    setNotifying(this, _transfer.isUploading, state.isUploading, NS("isUploading"));
    setNotifying(this, _transfer.percentUploaded, state.percentUploaded, NS("percentUploaded"));
    setNotifying(this, _transfer.percentDownloaded, state.percentDownloaded, NS("percentDownloaded"));
    checkFinishedDownload(wasDownloaded);
}

// Acts on the step from not downloaded to downloaded and on nothing else. A new item starts as
// downloaded, so a first update that says the same does not count as a finished download.
void TQSDocumentStoreFileItem::checkFinishedDownload(bool wasDownloaded) {
    if (wasDownloaded || !_transfer.isDownloaded)
        return;
    _downloadRequested = false;
    // The arrived file may have another date or type than the item holds. This only queues the
    // re-read, so the notification below goes out before its result is applied.
    _queueContentsChanged();
    TQSDocumentStore* store = documentStore();
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
        TQSDocumentStoreFileItemFinishedDownloadingNotification, store,
        NSDictionary::dictionaryWithObject_forKey(this, TQSDocumentStoreFileItemInfoKey).get());
    // Posting is synchronous, so observers of the notification have run before the store's own
    // handling begins.
    if (store)
        store->_fileItemFinishedDownloading(this);
}
