#pragma once
// Renaming a document in place: the document's preview lifts from its tile to the middle of the
// picker above a field with the current name while the rest of the picker fades out; the store
// renames the file when the field ends editing, and the preview settles back into its tile once
// the keyboard has gone. Layout follows the keyboard's own animation as the main view controller
// reports it. While open it presents the file: a move, change or deletion by someone else
// cancels it. One rename request at a time; a name that is already taken leaves the field open.
#include <mutex>

#include "platform/Foundation/NSFilePresenter.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/UIKit/UITextField.h"
#include "ui-library/iPad/YJIDocumentPickerFileItemView.h"
#include "ui-library/iPad/YJIDocumentPreviewView.h"
#include "ui-toolkit/ViewControllers/YJIViewController.h"

class NSNotification;
class YJIDocumentPicker;

class YJIDocumentRenameViewController : public YJIViewController, public UITextFieldDelegate, public NSFilePresenter {
    VORN_DECLARE_CLASS(YJIDocumentRenameViewController)
public:
    YJIDocumentRenameViewController(YJIDocumentPicker* picker, TQSDocumentStoreFileItem* fileItem);
    ~YJIDocumentRenameViewController() override;

    TQSDocumentStoreFileItem* fileItem() const { return _fileItem.get(); }
    YJIDocumentPreviewView* previewView() const { return _previewView.get(); }
    UITextField* nameTextField() const { return _nameTextField.get(); }
    bool isAttemptingRename() const { return _isAttemptingRename; }

    void startRenaming();
    void cancelRenaming() { _cancel(); }
    void _done(NSObject* sender);

    // The text field's delegate.
    void textFieldDidBeginEditing(UITextField* field) override;
    bool textFieldShouldEndEditing(UITextField* field) override;
    void textFieldDidEndEditing(UITextField* field) override;
    bool textField_shouldChangeCharactersInRange_replacementString(UITextField* field, NSRange range,
                                                                   NSString* replacement) override;
    bool textFieldShouldClear(UITextField* field) override;
    bool textFieldShouldReturn(UITextField* field) override;

    // The file, on the presenter queue.
    Ref<NSURL> presentedItemURL() override;
    NSOperationQueue* presentedItemOperationQueue() override { return _filePresenterQueue.get(); }
    void presentedItemDidMoveToURL(NSURL* newURL) override;
    void presentedItemDidChange() override;
    void accommodatePresentedItemDeletionWithCompletionHandler(CompletionHandler handler) override;

    void loadView() override;
    void viewDidUnload() override;
    void willMoveToParentViewController(UIViewController* parent) override;
    void didMoveToParentViewController(UIViewController* parent) override;
    void viewWillLayoutSubviews() override;
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;

private:
    void _setupPreviewWithOrientation(UIInterfaceOrientation orientation);
    void _prepareToResizeWithDuration_curve(double duration, NSInteger curve);
    void _didBeginResizingForKeyboard(NSNotification* notification);
    void _didFinishResizingForKeyboard(NSNotification* notification);
    void _finishRenameAfterHidingKeyboard();
    void _cancel();
    void unregisterAsFilePresenter();
    void stopObservingKeyboard();
    void handleRenameAnswer(NSURL* newURL, NSError* error, NSString* name, NSString* fileType, NSURL* oldURL);
    void queueCancel();

    Ref<YJIDocumentPicker> _picker;
    Ref<TQSDocumentStoreFileItem> _fileItem;
    Ref<NSOperationQueue> _filePresenterQueue;
    std::mutex _lock;
    Ref<NSURL> _presentedFileURL;
    bool _isRegisteredAsFilePresenter = false;
    bool _registeredForNotifications = false;
    bool _receivedKeyboardWillResize = false;
    bool _textFieldEditing = false;
    bool _textFieldIsEndingEditing = false;
    // Read on the presenter queue too.
    std::atomic<bool> _isAttemptingRename = false;
    bool _shouldSendFinishRenameAfterKeyboardResizes = false;
    Ref<YJIDocumentPreviewView> _previewView;
    Ref<UITextField> _nameTextField;
    Ref<YJIDocumentPickerFileItemView> _renamingFileItemView;
    double _animationDuration = 0.25;
    NSInteger _animationCurve = UIViewAnimationCurveEaseInOut;
};
