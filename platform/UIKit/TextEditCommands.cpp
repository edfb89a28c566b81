/*
 * Carries out typing, deleting, arrow keys and edit menu actions through the UITextInput
 * interface, keeping no state of its own. Each edit reads the selection or marked range from the
 * input, works out a range in UTF-16 units and hands it to replaceCharactersFromInput, while moves
 * and select actions go to setSelectedRange. Text being composed takes the place of the selection
 * when typing or deleting, and its range is read before unmarkText ends the composition. Pasting
 * goes through insertText, so it follows the same rule.
 */
#include "platform/UIKit/TextEditCommands.h"

#include <algorithm>

#include "platform/UIKit/TextBoundaries.h"
#include "platform/UIKit/UIMenuController.h"
#include "platform/UIKit/UIPasteboard.h"

namespace vorn_uikit {

namespace {

// The view borrows the input's string, so read it before an edit replaces that string. Null text
// counts as empty.
std::u16string_view charactersOf(UITextInput* input) {
    NSString* text = input->textInputText();
    return text ? text->characters() : std::u16string_view();
}

}  // namespace

void insertText(UITextInput* input, NSString* text) {
    NSRange replaced = input->selectedRange();
    if (Ref<UITextRange> marked = input->markedTextRange())
        replaced = marked->nsRange();
    // Comes after the marked range is copied, since the input no longer reports one once unmarked.
    // Null text below then just removes the range.
    input->unmarkText();
    input->replaceCharactersFromInput(replaced, text ? text : NS(""));
}

void deleteBackward(UITextInput* input) {
    NSRange replaced = input->selectedRange();
    if (Ref<UITextRange> marked = input->markedTextRange()) {
        replaced = marked->nsRange();
        input->unmarkText();
    }
    // Nothing is selected or marked, so the character before the caret goes. After "a" and a
    // five-unit family emoji the caret is at 6, the boundary before it is 1, and units 1 to 6 are
    // removed together.
    if (replaced.length == 0) {
        if (replaced.location == 0)
            return;
        const size_t start = previousBoundary(charactersOf(input), replaced.location);
        replaced = NSMakeRange(static_cast<NSUInteger>(start), replaced.location - static_cast<NSUInteger>(start));
    }
    input->replaceCharactersFromInput(replaced, NS(""));
}

bool moveSelection(UITextInput* input, std::string_view key, bool extend) {
    // Stays unset for Home and End, whose branch below never reads it.
    UITextDirection direction;
    if (key == "Left")
        direction = UITextLayoutDirectionLeft;
    else if (key == "Right")
        direction = UITextLayoutDirectionRight;
    else if (key == "Up")
        direction = UITextLayoutDirectionUp;
    else if (key == "Down")
        direction = UITextLayoutDirectionDown;
    else if (key != "Home" && key != "End")
        return false;
    const NSRange selection = input->selectedRange();
    // A plain move or a bare caret starts a new anchor; an extended selection keeps the one it
    // had.
    if (!extend || selection.length == 0)
        input->setSelectionAnchor(selection.location);
    // The stored anchor may lie outside the present selection, so it is brought within it first.
    const NSUInteger anchor = std::clamp(input->selectionAnchor(), selection.location, selection.max());
    // The end away from the anchor moves. With 6 to 9 selected and the anchor at 9, Right moves 6
    // to 7 and leaves 7 to 9.
    const NSUInteger moving = anchor == selection.location ? selection.max() : selection.location;
    NSUInteger target;
    const NSUInteger length = static_cast<NSUInteger>(charactersOf(input).size());
    if (key == "Home" || key == "End") {
        target = key == "Home" ? 0 : length;
    } else if (!extend && selection.length && (key == "Left" || key == "Right")) {
        // A selection collapses to its edge on the arrow's side.
        target = key == "Left" ? selection.location : selection.max();
    } else {
        Ref<UITextPosition> position = input->positionFromPosition_inDirection_offset(
            UITextPosition::positionWithOffset(static_cast<NSInteger>(moving)).get(), direction, 1);
        // No position that way means the edge of the text: Left and Up go to 0, Right and Down to
        // the end.
        target = position ? static_cast<NSUInteger>(std::max<NSInteger>(0, position->offset()))
                          : (direction == UITextLayoutDirectionLeft || direction == UITextLayoutDirectionUp ? 0 : length);
    }
    input->unmarkText();
    if (extend) {
        input->setSelectionAnchor(anchor);
        // The moving end may cross the anchor, so the range is rebuilt from the smaller and larger
        // of the two: anchor 7 and target 0 give 0 to 7.
        input->setSelectedRange(NSMakeRange(std::min(anchor, target), std::max(anchor, target) - std::min(anchor, target)));
    } else {
        input->setSelectedRange(NSMakeRange(target, 0));
    }
    return true;
}

// The same names are registered by registerEditActions and tested in the two functions below, so a
// new action has to be added to each.
bool isEditAction(SEL action) {
    return action == "cut:" || action == "copy:" || action == "paste:" || action == "select:" ||
           action == "selectAll:" || action == "delete:";
}

bool canPerformEditAction(UITextInput* input, SEL action, bool editable) {
    const NSRange selection = input->selectedRange();
    const bool hasText = !charactersOf(input).empty();
    // Secure text rules out cut and copy, which would put it on the pasteboard, but not delete or
    // paste.
    const bool secure = input->isSecureTextEntry();
    if (action == "cut:")
        return editable && selection.length > 0 && !secure;
    if (action == "copy:")
        return selection.length > 0 && !secure;
    if (action == "delete:")
        return editable && selection.length > 0;
    if (action == "paste:")
        return editable && UIPasteboard::generalPasteboard()->containsPasteboardTypes(UIPasteboardTypeListString());
    if (action == "select:")
        return hasText && selection.length == 0;
    if (action == "selectAll:")
        return hasText && selection.length < charactersOf(input).size();
    return false;
}

void performEditAction(UITextInput* input, SEL action) {
    const NSRange selection = input->selectedRange();
    std::u16string_view text = charactersOf(input);
    if (action == "copy:" || action == "cut:") {
        if (input->isSecureTextEntry() || selection.length == 0)
            return;
        // The units are copied into a new string before a cut changes the text they are viewed in.
        UIPasteboard::generalPasteboard()->setString(
            NSString::stringWithUTF16(std::u16string(text.substr(selection.location, selection.length))).get());
        if (action == "cut:")
            input->replaceCharactersFromInput(selection, NS(""));
    } else if (action == "delete:") {
        if (selection.length)
            input->replaceCharactersFromInput(selection, NS(""));
    } else if (action == "paste:") {
        // A pasteboard without a string leaves the text and selection as they were.
        if (Ref<NSString> pasted = UIPasteboard::generalPasteboard()->string())
            insertText(input, pasted.get());
    } else if (action == "selectAll:") {
        input->setSelectedRange(NSMakeRange(0, static_cast<NSUInteger>(text.size())));
    } else if (action == "select:") {
        // The word at the caret, or the one before it when the caret is after a word.
        std::optional<TextSpan> word = wordAround(text, selection.location);
        // In "ab cd" with the caret at 5 there is no character to look at, so the try at 4 finds 3
        // to 5.
        if (!word && selection.location > 0)
            word = wordAround(text, selection.location - 1);
        if (word)
            input->setSelectedRange(NSMakeRange(static_cast<NSUInteger>(word->start),
                                                static_cast<NSUInteger>(word->end - word->start)));
    }
}

void showEditMenu(UITextInput* input) {
    const NSRange selection = input->selectedRange();
    Ref<UITextRange> range = UITextRange::rangeWithNSRange(selection);
    // The target is given to the menu before it is shown, in the terms of the input's own view.
    const CGRect target = selection.length ? input->firstRectForRange(range.get())
                                           : input->caretRectForPosition(range->start());
    UIMenuController* menu = UIMenuController::sharedMenuController();
    menu->setTargetRect_inView(target, input->textInputView());
    menu->setMenuVisible_animated(true, true);
}

}  // namespace vorn_uikit
