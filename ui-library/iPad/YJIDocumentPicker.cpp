/*
 * Runs a document grid and a second grid for an open group, keeping both in step with a document
 * store. Set bindings deliver the store's filtered top-level items and the open group's files to
 * setTopItems and setOpenGroupItems, which animate the differences into the matching grid. Changes
 * to the presented folder arrive as file presenter calls, move to the main queue and end in a
 * store rescan. A shared ignore counter holds back both grid updates and those rescans until
 * _performDelayedItemPropagationWithCompletionHandler is called to catch up. Taps and drags from
 * the grids turn into selection, editing, renaming, opening or a drag session. The grid accessors
 * load the view on first use, so teardown code reads the fields directly instead.
 */
#include "ui-library/iPad/YJIDocumentPicker.h"

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TQSDocumentStoreGroupItem.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIPrintInteractionController.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocumentPickerDragSession.h"
#include "ui-library/iPad/YJIDocument.h"
#include "ui-library/iPad/YJIDocumentRenameViewController.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/Gestures/YJIDragGestureRecognizer.h"
#include "ui-toolkit/Motion/YJIAnimationSequence.h"

VORN_DEFINE_CLASS(YJIDocumentPicker, YJIViewController)

VORN_PROPERTIES(YJIDocumentPicker,
    VORN_PROPERTY(topItems, &YJIDocumentPicker::topItems, &YJIDocumentPicker::setTopItems),
    VORN_PROPERTY(openGroupItems, &YJIDocumentPicker::openGroupItems, &YJIDocumentPicker::setOpenGroupItems))

VORN_LOAD_TIME_REGISTRATION_BEGIN
// The main view controller asks its inner controller for these by name.
[[maybe_unused]] static const bool pickerMainViewControllerOperationsRegistered =
    registerMethod<&YJIDocumentPicker::toolbarForMainViewController>(YJIDocumentPicker::classObject(),
                                                                     "toolbarForMainViewController") &&
    registerMethod<&YJIDocumentPicker::isEditingViewController>(YJIDocumentPicker::classObject(), "isEditingViewController");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// How long each step of showing changed items takes while the picker is on screen.
constexpr NSTimeInterval propagationStepDuration = 0.2;
// Room above and below an open group's grid.
constexpr CGFloat groupGridInset = 50;

// A null set stays null. Otherwise the caller gets its own copy, so later changes to a mutable
// source can't alter the value the setters compare against.
Ref<NSSet> copiedSet(NSSet* items) { return items ? NSSet::setWithSet(items) : nullptr; }

}  // namespace

// The queue is serial, so operations placed on it run one at a time and in a background context;
// work that touches the grids has to hop to the main queue.
YJIDocumentPicker::YJIDocumentPicker() : _filePresenterQueue(make<NSOperationQueue>()) {
    _filePresenterQueue->setName(NS("YJIDocumentPicker NSFilePresenter notifications"));
    _filePresenterQueue->setMaxConcurrentOperationCount(1);
}

YJIDocumentPicker::~YJIDocumentPicker() {
    // The notification blocks capture this as a plain pointer, so they must be gone before the
    // object is.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_registeredAsFilePresenter)
        NSFileCoordinator::removeFilePresenter(this);
    // Bindings and grids are reached through the fields, which may be null if the view was never
    // loaded or has been unloaded. Going through the accessors here would load the view in the
    // middle of destruction.
    for (TQSetBinding* binding : {_topItemsBinding.get(), _openGroupBinding.get()})
        if (binding)
            binding->invalidate();
    // An animation step still in progress can hold a reference to a grid and keep it alive longer
    // than the picker, so the back pointer is cleared.
    for (YJIDocumentPickerScrollView* grid : {_mainScrollView.get(), _groupScrollView.get()})
        if (grid)
            grid->setDelegate(nullptr);
}

// False for a null delegate too, so callers can send the message straight after this test without
// a check of their own.
bool YJIDocumentPicker::delegateAnswers(SEL selector) const { return _delegate && respondsToSelector(_delegate, selector); }

// Following the store

void YJIDocumentPicker::stopFollowingStore() {
    // Each registration has its own flag, which makes a second call do nothing. The observer is
    // removed for the current _documentStore, so this has to run before that field changes.
    if (_observingUbiquity)
        NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, TQSDocumentStoreUbiquityEnabledChangedNotification,
                                                                          _documentStore.get());
    _observingUbiquity = false;
    if (_registeredAsFilePresenter)
        NSFileCoordinator::removeFilePresenter(this);
    _registeredAsFilePresenter = false;
}

void YJIDocumentPicker::setDocumentStore(TQSDocumentStore* store) {
    if (_documentStore.get() == store)
        return;
    // The old store is still in _documentStore at this point, which is what lets its observer be
    // matched and removed.
    if (_documentStore)
        stopFollowingStore();
    _documentStore = store;
    if (store) {
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this,
            [this](NSNotification*) {
                // The setting is read afresh rather than taken from the notification. The
                // accessors load the view if it isn't there yet.
                bool enabled = TQSDocumentStore::isUbiquityAccessEnabled();
                mainScrollView()->setUbiquityEnabled(enabled);
                groupScrollView()->setUbiquityEnabled(enabled);
            },
            TQSDocumentStoreUbiquityEnabledChangedNotification, store);
        _observingUbiquity = true;
        {
            // The folder is stored before the presenter is registered, because the file
            // coordinator can ask for presentedItemURL from then on. The lock is needed since that
            // question may come on another thread. A store with no local scope leaves the URL
            // null.
            std::lock_guard<std::mutex> guard(_presentedURLLock);
            _presentedURL = store->localScope() ? store->localScope()->documentsURL(nullptr) : nullptr;
        }
        NSFileCoordinator::addFilePresenter(this);
        _registeredAsFilePresenter = true;
    }
    // A null store also drops the filter, and the waiting actions stay queued because the flush
    // below returns early without a store.
    _documentStoreFilter = store ? make<TQSDocumentStoreFilter>(store) : nullptr;
    _flushAfterInitializationActions();
    _updateToolbarItemsAnimated(false);
}

void YJIDocumentPicker::addAfterDocumentStoreInitializationAction(Action action) {
    // Even with a store in place the action is queued, not run inside this call, so callers see
    // the same deferred, main-queue behaviour whether they come before or after the store is set.
    if (_documentStore) {
        NSOperationQueue::mainQueue()->addOperationWithBlock(std::move(action));
        return;
    }
    _afterInitializationActions.push_back(std::move(action));
    _flushAfterInitializationActions();
}

void YJIDocumentPicker::_flushAfterInitializationActions() {
    if (!_documentStore || _afterInitializationActions.empty())
        return;
    // Kept after they run: the application sets its store once.
    NSOperationQueue::mainQueue()->addOperationWithBlock([actions = _afterInitializationActions] {
        for (const Action& action : actions)
            action();
    });
}

// Items

YJIDocumentPickerScrollView* YJIDocumentPicker::mainScrollView() {
    // Asking for the view first makes UIKit run loadView and viewDidLoad if needed, which is what
    // fills the field returned below.
    view();
    return _mainScrollView.get();
}

YJIDocumentPickerScrollView* YJIDocumentPicker::groupScrollView() {
    view();
    return _groupScrollView.get();
}

UIToolbar* YJIDocumentPicker::toolbar() {
    view();
    return _toolbar.get();
}

UIToolbar* YJIDocumentPicker::toolbarForMainViewController() { return toolbar(); }

YJIDocumentPickerScrollView* YJIDocumentPicker::activeScrollView() {
    YJIDocumentPickerScrollView* group = groupScrollView();
    // The group grid counts as active while it sits in a window, which is the case once
    // _openGroup_andEditTitle has placed it inside an on-screen main grid. Otherwise scrolling and
    // editing go to the main grid.
    return group && group->window() ? group : mainScrollView();
}

// The top items binding reaches this through the property key "topItems", so the key and the
// property name must stay the same. An equal set is dropped early, which avoids needless grid work
// and toolbar updates.
void YJIDocumentPicker::setTopItems(NSSet* items) {
    if (TQSDocumentStoreObjectsEqual(_topItems.get(), items))
        return;
    // The new value is kept even while updates are ignored. The grid then lags behind this field
    // until a delayed propagation compares the two again.
    _topItems = copiedSet(items);
    if (_ignoreCounter > 0)
        return;
    _propagateItems_toScrollView_withCompletionHandler(_topItems.get(), mainScrollView(), nullptr);
    _updateToolbarItemsEnabledness();
}

// Same contract as setTopItems, for the group grid: the binding made when a group opens writes
// here, and an ignored update is remembered but not shown.
void YJIDocumentPicker::setOpenGroupItems(NSSet* items) {
    if (TQSDocumentStoreObjectsEqual(_openGroupItems.get(), items))
        return;
    _openGroupItems = copiedSet(items);
    if (_ignoreCounter > 0)
        return;
    _propagateItems_toScrollView_withCompletionHandler(_openGroupItems.get(), groupScrollView(), nullptr);
    _updateToolbarItemsEnabledness();
}

// Works out what the grid must lose and gain, then plays that as up to four steps: start removing,
// finish removing, start adding, finish adding. With {A, B, C} in the grid and {B, C, D} wanted,
// removed is {A} and added is {D}, so all four run. The completion handler follows as the last
// step, or runs at once when there is nothing to do.
void YJIDocumentPicker::_propagateItems_toScrollView_withCompletionHandler(NSSet* items,
                                                                           YJIDocumentPickerScrollView* scrollView,
                                                                           Action completionHandler) {
    // Null means empty here, so passing it clears the grid.
    Ref<NSSet> newItems = items ? Ref<NSSet>(items) : NSSet::set();
    if (newItems->isEqual(scrollView->items())) {
        if (completionHandler)
            completionHandler();
        return;
    }
    // Items already on their way out are left alone, since an earlier call has their steps in hand
    // and removing them twice would clash. The same holds below for items on their way in.
    Ref<NSMutableSet> removed = NSMutableSet::set();
    for (NSObject* item : *scrollView->items())
        if (!newItems->containsObject(item) && !scrollView->itemsBeingRemoved()->containsObject(item))
            removed->addObject(item);
    Ref<NSMutableSet> added = NSMutableSet::set();
    for (NSObject* item : *newItems)
        if (!scrollView->items()->containsObject(item) && !scrollView->itemsBeingAdded()->containsObject(item))
            added->addObject(item);
    // The sets can differ while earlier steps are still under way. The handler then runs right
    // now, which may be before those steps have finished.
    if (removed->count() == 0 && added->count() == 0) {
        if (completionHandler)
            completionHandler();
        return;
    }

    // Off screen the duration is 0, and the steps below then also skip their forced layouts, as
    // there is no movement to show.
    NSTimeInterval duration = visibility() == YJIViewControllerVisibilityVisible ? propagationStepDuration : 0;
    // The steps may run after this call returns, and viewDidUnload can drop the picker's own
    // reference meanwhile, so they hold the grid themselves.
    Ref<YJIDocumentPickerScrollView> grid = scrollView;
    std::vector<YJIAnimationSequence::Entry> steps;
    if (removed->count() > 0) {
        steps.emplace_back(YJIAnimationSequence::Action([grid, removed] {
            grid->startRemovingItems(removed.get());
            for (NSObject* item : *removed) {
                auto* fileItem = cast<TQSDocumentStoreFileItem>(item);
                // An open sheet or popover may concern the selected file that is now leaving. One
                // dismissal covers them all, so the loop stops at the first selected item.
                if (fileItem && fileItem->selected()) {
                    if (YJIAppController* app = YJIAppController::controller())
                        app->dismissActionSheetAndPopover(true);
                    break;
                }
            }
        }));
        steps.emplace_back(YJIAnimationSequence::Action([grid, removed, duration] {
            grid->finishRemovingItems(removed.get());
            // Laying out inside the step makes the frame changes part of its animation instead of
            // leaving them to a later layout pass.
            if (duration > 0)
                grid->layoutIfNeeded();
        }));
    }
    if (added->count() > 0) {
        steps.emplace_back(YJIAnimationSequence::Action([grid, added, duration] {
            grid->startAddingItems(added.get());
            if (duration > 0)
                grid->layoutIfNeeded();
        }));
        steps.emplace_back(YJIAnimationSequence::Action([grid, added] { grid->finishAddingItems(added.get()); }));
    }
    if (completionHandler)
        steps.emplace_back(YJIAnimationSequence::Action(std::move(completionHandler)));
    YJIAnimationSequence::runWithDuration_actions(duration, std::move(steps));
}

// Calls nest: after two begins and one end the counter is 1 and updates are still ignored.
void YJIDocumentPicker::_beginIgnoringDocumentsDirectoryUpdates() { ++_ignoreCounter; }

// Extra calls stop at zero instead of going negative. Reaching zero shows nothing by itself; the
// caller must ask for the delayed propagation afterwards.
void YJIDocumentPicker::_endIgnoringDocumentsDirectoryUpdates() {
    if (_ignoreCounter > 0)
        --_ignoreCounter;
}

void YJIDocumentPicker::_performDelayedItemPropagationWithCompletionHandler(Action completionHandler) {
    // Still ignoring, so the grids stay as they are, but the handler runs anyway so that a caller
    // waiting on it isn't stuck.
    if (_ignoreCounter > 0) {
        if (completionHandler)
            completionHandler();
        return;
    }
    _updateToolbarItemsEnabledness();
    Ref<YJIDocumentPicker> hold = this;
    _propagateItems_toScrollView_withCompletionHandler(
        _topItems.get(), mainScrollView(), [hold, completionHandler = std::move(completionHandler)] {
            // The group grid follows once the main grid is done, and takes part just when it is
            // attached. The handler is passed on or called directly, so it runs once on either
            // path.
            if (hold->groupScrollView()->superview())
                hold->_propagateItems_toScrollView_withCompletionHandler(hold->_openGroupItems.get(),
                                                                         hold->groupScrollView(), completionHandler);
            else if (completionHandler)
                completionHandler();
        });
}

// Built from the store's items on each call, so it covers files in groups and files without a
// visible tile. The result is a snapshot that later selection changes don't touch.
Ref<NSSet> YJIDocumentPicker::selectedFileItems() {
    Ref<NSMutableSet> selected = NSMutableSet::set();
    if (_documentStore)
        for (NSObject* object : *_documentStore->fileItems())
            if (cast<TQSDocumentStoreFileItem>(object)->selected())
                selected->addObject(object);
    return selected;
}

NSUInteger YJIDocumentPicker::selectedFileItemCount() { return selectedFileItems()->count(); }

// Null for no selection as well as for two or more files.
TQSDocumentStoreFileItem* YJIDocumentPicker::singleSelectedFileItem() {
    Ref<NSSet> selected = selectedFileItems();
    return selected->count() == 1 ? cast<TQSDocumentStoreFileItem>(selected->anyObject()) : nullptr;
}

bool YJIDocumentPicker::canPerformActions() {
    UIApplication* application = UIApplication::sharedApplication();
    // Without a parent controller the picker isn't in use, so actions are refused then as well as
    // while UIKit ignores touches.
    return !(application && application->isIgnoringInteractionEvents()) && parentViewController();
}

TQSDocumentStoreItem* YJIDocumentPicker::_preferredVisibleItemFromSet(NSSet* items) {
    // One item is returned without asking a grid, so it may be out of sight; an empty set gives
    // null. With two or more, an open group's grid is asked first and the main grid decides if
    // that has no answer.
    if (items->count() < 2)
        return cast<TQSDocumentStoreItem>(items->anyObject());
    if (groupScrollView()->window())
        if (TQSDocumentStoreItem* item = groupScrollView()->preferredVisibleItemFromSet(items))
            return item;
    return mainScrollView()->preferredVisibleItemFromSet(items);
}

// Rescans

void YJIDocumentPicker::rescanDocuments() { rescanDocumentsScrollingToURL(nullptr); }

void YJIDocumentPicker::rescanDocumentsScrollingToURL(NSURL* url) {
    rescanDocumentsScrollingToURL_animated_completionHandler(url, mainScrollView()->window() != nullptr, nullptr);
}

void YJIDocumentPicker::rescanDocumentsScrollingToURL_animated_completionHandler(NSURL* url, bool animated,
                                                                                 Action completionHandler) {
    if (!_documentStore) {
        if (completionHandler)
            completionHandler();
        return;
    }
    Ref<YJIDocumentPicker> hold = this;
    Ref<NSURL> target = url;
    // The scan finishes later, so the block keeps the picker and the URL alive until then.
    _documentStore->scanItemsWithCompletionHandler([hold, target, animated, completionHandler = std::move(completionHandler)] {
        YJIDocumentPickerScrollView* grid = hold->mainScrollView();
        // Pending layout is settled before scrolling so that the target's position is up to date.
        if (UIWindow* window = grid->window())
            window->layoutIfNeeded();
        // The URL is looked up after the scan because a new file may have no item before it. The
        // store is tested again since it can be cleared while the scan runs.
        if (target && hold->_documentStore)
            if (TQSDocumentStoreFileItem* item = hold->_documentStore->fileItemWithURL(target.get()))
                grid->scrollItemToVisible_animated(item, animated);
        grid->setNeedsLayout();
        if (completionHandler)
            completionHandler();
    });
}

Ref<NSURL> YJIDocumentPicker::presentedItemURL() {
    // Takes the same lock as setDocumentStore, so a caller on another thread gets either the old
    // URL or the new one, with its own reference.
    std::lock_guard<std::mutex> guard(_presentedURLLock);
    return _presentedURL;
}

void YJIDocumentPicker::presentedItemDidChange() {
    Ref<YJIDocumentPicker> hold = this;
    // File presenter calls can come in off the main thread. The rescan flags are read and written
    // there alone on this path, so they need no lock.
    NSOperationQueue::mainQueue()->addOperationWithBlock([hold] { hold->_requestFilePresenterRescan(); });
}

void YJIDocumentPicker::accommodatePresentedItemDeletionWithCompletionHandler(CompletionHandler handler) {
    // The coordinator waits for this answer before the deletion goes on, and a null error lets it
    // proceed. The rescan is requested afterwards, without making the deleter wait for it.
    handler(nullptr);
    presentedItemDidChange();
}

// Merges bursts of changes. If five arrive during one scan, the flag is set five times but a
// single further scan follows. Changes reported while the picker has no parent or is ignoring
// updates are dropped here, not remembered.
void YJIDocumentPicker::_requestFilePresenterRescan() {
    if (!parentViewController() || _ignoreCounter > 0)
        return;
    if (_rescanRunning) {
        _changeDuringRescan = true;
        return;
    }
    _rescanRunning = true;
    Ref<YJIDocumentPicker> hold = this;
    rescanDocumentsScrollingToURL_animated_completionHandler(nullptr, true, [hold] {
        // Both flags are cleared before asking again; a flag left set would turn the follow-up
        // request into another wait, or cause a scan too many.
        hold->_rescanRunning = false;
        if (hold->_changeDuringRescan) {
            hold->_changeDuringRescan = false;
            hold->_requestFilePresenterRescan();
        }
    });
}

// Selection and editing

void YJIDocumentPicker::clearSelection(bool shouldEndEditing) {
    if (_documentStore)
        for (NSObject* object : *_documentStore->fileItems()) {
            auto* item = cast<TQSDocumentStoreFileItem>(object);
            if (!item->selected())
                continue;
            // The layout is forced inside the block so that the tiles change at once, even if the
            // caller is itself animating.
            YJIWithoutAnimating([&] {
                item->setSelected(false);
                view()->layoutIfNeeded();
            });
        }
    // Ending editing comes back here with false, which takes the other branch and so ends the
    // mutual calls between the two methods.
    if (shouldEndEditing)
        setEditing_animated(false, true);
    else
        _updateToolbarItemsEnabledness();
}

void YJIDocumentPicker::setEditing_animated(bool editing, bool animated) {
    YJIViewController::setEditing_animated(editing, animated);
    if (YJIAppController* app = YJIAppController::controller())
        app->dismissActionSheetAndPopover(true);
    // After the base class has stored the new state, just the grid in front is told of it.
    activeScrollView()->setEditing_animated(editing, animated);
    // Leaving editing drops the selection, while entering keeps it. The drag code relies on that
    // when it selects a tile before turning editing on.
    if (!editing)
        clearSelection(false);
    _updateToolbarItemsAnimated(animated);
    _updateToolbarItemsEnabledness();
}

void YJIDocumentPicker::_applicationDidEnterBackground() {
    // Other applications may come and go while this one is away.
    _openInMapCache = nullptr;
    // Editing is kept while another controller is presented over the picker, since ending it would
    // clear the selection beneath.
    if (!presentedViewController())
        setEditing_animated(false, false);
}

void YJIDocumentPicker::scrollToTopAnimated(bool animated) {
    YJIDocumentPickerScrollView* grid = activeScrollView();
    // The top of the content lies at minus the inset: with a top inset of 44 the offset becomes
    // -44, whereas 0 would leave the first row under the inset area.
    grid->setContentOffset_animated(CGPointMake(-grid->contentInset().left, -grid->contentInset().top), animated);
}

void YJIDocumentPicker::scrollItemToVisible_animated(TQSDocumentStoreItem* item, bool animated) {
    activeScrollView()->scrollItemToVisible_animated(item, animated);
}

void YJIDocumentPicker::scrollItemsToVisible_animated(NSArray* items, bool animated) {
    activeScrollView()->scrollItemsToVisible_animated(items, animated);
}

// Taps, drags, groups and renaming

void YJIDocumentPicker::documentPickerScrollView_itemViewTapped_inArea(YJIDocumentPickerScrollView*,
                                                                       YJIDocumentPickerItemView* itemView, NSInteger area) {
    if (!canPerformActions() || isRenaming())
        return;
    if (auto* fileView = cast<YJIDocumentPickerFileItemView>(itemView)) {
        TQSDocumentStoreFileItem* item = fileView->fileItem();
        if (!item)
            return;
        // The name is tested before the editing state, so tapping it starts a rename even during
        // editing. Elsewhere on the tile a tap toggles selection while editing and opens the file
        // otherwise.
        if (area == YJIDocumentPickerItemViewTapAreaName) {
            _startRenamingFileItem(item);
        } else if (isEditing()) {
            YJIWithoutAnimating([&] {
                item->setSelected(!item->selected());
                fileView->layoutIfNeeded();
            });
            fileView->bounceDown();
            _updateToolbarItemsAnimated(false);
            _updateToolbarItemsEnabledness();
        } else if (delegateAnswers("documentPicker:openTappedFileItem:")) {
            sendMessage<void>(_delegate, "documentPicker:openTappedFileItem:", this, item);
        }
    } else if (auto* group = cast<TQSDocumentStoreGroupItem>(itemView->item())) {
        _openGroup_andEditTitle(group, area == YJIDocumentPickerItemViewTapAreaName);
    }
}

void YJIDocumentPicker::documentPickerScrollView_dragWithRecognizer(YJIDocumentPickerScrollView* scrollView,
                                                                    YJIDragGestureRecognizer* recognizer) {
    // A session can start at the beginning of a gesture and at no later point. If nothing is
    // selected by then, none is made and the rest of the gesture has no effect.
    if (recognizer->state() == UIGestureRecognizerStateBegan) {
        if (YJIDocumentPickerFileItemView* tile = scrollView->fileItemViewHitInPreviewAreaByRecognizer(recognizer)) {
            // The touched file joins the selection first, so it is in the set handed to the
            // session along with files selected earlier.
            YJIWithoutAnimating([&] { tile->fileItem()->setSelected(true); });
            tile->bounceDown();
        }
        setEditing_animated(true, true);
        Ref<NSSet> selected = selectedFileItems();
        if (!_dragSession && selected->count() > 0)
            _dragSession = make<YJIDocumentPickerDragSession>(this, selected.get(), recognizer);
    }
    if (_dragSession)
        _dragSession->handleRecognizerChange();
}

// Dropping the reference is what allows the next gesture to create a new session.
void YJIDocumentPicker::dragSessionTerminated() { _dragSession = nullptr; }

void YJIDocumentPicker::_openGroup_andEditTitle(TQSDocumentStoreGroupItem* group, bool) {
    // Without this the previously opened group would go on writing its files into openGroupItems
    // alongside the new one.
    if (_openGroupBinding)
        _openGroupBinding->invalidate();
    _openGroupBinding = make<TQSetBinding>(group, NS("fileItems"), this, NS("openGroupItems"));
    // Pushes the group's present files through setOpenGroupItems, so the grid receives them before
    // it is attached.
    _openGroupBinding->propagateCurrentValue();
    // A scroll view's bounds start at its scroll offset, so the frame lands on the part now in
    // view. Scrolled to 200 with a height of 900, the group grid starts at 250 and is 800 high.
    CGRect frame = mainScrollView()->bounds();
    frame.origin.y += groupGridInset;
    frame.size.height -= 2 * groupGridInset;
    groupScrollView()->setFrame(frame);
    mainScrollView()->addSubview(groupScrollView());
    mainScrollView()->layoutIfNeeded();
}

void YJIDocumentPicker::_startRenamingFileItem(TQSDocumentStoreFileItem* item) {
    _renameController = make<YJIDocumentRenameViewController>(this, item);
    addChildViewController(_renameController.get());
    UIView* renameView = _renameController->view();
    renameView->setFrame(view()->bounds());
    view()->addSubview(renameView);
    // UIKit's containment order: add the child, add its view, then report the move. Renaming
    // starts last, when the view is in place.
    _renameController->didMoveToParentViewController(this);
    _renameController->startRenaming();
}

void YJIDocumentPicker::_applicationWillOpenDocument() {
    if (_renameController)
        _renameController->cancelRenaming();
}

void YJIDocumentPicker::_didPerformRenameToFileURL(NSURL* url) {
    YJIDocumentPickerScrollView* grid = activeScrollView();
    // A new name can change the file's place in the order, so sorting comes before scrolling, and
    // the item is looked up by its new URL.
    grid->sortItems();
    if (TQSDocumentStoreFileItem* item = _documentStore ? _documentStore->fileItemWithURL(url) : nullptr)
        grid->scrollItemToVisible_animated(item, false);
}

void YJIDocumentPicker::_didStopRenamingFileItem() {
    if (!_renameController)
        return;
    // This local reference keeps the controller alive through its own removal, including after the
    // field is cleared. An absent controller makes the call a no-op, so stopping twice does no
    // harm.
    Ref<YJIDocumentRenameViewController> controller = _renameController;
    controller->willMoveToParentViewController(nullptr);
    controller->view()->removeFromSuperview();
    controller->removeFromParentViewController();
    _renameController = nullptr;
}

// The view and orientation

bool YJIDocumentPicker::isLandscape() { return UIInterfaceOrientationIsLandscape(interfaceOrientation()); }

void YJIDocumentPicker::loadView() {
    auto root = make<UIView>(initialFrame());
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _mainScrollView = make<YJIDocumentPickerScrollView>(root->bounds());
    _mainScrollView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    root->addSubview(_mainScrollView.get());
    // Created without a size or a superview; it gets both when a group is opened.
    _groupScrollView = make<YJIDocumentPickerScrollView>(CGRectZero);
    // The toolbar isn't added to this view. It is handed out through toolbarForMainViewController
    // for display elsewhere.
    _toolbar = make<UIToolbar>(CGRectMake(0, 0, root->bounds().size.width, 44));
    setView(root.get());
}

void YJIDocumentPicker::viewDidLoad() {
    YJIViewController::viewDidLoad();
    _toolbar->setItems(toolbarItems());
    _mainScrollView->setFrame(view()->bounds());
    bool landscape = isLandscape();
    bool ubiquity = TQSDocumentStore::isUbiquityAccessEnabled();
    for (YJIDocumentPickerScrollView* grid : {_mainScrollView.get(), _groupScrollView.get()}) {
        grid->setDelegate(static_cast<YJIDocumentPickerScrollViewDelegate*>(this));
        grid->setLandscape(landscape);
        grid->setUbiquityEnabled(ubiquity);
    }
    _landscapeWhenLastShown = landscape;
    _groupScrollView->removeFromSuperview();
    updateSort();
    if (_documentStoreFilter) {
        _topItemsBinding = make<TQSetBinding>(_documentStoreFilter.get(), NS("filteredTopLevelItems"), this, NS("topItems"));
        // Fills the new grid with the current items, as the binding would otherwise wait for the
        // next change.
        _topItemsBinding->propagateCurrentValue();
    }
    // A null object means previews of any file are reported. Both grids are told, since either may
    // hold a tile for it.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this,
        [this](NSNotification* notification) {
            auto* item = cast<TQSDocumentStoreFileItem>(notification->object());
            if (!item)
                return;
            _mainScrollView->previewsUpdatedForFileItem(item);
            _groupScrollView->previewsUpdatedForFileItem(item);
        },
        YJIDocumentPreviewsUpdatedForFileItemNotification, nullptr);
}

void YJIDocumentPicker::viewDidUnload() {
    YJIViewController::viewDidUnload();
    _dragSession = nullptr;
    // Bindings are cut first so that no late change can call a setter, which would load the view
    // again through the grid accessors.
    for (Ref<TQSetBinding>* binding : {&_topItemsBinding, &_openGroupBinding}) {
        if (*binding)
            (*binding)->invalidate();
        *binding = nullptr;
    }
    _mainScrollView = nullptr;
    _groupScrollView = nullptr;
    // Cleared directly and not through the setters, for the same reason. They must be empty, or
    // after a reload the equality test in setTopItems would reject the unchanged set and leave the
    // new grid blank.
    _topItems = nullptr;
    _openGroupItems = nullptr;
    // viewDidLoad registers anew on each load, so leaving this one in place would report each
    // preview update twice.
    NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, YJIDocumentPreviewsUpdatedForFileItemNotification,
                                                                      nullptr);
}

void YJIDocumentPicker::viewWillAppear(bool animated) {
    YJIViewController::viewWillAppear(animated);
    // Registered on appearing and removed on disappearing, so going to the background ends editing
    // just while the picker is shown.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification*) { _applicationDidEnterBackground(); }, UIApplicationDidEnterBackgroundNotification,
        nullptr);
    // The device may have been turned while the picker was away and got no rotation calls, so the
    // last known orientation is compared with the present one.
    bool landscape = isLandscape();
    if (landscape != _landscapeWhenLastShown) {
        _landscapeWhenLastShown = landscape;
        _mainScrollView->setLandscape(landscape);
        _groupScrollView->setLandscape(landscape);
    }
}

void YJIDocumentPicker::viewWillDisappear(bool animated) {
    NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, UIApplicationDidEnterBackgroundNotification,
                                                                      nullptr);
    YJIViewController::viewWillDisappear(animated);
}

void YJIDocumentPicker::willMoveToParentViewController(UIViewController* parent) {
    YJIViewController::willMoveToParentViewController(parent);
    if (!parent)
        return;
    // Shows item changes that were stored but held back, before the picker comes into view. A null
    // parent means it is being removed, and then nothing needs refreshing.
    _performDelayedItemPropagationWithCompletionHandler(nullptr);
    bool landscape = isLandscape();
    _landscapeWhenLastShown = landscape;
    mainScrollView()->setLandscape(landscape);
    groupScrollView()->setLandscape(landscape);
}

void YJIDocumentPicker::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                  NSTimeInterval duration) {
    if (UIPrintInteractionController* print = UIPrintInteractionController::sharedPrintController())
        print->dismissAnimated(false);
    // Taken from the argument because interfaceOrientation still gives the old value before the
    // rotation.
    bool landscape = UIInterfaceOrientationIsLandscape(orientation);
    _landscapeWhenLastShown = landscape;
    for (YJIDocumentPickerScrollView* grid : {mainScrollView(), groupScrollView()}) {
        if (grid == _groupScrollView.get() && !grid->superview())
            continue;
        grid->willRotateWithDuration(duration);
        grid->setLandscape(landscape);
    }
}

void YJIDocumentPicker::didRotateFromInterfaceOrientation(UIInterfaceOrientation) {
    mainScrollView()->didRotate();
    // The same superview test as in willRotateToInterfaceOrientation_duration, so that a detached
    // group grid isn't told about the end of a rotation it never started.
    if (groupScrollView()->superview())
        groupScrollView()->didRotate();
}
