// The open document's toolbar items, undo and redo, and its name in the toolbar: a double tap
// turns the name into a field, and ending the edit renames the file. A name that is taken keeps
// the field editing so that the user can choose another.
#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/FileTypes/TQUTI.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UITapGestureRecognizer.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-library/iPad/YJISingleDocumentAppController.h"
#include "ui-toolkit/Buttons/UIBarButtonItem+YJITheming.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"
#include "ui-toolkit/Views/YJIShieldView.h"
#include "ui-toolkit/YJILocalizedString.h"

// Toolbar items

UIBarButtonItem* YJISingleDocumentAppController::closeDocumentBarButtonItem() {
    // Made on first use and then kept, so callers get the same item each time.
    if (!_closeDocumentBarButtonItem) {
        Ref<NSString> title = NSBundle::mainBundle()->localizedStringForKey_value_table(NS("Documents <back button>"),
                                                                                       NS("Documents"), YJIStringTable);
        _closeDocumentBarButtonItem =
            UIBarButtonItem::itemWithTitle_style_target_action(title.get(), UIBarButtonItemStyleBordered, this, "closeDocument:");
        applyAppearanceWithBackgroundType(_closeDocumentBarButtonItem.get(), defaultBarButtonBackgroundType());
    }
    return _closeDocumentBarButtonItem.get();
}

// One button serves all documents. Opening and closing just change its undo manager, so it must
// stay the same object between calls.
YJIUndoBarButtonItem* YJISingleDocumentAppController::undoBarButtonItem() {
    if (!_undoBarButtonItem) {
        _undoBarButtonItem = make<YJIUndoBarButtonItem>();
        // Makes this controller the receiver of the button's undo and redo, which are passed on to
        // the open document below.
        _undoBarButtonItem->setUndoBarButtonItemTarget(this);
    }
    return _undoBarButtonItem.get();
}

UIBarButtonItem* YJISingleDocumentAppController::infoBarButtonItem() {
    if (!_infoBarButtonItem) {
        // The inspector's own item, which the inspectors above this library also make.
        _infoBarButtonItem = UIBarButtonItem::itemWithImage_style_target_action(UIImage::imageNamed(NS("YJIToolbarInfo.png")).get(),
                                                                                UIBarButtonItemStylePlain, this, "_showInspector:");
        _infoBarButtonItem->setAccessibilityLabel(YJILocalizedString(NS("Info")).get());
    }
    return _infoBarButtonItem.get();
}

// Passes the kept item rather than the sender, so the inspector is shown from the same button
// whoever asks.
void YJISingleDocumentAppController::_showInspector(NSObject*) { showInspectorFromBarButtonItem(infoBarButtonItem()); }

void YJISingleDocumentAppController::undo(NSObject* sender) {
    if (_document)
        _document->undo(sender);
}

void YJISingleDocumentAppController::redo(NSObject* sender) {
    if (_document)
        _document->redo(sender);
}

// Undo and redo depend on the open document and are refused when there is none. Any other action
// is allowed, so "copy:" answers true even in the picker.
bool YJISingleDocumentAppController::canPerformAction_withSender(SEL action, NSObject*) {
    if (action == "undo:")
        return _document && _document->undoManager()->canUndo();
    if (action == "redo:")
        return _document && _document->undoManager()->canRedo();
    return true;
}

// The title

void YJISingleDocumentAppController::_handleTitleDoubleTapGesture(UIGestureRecognizer*) {
    // The field must be in the toolbar before it can become first responder, so the swap comes
    // first.
    _toggleTitleToolbarCustomView();
    _documentTitleTextField->becomeFirstResponder();
    // Takes away a shield left from an earlier edit, so that at most one covers the window.
    _removeShieldView();
    _shieldView = YJIShieldView::shieldViewWithView(_window.get());
    // Touches on the field pass through the shield; a tap elsewhere lands on it and ends the edit.
    _shieldView->setPassthroughViews(NSArray::arrayWithObjects({id(_documentTitleTextField.get())}).get());
    _shieldView->addGestureRecognizer(make<UITapGestureRecognizer>(this, "_shieldViewTapped:").get());
    _window->addSubview(_shieldView.get());
}

// Shows whichever of label and field is not showing. If the item holds some other view, it is left
// as it is.
void YJISingleDocumentAppController::_toggleTitleToolbarCustomView() {
    UIView* current = _documentTitleToolbarItem->customView();
    UIView* next = nullptr;
    if (current == _documentTitleLabel.get())
        next = _documentTitleTextField.get();
    else if (current == _documentTitleTextField.get())
        next = _documentTitleLabel.get();
    else
        return;
    YJIWithoutAnimating([&] {
        _documentTitleToolbarItem->setCustomView(next);
        // The incoming view takes its frame at the moment of the swap, as it may have been out of
        // the toolbar when the size last changed.
        next->setFrame(_documentTitleFrame());
        if (UIView* superview = next->superview())
            superview->layoutSubviews();
    });
}

void YJISingleDocumentAppController::_shieldViewTapped(UIGestureRecognizer* recognizer) {
    // The recognizer can report other states as well; acting on the end alone handles one tap
    // once.
    if (recognizer->state() != UIGestureRecognizerStateEnded)
        return;
    _removeShieldView();
    // Without force, so textFieldShouldEndEditing is asked and can hold the edit open while it
    // renames the file.
    _documentTitleTextField->endEditing(false);
}

void YJISingleDocumentAppController::_removeShieldView() {
    // The member is emptied before the view goes, which makes a second call harmless; several
    // paths that end an edit call this.
    if (Ref<YJIShieldView> shield = std::exchange(_shieldView, nullptr))
        shield->removeFromSuperview();
}

bool YJISingleDocumentAppController::textFieldShouldBeginEditing(UITextField* field) {
    // Editing starts from the item's editing name, which need not be the text that the label
    // shows.
    if (TQSDocumentStoreFileItem* item = _document ? _document->fileItem() : nullptr)
        field->setText(item->editingName().get());
    return true;
}

bool YJISingleDocumentAppController::textField_shouldChangeCharactersInRange_replacementString(UITextField*, NSRange,
                                                                                               NSString* replacement) {
    // A slash would split the name into path components. The whole replacement is refused, so
    // pasting "a/b" inserts nothing; a null one passes.
    return !replacement || replacement->rangeOfString(NS("/")).location == NSNotFound;
}

bool YJISingleDocumentAppController::textFieldShouldReturn(UITextField* field) {
    if (field->isEditing())
        field->endEditing(false);
    return true;
}

// Ending an edit takes two passes. With "Plan" changed to "Schedule", the first pass starts the
// rename, sets _hasAttemptedRename and answers false. When the rename is done, finishRenaming ends
// the edit again; this second pass sees the flag, clears it and answers true.
bool YJISingleDocumentAppController::textFieldShouldEndEditing(UITextField* field) {
    TQSDocumentStoreFileItem* item = _document ? _document->fileItem() : nullptr;
    Ref<NSString> text = field->text();
    // No rename for an empty or unchanged name, without an open document, or while editing is
    // disabled. The edit then ends and the field goes back to the item's name.
    if (!_hasAttemptedRename && item && text && text->length() > 0 && !text->isEqualToString(item->editingName().get()) &&
        !_document->editingDisabled()) {
        _hasAttemptedRename = true;
        Ref<TQSDocumentStoreFileItem> renamed = item;
        Ref<NSURL> oldURL = item->fileURL();
        // The type comes from the old extension, so the rename changes the base name and keeps the
        // kind of file.
        Ref<NSString> fileType = TQUTIForFileExtensionIsDirectory(pathExtension(oldURL->path()).get(), false);
        _document->_willBeRenamedLocally();
        _documentTitleLabel->setText(text.get());
        // This and the pause in the picker's folder updates are both ended at the top of
        // finishRenaming, whatever the result.
        beginIgnoringInteraction();
        _documentPicker->_beginIgnoringDocumentsDirectoryUpdates();
        Ref<YJISingleDocumentAppController> self = this;
        // The handler is asked for on the main queue because it changes views.
        _documentStore->renameFileItem_baseName_fileType_completionQueue_handler(
            item, text.get(), fileType.get(), NSOperationQueue::mainQueue(),
            [self, renamed, oldURL, text, fileType](NSURL*, NSError* error) {
                self->finishRenaming(renamed.get(), oldURL.get(), text.get(), fileType.get(), error);
            });
        // The field stays in editing until the result is known, so a taken name can be corrected
        // in place.
        return false;
    }
    _hasAttemptedRename = false;
    // After a good rename this shows the new name, after a refused one the old, since the item is
    // asked again.
    field->setText(item ? item->editingName().get() : nullptr);
    return true;
}

void YJISingleDocumentAppController::finishRenaming(TQSDocumentStoreFileItem* item, NSURL* oldURL, NSString* newName,
                                                    NSString* fileType, NSError* error) {
    _documentPicker->_endIgnoringDocumentsDirectoryUpdates();
    endIgnoringInteraction();
    if (error) {
        NSLog(NS("Error renaming document with URL \"%@\" to \"%@\" with type \"%@\": %@"), oldURL->absoluteString(), newName,
              fileType, toPropertyList(error).get());
        YJIPresentError(error);
        // The label got the new name before the rename began, so a failure has to put the old one
        // back.
        _documentTitleLabel->setText(item->name().get());
        if (hasUnderlyingErrorDomain_code(error, TQSErrorDomain, TQSDocumentStoreNameTakenError)) {
            // Clearing the flag lets the next attempt rename again. For other errors it stays set,
            // so the call at the end closes the edit without a second try.
            _hasAttemptedRename = false;
            return;
        }
    }
    _documentTitleTextField->endEditing(false);
}

void YJISingleDocumentAppController::textFieldDidEndEditing(UITextField*) {
    // Checked because the toggle works both ways: with the label already showing it would bring
    // the field back.
    if (_documentTitleToolbarItem->customView() == _documentTitleTextField.get())
        _toggleTitleToolbarCustomView();
    _removeShieldView();
}

void YJISingleDocumentAppController::documentDidDisableEnditing(YJIDocument*) {
    // By force, so the edit ends even if the delegate would refuse.
    YJIWithoutAnimating([&] { _documentTitleTextField->endEditing(true); });
}

void YJISingleDocumentAppController::updateTitleBarButtonItemSizeUsingInterfaceOrientation(UIInterfaceOrientation orientation) {
    UIView* view = _documentTitleToolbarItem->customView();
    CGRect frame = view->frame();
    // Changes the width alone, for whichever of the two views is showing; the other gets its frame
    // when it is swapped in.
    frame.size.width = titleTextFieldWidthForOrientation(orientation);
    view->setFrame(frame);
}
