#pragma once
// One document of a document store. The item presents its file to file coordination, so it
// follows moves, changes, deletions and new versions that others make (see the presenter
// callbacks below), and it carries the file's cloud transfer state for pickers.
//
// Threads: the presenter URL, the file type, the date and the edits record are guarded by the
// item's recursive lock, because the presenter queue writes them while the main thread reads
// them. Everything else, the displayed URL and all change notices included, is main-thread only.
#include <mutex>
#include <optional>

#include "file-store/DocumentStore/TQSDocumentStoreItem.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSFilePresenter.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSURL.h"

class NSMetadataItem;
class TQSDocumentStoreScope;

class TQSDocumentStoreFileItem : public TQSDocumentStoreItem, public NSFilePresenter {
    VORN_DECLARE_CLASS(TQSDocumentStoreFileItem)
public:
    // Made by its class for the store, then set up with initWithDocumentStore_fileURL_date.
    TQSDocumentStoreFileItem() = default;
    ~TQSDocumentStoreFileItem() override;
    // Registers the item as presenter of its file; false (no item) without a URL.
    [[nodiscard]] bool initWithDocumentStore_fileURL_date(TQSDocumentStore* store, NSURL* fileURL, NSDate* date);

    // Names from a URL and a type; subclasses may name their documents otherwise.
    virtual Ref<NSString> displayNameForFileURL_fileType(NSURL* fileURL, NSString* fileType);
    virtual Ref<NSString> editingNameForFileURL_fileType(NSURL* fileURL, NSString* fileType);
    virtual Ref<NSString> exportingNameForFileURL_fileType(NSURL* fileURL, NSString* fileType);

    Ref<NSString> name() override;
    Ref<NSString> editingName();
    Ref<NSString> exportingName();
    Ref<NSString> emailFilename();
    // The file read whole; null for a folder or an unreadable file.
    Ref<NSData> emailData();

    // Where the file is now: follows a move at once, from any thread.
    Ref<NSURL> fileURL();
    // What the interface shows: follows fileURL on the main thread.
    NSURL* displayedFileURL() const { return _displayedFileURL; }
    Ref<NSString> fileType();
    void setFileType(NSString* fileType);
    Ref<NSDate> date() override;
    void setDate(NSDate* date);
    TQSDocumentStoreScope* scope();
    bool isBeingDeleted();

    bool isReady() override { return true; }
    bool isUbiquitous() const { return _isUbiquitous; }
    bool hasUnresolvedConflicts() override { return _transfer.hasUnresolvedConflicts; }
    bool isDownloaded() override { return _transfer.isDownloaded; }
    bool isDownloading() override { return _transfer.isDownloading; }
    bool isUploaded() override { return _transfer.isUploaded; }
    bool isUploading() override { return _transfer.isUploading; }
    double percentDownloaded() override { return _transfer.percentDownloaded; }
    double percentUploaded() override { return _transfer.percentUploaded; }
    bool downloadRequested() const { return _downloadRequested; }
    // Both announce their change to observers (pickers' tiles follow them).
    void setDownloadRequested(bool requested);
    bool hasRegisteredAsFilePresenter() const { return _hasRegisteredAsFilePresenter; }
    bool selected() const { return _selected; }
    void setSelected(bool selected);
    bool draggingSource() const { return _draggingSource; }
    void setDraggingSource(bool draggingSource) { _draggingSource = draggingSource; }

    bool requestDownload(Ref<NSError>* outError);
    // Later dates first; then base names without case, higher counters first; then URLs.
    NSComparisonResult compare(TQSDocumentStoreFileItem* other);

    Ref<NSString> shortDescription() override;
    id copy() override { return this; }

    void _invalidate() override;
    void _updateUbiquitousItemWithMetadataItem_modificationDate(NSMetadataItem* metadataItem, NSDate* date);
    void _updateLocalItemWithModificationDate(NSDate* date);
    // Re-reads date and type on the store's serial queue; posts the contents-changed notice.
    void _queueContentsChanged();
    // Invalidates the item once no writer holds its file.
    void _invalidateAfterWriter();

    // NSFilePresenter, on the presenter queue.
    Ref<NSURL> presentedItemURL() override { return fileURL(); }
    NSOperationQueue* presentedItemOperationQueue() override { return _presentedItemOperationQueue; }
    void relinquishPresentedItemToWriter(Relinquished writer) override;
    void accommodatePresentedItemDeletionWithCompletionHandler(CompletionHandler handler) override;
    void presentedItemDidMoveToURL(NSURL* newURL) override;
    void presentedItemDidChange() override;
    void presentedItemDidGainVersion(NSFileVersion* version) override;

private:
    // The file's cloud transfer state; a new item is a local file.
    struct TransferState {
        bool hasUnresolvedConflicts = false;
        bool isDownloaded = true;
        bool isDownloading = false;
        bool isUploaded = true;
        bool isUploading = false;
        double percentDownloaded = 100;
        double percentUploaded = 100;
    };
    // Whether the item at the URL is a folder (a final symbolic link is not followed); no answer
    // with a file-system error when it cannot be read.
    static std::optional<bool> isDirectoryAtURL(NSURL* url, Ref<NSError>* outError);
    void applyTransferState(bool isUbiquitous, const TransferState& state);
    void checkFinishedDownload(bool wasDownloaded);
    void _synchronized_processItemDidMoveFromURL_date(NSURL* oldURL, NSDate* oldDate);
    void reacquireAfterWriter();
    void replaceDisplayedFileURL();

    // What happened while a writer held the file, for the reacquirer.
    struct Edits {
        bool relinquishToWriter = false;
        bool invalidateAfterWriter = false;
        bool deleted = false;
        bool changed = false;
        bool moved = false;
        Ref<NSURL> originalURL;
        Ref<NSDate> originalDate;
    };

    std::recursive_mutex _lock;
    Ref<NSURL> _filePresenterURL;
    Ref<NSURL> _displayedFileURL;
    Ref<NSDate> _date;
    Ref<NSString> _fileType;
    bool _isUbiquitous = false;
    TransferState _transfer;
    bool _downloadRequested = false;
    bool _hasRegisteredAsFilePresenter = false;
    Ref<NSOperationQueue> _presentedItemOperationQueue;
    bool _selected = false;
    bool _draggingSource = false;
    Edits _edits;
};
