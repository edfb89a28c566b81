// The editable frame's answers to the edit menu (copy, cut, delete, paste, select, select all),
// the questions its edit menu controller asks it, and the text inspector on the selection's spans.
#include <algorithm>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/TextBoundaries.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIPasteboard.h"
#include "ui-library/EditableFrame/YJEFTextSpan.h"
#include "ui-library/EditableFrame/YJIEditMenuController.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/EditableFrame/YJIEditableFrameTextInspector.h"

// Ties the methods to their selector names at load time, so that a menu or bar button can send
// them by name. The chain stops at the first registration that fails and leaves out those after
// it.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool menuActionsRegistered = [] {
    Class* cls = YJIEditableFrame::classObject();
    return registerMethod<&YJIEditableFrame::copy_>(cls, "copy:") &&
           registerMethod<&YJIEditableFrame::cut_>(cls, "cut:") &&
           registerMethod<&YJIEditableFrame::delete_>(cls, "delete:") &&
           registerMethod<&YJIEditableFrame::paste_>(cls, "paste:") &&
           registerMethod<&YJIEditableFrame::select_>(cls, "select:") &&
           registerMethod<&YJIEditableFrame::selectAll_>(cls, "selectAll:") &&
           registerMethod<&YJIEditableFrame::inspectSelectedTextFromBarButtonItem>(
               cls, "inspectSelectedTextFromBarButtonItem:");
}();
VORN_LOAD_TIME_REGISTRATION_END

// MARK: Menu actions

void YJIEditableFrame::copy_(NSObject*) {
    // An empty selection copies nothing rather than wiping what the user copied before.
    if (!_selection || _selection->isEmpty())
        return;
    UIPasteboard* pasteboard = UIPasteboard::generalPasteboard();
    // Setting the string replaces what the pasteboard held, so the plain text goes first and the
    // delegate can then add its richer form.
    pasteboard->setString(textInRange(_selection.get()).get());
    if (_delegate && _delegate->answersWriteAttributedString())
        _delegate->writeAttributedStringFromTextRange_toPasteboard_forTextView(_selection.get(), pasteboard, this);
}

void YJIEditableFrame::cut_(NSObject* sender) {
    if (!_selection)
        return;
    // Copying comes first because deleting takes the selected text away. With an empty selection
    // both steps do nothing.
    copy_(sender);
    delete_(sender);
}

void YJIEditableFrame::delete_(NSObject*) {
    if (!_selection || _selection->isEmpty())
        return;
    // The delegate is fetched once, so the one that hears of the coming change also hears of its
    // end. Text and then selection are announced before the edit, and the two are closed in
    // reverse order after it.
    UITextInputDelegate* input = inputDelegate();
    if (input) {
        input->textWillChange(this);
        input->selectionWillChange(this);
    }
    replaceRange_withText(_selection.get(), NS(""));
    if (input) {
        input->selectionDidChange(this);
        input->textDidChange(this);
    }
}

void YJIEditableFrame::paste_(NSObject*) {
    UIPasteboard* pasteboard = UIPasteboard::generalPasteboard();
    Ref<NSAttributedString> rich;
    if (_delegate && _delegate->answersReadAttributedString())
        rich = _delegate->readAttributedStringFromPasteboard_forTextView(pasteboard, this);
    // Read even when the delegate has answered, but used just when it gave no rich text. With
    // neither there is nothing to paste, and the input delegate isn't troubled.
    Ref<NSString> plain = pasteboard->string();
    if (!rich && !plain)
        return;
    // A selection left past the end of a text changed from outside is clipped to the text.
    const NSRange target = _selection ? clippedRange(_selection->range()) : NSMakeRange(length(), 0);
    UITextInputDelegate* input = inputDelegate();
    if (input) {
        input->textWillChange(this);
        input->selectionWillChange(this);
    }
    // replaceRange_withText takes plain text, so the rich case goes through the steps of an edit
    // itself.
    if (rich) {
        _setSolidCaret(0);
        unmarkText();
        YJIEditableFrameBeginChange(0);
        replaceCharacters(target, rich.get());
        // Passes the index just after the pasted text: 5 characters pasted over {3, 2} give 8.
        finishEdit(target.location + rich->length());
    } else {
        replaceRange_withText(newRange(target).get(), plain.get());
    }
    if (input) {
        input->selectionDidChange(this);
        input->textDidChange(this);
    }
}

void YJIEditableFrame::select_(NSObject*) {
    if (!_selection)
        return;
    // Looks forward from the selection's start and backward from its end, so a caret at either
    // edge of a word can still find it.
    const NSRange after = enclosingRange(_selection->start(), UITextGranularityWord, UITextStorageDirectionForward);
    const NSRange before = enclosingRange(_selection->end(), UITextGranularityWord, UITextStorageDirectionBackward);
    const bool hasAfter = after.location != NSUInteger(NSNotFound);
    const bool hasBefore = before.location != NSUInteger(NSNotFound);
    if (hasAfter && hasBefore) {
        // From the word at the start to the word at the end, whichever way round they lie.
        const NSUInteger start = std::min(after.location, before.location);
        const NSUInteger end = std::max(NSMaxRange(after), NSMaxRange(before));
        setSelectedTextRange(newRange(NSMakeRange(start, end - start)).get());
        return;
    }
    if (hasAfter || hasBefore) {
        setSelectedTextRange(newRange(hasAfter ? after : before).get());
        return;
    }
    // With no word at either end, a selection that already holds something is left as it is.
    if (!_selection->isEmpty())
        return;
    const NSUInteger caret = clippedIndex(_selection->start());
    const std::u16string_view text = textStorage()->characters();
    // A caret with no word beside it selects back to the previous boundary, or on to the next one
    // at the very start of the text. In an empty text neither applies and the caret stays.
    if (caret > 0) {
        const size_t start = vorn_uikit::previousBoundary(text, caret);
        setSelectedTextRange(newRange(NSMakeRange(start, caret - start)).get());
    } else if (caret < text.size()) {
        const size_t end = vorn_uikit::nextBoundary(text, caret);
        setSelectedTextRange(newRange(NSMakeRange(caret, end - caret)).get());
    }
}

// MARK: Menu questions

bool YJIEditableFrame::shouldSuppressEditMenu() { return !_selection || !isFirstResponder(); }

CGRect YJIEditableFrame::targetRectangleForEditMenu() {
    // With no selection the bounds are null, and they are handed on as such without rounding.
    const CGRect bounds = boundsOfRange(_selection.get());
    return CGRectIsNull(bounds) ? bounds : CGRectIntegral(bounds);
}

bool YJIEditableFrame::canPerformAction_withSender(SEL action, NSObject* sender) {
    // The edit menu controller decides; the two methods below give it the frame's own answer and
    // the base class's.
    return _editMenuController->canPerformAction_withSender(action, sender);
}

bool YJIEditableFrame::canSuperclassPerformAction_withSender(const SEL& action, NSObject* sender) {
    // Goes to the base class directly, so that asking here doesn't lead back to the controller.
    return YJIScalingView::canPerformAction_withSender(action, sender);
}

bool YJIEditableFrame::canPerformMainMenuAction_withSender(const SEL& action, NSObject* sender) {
    if (action == "copy:" || action == "cut:" || action == "delete:")
        return _selection && !_selection->isEmpty();
    if (action == "paste:") {
        UIPasteboard* pasteboard = UIPasteboard::generalPasteboard();
        // Plain text on the pasteboard is enough. The delegate is asked just when there is none,
        // since it may be able to read other types.
        if (pasteboard->containsPasteboardTypes(UIPasteboardTypeListString()))
            return true;
        return _delegate && _delegate->answersCanPasteFromPasteboard() &&
               _delegate->textView_canPasteFromPasteboard(this, pasteboard);
    }
    // Offered for a bare caret alone, although select_ would also widen a selection.
    if (action == "select:")
        return _selection && _selection->isEmpty();
    if (action == "selectAll:") {
        if (!_selection)
            return true;
        // Not offered once everything is selected: in a text of 5 characters a selection from 0 to
        // 5 gives false.
        return clippedIndex(_selection->start()) != 0 || clippedIndex(_selection->end()) != length();
    }
    return canSuperclassPerformAction_withSender(action, sender);
}

// MARK: Inspection

Ref<NSArray> YJIEditableFrame::inspectableTextSpans() {
    // Null means there is no selection at all, which _configureInspector tells apart from a list
    // of spans.
    if (!_selection)
        return nullptr;
    Ref<NSMutableArray> spans = make<NSMutableArray>();
    // A caret has no characters to split into runs, so it yields one empty span at its place.
    if (_selection->isEmpty()) {
        spans->addObject(YJEFTextSpan::initWithRange_generation_editor(_selection->range(), _generation, this).get());
        return spans;
    }
    const NSRange selected = clippedRange(_selection->range());
    WJTextStorage_* storage = textStorage();
    for (NSUInteger at = selected.location; at < NSMaxRange(selected);) {
        // Limiting the search to the rest of the selection makes a run start at this index and end
        // within the selection. For {2, 6} with the attributes changing at 5, the spans are {2, 3}
        // and {5, 3}.
        const NSRange rest = NSMakeRange(at, NSMaxRange(selected) - at);
        NSRange run{};
        storage->attributesAtIndex_longestEffectiveRange_inRange(at, &run, rest);
        spans->addObject(YJEFTextSpan::initWithRange_generation_editor(run, _generation, this).get());
        at = NSMaxRange(run);
    }
    return spans;
}

bool YJIEditableFrame::textInspectorIsVisible() const { return _textInspector && _textInspector->isVisible(); }

Ref<NSArray> YJIEditableFrame::_configureInspector() {
    Ref<NSArray> spans = inspectableTextSpans();
    // Made on first use and kept until it is dismissed, so a second request goes to the same
    // inspector.
    if (spans && !_textInspector)
        _textInspector = YJIEditableFrameTextInspector::inspectorForFrame(this);
    return spans;
}

void YJIEditableFrame::inspectSelectedTextFromBarButtonItem(UIBarButtonItem* item) {
    Ref<NSArray> spans = _configureInspector();
    // The local reference keeps the inspector alive during the call, even if it is dismissed
    // meanwhile and the member is cleared.
    if (Ref<YJIEditableFrameTextInspector> inspector = _textInspector)
        inspector->inspectObjects_fromBarButtonItem(spans.get(), item);
}

void YJIEditableFrame::inspectorDidDismiss(YJIEditableFrameTextInspector* inspector) {
    // Word from an inspector that is no longer the current one must not clear its successor.
    if (!inspector || inspector != _textInspector.get())
        return;
    // Holds on to the inspector while the focus returns to the frame and the member is cleared, so
    // it can still be told to forget the frame.
    Ref<YJIEditableFrameTextInspector> dismissed = _textInspector;
    becomeFirstResponder();
    dismissed->forgetFrame();
    _textInspector = nullptr;
}
