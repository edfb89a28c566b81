#pragma once
// The document of the document app frame, from which every document kind of an application
// derives. It binds one file of the document store (or one unresolved conflict version of it) to
// its view controller; gathers the edits of one gesture into one undo group, kept open across
// events until the gesture ends; counts view-state changes (scrolling, selection) as unsaved
// changes that leave the undo stack alone; writes its previews when it closes; and answers
// moves, deletions and changes of its file by others with "Document Updated" alerts.
//
// Calls to the single-document controller (its window, main view controller, closing and
// conflict resolution) are sent by name to the shared application controller, which answers
// those it has. Main thread only, apart from the file-presenter callbacks, which come on the
// presenter queue and pass their visible work to the main queue.
#include <atomic>
#include <functional>

#include "platform/Foundation/NSFileVersion.h"
#include "platform/UIKit/UIApplication+BackgroundTasks.h"
#include "platform/UIKit/UIDocument.h"
#include "platform/UIKit/UIViewController.h"

class TQSDocumentStoreFileItem;
class YJIAlert;
class YJIDocument;
class YJIDocumentClass;
class YJIUndoIndicator;

// Ended by the inspector when a change made through it is over: the gesture ends with it.
inline constexpr NSString* YJIInspectorDidEndChangingInspectedObjectsNotificationName =
    NS("YJIInspectorDidEndChangingInspectedObjectsNotification");
// Posted with the file item as object once a closing document has written its previews.
inline constexpr NSString* YJIDocumentPreviewsUpdatedForFileItemNotification =
    NS("YJIDocumentPreviewsUpdatedForFileItemNotification");

// What a document's view controller (a UIViewController) answers; the hooks do nothing unless
// overridden.
class YJIDocumentViewController {
public:
    virtual ~YJIDocumentViewController() = default;
    // The document after it opened; null when the controller is dropped.
    virtual void setDocument(YJIDocument* document) = 0;
    virtual void documentDidOpenUndoGroup() {}
    virtual void documentWillCloseUndoGroup() {}
    // Commits pending edits (a field being typed in) before the document saves.
    virtual void documentWillSave() {}
};

// The close of the single-document controller that zooms back into the document's tile (0) or
// cross-fades (1).
enum YJIDocumentCloseAnimationType : NSInteger {
    YJIDocumentCloseAnimationTypeZoom = 0,
    YJIDocumentCloseAnimationTypeCrossDissolve = 1,
};

// A completion handler that travels in an operation sent by name.
class YJIDocumentCompletionHandler : public NSObject {
    VORN_DECLARE_CLASS(YJIDocumentCompletionHandler)
public:
    explicit YJIDocumentCompletionHandler(std::function<void(bool)> handler) : _handler(std::move(handler)) {}
    void callWithSuccess(bool success) const {
        if (_handler)
            _handler(success);
    }

private:
    std::function<void(bool)> _handler;
};

class YJIDocument : public UIDocument {
    VORN_DECLARE_CLASS(YJIDocument)
public:
    using PreviewsHandler = std::function<void()>;
    using Reacquirer = NSFilePresenter::Reacquirer;

    // initWithExistingFileItem:conflictFileVersion:error: on the version's URL when one is
    // given, else on the item's file.
    YJIDocument(TQSDocumentStoreFileItem* fileItem, NSFileVersion* conflictFileVersion);
    // initEmptyDocumentToBeSavedToURL:error:, with neither item nor version.
    explicit YJIDocument(NSURL* url);
    ~YJIDocument() override;

    // The shared description of this document's kind.
    virtual YJIDocumentClass* documentClass() = 0;
    // Abstract: the view controller, which also answers YJIDocumentViewController.
    virtual Ref<UIViewController> makeViewController();

    TQSDocumentStoreFileItem* fileItem() const { return _fileItem.get(); }
    NSFileVersion* conflictFileVersion() const { return _conflictFileVersion.get(); }
    Ref<NSURL> fileVersionURL();
    Ref<NSDate> fileVersionModificationDate();
    Ref<UIViewController> viewController() const;
    bool editingDisabled() const { return _editingDisabled; }
    bool forPreviewGeneration() const { return _forPreviewGeneration; }
    void setForPreviewGeneration(bool forPreviewGeneration) { _forPreviewGeneration = forPreviewGeneration; }
    bool hasUndoGroupOpen() const { return _hasUndoGroupOpen; }
    YJIUndoIndicator* undoIndicator() const { return _undoIndicator.get(); }
    YJIAlert* updateAlert() const { return _updateAlert.get(); }
    bool accommodatingDeletion() const { return _accommodatingDeletion; }
    // While set, errors the document handles are kept for whoever started the operation
    // (keptError) instead of being shown: a document being created reports its own failure.
    void setKeepsErrorsForCaller(bool keeps) { _keepsErrorsForCaller = keeps; }
    NSError* keptError() const { return _keptError.get(); }

    // Actions of the toolbar's undo item; each first ends the gesture.
    void undo(NSObject* sender);
    void redo(NSObject* sender);
    // Ends the gesture's undo group when it is open.
    void finishUndoGroup();
    // Counts a change of the view's state as unsaved.
    void viewStateChanged();
    // An edit still being typed already counts as unsaved.
    void beganUncommittedDataChange();
    // Just before the user renames the document here: the move that follows is not news.
    void _willBeRenamedLocally();
    // Writes the previews (only when one is missing from the cache, if asked), then calls the
    // handler.
    void _writePreviewsIfNeeded_withCompletionHandler(bool onlyIfNeeded, PreviewsHandler completionHandler);

    // Hooks.
    virtual void willFinishUndoGroup() {}
    virtual bool shouldUndo() { return true; }
    virtual bool shouldRedo() { return true; }
    virtual void didUndo() {}
    virtual void didRedo() {}
    // What to carry across a revert to didRebuildViewController.
    virtual Ref<NSObject> willRebuildViewController() { return nullptr; }
    virtual void didRebuildViewController(NSObject*) {}
    virtual Ref<NSString> alertTitleForIncomingEdit();
    virtual void reacquireSubItemsAfterMovingFromURL_completionHandler(NSURL* url, std::function<void()> completionHandler);
    // Called by the preview generator after it closed the document.
    virtual void willClose() {}
    virtual UIView* viewToMakeFirstResponderWhenInspectorCloses();

    // The platform document.
    void openWithCompletionHandler(CompletionHandler completionHandler) override;
    void closeWithCompletionHandler(CompletionHandler completionHandler) override;
    void autosaveWithCompletionHandler(CompletionHandler completionHandler) override;
    void saveToURL_forSaveOperation_completionHandler(NSURL* url, UIDocumentSaveOperation saveOperation,
                                                      CompletionHandler completionHandler) override;
    void revertToContentsOfURL_completionHandler(NSURL* url, CompletionHandler completionHandler) override;
    void updateChangeCount(UIDocumentChangeKind change) override;
    bool hasUnsavedChanges() override;
    Ref<NSObject> changeCountTokenForSaveOperation(UIDocumentSaveOperation saveOperation) override;
    void updateChangeCountWithToken_forSaveOperation(NSObject* token, UIDocumentSaveOperation saveOperation) override;
    void disableEditing() override;
    void enableEditing() override;
    void handleError_userInteractionPermitted(NSError* error, bool userInteractionPermitted) override;
    void relinquishPresentedItemToWriter(Relinquished writer) override;
    void accommodatePresentedItemDeletionWithCompletionHandler(NSFilePresenter::CompletionHandler handler) override;
    void presentedItemDidMoveToURL(NSURL* newURL) override;

private:
    void observeUndoManager();
    void undoManagerDidOpenGroup();
    void updateUndoIndicator();
    void _willSave();
    void finishClose(bool success, const CompletionHandler& completionHandler, UIBackgroundTaskIdentifier task);
    void _queueUpdateAlertWithMessage(NSString* message);
    void endBlockingInteraction();
    // A revert whose file was not where the document knew it, once the writer that held it is
    // done: from the file's new place, or failed when it is gone.
    void revertAfterWriterFromURL(NSURL* known, const CompletionHandler& completionHandler);
    void _failRevertAndCloseAndReturnToDocumentPickerWithCompletionHandler(CompletionHandler completionHandler);
    void _cleanupAndSignalFailedRevertWithCompletionHandler(const CompletionHandler& completionHandler);
    Ref<NSString> updateMessageForMoveFromURL_toURL(NSURL* oldURL, NSURL* newURL);

    Ref<TQSDocumentStoreFileItem> _fileItem;
    Ref<NSFileVersion> _conflictFileVersion;
    mutable std::mutex _viewControllerLock;  // viewController is read from any thread
    Ref<UIViewController> _viewController;
    Ref<YJIUndoIndicator> _undoIndicator;
    bool _hasUndoGroupOpen = false;
    std::atomic<bool> _forPreviewGeneration = false;
    std::atomic<bool> _editingDisabled = false;
    bool _hasDisabledUserInteraction = false;
    Ref<NSObject> _rebuildingViewControllerState;
    NSUInteger _requestedViewStateChangeCount = 0;
    NSUInteger _savedViewStateChangeCount = 0;
    Ref<YJIAlert> _updateAlert;
    std::atomic<NSTimeInterval> _lastLocalRenameTime = -1e12;
    // Guards the URLs and the writer below: written on the presenter queue, read on the main thread.
    std::mutex _presenterLock;
    std::atomic<bool> _accommodatingDeletion = false;
    Ref<NSURL> _originalURLPriorToAccomodatingDeletion;
    Ref<NSURL> _originalURLPriorToPresentedItemDidMoveToURL;
    Relinquished _afterCloseRelinquishToWriter;
    bool _keepsErrorsForCaller = false;
    Ref<NSError> _keptError;
};

// After a failed open: closes the document on systems before 6.0; on later ones calls the
// completion at once.
void YJICloseDocumentAfterFailedOpen(YJIDocument* document, std::function<void()> completion);
