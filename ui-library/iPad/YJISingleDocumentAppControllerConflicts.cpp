// Handing a document whose file gained conflicting versions over to the conflict screen: the
// document closes into its tile, then the screen opens over the picker.
#include "platform/Foundation/NSNotification.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-library/iPad/YJISingleDocumentAppController.h"
#include "ui-toolkit/YJILocalizedString.h"

// Turns a change in the open document's state into opening or closing the conflict screen. On the
// way in, the document closes with the zoom animation, and a block on the main queue then presents
// the screen over the main view controller. On the way out, a state without conflict and the
// screen's own finish and cancel calls go through the same dismissal, which forgets the screen
// once it is gone. _aboutToStartConflictResolution covers the gap between the start of the close
// and the presentation, when the screen pointer is still null and another state change would start
// a second close.
void YJISingleDocumentAppController::_documentStateChanged(NSNotification*) {
    if (!_document)
        return;
    UIDocumentState state = _document->documentState();
    const bool inConflict = state & UIDocumentStateInConflict;
    if (inConflict && !(state & UIDocumentStateEditingDisabled) && !_conflictResolutionViewController &&
        !_aboutToStartConflictResolution)
        _closeDocumentAndStartConflictResolutionWithCompletionHandler(nullptr);
    else if (!inConflict && _conflictResolutionViewController)
        _stopConflictResolutionWithCompletion(nullptr);
}

void YJISingleDocumentAppController::_closeDocumentAndStartConflictResolutionWithCompletionHandler(CloseHandler completionHandler) {
    _aboutToStartConflictResolution = true;
    // Taken before the close, while _document still leads to it. It stays null without a document,
    // and then no screen opens.
    Ref<TQSDocumentStoreFileItem> item = _document ? _document->fileItem() : nullptr;
    beginIgnoringInteraction();
    Ref<YJISingleDocumentAppController> self = this;
    closeDocumentWithAnimationType_completionHandler(YJIDocumentAnimationTypeZoom, [self, item, completionHandler](bool closed) {
        if (item && self->_previewGenerator)
            self->_previewGenerator->fileItemNeedsPreviewUpdate(item.get());
        NSOperationQueue::mainQueue()->addOperationWithBlock([self, item, closed, completionHandler] {
            if (closed && item)
                self->_startConflictResolution(item.get());
            // Cleared whether or not a screen opened, so a later state change can try again after
            // a failed close. If one did open, its pointer now does the guarding.
            self->_aboutToStartConflictResolution = false;
            self->endIgnoringInteraction();
            if (completionHandler)
                completionHandler(closed);
        });
    });
}

void YJISingleDocumentAppController::_startConflictResolution(TQSDocumentStoreFileItem* given) {
    Ref<TQSDocumentStoreFileItem> item = given;
    if (_conflictResolutionViewController) {
        Ref<YJISingleDocumentAppController> self = this;
        // The old screen has to be gone first. Its dismissal clears the pointer and then calls
        // back here, so the second pass skips this branch and builds the new screen.
        _stopConflictResolutionWithCompletion([self, item] { self->_startConflictResolution(item.get()); });
        return;
    }
    // None when the file has fewer than two versions: nothing to resolve.
    Ref<YJIDocumentConflictResolutionViewController> screen =
        YJIDocumentConflictResolutionViewController::initWithDocumentStore_fileItem_delegate(_documentStore.get(), item.get(),
                                                                                          this);
    if (!screen)
        return;
    _conflictResolutionViewController = screen;
    _mainViewController->presentModalViewController_animated(screen.get(), true);
}

void YJISingleDocumentAppController::_stopConflictResolutionWithCompletion(Handler completion) {
    // Returns without calling the completion, so a caller that depends on it must know that a
    // screen is up.
    if (!_conflictResolutionViewController)
        return;
    Ref<YJISingleDocumentAppController> self = this;
    UIViewController::Completion gone = [self, completion] {
        // Cleared before the completion runs, because the completion may start a new resolution
        // that tests this pointer.
        self->_conflictResolutionViewController = nullptr;
        if (completion)
            completion();
    };
    _mainViewController->dismissViewControllerAnimated_completion(true, &gone);
}

Ref<NSString> YJISingleDocumentAppController::conflictResolutionPromptForFileItem(TQSDocumentStoreFileItem*) {
    return YJILocalizedString(NS("Modifications aren't in sync. Choose which documents to keep."));
}

void YJISingleDocumentAppController::conflictResolutionFinished(YJIDocumentConflictResolutionViewController*) { _stopConflictResolutionWithCompletion(nullptr); }

void YJISingleDocumentAppController::conflictResolutionCancelled(YJIDocumentConflictResolutionViewController*) {
    Ref<YJISingleDocumentAppController> self = this;
    // Finishing leaves the document alone, but cancelling also closes one that is still open,
    // after the screen has gone.
    _stopConflictResolutionWithCompletion([self] {
        if (self->_document)
            self->closeDocument(nullptr);
    });
}
