#include "platform/UIKit/KeyboardInput.h"

#include "platform/UIKit/TextEditCommands.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UITextInput.h"

namespace vorn_uikit {

namespace {

UITextInput* textInput() { return dynamic_cast<UITextInput*>(UIResponder::currentFirstResponder()); }

UIKeyInput* keyInput() { return dynamic_cast<UIKeyInput*>(UIResponder::currentFirstResponder()); }

void sendAlongChain(SEL action) {
    if (UIApplication* application = UIApplication::existingApplication())
        application->sendAction_to_from_forEvent(action, nullptr, nullptr, nullptr);
}

}  // namespace

KeyboardInput& KeyboardInput::shared() {
    static KeyboardInput input;
    return input;
}

void KeyboardInput::handleKey(std::string_view name, bool down) {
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

void KeyboardInput::handleText(NSString* text) {
    if (UIKeyInput* input = keyInput(); input && text && text->length())
        input->insertText(text);
}

void KeyboardInput::handleMarkedText(NSString* text, NSRange selection) {
    UITextInput* input = textInput();
    if (!input)
        return;
    if (!text || text->length() == 0) {
        if (Ref<UITextRange> marked = input->markedTextRange()) {
            input->replaceCharactersFromInput(marked->nsRange(), NS(""));
            input->unmarkText();
        }
        return;
    }
    input->setMarkedText_selectedRange(text, selection);
}

}  // namespace vorn_uikit
