/*
 * Turns the states of one drag recognizer into moves of tile copies over the picker's grid and, on
 * a drop, into a request to the document store. The began state makes the copies and records where
 * in the tile the finger sits; each change then repositions them, picks the target and starts or
 * stops the autoscroll timer, whose ticks run that same step again. Dropping and cancelling both
 * end in cancel(), which undoes the marks set by start() and tells the picker. _fileItems doubles
 * as the sign of a live drag: once it is null, further recognizer changes do nothing.
 */
#include "ui-library/iPad/YJIDocumentPickerDragSession.h"

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreGroupItem.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSRunLoop.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-toolkit/Extensions/UIGestureRecognizer+YJIExtensions.h"
#include "ui-toolkit/Extensions/UIView+YJIExtensions.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/Gestures/YJIDragGestureRecognizer.h"
#include "ui-toolkit/Motion/UIScrollView+YJIAutoscroll.h"
#include "ui-toolkit/Motion/YJIAnimationSequence.h"

VORN_DEFINE_CLASS(YJIDocumentPickerDragSession, TQObject)

YJIDocumentPickerDragSession::YJIDocumentPickerDragSession(YJIDocumentPicker* picker, NSSet* fileItems,
                                                           YJIDragGestureRecognizer* recognizer)
    : _picker(picker), _fileItems(NSSet::setWithSet(fileItems)), _dragRecognizer(recognizer) {}

YJIDocumentPickerDragSession::~YJIDocumentPickerDragSession() { stopAutoscrollTimer(); }

void YJIDocumentPickerDragSession::handleRecognizerChange() {
    if (!_fileItems)
        return;
    switch (_dragRecognizer->state()) {
    case UIGestureRecognizerStateBegan:
        start();
        break;
    case UIGestureRecognizerStateChanged:
        update();
        break;
    case UIGestureRecognizerStateEnded:
        finish();
        break;
    case UIGestureRecognizerStateCancelled:
        cancel();
        break;
    default:
        break;
    }
}

void YJIDocumentPickerDragSession::start() {
    YJIDocumentPickerScrollView* grid = _picker->activeScrollView();
    YJIWithoutAnimating([&] {
        for (NSObject* object : *_fileItems) {
            auto* item = cast<TQSDocumentStoreFileItem>(object);
            // Marked before the tile is looked up, so an item without a tile in the grid still
            // counts as dragged; it just gets no copy.
            item->setDraggingSource(true);
            YJIDocumentPickerFileItemView* tile = grid->fileItemViewForFileItem(item);
            if (!tile)
                continue;
            tile->setDraggingState(YJIDocumentPickerItemViewDraggingSource);
            auto copy = make<YJIDocumentPickerFileItemView>(tile->frame());
            copy->setItem(item);
            if (YJIDocumentPreview* preview = tile->preview())
                copy->previewView()->addPreview(preview);
            grid->addSubview(copy.get());
            _fileItemViews.push_back(copy);
        }
    });
    KZFinishPortingLater("If one view is on screen and the others are off, we should really make a few other views for the "
                         "purpose of flying them into a pile for a group drag.");
    // Finger position measured from the touched tile's corner. With the finger at (130, 90) and
    // the tile at (100, 60) the offset is (30, 30); update() subtracts it, so a finger at (200,
    // 150) puts the copies at (170, 120) and the tile does not jump under the finger.
    CGPoint location = _dragRecognizer->locationInView(grid);
    CGPoint origin = CGPointZero;
    if (UIView* touched = containingViewOfClass(hitView(_dragRecognizer.get()), YJIDocumentPickerFileItemView::classObject()))
        origin = touched->frame().origin;
    _startingOffsetWithinDraggingFileItemView = CGPointMake(location.x - origin.x, location.y - origin.y);
}

void YJIDocumentPickerDragSession::update() {
    YJIDocumentPickerScrollView* grid = _picker->activeScrollView();
    CGPoint location = _dragRecognizer->locationInView(grid);
    CGPoint origin = CGPointMake(location.x - _startingOffsetWithinDraggingFileItemView.x,
                                 location.y - _startingOffsetWithinDraggingFileItemView.y);
    // All copies share one origin and so lie in a pile; only the size comes from each item's own
    // cell in the main scroll view.
    for (const Ref<YJIDocumentPickerFileItemView>& copy : _fileItemViews) {
        CGRect cell = _picker->mainScrollView()->frameForItem(copy->item());
        copy->setFrame(CGRectMake(origin.x, origin.y, cell.size.width, cell.size.height));
    }

    TQSDocumentStoreItem* target = nullptr;
    // A dragged item is never a target, so a drop on one of the dragged tiles counts as a drop on
    // nothing.
    if (YJIDocumentPickerItemView* tile = grid->itemViewHitInPreviewAreaByRecognizer(_dragRecognizer.get()))
        if (tile->item() && !_fileItems->containsObject(tile->item()))
            target = tile->item();
    if (target != _dragDestinationItem.get()) {
        _dragDestinationItem = target;
        grid->setDraggingDestinationItem(target);
    }

    if (shouldAutoscrollWithRecognizer_allowedDirections(grid, _dragRecognizer.get(), AutoscrollDirections)) {
        if (!_autoscrollTimer) {
            Ref<YJIDocumentPickerDragSession> self = this;
            // The timer holds the session until the drag stops it.
            _autoscrollTimer = NSTimer::timerWithTimeInterval_repeats_block(
                autoscrollTimerInterval(grid), true, [self](NSTimer* timer) { self->_dragAutoscrollTimerFired(timer); });
            // The common modes include the one the run loop uses while touches are tracked, so the
            // timer goes on firing during the drag.
            NSRunLoop::currentRunLoop()->addTimer_forMode(_autoscrollTimer.get(), NSRunLoopCommonModes);
        }
    } else {
        stopAutoscrollTimer();
    }
}

void YJIDocumentPickerDragSession::_dragAutoscrollTimerFired(NSTimer*) {
    if (YJIDocumentPickerScrollView* grid = _picker->activeScrollView())
        performAutoscrollWithRecognizer_allowedDirections(grid, _dragRecognizer.get(), AutoscrollDirections);
    // The finger may rest while the content scrolls beneath it, so the copies and the target are
    // worked out again. This step also stops the timer once autoscrolling no longer applies.
    update();
}

void YJIDocumentPickerDragSession::stopAutoscrollTimer() {
    // Invalidating makes the run loop drop the timer and with it the block's reference to the
    // session; clearing the field lets update() start a new one.
    if (_autoscrollTimer)
        _autoscrollTimer->invalidate();
    _autoscrollTimer = nullptr;
}

void YJIDocumentPickerDragSession::finish() {
    // Stopped first, or a tick during the fly-back would call update() and pull the copies back
    // under the finger.
    stopAutoscrollTimer();
    TQSDocumentStoreItem* target = _dragDestinationItem.get();
    if (!target) {
        Ref<YJIDocumentPickerDragSession> self = this;
        YJIAnimationSequence::runWithDuration_actions(
            FlyBackDuration, {YJIAnimationSequence::Action([self] {
                                  for (const Ref<YJIDocumentPickerFileItemView>& copy : self->_fileItemViews)
                                      copy->setFrame(self->_picker->mainScrollView()->frameForItem(copy->item()));
                              }),
                              YJIAnimationSequence::Action([self] { self->cancel(); })});
        return;
    }
    TQSDocumentStore* store = _picker->documentStore();
    if (auto* targetFile = cast<TQSDocumentStoreFileItem>(target)) {
        // The target joins a separate set: cancel() walks _fileItems to clear the drag marks, and
        // the target never had one.
        Ref<NSMutableSet> grouped = NSMutableSet::setWithSet(_fileItems.get());
        grouped->addObject(targetFile);
        store->makeGroupWithFileItems_completionHandler(grouped.get(), [](NSObject* group, NSError* error) {
            if (!group)
                YJIPresentError(error);
            else
                KZFinishPortingLater("after various animations, the group expands to be given an initial name");
        });
    } else if (auto* targetGroup = cast<TQSDocumentStoreGroupItem>(target)) {
        store->moveItems_toFolderNamed_completionHandler(_fileItems.get(), targetGroup->name().get(), [](NSObject*, NSError*) {
            KZFinishPortingLater("Do some animation/report error");
        });
    }
    _picker->rescanDocuments();
    KZFinishPortingLater("Try to perform the actual drag");
    // Only tears down the drag; the request already made to the store stands.
    cancel();
}

void YJIDocumentPickerDragSession::cancel() {
    if (!_fileItems)
        return;
    // Stopping the timer and dragSessionTerminated() may each drop a reference to the session, so
    // this one keeps it alive to the end of the method.
    Ref<YJIDocumentPickerDragSession> hold = this;
    YJIDocumentPickerScrollView* grid = _picker->activeScrollView();
    YJIWithoutAnimating([&] {
        for (const Ref<YJIDocumentPickerFileItemView>& copy : _fileItemViews) {
            copy->setItem(nullptr);
            copy->removeFromSuperview();
        }
        _fileItemViews.clear();
        for (NSObject* object : *_fileItems) {
            auto* item = cast<TQSDocumentStoreFileItem>(object);
            item->setDraggingSource(false);
            if (YJIDocumentPickerFileItemView* tile = grid->fileItemViewForFileItem(item))
                tile->setDraggingState(YJIDocumentPickerItemViewNotDragging);
        }
    });
    stopAutoscrollTimer();
    // Cleared before the picker is told, so a call to handleRecognizerChange() from there returns
    // at once.
    _fileItems = nullptr;
    _picker->dragSessionTerminated();
}
