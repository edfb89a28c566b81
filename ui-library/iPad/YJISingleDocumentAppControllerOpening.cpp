// Opening a document from the picker or a URL, closing it back to the picker, and the open
// document. Opening another document first closes the open one; a close whose last save failed
// leaves the document open on screen.
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "ui-library/iPad/UIViewController+YJIMainViewControllerExtensions.h"
#include "ui-library/iPad/YJIDocumentClass.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-library/iPad/YJIDocumentPickerFileItemView.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-library/iPad/YJIDocumentPreviewView.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-library/iPad/YJISingleDocumentAppController.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/Indicators/YJIActivityIndicator.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"

namespace {

// Tells the observation of the open document's file item from the base class's.
int fileItemNameContext;

using Region = YJIMainViewController::Region;

// The tile's preview image, the place a zoom starts from or ends in.
Region tileRegion(YJIDocumentPickerFileItemView* tile) {
    // The returned block runs after this call has ended, so it holds its own reference to the
    // tile.
    Ref<YJIDocumentPickerFileItemView> kept = tile;
    return [kept](UIView** view, CGRect* rect) {
        // A null tile is allowed: the block then writes neither output, and the view and rectangle
        // stay as the caller set them. That is the case when the picker has no tile view for the
        // item.
        if (!kept)
            return;
        *view = kept->previewView();
        *rect = kept->previewView()->imageBounds();
    };
}

// The whole of a view.
Region viewRegion(UIView* given) {
    // Held by the block, so the view is still alive when the transition asks for the region.
    Ref<UIView> kept = given;
    return [kept](UIView** view, CGRect* rect) {
        *view = kept.get();
        *rect = CGRectZero;
    };
}

// The message is optional: a controller that does not implement it, or a null one, is skipped.
void tellFinishedOpening(UIViewController* controller) {
    if (controller && respondsToSelector(controller, "documentFinishedOpening"))
        sendMessage<void>(controller, "documentFinishedOpening");
}

Ref<YJIActivityIndicator> whiteIndicatorIn(UIView* view) {
    return YJIActivityIndicator::showActivityIndicatorInView_withColor(view, UIColor::whiteColor().get());
}

// Null is accepted because an indicator exists only if the open asked for one, and a zoom without
// a tile makes none.
void hide(YJIActivityIndicator* indicator) {
    if (indicator)
        indicator->hide();
}

}  // namespace

// Every call needs one matching endIgnoringInteraction, on failure paths too, or the screen stays
// deaf to touches. Pairs may overlap: when one document replaces another, the open begins its own
// pair before the close has ended its one.
void YJISingleDocumentAppController::beginIgnoringInteraction() { _mainViewController->beginIgnoringInteractionEvents(); }

void YJISingleDocumentAppController::endIgnoringInteraction() { _mainViewController->endIgnoringInteractionEvents(); }

// Puts the controller inside the main view under a cross-dissolve. The blocks keep this controller
// and the incoming one alive until the transition is over.
void YJISingleDocumentAppController::transitionWithCrossDissolve(UIViewController* controller, Handler completion) {
    Ref<YJISingleDocumentAppController> self = this;
    Ref<UIViewController> incoming = controller;
    UIView* mainView = _mainViewController->view();
    UIView::transitionWithView_duration_options_animations_completion(
        mainView, CrossDissolveDuration, UIViewAnimationOptionTransitionCrossDissolve,
        [self, incoming, mainView] {
            // The swap itself is not animated, so the dissolve around it is the one visible
            // effect.
            YJIWithoutAnimating([&] {
                self->_mainViewController->setInnerViewController_animated_fromView_toView(incoming.get(), false, nullptr,
                                                                                           nullptr);
            });
            // Lays the new view out inside the block, so it dissolves in at its final place rather
            // than moving there afterwards.
            mainView->layoutIfNeeded();
        },
        [completion](bool) {
            // Runs whether or not the dissolve finished, because callers end their ignoring of
            // touches here.
            if (completion)
                completion();
        });
}

// Opening

void YJISingleDocumentAppController::_openDocument_animation_showActivityIndicator(TQSDocumentStoreFileItem* given,
                                                                                   NSInteger animation,
                                                                                   bool showActivityIndicator) {
    // Checks the item, marks its tile, closes any open document and then hands over to openStep.
    // The references are taken first because the steps end in handlers that run later.
    Ref<YJISingleDocumentAppController> self = this;
    Ref<TQSDocumentStoreFileItem> item = given;
    // Where a refused or failed open ends: at the picker, scrolled to the item. If the picker is
    // already the inner controller, nothing moves.
    Handler failureAction = [self, item] {
        if (self->_mainViewController->innerViewController() != self->_documentPicker.get())
            self->_fadeInDocumentPickerScrollingToFileItem(item.get());
    };
    TQSDocumentStoreScope* scope = item->scope();
    // The two checks below are for ubiquitous scopes; an item in another scope, or with no scope,
    // goes straight on to opening.
    if (scope && scope->isUbiquitous()) {
        // Asks for the download and gives up on this open. Nothing here waits for the file, so
        // opening it takes another request once it has arrived.
        if (!item->isDownloaded()) {
            Ref<NSError> error;
            if (!item->requestDownload(&error))
                YJIPresentError(error.get());
            failureAction();
            return;
        }
        // A tap is sent to conflict resolution before it gets here; this stops the other ways in
        // from opening one of several competing versions.
        if (item->hasUnresolvedConflicts()) {
            failureAction();
            return;
        }
    }

    Ref<YJIDocumentPickerFileItemView> tile;
    Ref<YJIActivityIndicator> indicator;
    // The tile can be null when the picker has no view for the item. The zoom then goes on without
    // a highlight or an indicator.
    if (animation == YJIDocumentAnimationTypeZoom) {
        tile = _documentPicker->activeScrollView()->fileItemViewForFileItem(item.get());
        if (tile) {
            tile->setHighlighted(true);
            if (showActivityIndicator)
                indicator = whiteIndicatorIn(tile->previewView());
        }
    } else if (showActivityIndicator) {
        indicator = whiteIndicatorIn(_mainViewController->view());
    }

    // With nothing to close, the open starts at once and the failure action is passed along for
    // later errors.
    if (!_document) {
        openStep(item.get(), animation, indicator.get(), tile.get(), failureAction);
        return;
    }
    beginIgnoringInteraction();
    // The local reference keeps the old document alive through the call even if the handler runs
    // before it returns, since the handler clears the member.
    Ref<YJIDocument> open = _document;
    open->closeWithCompletionHandler([self, item, animation, indicator, tile, failureAction](bool closed) {
        if (!closed) {
            // Its last save failed: it stays open, and the tapped document does not open.
            if (tile)
                tile->setHighlighted(false);
            hide(indicator.get());
        } else {
            // The old document is let go before the next one is made. If the next fails to open,
            // no document is open and the failure action brings the picker back.
            self->_setDocument(nullptr);
            self->openStep(item.get(), animation, indicator.get(), tile.get(), failureAction);
        }
        // Ended after openStep, which has begun its own ignoring if it got as far as loading, so
        // no tap slips in between the close and the open.
        self->endIgnoringInteraction();
    });
}

// Makes the document and loads it. It expects that no document is open, which both callers above
// ensure, and it runs the failure action if the document cannot be made or loaded.
void YJISingleDocumentAppController::openStep(TQSDocumentStoreFileItem* given, NSInteger animation,
                                              YJIActivityIndicator* givenIndicator, YJIDocumentPickerFileItemView* givenTile,
                                              const Handler& failureAction) {
    Ref<TQSDocumentStoreFileItem> item = given;
    Ref<YJIActivityIndicator> indicator = givenIndicator;
    Ref<YJIDocumentPickerFileItemView> tile = givenTile;
    YJIDocumentClass* documentClass = documentClassForURL(item->fileURL().get());
    Ref<NSError> error;
    Ref<YJIDocument> document =
        documentClass ? documentClass->initWithExistingFileItem_conflictFileVersion_error(item.get(), nullptr, &error) : nullptr;
    // Reached both when no class handles the URL and when the class could not make the document.
    // Touches are not yet ignored here, so there is nothing to end.
    if (!document) {
        YJIPresentError(error.get());
        if (tile)
            tile->setHighlighted(false);
        hide(indicator.get());
        failureAction();
        return;
    }
    // From here every outcome must end the ignoring: a failed load does it in the handler below, a
    // good one in the completion block passed on with the document.
    beginIgnoringInteraction();
    dismissPopoverAnimated(true);
    Ref<YJISingleDocumentAppController> self = this;
    // The handler holds the document, which is not yet the controller's member and might otherwise
    // have no owner while it loads.
    document->openWithCompletionHandler([self, document, animation, indicator, tile, failureAction](bool success) {
        if (animation == YJIDocumentAnimationTypeZoom && tile)
            tile->setHighlighted(false);
        if (success) {
            self->_mainThread_finishedLoadingDocument_animation_activityIndicator_completionHandler(
                document.get(), animation, indicator.get(), [self] { self->endIgnoringInteraction(); });
            return;
        }
        // The document never became the open one, so _setDocument will not clean up after it and
        // it is closed here.
        YJICloseDocumentAfterFailedOpen(document.get(), nullptr);
        hide(indicator.get());
        self->endIgnoringInteraction();
        failureAction();
    });
}

// Makes a loaded document the open one and shows its screen. The completion handler runs when the
// transition has ended, and openStep relies on it to give touches back.
void YJISingleDocumentAppController::_mainThread_finishedLoadingDocument_animation_activityIndicator_completionHandler(
    YJIDocument* given, NSInteger animation, YJIActivityIndicator* givenIndicator, Handler completionHandler) {
    Ref<YJIDocument> document = given;
    Ref<YJIActivityIndicator> indicator = givenIndicator;
    _setDocument(document.get());
    // Set by hand, because the name observation begun in _setDocument reports later changes and
    // not the value at the start.
    Ref<NSString> name = document->fileItem()->name();
    _documentTitleTextField->setText(name.get());
    _documentTitleLabel->setText(name.get());
    Ref<UIViewController> controller = document->viewController();
    // Asking for the view loads it, so the hook on the next line finds the controller with its
    // view in place.
    controller->view();
    mainThreadFinishedLoadingDocument(document.get());
    undoBarButtonItem()->setUndoManager(document->undoManager());
    // The launch action is a pair, "open" and the file's URL. It is recorded only for a file the
    // document store knows, so that the next launch can find it again.
    if (Ref<NSURL> url = document->fileURL(); url && _documentStore && _documentStore->fileItemWithURL(url.get()))
        setLaunchAction(NSArray::arrayWithObjects({id(NS("open")), id(url->absoluteString())}).get());
    WJFontDescriptor::forgetUnusedInstances();

    // The controller hears of the finished open before the completion handler gives touches back.
    auto finished = [controller, completionHandler] {
        tellFinishedOpening(controller.get());
        if (completionHandler)
            completionHandler();
    };
    if (animation == YJIDocumentAnimationTypeZoom) {
        // Looked up again from the document's own file item. If there is no tile, tileRegion
        // leaves the starting region unset.
        Ref<YJIDocumentPickerFileItemView> tile =
            _documentPicker->activeScrollView()->fileItemViewForFileItem(document->fileItem());
        _mainViewController->setInnerViewController_animated_fromRegion_toRegion_transitionAction_completionAction(
            controller.get(), true, tileRegion(tile.get()), viewRegion(pickerAnimationViewForTarget(document.get())), nullptr,
            finished);
        hide(indicator.get());
        return;
    }
    // Every other type cross-dissolves: a type that showed nothing would leave touches ignored.
    transitionWithCrossDissolve(controller.get(), [finished, indicator] {
        finished();
        hide(indicator.get());
    });
}

// Closing

void YJISingleDocumentAppController::closeDocument(NSObject*) {
    // The button has no use for the answer, so no handler is passed.
    closeDocumentWithAnimationType_completionHandler(YJIDocumentAnimationTypeZoom, nullptr);
}

void YJISingleDocumentAppController::closeDocumentWithAnimationType_completionHandler(NSInteger animation,
                                                                                     CloseHandler completionHandler) {
    // With nothing open the picker is put in place without a transition, and the handler is
    // answered true before this call returns.
    if (!_document) {
        _mainViewController->setInnerViewController(_documentPicker.get());
        if (completionHandler)
            completionHandler(true);
        return;
    }
    // The button lets go of the undo manager before the close starts. A failed close gives it
    // back.
    undoBarButtonItem()->setUndoManager(nullptr);
    dismissPopoverAnimated(false);
    // Ends any editing by force and lets the run loop turn once, so that work queued by the edit's
    // end reaches the document before its last save.
    YJIWithoutAnimating([&] {
        _window->endEditing(true);
        _window->layoutIfNeeded();
        YJIRunRunLoopOnce();
    });
    // An undo group still open closes at the end of this pass; the document must not close
    // before it.
    if (_document->undoManager()->groupingLevel() > 0)
        YJIRunRunLoopOnce();
    Ref<YJIDocument> document = _document;
    Ref<UIViewController> controller = document->viewController();
    Ref<YJIActivityIndicator> indicator = YJIActivityIndicator::showActivityIndicatorInView_withColor(
        controller->view(), activityIndicatorColorForMainViewController(controller.get()).get());
    // Ended in the failed branch below or, after a good close, by finishClose once the picker
    // shows.
    beginIgnoringInteraction();
    Ref<YJISingleDocumentAppController> self = this;
    document->closeWithCompletionHandler([self, document, animation, indicator, completionHandler](bool closed) {
        if (!closed) {
            // The last save failed and the document keeps its changes: it stays on screen, and so
            // does the launch action that reopens it.
            hide(indicator.get());
            self->undoBarButtonItem()->setUndoManager(document->undoManager());
            self->endIgnoringInteraction();
            if (completionHandler)
                completionHandler(false);
            return;
        }
        document->willClose();
        self->setLaunchAction(nullptr);
        self->finishClose(document.get(), animation, indicator.get(), completionHandler);
    });
}

// Brings the picker back after a good close. It expects touches to be ignored already, and its
// last block ends that.
void YJISingleDocumentAppController::finishClose(YJIDocument* given, NSInteger animation, YJIActivityIndicator* givenIndicator,
                                                 const CloseHandler& completionHandler) {
    Ref<YJIDocument> document = given;
    Ref<YJIActivityIndicator> indicator = givenIndicator;
    Ref<YJISingleDocumentAppController> self = this;
    // The document lives until the event that closed it is over.
    NSOperationQueue::mainQueue()->addOperationWithBlock([document] {});
    // The transition waits for the preview cache, so the tile that the zoom ends in loads its
    // image after the update.
    YJIDocumentPreview::updatePreviewImageCacheWithCompletionHandler([self, document, animation, indicator, completionHandler] {
        // Touches come back before the caller is told, so a handler that starts another open
        // begins from a balanced count.
        auto finished = [self, completionHandler] {
            self->endIgnoringInteraction();
            if (completionHandler)
                completionHandler(true);
        };
        YJIDocumentPicker* picker = self->_documentPicker.get();
        if (animation == YJIDocumentAnimationTypeZoom) {
            Ref<TQSDocumentStoreFileItem> item = document->fileItem();
            Ref<YJIDocumentPickerScrollView> scrollView = picker->activeScrollView();
            // The tile is looked up when the region is asked for, not here, because the sort and
            // scroll in the transition action can change which view shows the item.
            Region toTile = [scrollView, item](UIView** view, CGRect* rect) {
                Ref<YJIDocumentPickerFileItemView> tile = item ? scrollView->fileItemViewForFileItem(item.get()) : nullptr;
                if (!tile)
                    return;
                tile->loadPreviews();
                tileRegion(tile.get())(view, rect);
            };
            Ref<YJIDocumentPicker> keptPicker = picker;
            // The action hides the indicator, re-sorts the tiles and scrolls the item into view,
            // so that the zoom has a visible tile to end in.
            self->_mainViewController->setInnerViewController_animated_fromRegion_toRegion_transitionAction_completionAction(
                picker, true, viewRegion(self->pickerAnimationViewForTarget(document.get())), toTile,
                [indicator, scrollView, keptPicker, item] {
                    hide(indicator.get());
                    scrollView->sortItems();
                    if (item)
                        keptPicker->scrollItemToVisible_animated(item.get(), false);
                },
                finished);
        } else {
            self->transitionWithCrossDissolve(picker, [indicator, finished] {
                hide(indicator.get());
                finished();
            });
        }
        // Runs once the transition has been started, not when it ends. The blocks hold their own
        // references to what they still need.
        self->_setDocument(nullptr);
        if (self->_previewGenerator)
            self->_previewGenerator->documentClosed();
    });
}

// The open document

void YJISingleDocumentAppController::_setDocument(YJIDocument* document) {
    // Setting the same document again must not register the observers a second time, or each
    // change would be handled twice.
    if (document == _document.get())
        return;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The member is cleared first, so code reached from willClose sees no open document.
    if (Ref<YJIDocument> previous = std::exchange(_document, nullptr)) {
        center->removeObserver_name_object(this, UIDocumentStateChangedNotification, previous.get());
        // The observation is taken off the document's current file item, so a document must keep
        // one item for as long as it is open here.
        if (TQSDocumentStoreFileItem* item = previous->fileItem())
            item->removeObserver_forKeyPath_context(this, NS("name"), &fileItemNameContext);
        previous->willClose();
    }
    _document = document;
    if (!_document)
        return;
    // Limited to this document, so state changes of others, such as one that is still loading, do
    // not arrive.
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _documentStateChanged(notification); }, UIDocumentStateChangedNotification,
        _document.get());
    // Options of 0 ask for no first call and no values in the change dictionary, which is why the
    // observer reads the name from the item.
    if (TQSDocumentStoreFileItem* item = _document->fileItem())
        item->addObserver_forKeyPath_options_context(this, NS("name"), NSKeyValueObservingOptions(0), &fileItemNameContext);
}

void YJISingleDocumentAppController::observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object,
                                                                                    NSDictionary* change, void* context) {
    // Both the context and the key must match; anything else belongs to the base class, which may
    // observe items for itself.
    if (context != &fileItemNameContext || !keyPath->isEqualToString(NS("name"))) {
        YJIAppController::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
        return;
    }
    Ref<NSString> name = cast<TQSDocumentStoreFileItem>(object)->name();
    _documentTitleTextField->setText(name.get());
    _documentTitleLabel->setText(name.get());
}

// The picker's requests

void YJISingleDocumentAppController::documentPicker_openTappedFileItem(YJIDocumentPicker*, TQSDocumentStoreFileItem* item) {
    // A conflicted item leaves the launch action alone, as no open is attempted.
    if (item->hasUnresolvedConflicts()) {
        _startConflictResolution(item);
        return;
    }
    // Cleared before the attempt and set again by a good open, so a failed one leaves nothing for
    // the next launch to retry.
    setLaunchAction(nullptr);
    // A preview generator may refuse the open; without one, each tap goes through.
    if (!_previewGenerator || _previewGenerator->shouldOpenDocumentWithFileItem(item))
        _openDocument_animation_showActivityIndicator(item, YJIDocumentAnimationTypeZoom, true);
}

void YJISingleDocumentAppController::documentPicker_openCreatedFileItem(YJIDocumentPicker*, TQSDocumentStoreFileItem* item) {
    setLaunchAction(nullptr);
    // A new file dissolves in without an indicator, so this open does not look for its tile until
    // the document closes.
    _openDocument_animation_showActivityIndicator(item, YJIDocumentAnimationTypeCrossDissolve, false);
}

void YJISingleDocumentAppController::makeNewDocument(NSObject* sender) {
    if (_documentPicker && respondsToSelector(_documentPicker.get(), "newDocument:"))
        sendMessage<void>(_documentPicker.get(), "newDocument:", sender);
}
