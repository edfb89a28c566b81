// Files handed over by other applications, and the moves between background and foreground.
#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-library/iPad/YJISingleDocumentAppController.h"

namespace {

// Removes one handed-over file whose copy the store registered, and the "Inbox" folder once
// nothing else waits in it. Files that could not be taken stay where they are.
void removeInboxFile(NSURL* url) {
    Ref<NSError> error;
    // Stays false if the coordination fails before the accessor runs, so the check below covers
    // that case as well as a failed removal.
    bool removed = false;
    auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
    // The accessor runs before this call returns, which is why it may capture the locals by
    // reference.
    coordinator->coordinateWritingItemAtURL_options_error_byAccessor(url, NSFileCoordinatorWritingForDeleting, &error,
                                                                     [&](NSURL* actual) {
        removed = NSFileManager::defaultManager()->removeItemAtPath_error(actual->path(), &error);
    });
    if (!removed) {
        NSLog(NS("Failed to delete the inbox file %@: %@"), url, toPropertyList(error.get()).get());
        return;
    }
    Ref<NSString> inbox = stringByDeletingLastPathComponent(url->path());
    Ref<NSArray> left = NSFileManager::defaultManager()->contentsOfDirectoryAtPath_error(inbox.get(), nullptr);
    // A folder that cannot be listed gives null and is left alone. Removal is recursive, so the
    // count must be zero before the folder goes.
    if (left && left->count() == 0 && !NSFileManager::defaultManager()->removeItemAtPath_error(inbox.get(), &error))
        NSLog(NS("Failed to delete the inbox: %@"), toPropertyList(error.get()).get());
}

}  // namespace

bool YJISingleDocumentAppController::application_openURL_sourceApplication_annotation(UIApplication*, NSURL* url, NSString*,
                                                                                       NSObject*) {
    // The launch opens its own URL.
    if (!_didFinishLaunching)
        return true;
    if (isSpecialURL(url))
        return handleSpecialURL(url);
    _documentPicker->_applicationWillOpenDocument();
    Ref<YJISingleDocumentAppController> self = this;
    Ref<NSURL> handedOver = url;
    // Waits for the first scan, since looking up a file item by URL needs the store to know its
    // files.
    _documentStore->addAfterInitialDocumentScanAction([self, handedOver] { self->openHandedOverURL(handedOver.get()); });
    // Tells the system that the URL was accepted. Whether the document opens is settled later, and
    // a failure to take in an inbox file is presented to the user then.
    return true;
}

void YJISingleDocumentAppController::openHandedOverURL(NSURL* url) {
    // A file outside the inbox is opened in place and never copied. If the store has no item for
    // it, nothing opens.
    if (!TQSDocumentStore::isURLInInbox(url)) {
        if (TQSDocumentStoreFileItem* item = _documentStore->fileItemWithURL(url))
            _openDocument_animation_showActivityIndicator(item, YJIDocumentAnimationTypeCrossDissolve, true);
        return;
    }
    Ref<YJISingleDocumentAppController> self = this;
    Ref<NSURL> inboxURL = url;
    _documentStore->cloneInboxItem_completionHandler(url, [self, inboxURL](TQSDocumentStoreFileItem* item, NSError* error) {
        // References of our own, because the blocks queued below run after this callback has
        // returned.
        Ref<TQSDocumentStoreFileItem> added = item;
        Ref<NSError> failure = error;
        if (added) {
            Ref<NSURL> removing = inboxURL;
            // Queued once the copy has an item, so a failed clone keeps its original in the inbox.
            self->_documentStore->performAsynchronousFileAccessUsingBlock([removing] { removeInboxFile(removing.get()); });
        }
        NSOperationQueue::mainQueue()->addOperationWithBlock([self, added, failure] {
            if (!added) {
                // A file the store could not even type still failed: the user hears of it.
                YJIPresentError(failure ? failure.get() : TQSDocumentStoreMakeError(TQSDocumentStoreCannotOpenFileError).get());
                return;
            }
            // The zoom is used when the picker's active scroll view has a tile for the item. A
            // newly added file may not have one yet, and then the document dissolves in.
            bool hasTile = self->_documentPicker->activeScrollView()->fileItemViewForFileItem(added.get()) != nullptr;
            self->_openDocument_animation_showActivityIndicator(
                added.get(), hasTile ? YJIDocumentAnimationTypeZoom : YJIDocumentAnimationTypeCrossDissolve, true);
        });
    });
}

// Background and foreground

void YJISingleDocumentAppController::applicationDidEnterBackground(UIApplication* application) {
    if (_didFinishLaunching)
        _setLaunchActionFromCurrentState();
    // The flag is raised only with a store at hand, and _finishedEnteringForeground relies on that
    // when it uses _documentStore without a check.
    if (_documentStore) {
        _wasInBackground = true;
        _documentStore->applicationDidEnterBackground();
    }
    if (_previewGenerator)
        _previewGenerator->applicationDidEnterBackground();
    // The store's items decide which previews stay, so without a store nothing is deleted.
    if (_documentStore)
        YJIDocumentPreview::deletePreviewsNotUsedByFileItems(_documentStore->fileItems()->allObjects().get());
    YJIDocumentPreview::flushPreviewImageCache();
    YJIAppController::applicationDidEnterBackground(application);
}

void YJISingleDocumentAppController::applicationWillTerminate(UIApplication* application) {
    _setLaunchActionFromCurrentState();
    YJIAppController::applicationWillTerminate(application);
}

void YJISingleDocumentAppController::applicationWillEnterForeground(UIApplication*) {
    Ref<YJISingleDocumentAppController> self = this;
    if (!_documentStoreSetupController) {
        if (TQSDocumentStore::shouldPromptForUbiquityAccess()) {
            // The return to the foreground is completed after the user has answered and the change
            // has been carried out, so the store resumes with the new setting.
            _promptForUbiquityAccessWithCompletionHandler([self](YJIUbiquityCopyBehavior behavior) {
                self->_handleUbiquityAccessChangeWithCopyBehavior_withCompletionHandler(
                    behavior, [self] { self->_finishedEnteringForeground(); });
            });
            return;
        }
        _finishedEnteringForeground();
        return;
    }
    // The set-up screen is already up. It is cancelled when there is no longer a reason to prompt,
    // and otherwise stays while the store resumes.
    if (!TQSDocumentStore::shouldPromptForUbiquityAccess())
        _documentStoreSetupController->cancel();
    _finishedEnteringForeground();
}

void YJISingleDocumentAppController::_finishedEnteringForeground() {
    // Does nothing unless the app went to the background with a store. Clearing the flag makes the
    // work below run once for each such stay.
    if (!_wasInBackground)
        return;
    _wasInBackground = false;
    Ref<YJISingleDocumentAppController> self = this;
    // The order matters: the store catches up with its files, the preview cache is refreshed, and
    // then the items still missing a preview are queued. The generator may be null here, as launch
    // creates it last.
    _documentStore->applicationWillEnterForegroundWithCompletionHandler([self] {
        YJIDocumentPreview::updatePreviewImageCacheWithCompletionHandler([self] {
            if (self->_previewGenerator)
                self->_previewGenerator->enqueuePreviewUpdateForFileItemsMissingPreviews(
                    self->_documentStore->fileItems()->allObjects().get());
        });
    });
}
