// How a file item follows what others do to its file. While a writer holds the file, moves and
// changes are recorded in the edits record and handled when the writer is done: the move first,
// then the change; a deletion cancels both. All store and delegate calls, the displayed URL and
// the notifications reach the main thread through the main queue.
#include <cerrno>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/FileTypes/TQUTI.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSPathUtilities.h"

namespace {

void onMainQueue(std::function<void()> block) {
    NSOperationQueue::mainQueue()->addOperationWithBlock(std::move(block));
}

}  // namespace

void TQSDocumentStoreFileItem::relinquishPresentedItemToWriter(Relinquished writer) {
    {
        std::lock_guard guard(_lock);
        _edits.relinquishToWriter = true;
    }
    writer([self = Ref<TQSDocumentStoreFileItem>(this)] { self->reacquireAfterWriter(); });
}

void TQSDocumentStoreFileItem::reacquireAfterWriter() {
    bool queueChange = false;
    bool invalidate = false;
    {
        std::lock_guard guard(_lock);
        _edits.relinquishToWriter = false;
        if (_edits.deleted) {
            _edits.changed = false;
            _edits.moved = false;
            _edits.originalURL = nullptr;
            _edits.originalDate = nullptr;
        }
        if (_edits.moved) {
            _edits.moved = false;
            Ref<NSURL> originalURL = std::move(_edits.originalURL);
            Ref<NSDate> originalDate = std::move(_edits.originalDate);
            _synchronized_processItemDidMoveFromURL_date(originalURL.get(), originalDate.get());
        }
        if (_edits.changed) {
            _edits.changed = false;
            queueChange = true;
        }
        invalidate = _edits.invalidateAfterWriter;
    }
    if (queueChange)
        _queueContentsChanged();
    if (invalidate)
        onMainQueue([self = Ref<TQSDocumentStoreFileItem>(this)] { self->_invalidate(); });
}

void TQSDocumentStoreFileItem::accommodatePresentedItemDeletionWithCompletionHandler(CompletionHandler handler) {
    {
        std::lock_guard guard(_lock);
        _edits.deleted = true;
    }
    handler(nullptr);
}

void TQSDocumentStoreFileItem::presentedItemDidMoveToURL(NSURL* newURL) {
    std::lock_guard guard(_lock);
    if (TQSDocumentStoreObjectsEqual(_filePresenterURL.get(), newURL))
        return;
    Ref<NSURL> oldURL = _filePresenterURL;
    Ref<NSDate> oldDate = _date;
    _filePresenterURL = newURL;
    if (!_edits.relinquishToWriter) {
        _synchronized_processItemDidMoveFromURL_date(oldURL.get(), oldDate.get());
        return;
    }
    // Previews and the delegate know the file by the URL it had before the writer began, so a
    // later move under the same writer keeps that origin.
    if (!_edits.moved) {
        _edits.moved = true;
        _edits.originalURL = oldURL;
        _edits.originalDate = oldDate;
    }
}

void TQSDocumentStoreFileItem::_synchronized_processItemDidMoveFromURL_date(NSURL* oldURL, NSDate* oldDate) {
    if (_edits.deleted)
        return;
    Ref<NSError> error;
    std::optional<bool> isDirectory = isDirectoryAtURL(_filePresenterURL.get(), &error);
    if (!isDirectory && !hasUnderlyingErrorDomain_code(error.get(), NSPOSIXErrorDomain, EPERM)) {
        NSLog(NS("Error getting directory key for %@: %@"), _filePresenterURL.get(), toPropertyList(error.get()).get());
    }
    _fileType = TQUTIForFileExtensionIsDirectory(pathExtension(_filePresenterURL->path()).get(), isDirectory);
    onMainQueue([self = Ref<TQSDocumentStoreFileItem>(this), oldURL = Ref<NSURL>(oldURL), oldDate = Ref<NSDate>(oldDate)] {
        if (TQSDocumentStore* store = self->documentStore())
            store->_fileWithURL_andDate_didMoveToURL(oldURL.get(), oldDate.get(), self->fileURL().get());
        self->replaceDisplayedFileURL();
    });
}

void TQSDocumentStoreFileItem::replaceDisplayedFileURL() {
    Ref<NSURL> current = fileURL();
    willChangeValueForKey(NS("displayedFileURL"));
    willChangeValueForKey(NS("name"));
    _displayedFileURL = current;
    didChangeValueForKey(NS("name"));
    didChangeValueForKey(NS("displayedFileURL"));
}

void TQSDocumentStoreFileItem::presentedItemDidChange() {
    {
        std::lock_guard guard(_lock);
        if (_edits.relinquishToWriter) {
            _edits.changed = true;
            return;
        }
    }
    _queueContentsChanged();
}

void TQSDocumentStoreFileItem::_queueContentsChanged() {
    if (isBeingDeleted())
        return;
    // The store reference belongs to the main thread: the re-read is queued from there.
    onMainQueue([self = Ref<TQSDocumentStoreFileItem>(this)] {
        TQSDocumentStore* store = self->documentStore();
        if (!store || self->isBeingDeleted())
            return;
        store->performAsynchronousFileAccessUsingBlock([self] {
            Ref<NSURL> url = self->fileURL();
            Ref<NSError> error;
            Ref<NSDictionary> attributes = NSFileManager::defaultManager()->attributesOfItemAtPath_error(url->path(), &error);
            Ref<NSDate> date = attributes ? Ref<NSDate>(cast<NSDate>(attributes->objectForKey(NSFileModificationDate))) : nullptr;
            if (!attributes)
                NSLog(NS("Error getting attributes for %@ -- %@"), url->absoluteString(), toPropertyList(error.get()).get());
            if (!date)
                date = NSDate::date();
            bool isDirectory = attributes && NSFileTypeDirectory->isEqual(attributes->objectForKey(NSFileType));
            Ref<NSString> type = TQUTIForFileExtensionIsDirectory(pathExtension(url->path()).get(), isDirectory);
            onMainQueue([self, date, type] {
                if (TQSDocumentStoreObjectsEqual(self->date().get(), date.get()) &&
                    TQSDocumentStoreObjectsEqual(self->fileType().get(), type.get()))
                    return;
                self->setDate(date.get());
                self->setFileType(type.get());
                // Behind every presenter callback queued before the change was applied; the
                // last reference goes on the main thread, never on the item's own queue.
                self->_presentedItemOperationQueue->addOperationWithBlock([self]() mutable {
                    onMainQueue([self = std::move(self)] {
                        NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
                            TQSDocumentStoreFileItemContentsChangedNotification, self->documentStore(),
                            NSDictionary::dictionaryWithObject_forKey(self.get(), TQSDocumentStoreFileItemInfoKey).get());
                    });
                });
            });
        });
    });
}

void TQSDocumentStoreFileItem::presentedItemDidGainVersion(NSFileVersion* version) {
    onMainQueue([self = Ref<TQSDocumentStoreFileItem>(this), version = Ref<NSFileVersion>(version)] {
        if (TQSDocumentStore* store = self->documentStore())
            store->_fileItem_didGainVersion(self.get(), version.get());
    });
}

void TQSDocumentStoreFileItem::_invalidateAfterWriter() {
    _presentedItemOperationQueue->addOperationWithBlock([self = Ref<TQSDocumentStoreFileItem>(this)]() mutable {
        bool writerHoldsFile;
        {
            std::lock_guard guard(self->_lock);
            writerHoldsFile = self->_edits.relinquishToWriter;
            if (writerHoldsFile)
                self->_edits.invalidateAfterWriter = true;
        }
        // The last reference may go here: it goes on the main thread, never on the item's own queue.
        onMainQueue([self = std::move(self), writerHoldsFile] {
            if (!writerHoldsFile)
                self->_invalidate();
        });
    });
}
