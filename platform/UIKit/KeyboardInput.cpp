/*
 * Turns the host's key and text events into calls on the first responder, looked up afresh for
 * each event. Modifier keys only change flags kept in the shared object; other keys become edits,
 * caret moves or actions sent along the responder chain. Text and composition arrive by their own
 * methods and do not consult those flags.
 */
#include "platform/UIKit/KeyboardInput.h"

#include <string>

#include "platform/UIKit/TextEditCommands.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UITextInput.h"

namespace vorn_uikit {

namespace {

// Null when nothing is first responder or when it lacks this interface. A responder may take keys
// without being a full text input, which is why there are two lookups.
UITextInput* textInput() { return dynamic_cast<UITextInput*>(UIResponder::currentFirstResponder()); }

UIKeyInput* keyInput() { return dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder()); }

void sendAlongChain(SEL action) {
    // With a null target the action starts at the first responder and climbs until something
    // handles it.
    if (UIApplication* application = UIApplication::existingApplication())
        application->sendAction_to_from_forEvent(action, nullptr, nullptr, nullptr);
}

}  // namespace

KeyboardInput& KeyboardInput::shared() {
    static KeyboardInput input;
    return input;
}

void KeyboardInput::handleKey(std::string_view name, bool down) {
    // Modifiers come before the test for key release, because their release has to clear the flag.
    if (name == "Left Shift" || name == "Right Shift") {
        _shift = down;
        return;
    }
    if (name == "Left Ctrl" || name == "Right Ctrl") {
        _control = down;
        return;
    }
    if (!down)
        return;
    if (name == "Escape") {
        sendAlongChain("cancel:");
        return;
    }
    // While Control is down, keys stop here even without a shortcut, so Control with Backspace
    // deletes nothing.
    if (_control) {
        if (name == "X")
            sendAlongChain("cut:");
        else if (name == "C")
            sendAlongChain("copy:");
        else if (name == "V")
            sendAlongChain("paste:");
        else if (name == "A")
            sendAlongChain("selectAll:");
        return;
    }
    UIKeyInput* input = keyInput();
    if (!input)
        return;
    if (name == "Backspace") {
        input->deleteBackward();
    } else if (name == "Return" || name == "Keypad Enter") {
        input->insertText(NS("\n"));
    } else if (UITextInput* text = textInput()) {
        moveSelection(text, name, _shift);
    }
}

namespace {

// A number pad has keys for digits and the decimal point only: what a real keyboard types
// beyond them is not typed at all.
Ref<NSString> keysOfKeyboard(NSString* text, UITextInputTraits* traits) {
    // Without traits, or with another keyboard type, the text passes unchanged. On a number pad
    // "1a,2.5" becomes "12.5".
    if (!traits || traits->keyboardType() != UIKeyboardTypeNumberPad)
        return text;
    std::u16string kept;
    for (NSUInteger i = 0; i < text->length(); ++i) {
        const unichar c = text->characterAtIndex(i);
        if ((c >= u'0' && c <= u'9') || c == u'.')
            kept.push_back(c);
    }
    return NSString::stringWithCharacters_length(kept.data(), NSUInteger(kept.size()));
}

}  // namespace

void KeyboardInput::handleText(NSString* text) {
    UIKeyInput* input = keyInput();
    if (!input || !text)
        return;
    Ref<NSString> typed = keysOfKeyboard(text, dynamic_cast<UITextInputTraits*>(UIResponder::currentFirstResponder()));
    // Text filtered down to nothing is not inserted, so the responder sees no empty insertion.
    if (typed->length())
        input->insertText(typed);
}

void KeyboardInput::handleMarkedText(NSString* text, NSRange selection) {
    UITextInput* input = textInput();
    if (!input)
        return;
    if (!text || text->length() == 0) {
        // Ending a composition this way removes its characters first and then the mark. Without
        // marked text there is nothing to do.
        if (Ref<UITextRange> marked = input->markedTextRange()) {
            input->replaceCharactersFromInput(marked->nsRange(), NS(""));
            input->unmarkText();
        }
        return;
    }
    input->setMarkedText_selectedRange(text, selection);
}

}  // namespace vorn_uikit
