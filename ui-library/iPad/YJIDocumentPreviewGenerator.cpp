/*
 * Keeps a set of file items that need previews and works through it one item at a time. Enqueuing,
 * the closing of the user's document and the end of an item lead to
 * _continueUpdatingPreviewsOrOpenDocument, which carries out a held-back open first and otherwise
 * picks an item. updateNextVersion then renders the item's versions, calling itself from
 * completion handlers until its array is empty, and _finishedUpdatingPreview clears the item and
 * continues. While _currentPreviewUpdatingFileItem is set, no second item starts and the user's
 * opens are held back.
 */
#include "ui-library/iPad/YJIDocumentPreviewGenerator.h"

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "ui-library/iPad/YJIDocument.h"
#include "ui-library/iPad/YJIDocumentClass.h"
#include "ui-library/iPad/YJIDocumentPreview.h"

VORN_DEFINE_CLASS(YJIDocumentPreviewGenerator, NSObject)

namespace {

// The date is part of the lookup, and an empty marker counts as a preview, so a document that
// failed to render is not reported as lacking one.
bool hasBothPreviews(NSURL* url, NSDate* date) {
    return YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(url, date, true) &&
           YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(url, date, false);
}

UIApplication* application() { return UIApplication::sharedApplication(); }

}  // namespace

YJIDocumentPreviewGenerator::YJIDocumentPreviewGenerator() = default;

YJIDocumentPreviewGenerator::~YJIDocumentPreviewGenerator() {
    // Balances the begin made in holdBackOpen when an open is still held at destruction.
    if (_fileItemToOpenAfterCurrentPreviewUpdateFinishes)
        application()->endIgnoringInteractionEvents();
    if (_previewUpdatingBackgroundTaskIdentifier != UIBackgroundTaskInvalid)
        UIApplication_BackgroundTasks::endBackgroundTask(application(), _previewUpdatingBackgroundTaskIdentifier);
}

// Made on first use, so the public accessor returns null until something has been enqueued or
// picked.
NSMutableSet* YJIDocumentPreviewGenerator::waitingItems() {
    if (!_fileItemsNeedingUpdatedPreviews)
        _fileItemsNeedingUpdatedPreviews = NSMutableSet::set();
    return _fileItemsNeedingUpdatedPreviews.get();
}

void YJIDocumentPreviewGenerator::enqueuePreviewUpdateForFileItemsMissingPreviews(NSArray* fileItems) {
    Ref<NSArray> items = fileItems ? Ref<NSArray>(fileItems) : NSArray::array();
    for (NSObject* object : *items) {
        auto* item = cast<TQSDocumentStoreFileItem>(object);
        // The item being rendered stays in the set until it has finished, so it is skipped here
        // too.
        if (!item || waitingItems()->containsObject(item) ||
            (_delegate && _delegate->previewGenerator_isFileItemCurrentlyOpen(this, item)))
            continue;
        Ref<NSURL> url = item->fileURL();
        if (!hasBothPreviews(url.get(), item->date().get())) {
            waitingItems()->addObject(item);
            continue;
        }
        if (!item->hasUnresolvedConflicts())
            continue;
        // Conflict versions are looked up only for an item whose own previews are complete;
        // otherwise it is already waiting and all its versions get rendered.
        Ref<NSArray> conflicts = NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url.get());
        for (NSObject* version : *conflicts) {
            auto* conflict = cast<NSFileVersion>(version);
            if (conflict && !hasBothPreviews(conflict->URL(), conflict->modificationDate())) {
                // One incomplete version is enough, because the whole item is queued and not the
                // single version.
                waitingItems()->addObject(item);
                break;
            }
        }
    }
    if (!_delegate || !_delegate->previewGeneratorHasOpenDocument(this))
        _continueUpdatingPreviewsOrOpenDocument();
}

void YJIDocumentPreviewGenerator::fileItemNeedsPreviewUpdate(TQSDocumentStoreFileItem* fileItem) {
    if (!fileItem || waitingItems()->containsObject(fileItem) ||
        (_delegate && _delegate->previewGenerator_isFileItemCurrentlyOpen(this, fileItem)))
        return;
    // Unlike the bulk enqueue, this does not look for existing previews: the caller already knows
    // that they are outdated.
    waitingItems()->addObject(fileItem);
    if (!_delegate || !_delegate->previewGeneratorHasOpenDocument(this))
        _continueUpdatingPreviewsOrOpenDocument();
}

void YJIDocumentPreviewGenerator::holdBackOpen(TQSDocumentStoreFileItem* fileItem) {
    // Read before the assignment, since only a change between held and not held may begin or end
    // the ignoring. Holding A, then B, then null gives one begin and one end.
    bool wasHeld = _fileItemToOpenAfterCurrentPreviewUpdateFinishes != nullptr;
    _fileItemToOpenAfterCurrentPreviewUpdateFinishes = fileItem;
    // One ignoring for as long as an open is held back: a replacement by nothing ends it too,
    // or interaction would stay blocked with nothing left to unblock it.
    if (fileItem && !wasHeld)
        application()->beginIgnoringInteractionEvents();
    else if (!fileItem && wasHeld)
        application()->endIgnoringInteractionEvents();
}

bool YJIDocumentPreviewGenerator::shouldOpenDocumentWithFileItem(TQSDocumentStoreFileItem* fileItem) {
    if (!_currentPreviewUpdatingFileItem)
        return true;
    // A null item withdraws an earlier held-back open, yet the answer is still false because
    // rendering is under way.
    holdBackOpen(fileItem);
    return false;
}

// The delegate must already report no open document at this point, or the call starts no
// rendering.
void YJIDocumentPreviewGenerator::documentClosed() { _continueUpdatingPreviewsOrOpenDocument(); }

void YJIDocumentPreviewGenerator::applicationDidEnterBackground() {
    // With an item under way the clearing is left to _finishedUpdatingPreview, which checks the
    // application state itself.
    if (!_currentPreviewUpdatingFileItem)
        _previewUpdateBackgroundTaskFinished();
}

void YJIDocumentPreviewGenerator::_continueUpdatingPreviewsOrOpenDocument() {
    if (_currentPreviewUpdatingFileItem || application()->applicationState() != UIApplicationStateActive)
        return;
    // The local reference keeps the item alive, since holdBackOpen clears the member before the
    // delegate is called. Interaction is thus allowed again by the time the open runs.
    if (Ref<TQSDocumentStoreFileItem> held = _fileItemToOpenAfterCurrentPreviewUpdateFinishes) {
        holdBackOpen(nullptr);
        if (_delegate)
            _delegate->previewGenerator_performDelayedOpenOfFileItem(this, held.get());
        // No rendering starts after the open; the waiting items stay until the next enqueue or
        // documentClosed.
        return;
    }
    if (_delegate && _delegate->previewGeneratorHasOpenDocument(this))
        return;
    Ref<TQSDocumentStoreFileItem> item;
    while (!item) {
        item = _delegate ? _delegate->previewGenerator_preferredFileItemForNextPreviewUpdate(this, waitingItems()) : nullptr;
        if (!item)
            item = cast<TQSDocumentStoreFileItem>(waitingItems()->anyObject());
        if (!item)
            return;
        // An item that is not downloaded is dropped, not postponed, and has to be enqueued again
        // later. The choice is then made anew from what remains.
        if (!item->isDownloaded()) {
            waitingItems()->removeObject(item.get());
            item = nullptr;
        }
    }
    // Set before any document is opened, so that calls arriving during the rendering return at the
    // top of this method.
    _currentPreviewUpdatingFileItem = item;
    if (_previewUpdatingBackgroundTaskIdentifier != UIBackgroundTaskInvalid)
        UIApplication_BackgroundTasks::endBackgroundTask(application(), _previewUpdatingBackgroundTaskIdentifier);
    // Asks the system for time to finish this item if the application leaves the foreground
    // meanwhile.
    _previewUpdatingBackgroundTaskIdentifier =
        UIApplication_BackgroundTasks::beginBackgroundTaskWithExpirationHandler(application(), [] {});

    Ref<NSURL> url = item->fileURL();
    Ref<NSFileVersion> current = NSFileVersion::currentVersionOfItemAtURL(url.get());
    // Without a current version there is nothing to render; finishing removes the item and moves
    // on to the next one.
    if (!current) {
        _finishedUpdatingPreview();
        return;
    }
    // Rendered from the end: the conflict versions first, the current version last.
    Ref<NSMutableArray> versions = NSMutableArray::array();
    versions->addObject(current.get());
    // With conflict versions A and B the array is [current, A, B], which is rendered as B, A,
    // current.
    versions->addObjectsFromArray(NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url.get()).get());
    updateNextVersion(versions);
}

// A null image is cached as the empty marker, for both orientations, so that hasBothPreviews is
// satisfied.
void YJIDocumentPreviewGenerator::markPreviewsEmpty(NSURL* url, NSDate* date) {
    YJIDocumentPreview::cachePreviewImages([&](const YJIDocumentPreview::CacheImage& cacheImage) {
        for (bool landscape : {true, false})
            if (Ref<NSURL> previewURL = YJIDocumentPreview::fileURLForPreviewOfFileURL_date_withLandscape(url, date, landscape))
                cacheImage(nullptr, previewURL.get());
    });
}

void YJIDocumentPreviewGenerator::updateNextVersion(Ref<NSMutableArray> versions) {
    if (versions->count() == 0) {
        _finishedUpdatingPreview();
        return;
    }
    Ref<NSFileVersion> version = cast<NSFileVersion>(versions->lastObject());
    versions->removeLastObject();
    TQSDocumentStoreFileItem* item = _currentPreviewUpdatingFileItem.get();
    // The current version sits at index 0, so anything left after the removal means that a
    // conflict version was taken. [current, A] leaves one entry and yields a conflict; [current]
    // leaves none.
    bool conflict = versions->count() > 0;
    Ref<NSURL> url = conflict ? Ref<NSURL>(version->URL()) : item->fileURL();
    Ref<NSDate> date = conflict ? Ref<NSDate>(version->modificationDate()) : item->date();

    YJIDocumentClass* documentClass = _delegate ? _delegate->previewGenerator_documentClassForFileURL(this, url.get()) : nullptr;
    // Nothing is marked empty here, so a later enqueue can take the item again.
    if (!documentClass) {
        updateNextVersion(versions);
        return;
    }
    Ref<NSError> error;
    Ref<YJIDocument> document =
        documentClass->initWithExistingFileItem_conflictFileVersion_error(item, conflict ? version.get() : nullptr, &error);
    if (!document) {
        NSLog(NS("Error opening document at %@ to rebuild its preview: %@"), url.get(), toPropertyList(error.get()).get());
        markPreviewsEmpty(url.get(), date.get());
        updateNextVersion(versions);
        return;
    }
    document->setForPreviewGeneration(true);
    // Empty until rendered: a document whose rendering never finishes is not picked again
    // while its date stays the same.
    markPreviewsEmpty(url.get(), date.get());
    // The handlers hold the generator, the document and the remaining versions, which keeps them
    // alive until the asynchronous steps are done.
    Ref<YJIDocumentPreviewGenerator> self = this;
    document->openWithCompletionHandler([self, document, versions](bool success) {
        if (!success) {
            YJICloseDocumentAfterFailedOpen(document.get(), [self, versions] { self->updateNextVersion(versions); });
            return;
        }
        document->_writePreviewsIfNeeded_withCompletionHandler(false, [self, document, versions] {
            // The next version starts only once this document has closed, whether or not the close
            // succeeded, so one hidden document is open at a time.
            document->closeWithCompletionHandler([self, document, versions](bool) {
                document->willClose();
                self->updateNextVersion(versions);
            });
        });
    });
}

void YJIDocumentPreviewGenerator::_finishedUpdatingPreview() {
    if (_currentPreviewUpdatingFileItem)
        waitingItems()->removeObject(_currentPreviewUpdatingFileItem.get());
    _currentPreviewUpdatingFileItem = nullptr;
    if (_previewUpdatingBackgroundTaskIdentifier != UIBackgroundTaskInvalid) {
        // The member is reset first because the last call below may begin a task for the next
        // item; the block ends exactly the task it captured.
        UIBackgroundTaskIdentifier task = std::exchange(_previewUpdatingBackgroundTaskIdentifier, UIBackgroundTaskInvalid);
        // The application left the foreground during the rendering, so the held-back open and the
        // remaining items are given up.
        if (application()->applicationState() != UIApplicationStateActive)
            _previewUpdateBackgroundTaskFinished();
        // The previews' writes end before the task does.
        YJIDocumentPreview::afterAsynchronousPreviewOperation(
            [task] { UIApplication_BackgroundTasks::endBackgroundTask(UIApplication::sharedApplication(), task); });
    }
    // Must come last: it may start the next item at once and relies on the current one being
    // cleared.
    _continueUpdatingPreviewsOrOpenDocument();
}

void YJIDocumentPreviewGenerator::_previewUpdateBackgroundTaskFinished() {
    // Goes through holdBackOpen so that interaction is not left ignored.
    holdBackOpen(nullptr);
    waitingItems()->removeAllObjects();
}
