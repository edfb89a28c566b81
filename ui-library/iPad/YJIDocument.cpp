// The document's life on the main thread: undo groups per gesture, view-state change counting,
// opening, saving and closing with its previews.
#include "ui-library/iPad/YJIDocument.h"

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSThread.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocumentClass.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-library/iPad/YJIUndoIndicator.h"
#include "ui-toolkit/Alerts/YJIAlert.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIDocumentCompletionHandler, NSObject)
VORN_DEFINE_CLASS(YJIDocument, UIDocument)

namespace {

// The base class is constructed before the members, so this works on the constructor's arguments
// instead of calling fileVersionURL. A conflict version wins over the item; with neither, the URL
// is null.
Ref<NSURL> documentURL(TQSDocumentStoreFileItem* fileItem, NSFileVersion* conflictFileVersion) {
    if (conflictFileVersion)
        return conflictFileVersion->URL();
    return fileItem ? fileItem->fileURL() : nullptr;
}

// A cross-cast, since the interface is not a base of UIViewController. A null controller, or one
// that does not implement the interface, gives null, so callers test the result.
YJIDocumentViewController* documentViewController(UIViewController* controller) {
    return dynamic_cast<YJIDocumentViewController*>(controller);
}

}  // namespace

YJIDocument::YJIDocument(TQSDocumentStoreFileItem* fileItem, NSFileVersion* conflictFileVersion)
    : UIDocument(documentURL(fileItem, conflictFileVersion).get()), _fileItem(fileItem),
      _conflictFileVersion(conflictFileVersion) {
    observeUndoManager();
}

YJIDocument::YJIDocument(NSURL* url) : UIDocument(url) { observeUndoManager(); }

YJIDocument::~YJIDocument() {
    // The observers registered in observeUndoManager capture a plain this, so they have to be gone
    // before the members are torn down.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    Ref<UIViewController> controller = std::exchange(_viewController, nullptr);
    Ref<YJIUndoIndicator> indicator = std::exchange(_undoIndicator, nullptr);
    if (!controller && !indicator)
        return;
    // View objects go on the main thread.
    auto release = [controller, indicator]() mutable {
        // The controller can outlive the document when others hold it, so its pointer back is
        // cleared.
        if (auto* documentController = documentViewController(controller.get()))
            documentController->setDocument(nullptr);
        controller = nullptr;
        indicator = nullptr;
    };
    // A synchronous dispatch to the main queue from the main thread would deadlock, hence the
    // direct call. Off the main thread the call must wait, so that the controller has let go of
    // the document before it is gone.
    if (NSThread::isMainThread())
        release();
    else
        dispatch_sync(dispatch_get_main_queue(), release);
}

// Gives the document an undo manager of its own. The undo notifications are filtered to that
// manager, so one set later would not be observed.
void YJIDocument::observeUndoManager() {
    Ref<NSUndoManager> manager = make<NSUndoManager>();
    setUndoManager(manager.get());
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // Held by pointer: the document removes itself when it goes.
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { undoManagerDidOpenGroup(); }, NSUndoManagerDidOpenUndoGroupNotification,
        manager.get());
    for (NSString* name : {NSUndoManagerDidUndoChangeNotification, NSUndoManagerDidRedoChangeNotification,
                           NSUndoManagerWillCloseUndoGroupNotification, NSUndoManagerDidCloseUndoGroupNotification})
        center->addObserver_selector_name_object(this, [this](NSNotification*) { updateUndoIndicator(); }, name,
                                                 manager.get());
    // Registered with a null object, so the inspector's notification arrives whoever posts it. A
    // document with no gesture in progress ignores it, because finishUndoGroup returns when no
    // group is open.
    center->addObserver_selector_name_object(this, [this](NSNotification*) { finishUndoGroup(); },
                                             YJIInspectorDidEndChangingInspectedObjectsNotificationName, nullptr);
}

Ref<UIViewController> YJIDocument::makeViewController() { KZRaiseAbstract(this, "makeViewController"); }

// Together with fileVersionModificationDate this identifies the previews of the document. Both are
// null for a document created from a bare URL.
Ref<NSURL> YJIDocument::fileVersionURL() {
    if (_conflictFileVersion)
        return _conflictFileVersion->URL();
    return _fileItem ? _fileItem->fileURL() : nullptr;
}

Ref<NSDate> YJIDocument::fileVersionModificationDate() {
    if (_conflictFileVersion)
        return _conflictFileVersion->modificationDate();
    return _fileItem ? _fileItem->date() : nullptr;
}

// Returns an owning reference taken under the lock, so the controller stays alive for the caller
// even if the member is replaced right after.
Ref<UIViewController> YJIDocument::viewController() const {
    std::lock_guard guard(_viewControllerLock);
    return _viewController;
}

Ref<NSString> YJIDocument::alertTitleForIncomingEdit() { return YJILocalizedString(NS("Document Updated")); }

// There are no sub-items at this level, so the handler runs before this returns.
void YJIDocument::reacquireSubItemsAfterMovingFromURL_completionHandler(NSURL*, std::function<void()> completionHandler) {
    if (completionHandler)
        completionHandler();
}

UIView* YJIDocument::viewToMakeFirstResponderWhenInspectorCloses() {
    Ref<UIViewController> controller = viewController();
    return controller ? controller->view() : nullptr;
}

void YJIDocument::_willBeRenamedLocally() { _lastLocalRenameTime = NSDate::date()->timeIntervalSinceReferenceDate(); }

// One undo group per gesture

void YJIDocument::undoManagerDidOpenGroup() {
    // The first edit of a gesture makes the manager open its own group at level 1. The
    // beginUndoGrouping below opens a second one inside it, which keeps the gesture together
    // across events. That call posts the same notification again, but now the level is 2, so the
    // nested pass only updates the indicator.
    NSUndoManager* manager = undoManager();
    // An undo or redo runs its step in a group of its own, which is no gesture.
    if (manager->groupingLevel() == 1 && !manager->isUndoing() && !manager->isRedoing()) {
        // Set before the nested group opens, so whatever runs during that notification already
        // sees the gesture as open.
        _hasUndoGroupOpen = true;
        manager->beginUndoGrouping();
        if (auto* controller = documentViewController(viewController().get()))
            controller->documentDidOpenUndoGroup();
        if (YJIAppController* app = YJIAppController::controller(); app && respondsToSelector(app, "documentDidOpenUndoGroup"))
            sendMessage<void>(app, "documentDidOpenUndoGroup");
    }
    updateUndoIndicator();
}

// Closes only the nested group, taking the level from 2 to 1; the outer group is left for the
// manager to close. Without an open gesture this does nothing, so callers need not check first.
void YJIDocument::finishUndoGroup() {
    if (!_hasUndoGroupOpen)
        return;
    // The controller and the hook run while the group is still open, so edits they register are
    // undone with the gesture. The flag is still set too, so calling finishUndoGroup from either
    // would come straight back here.
    if (auto* controller = documentViewController(viewController().get()))
        controller->documentWillCloseUndoGroup();
    willFinishUndoGroup();
    // Cleared before the group ends, because ending it posts notifications whose observers may ask
    // hasUndoGroupOpen.
    _hasUndoGroupOpen = false;
    undoManager()->endUndoGrouping();
}

void YJIDocument::undo(NSObject*) {
    if (!shouldUndo())
        return;
    YJIWithoutAnimating([&] {
        // Asking a controller for its view loads it, so isViewLoaded is tested first.
        if (Ref<UIViewController> controller = viewController(); controller && controller->isViewLoaded()) {
            // Forces the field being typed in to commit, so that its text belongs to the gesture
            // that is about to be undone.
            if (UIWindow* window = controller->view()->window())
                window->endEditing(true);
            controller->view()->layoutIfNeeded();
        }
    });
    // The manager's undo closes an open group at level 1 by itself but raises an exception when
    // groups are nested deeper. Ending the gesture first brings the level from 2 down to 1.
    finishUndoGroup();
    undoManager()->undo();
    didUndo();
}

void YJIDocument::redo(NSObject*) {
    if (!shouldRedo())
        return;
    // Pending typing is committed as in undo, but without a layout pass and without suppressing
    // animations.
    if (Ref<UIViewController> controller = viewController(); controller && controller->isViewLoaded())
        if (UIWindow* window = controller->view()->window())
            window->endEditing(true);
    finishUndoGroup();
    undoManager()->redo();
    didRedo();
}

// Creates the indicator at the first update that finds a loaded view and a document class that
// wants one. Until then each update tries again; once created, the indicator is kept and the class
// is no longer asked.
void YJIDocument::updateUndoIndicator() {
    Ref<UIViewController> controller = viewController();
    if (!_undoIndicator && documentClass()->shouldShowAutosaveIndicator() && controller && controller->isViewLoaded())
        _undoIndicator = make<YJIUndoIndicator>(controller->view());
    if (!_undoIndicator)
        return;
    _undoIndicator->setGroupingLevel(static_cast<NSUInteger>(undoManager()->groupingLevel()));
    _undoIndicator->setHasUnsavedChanges(hasUnsavedChanges());
}

// View-state change counting

void YJIDocument::viewStateChanged() {
    // View changes made while the document is closed do not count. Otherwise only this counter
    // moves: neither the undo stack nor the platform's change count is touched, and
    // hasUnsavedChanges notices the difference.
    if (documentState() & UIDocumentStateClosed)
        return;
    ++_requestedViewStateChangeCount;
}

void YJIDocument::beganUncommittedDataChange() {
    if (documentState() & UIDocumentStateClosed)
        return;
    // Goes through the override below, so the undo item and the indicator are refreshed as well.
    updateChangeCount(UIDocumentChangeDone);
}

bool YJIDocument::hasUnsavedChanges() {
    return _savedViewStateChangeCount != _requestedViewStateChangeCount || UIDocument::hasUnsavedChanges();
}

// Records the view-state count as it stands when the save begins. Say it is 5 and the user scrolls
// during the write, making it 6: the finished save sets the saved count to 5, and since 5 differs
// from 6 the document still has unsaved changes.
Ref<NSObject> YJIDocument::changeCountTokenForSaveOperation(UIDocumentSaveOperation saveOperation) {
    Ref<NSMutableDictionary> token = NSMutableDictionary::dictionary();
    token->setObject_forKey(NSNumber::numberWithUnsignedInt(_requestedViewStateChangeCount).get(), NS("viewStateChangeCount"));
    // A dictionary cannot hold null, so a missing platform token is left out and read back as
    // null.
    if (Ref<NSObject> original = UIDocument::changeCountTokenForSaveOperation(saveOperation))
        token->setObject_forKey(original.get(), NS("originalToken"));
    return token;
}

// Unpacks what changeCountTokenForSaveOperation packed. A token without a count leaves the saved
// count as it was, and the platform gets back its own token, not the dictionary.
void YJIDocument::updateChangeCountWithToken_forSaveOperation(NSObject* token, UIDocumentSaveOperation saveOperation) {
    auto* entries = cast<NSDictionary>(token);
    if (auto* count = entries ? cast<NSNumber>(entries->objectForKey(NS("viewStateChangeCount"))) : nullptr)
        _savedViewStateChangeCount = count->unsignedIntValue();
    UIDocument::updateChangeCountWithToken_forSaveOperation(entries ? entries->objectForKey(NS("originalToken")) : nullptr,
                                                            saveOperation);
}

void YJIDocument::updateChangeCount(UIDocumentChangeKind change) {
    // The platform's count changes first, because updateUndoIndicator reads hasUnsavedChanges at
    // the end.
    UIDocument::updateChangeCount(change);
    if (change != UIDocumentChangeCleared)
        if (YJIAppController* app = YJIAppController::controller(); app && respondsToSelector(app, "undoBarButtonItem"))
            if (auto* item = cast<UIBarButtonItem>(sendMessage<id>(app, "undoBarButtonItem").get()))
                item->setEnabled(undoManager()->canUndo() || undoManager()->canRedo());
    updateUndoIndicator();
}

// Open, save and close

void YJIDocument::_willSave() {
    // Tells a gesture already in progress from a group that the controller opens by committing its
    // edits in documentWillSave.
    bool wasOpen = _hasUndoGroupOpen;
    if (auto* controller = documentViewController(viewController().get()))
        controller->documentWillSave();
    // A group opened by that commit is finished here: the commit took the level from 0 to 2, this
    // brings it to 1, and the run loop pass below lets the manager close the rest. A gesture open
    // from before is left alone, so a save in the middle of it does not split its undo step.
    if (!wasOpen && _hasUndoGroupOpen)
        finishUndoGroup();
    if (_hasUndoGroupOpen)
        return;
    // An automatic group still pending closes at the end of this pass of the run loop.
    if (undoManager()->groupingLevel() == 1)
        YJIRunRunLoopOnce();
}

void YJIDocument::openWithCompletionHandler(CompletionHandler completionHandler) {
    // The captured reference keeps the document alive until the platform calls back.
    Ref<YJIDocument> self = this;
    UIDocument::openWithCompletionHandler([self, completionHandler](bool success) {
        if (success) {
            // Created only after a successful load, so the controller can rely on the document's
            // contents, and outside the lock, which covers just the assignment.
            Ref<UIViewController> controller = self->makeViewController();
            {
                std::lock_guard guard(self->_viewControllerLock);
                self->_viewController = controller;
            }
            if (auto* documentController = documentViewController(controller.get()))
                documentController->setDocument(self.get());
            // Loading and setting up the controller may have registered actions that are no edits
            // of the user, so the document starts with nothing to undo.
            self->undoManager()->removeAllActions();
            self->_hasUndoGroupOpen = false;
        }
        if (completionHandler)
            completionHandler(success);
    });
}

void YJIDocument::autosaveWithCompletionHandler(CompletionHandler completionHandler) {
    // Commits pending edits before the platform looks at what there is to save.
    _willSave();
    Ref<YJIDocument> self = this;
    UIDocument::autosaveWithCompletionHandler([self, completionHandler](bool success) {
        if (completionHandler)
            completionHandler(success);
        self->updateUndoIndicator();
    });
}

void YJIDocument::saveToURL_forSaveOperation_completionHandler(NSURL* url, UIDocumentSaveOperation saveOperation,
                                                               CompletionHandler completionHandler) {
    // The file is gone until the user decides; keeping it saves everything then.
    if (_accommodatingDeletion) {
        // Reports success although nothing was written. The change counts are not touched here, so
        // the edits still count as unsaved.
        if (completionHandler)
            completionHandler(true);
        return;
    }
    UIDocument::saveToURL_forSaveOperation_completionHandler(url, saveOperation, std::move(completionHandler));
}

void YJIDocument::closeWithCompletionHandler(CompletionHandler completionHandler) {
    // Taken out of the member before it is dismissed, so code run by the dismissal finds no alert
    // left.
    if (Ref<YJIAlert> alert = std::exchange(_updateAlert, nullptr))
        alert->dismissWithClickedButtonIndex_animated(0, false);
    YJIWithoutAnimating([&] {
        _willSave();
        if (YJIAppController* app = YJIAppController::controller(); app && respondsToSelector(app, "window"))
            if (auto* window = cast<UIWindow>(sendMessage<id>(app, "window").get()))
                window->layoutIfNeeded();
        // Lets work queued by the commit and the layout run before the undo group is ended and the
        // unsaved state is read.
        YJIRunRunLoopOnce();
    });
    // A gesture that _willSave left open ends here directly, without documentWillCloseUndoGroup or
    // willFinishUndoGroup being called.
    if (_hasUndoGroupOpen) {
        _hasUndoGroupOpen = false;
        undoManager()->endUndoGrouping();
    }
    // Both are read before the save below, which can change them. They decide later whether
    // previews are written, and whether existing ones will do.
    bool hadUnsavedChanges = hasUnsavedChanges();
    bool hadSavingError = documentState() & UIDocumentStateSavingError;
    Ref<YJIDocument> self = this;
    Ref<NSURL> url = fileURL();
    // Gives the save, the close and the previews time to finish if the application goes to the
    // background. The task ends in the failed-save branch or else in finishClose. The expiration
    // handler holds just the URL, not the document.
    UIBackgroundTaskIdentifier task = UIApplication_BackgroundTasks::beginBackgroundTaskWithExpirationHandler(
        UIApplication::sharedApplication(), [url] { NSLog(NS("Document closing background task expired %@"), url.get()); });

    // The platform closes whatever its last save did, which would drop edits that failed to
    // save without a word. Save first: a failure has been reported through handleError and
    // leaves the document open with its changes.
    UIDocument::autosaveWithCompletionHandler([self, completionHandler, task, hadUnsavedChanges,
                                               hadSavingError](bool saved) {
        if (!saved) {
            self->updateUndoIndicator();
            if (completionHandler)
                completionHandler(false);
            UIApplication_BackgroundTasks::endBackgroundTask(UIApplication::sharedApplication(), task);
            return;
        }
        // Qualified, because an unqualified call would enter this override again.
        self->UIDocument::closeWithCompletionHandler([self, completionHandler, task, hadUnsavedChanges,
                                                      hadSavingError](bool success) {
            self->updateUndoIndicator();
            // The writer is taken under the lock but called after it is released, so whatever it
            // runs can take the lock itself.
            Relinquished heldWriter;
            {
                std::lock_guard guard(self->_presenterLock);
                heldWriter = std::exchange(self->_afterCloseRelinquishToWriter, nullptr);
            }
            if (!self->_fileItem || hadSavingError) {
                self->finishClose(success, completionHandler, task);
            } else {
                // The date is set before the previews are written, because
                // fileVersionModificationDate reads it from the item to locate them. A conflict
                // version has its own date, so the item's date, which describes the current file,
                // stays.
                if (!self->_conflictFileVersion)
                    self->_fileItem->setDate(self->fileModificationDate().get());
                self->_writePreviewsIfNeeded_withCompletionHandler(
                    !hadUnsavedChanges,
                    [self, success, completionHandler, task] { self->finishClose(success, completionHandler, task); });
            }
            // Called once the file is closed, without waiting for the previews to finish. Null
            // means there is nothing to reacquire.
            if (heldWriter)
                heldWriter(nullptr);
        });
    });
}

// The completion handler runs while the background task still protects it. The notification is
// also posted when the previews were skipped or still valid, and its object is null for a document
// without a file item.
void YJIDocument::finishClose(bool success, const CompletionHandler& completionHandler, UIBackgroundTaskIdentifier task) {
    if (completionHandler)
        completionHandler(success);
    UIApplication_BackgroundTasks::endBackgroundTask(UIApplication::sharedApplication(), task);
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(YJIDocumentPreviewsUpdatedForFileItemNotification,
                                                                                _fileItem.get(), nullptr);
}

void YJIDocument::_writePreviewsIfNeeded_withCompletionHandler(bool onlyIfNeeded, PreviewsHandler completionHandler) {
    Ref<NSURL> url = fileVersionURL();
    Ref<NSDate> date = fileVersionModificationDate();
    // Both orientations must exist to skip the work. If only the portrait one is missing, both are
    // written again.
    if (onlyIfNeeded && YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(url.get(), date.get(), true) &&
        YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(url.get(), date.get(), false)) {
        if (completionHandler)
            completionHandler();
        return;
    }
    // Empty files mark the previews as failed until the rendering below replaces them.
    for (bool landscape : {true, false}) {
        Ref<NSURL> previewURL = YJIDocumentPreview::fileURLForPreviewOfFileURL_date_withLandscape(url.get(), date.get(), landscape);
        Ref<NSError> error;
        // A failed write is only logged, and the rendering still goes ahead.
        if (previewURL && !NSData::data()->writeToFile_options_error(previewURL->path(), 0, &error))
            NSLog(NS("Error writing empty data for preview to %@: %@"), previewURL.get(), toPropertyList(error.get()).get());
    }
    // An implementation has to call the handler even when rendering fails: a close waits for it to
    // report its result and end its background task.
    documentClass()->writePreviewsForDocument_withCompletionHandler(this, std::move(completionHandler));
}

void YJICloseDocumentAfterFailedOpen(YJIDocument* document, std::function<void()> completion) {
    if (!TQVersionNumber::isOperatingSystemiOS60OrLater()) {
        // The completion follows whether or not the close succeeded.
        document->closeWithCompletionHandler([completion](bool) {
            if (completion)
                completion();
        });
        return;
    }
    if (completion)
        completion();
}
