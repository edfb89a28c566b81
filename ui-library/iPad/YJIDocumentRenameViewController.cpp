/*
 * Renames a document from within the picker: its preview is lifted off the grid, a text field
 * appears below it, and the new name goes to the document store. Control runs from startRenaming
 * through the text field's delegate methods; the field refuses to end editing while the store
 * works, and handleRenameAnswer calls _done again to close. Layout depends on state: the editing
 * flags decide whether the preview lies on its tile or in the middle, and a layout pass moves it.
 * As a file presenter, the controller also cancels when the document changes or moves outside its
 * own rename. Finishing may release the controller, so code leading there holds a reference.
 */
#include "ui-library/iPad/YJIDocumentRenameViewController.h"

#include <cmath>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "file-store/TQSErrors.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/FileTypes/TQUTI.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIKeyboard.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-library/iPad/YJISingleDocumentCalls.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIDocumentRenameViewController, YJIViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool renameActionsRegistered =
    registerMethod<&YJIDocumentRenameViewController::_done>(YJIDocumentRenameViewController::classObject(), "_done:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The lifted preview and the field under it, by orientation.
struct RenameLayout {
    // The gap is the vertical distance between preview and field. The field's height is not part
    // of the table, because it is taken from the field itself.
    CGFloat previewWidth;
    CGFloat previewHeight;
    CGFloat gap;
    CGFloat textFieldWidth;
};
constexpr RenameLayout portraitLayout{197, 254, 50, 340};
constexpr RenameLayout landscapeLayout{311, 236, 37, 307};

bool sameURL(NSURL* a, NSURL* b) { return TQSDocumentStoreObjectsEqual(a, b); }

}  // namespace

// Presenter messages can arrive from here on, even before the view is loaded, so _cancel has to
// allow for a missing text field.
YJIDocumentRenameViewController::YJIDocumentRenameViewController(YJIDocumentPicker* picker, TQSDocumentStoreFileItem* fileItem)
    : _picker(picker), _fileItem(fileItem), _filePresenterQueue(make<NSOperationQueue>()), _presentedFileURL(fileItem->fileURL()) {
    _filePresenterQueue->setName(NS("YJIDocumentRenameViewController NSFilePresenter notifications"));
    // One operation at a time keeps the queue's messages in order.
    _filePresenterQueue->setMaxConcurrentOperationCount(1);
    NSFileCoordinator::addFilePresenter(this);
    _isRegisteredAsFilePresenter = true;
}

// Both calls do nothing if the work was already done on a normal finish. The field may outlive
// this object if something else holds it, so it must not keep a delegate pointer to it.
YJIDocumentRenameViewController::~YJIDocumentRenameViewController() {
    stopObservingKeyboard();
    unregisterAsFilePresenter();
    if (_nameTextField)
        _nameTextField->setDelegate(nullptr);
}

// Called when a rename finishes and again from the destructor; the flag lets only the first call
// remove the presenter.
void YJIDocumentRenameViewController::unregisterAsFilePresenter() {
    if (!_isRegisteredAsFilePresenter)
        return;
    _isRegisteredAsFilePresenter = false;
    NSFileCoordinator::removeFilePresenter(this);
}

// The view

void YJIDocumentRenameViewController::loadView() {
    auto root = make<UIView>(CGRectZero);
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(root.get());
    _previewView = make<YJIDocumentPreviewView>(CGRectZero);
    // Needs _previewView to exist. Frames stay zero in this method, as viewWillLayoutSubviews
    // places both views.
    _setupPreviewWithOrientation(interfaceOrientation());
    root->addSubview(_previewView.get());

    _nameTextField = make<UITextField>(CGRectZero);
    _nameTextField->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    _nameTextField->setFont(UIFont::fontWithName_size(NS("Helvetica-Bold"), 20).get());
    _nameTextField->setTextColor(UIColor::blackColor().get());
    _nameTextField->setTextAlignment(NSTextAlignmentCenter);
    _nameTextField->setBorderStyle(UITextBorderStyleRoundedRect);
    _nameTextField->setClearButtonMode(UITextFieldViewModeWhileEditing);
    _nameTextField->setAutocorrectionType(UITextAutocorrectionTypeNo);
    _nameTextField->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
    _nameTextField->setSpellCheckingType(UITextSpellCheckingTypeNo);
    _nameTextField->setReturnKeyType(UIReturnKeyDone);
    _nameTextField->setDelegate(this);
    // Invisible until a layout pass finds the field being edited.
    _nameTextField->setAlpha(0);
    _nameTextField->setText(_fileItem->editingName().get());
    // This gives the field the height that viewWillLayoutSubviews reads back; the width is
    // replaced there from the layout table.
    _nameTextField->sizeToFit();
    root->addSubview(_nameTextField.get());
    KZFinishPortingLater("Add shield view that only passes through events for the text field.");
}

void YJIDocumentRenameViewController::viewDidUnload() {
    YJIViewController::viewDidUnload();
    _previewView = nullptr;
    if (_nameTextField)
        _nameTextField->setDelegate(nullptr);
    _nameTextField = nullptr;
}

// Swaps in the preview for one orientation. The old one is discarded first, so previews do not
// pile up over several rotations. The landscape flag set here also picks the layout table in
// viewWillLayoutSubviews.
void YJIDocumentRenameViewController::_setupPreviewWithOrientation(UIInterfaceOrientation orientation) {
    bool landscape = UIInterfaceOrientationIsLandscape(orientation);
    _previewView->setLandscape(landscape);
    Ref<NSURL> url = _fileItem->fileURL();
    Ref<YJIDocumentPreview> preview = YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(
        YJISingleDocumentClassForURL(url.get()), url.get(), _fileItem->date().get(), landscape);
    _previewView->discardPreviews();
    _previewView->addPreview(preview.get());
}

void YJIDocumentRenameViewController::willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                                NSTimeInterval duration) {
    YJIViewController::willRotateToInterfaceOrientation_duration(orientation, duration);
    // The new orientation is passed on because interfaceOrientation() still gives the old one
    // before a rotation. Without a loaded view there is no preview view to set up, and loadView
    // will do it later.
    if (isViewLoaded())
        _setupPreviewWithOrientation(orientation);
}

void YJIDocumentRenameViewController::viewWillLayoutSubviews() {
    const RenameLayout& sizes = _previewView->landscape() ? landscapeLayout : portraitLayout;
    CGRect bounds = view()->bounds();
    CGFloat fieldHeight = _nameTextField->frame().size.height;
    CGFloat totalHeight = sizes.previewHeight + sizes.gap + fieldHeight;
    // Centres preview, gap and field as one block. In portrait with bounds of 768 x 1024 and a
    // field 31 high, the total is 254 + 50 + 31 = 335, so the preview goes to x = floor(384 -
    // 98.5) = 285 and y = floor(689 / 2) = 344. The field then starts at y = 344 + 254 + 50 = 648.
    CGRect target = CGRectMake(std::floor(CGRectGetMidX(bounds) - sizes.previewWidth / 2),
                               CGRectGetMinY(bounds) + std::floor((bounds.size.height - totalHeight) / 2), sizes.previewWidth,
                               sizes.previewHeight);
    YJIDocumentPickerScrollView* grid = _picker->activeScrollView();
    // At rest the preview lies exactly over its tile, which makes this both the start of the lift
    // and the end of the return. The second flag brings the return about before the field has
    // reported the end of editing.
    if (!_textFieldEditing || _textFieldIsEndingEditing) {
        grid->setAlpha(1);
        // Without a tile to return to, the preview keeps the frame it has.
        if (_renamingFileItemView) {
            YJIDocumentPreviewView* tilePreview = _renamingFileItemView->previewView();
            _previewView->setFrame(tilePreview->convertRect_toView(tilePreview->bounds(), view()));
        }
        _nameTextField->setAlpha(0);
    } else {
        grid->setAlpha(0);
        _previewView->setFrame(_previewView->fitPreviewRectInFrame(target));
        _nameTextField->setAlpha(1);
    }
    // Placed in both states and from target, not from the preview's actual frame, so lifting the
    // preview changes the field's alpha but does not itself move it.
    _nameTextField->setFrame(CGRectMake(std::floor(CGRectGetMidX(bounds) - sizes.textFieldWidth / 2),
                                        CGRectGetMaxY(target) + sizes.gap, sizes.textFieldWidth, fieldHeight));
}

// Moving in and out of the picker

void YJIDocumentRenameViewController::willMoveToParentViewController(UIViewController* parent) {
    YJIViewController::willMoveToParentViewController(parent);
    UIToolbar* toolbar = _picker->toolbar();
    // A null parent means the controller is being taken out, so the picker gets its own toolbar
    // items back.
    if (!parent) {
        toolbar->setItems_animated(_picker->toolbarItems(), true);
        return;
    }
    // The delegate may supply the prompt. The method is optional, so it is looked up by name, and
    // a delegate that lacks it or answers null leads to the localized default.
    Ref<NSString> prompt;
    if (NSObject* delegate = _picker->delegate(); delegate && respondsToSelector(delegate, "documentPicker:toolbarPromptForRenamingFileItem:"))
        prompt = cast<NSString>(sendMessage<id>(delegate, "documentPicker:toolbarPromptForRenamingFileItem:", _picker.get(),
                                                _fileItem.get()));
    if (!prompt)
        prompt = YJILocalizedString(NS("Rename Document"));
    KZFinishPortingLater("Use a \"center these words on screen\" toolbar item.");
    // Makes a new item on each call, since the toolbar needs two: one on each side of the prompt,
    // which centres it in the space left of the Done button.
    auto flexible = [] {
        return UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
    };
    // The Done button reaches _done by the name registered at load time, so the two strings must
    // stay the same. The prompt has no target and acts as a label.
    toolbar->setItems_animated(
        NSArray::arrayWithObjects({flexible(), UIBarButtonItem::itemWithTitle_style_target_action(prompt.get(), UIBarButtonItemStylePlain, nullptr, ""),
                                   flexible(), UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, this, "_done:")})
            .get(),
        true);
}

void YJIDocumentRenameViewController::didMoveToParentViewController(UIViewController* parent) {
    YJIViewController::didMoveToParentViewController(parent);
    if (!parent) {
        stopObservingKeyboard();
        return;
    }
    // Registering twice would handle each notification twice.
    if (_registeredForNotifications)
        return;
    _registeredForNotifications = true;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The blocks capture a bare this and do not keep the controller alive, so
    // stopObservingKeyboard has to run before it is destroyed.
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _didBeginResizingForKeyboard(notification); },
        YJIMainViewControllerDidBeginResizingForKeyboardNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _didFinishResizingForKeyboard(notification); },
        YJIMainViewControllerDidFinishResizingForKeyboardNotification, nullptr);
}

void YJIDocumentRenameViewController::stopObservingKeyboard() {
    if (!_registeredForNotifications)
        return;
    _registeredForNotifications = false;
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// The keyboard

void YJIDocumentRenameViewController::_prepareToResizeWithDuration_curve(double duration, NSInteger curve) {
    _animationDuration = duration;
    _animationCurve = curve;
    _previewView->setAnimationDuration(duration);
    _previewView->setAnimationCurve(curve);
}

void YJIDocumentRenameViewController::_didBeginResizingForKeyboard(NSNotification* notification) {
    // startRenaming and _done clear this flag, change the focus and then read it. If it was set in
    // between, the keyboard is moving and they leave the animation to that resize.
    _receivedKeyboardWillResize = true;
    view()->setNeedsLayout();
    NSDictionary* info = notification->userInfo();
    // The keyboard's own values are nested under this key. Without them the earlier timing stays,
    // and if only one of the two numbers is missing, only that one keeps its old value.
    auto* original = info ? cast<NSDictionary>(info->objectForKey(NS("originalInfo"))) : nullptr;
    if (!original)
        return;
    auto* duration = cast<NSNumber>(original->objectForKey(UIKeyboardAnimationDurationUserInfoKey));
    auto* curve = cast<NSNumber>(original->objectForKey(UIKeyboardAnimationCurveUserInfoKey));
    _prepareToResizeWithDuration_curve(duration ? duration->doubleValue() : _animationDuration,
                                       curve ? curve->integerValue() : _animationCurve);
}

void YJIDocumentRenameViewController::_didFinishResizingForKeyboard(NSNotification*) {
    // Finishing lets the picker release this controller.
    Ref<YJIDocumentRenameViewController> hold = this;
    if (_shouldSendFinishRenameAfterKeyboardResizes)
        _finishRenameAfterHidingKeyboard();
    // Written after finishing, when the local reference may be the last one to this object.
    _receivedKeyboardWillResize = false;
}

// Starting and ending

void YJIDocumentRenameViewController::startRenaming() {
    YJIWithoutAnimating([&] {
        _renamingFileItemView = _picker->activeScrollView()->fileItemViewForFileItem(_fileItem.get());
        if (_renamingFileItemView)
            _renamingFileItemView->setRenaming(true);
    });
    // Lays out once before editing starts, with the preview on its tile, so the lift has a place
    // to start from.
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
    _receivedKeyboardWillResize = false;
    _nameTextField->becomeFirstResponder();
    // Taking focus sets _textFieldEditing through the delegate. If the keyboard comes up, its
    // resize carries the new layout; if not, as with a hardware keyboard, the animation below
    // does.
    if (_receivedKeyboardWillResize) {
        _receivedKeyboardWillResize = false;
        return;
    }
    UIView::beginAnimations_context(NS("Start renaming"), nullptr);
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
    UIView::commitAnimations();
}

void YJIDocumentRenameViewController::_done(NSObject*) {
    Ref<YJIDocumentRenameViewController> hold = this;
    _receivedKeyboardWillResize = false;
    // Ending editing asks textFieldShouldEndEditing, which refuses when it has just handed a new
    // name to the store. Nothing more happens then until handleRenameAnswer calls this method
    // again.
    if (!view()->endEditing(false) && _isAttemptingRename)
        return;
    // The keyboard is on its way out, so finishing waits for _didFinishResizingForKeyboard.
    if (_receivedKeyboardWillResize) {
        _shouldSendFinishRenameAfterKeyboardResizes = true;
        return;
    }
    _prepareToResizeWithDuration_curve(_animationDuration, _animationCurve);
    // UIKit's animation options keep the curve from bit 16 up, so curve 2 becomes 2 << 16 =
    // 131072.
    UIView::animateWithDuration_delay_options_animations_completion(
        _animationDuration, 0, static_cast<NSUInteger>(_animationCurve) << 16,
        [hold] {
            hold->view()->setNeedsLayout();
            hold->view()->layoutIfNeeded();
        },
        [hold](bool) { hold->_finishRenameAfterHidingKeyboard(); });
}

// An empty field ends editing without a rename, so clearing the text first makes _done leave the
// document's name alone.
void YJIDocumentRenameViewController::_cancel() {
    if (_nameTextField)
        _nameTextField->setText(NSString::string().get());
    _done(nullptr);
}

void YJIDocumentRenameViewController::_finishRenameAfterHidingKeyboard() {
    // Comes before the picker is told, so later changes to the file no longer reach a renaming
    // that is over.
    unregisterAsFilePresenter();
    YJIWithoutAnimating([&] {
        if (_renamingFileItemView)
            _renamingFileItemView->setRenaming(false);
        _renamingFileItemView = nullptr;
    });
    _picker->activeScrollView()->setAlpha(1);
    // Taken before the call below, in which the picker may let go of this controller.
    Ref<YJIDocumentRenameViewController> hold = this;
    _picker->_didStopRenamingFileItem();
}

// The text field

void YJIDocumentRenameViewController::textFieldDidBeginEditing(UITextField*) { _textFieldEditing = true; }

// These flags move nothing by themselves; the next layout pass reads them.
void YJIDocumentRenameViewController::textFieldDidEndEditing(UITextField*) { _textFieldEditing = false; }

// A slash would split the name into path components. The replacement is refused as a whole, so
// pasting "a/b" inserts nothing, while a deletion arrives as an empty string and passes.
bool YJIDocumentRenameViewController::textField_shouldChangeCharactersInRange_replacementString(UITextField*, NSRange,
                                                                                                NSString* replacement) {
    return replacement && replacement->rangeOfString(NS("/")).location == static_cast<NSUInteger>(NSNotFound);
}

bool YJIDocumentRenameViewController::textFieldShouldClear(UITextField* field) {
    field->becomeFirstResponder();
    field->setDelegate(this);
    return true;
}

bool YJIDocumentRenameViewController::textFieldShouldReturn(UITextField*) {
    UIApplication* application = UIApplication::sharedApplication();
    application->beginIgnoringInteractionEvents();
    Ref<YJIDocumentRenameViewController> hold = this;
    // Put off to the next main queue operation, so the field finishes handling Return before _done
    // ends editing. Touches are ignored until then, and as UIKit counts these calls, each begin
    // needs its end.
    NSOperationQueue::mainQueue()->addOperationWithBlock([hold, application] {
        hold->_done(nullptr);
        application->endIgnoringInteractionEvents();
    });
    return true;
}

// Empty text ends editing and keeps the old name. A changed name is sent to the store on the first
// call, which returns false; the call after the answer finds _isAttemptingRename set and returns
// true. Unchanged text ends editing at once.
bool YJIDocumentRenameViewController::textFieldShouldEndEditing(UITextField* field) {
    Ref<NSString> text = field->text() ? Ref<NSString>(field->text()) : NSString::string();
    bool endNow = text->length() == 0;
    if (!endNow && !text->isEqualToString(_fileItem->name().get()) && !_isAttemptingRename) {
        // Set before the store is called, so that file presenter messages caused by this rename do
        // not cancel it.
        _isAttemptingRename = true;
        Ref<NSURL> oldURL = _fileItem->fileURL();
        // The type comes from the old extension, so only the base name changes.
        Ref<NSString> fileType = TQUTIForFileExtensionIsDirectory(pathExtension(oldURL->path()).get(), std::nullopt);
        // Ignoring events and ignoring directory updates both start here and end in
        // handleRenameAnswer, and must stay paired.
        UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
        _picker->_beginIgnoringDocumentsDirectoryUpdates();
        Ref<YJIDocumentRenameViewController> hold = this;
        _picker->documentStore()->renameFileItem_baseName_fileType_completionQueue_handler(
            _fileItem.get(), text.get(), fileType.get(), NSOperationQueue::mainQueue(),
            [hold, text, fileType, oldURL](NSURL* newURL, NSError* error) {
                hold->handleRenameAnswer(newURL, error, text.get(), fileType.get(), oldURL.get());
            });
        return false;
    }
    _textFieldIsEndingEditing = true;
    // If the text still differs from the item's name, finishing is not requested here; _done
    // arranges it when it is the caller.
    if (!endNow && !text->isEqualToString(_fileItem->name().get()))
        return true;
    // Editing can also end without _done, for instance when the keyboard is dismissed, and this
    // makes the finish follow the resize in that case too.
    _shouldSendFinishRenameAfterKeyboardResizes = true;
    view()->setNeedsLayout();
    return true;
}

void YJIDocumentRenameViewController::handleRenameAnswer(NSURL* newURL, NSError* error, NSString* name, NSString* fileType,
                                                         NSURL* oldURL) {
    // Both are undone before the result is looked at, so success and failure alike leave the
    // picker responsive.
    _picker->_endIgnoringDocumentsDirectoryUpdates();
    UIApplication::sharedApplication()->endIgnoringInteractionEvents();
    if (newURL) {
        _picker->_didPerformRenameToFileURL(newURL);
        _done(nullptr);
        return;
    }
    NSLog(NS("Error renaming document with URL \"%@\" to \"%@\" with type \"%@\": %@"), oldURL->absoluteString(), name,
          fileType, error ? toPropertyList(error).get() : nullptr);
    YJIPresentError(error);
    // For a name already taken, clearing the flag keeps the field open and lets the next attempt
    // start a new rename. For other errors it stays set, so the forced end of editing does not
    // send the same name again.
    if (error && hasUnderlyingErrorDomain_code(error, TQSErrorDomain, TQSDocumentStoreNameTakenError))
        _isAttemptingRename = false;
    else
        view()->endEditing(true);
}

// The file

Ref<NSURL> YJIDocumentRenameViewController::presentedItemURL() {
    // The URL can be asked for on one thread while a move replaces it on another. The reference is
    // copied under the lock and stays valid for the caller afterwards.
    std::lock_guard<std::mutex> guard(_lock);
    return _presentedFileURL;
}

void YJIDocumentRenameViewController::queueCancel() {
    Ref<YJIDocumentRenameViewController> hold = this;
    // Cancelling touches views, so it is passed to the main queue, with a reference that keeps the
    // controller alive until it runs.
    NSOperationQueue::mainQueue()->addOperationWithBlock([hold] { hold->_cancel(); });
}

void YJIDocumentRenameViewController::presentedItemDidMoveToURL(NSURL* newURL) {
    {
        std::lock_guard<std::mutex> guard(_lock);
        if (!sameURL(_presentedFileURL.get(), newURL))
            _presentedFileURL = newURL;
    }
    // The new URL is recorded in either case, but a move during this controller's own rename is
    // expected and does not cancel it.
    if (!_isAttemptingRename)
        queueCancel();
}

void YJIDocumentRenameViewController::presentedItemDidChange() {
    if (!_isAttemptingRename)
        queueCancel();
}

// Cancels even while a rename is under way, unlike the two messages above. The deletion waits for
// the handler, so it must be called; that happens once _cancel has returned, with null for no
// error.
void YJIDocumentRenameViewController::accommodatePresentedItemDeletionWithCompletionHandler(CompletionHandler handler) {
    Ref<YJIDocumentRenameViewController> hold = this;
    NSOperationQueue::mainQueue()->addOperationWithBlock([hold, handler = std::move(handler)] {
        hold->_cancel();
        handler(nullptr);
    });
}
