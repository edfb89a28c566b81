#pragma once
// Typing from a real keyboard, as the hosts hand it over: text and composed (marked) text go to
// the first responder when it takes text; keys are commands (Backspace deletes backward, Return
// inserts a line break, the arrows, Home and End move the caret and extend the selection with
// Shift, Control with X, C, V and A cuts, copies, pastes and selects all through the responder
// chain, Escape sends cancel: along it as a Cancel button would). Other keys do nothing: their
// characters arrive as text, of which a responder with a number pad takes the digits and the
// decimal point only.
#include <string_view>

#include "platform/Foundation/NSString.h"

namespace vorn_uikit {

class KeyboardInput {
public:
    static KeyboardInput& shared();

    // A key by its host's name ("Return", "Left", "Left Shift", "C"), down or up.
    void handleKey(std::string_view name, bool down);
    void handleText(NSString* text);
    // Text being composed, with the selection inside it; empty text ends the composition.
    void handleMarkedText(NSString* text, NSRange selection);
    // Forgets which modifier keys are down (the window lost the focus).
    void reset() { _shift = _control = false; }

private:
    KeyboardInput() = default;
    bool _shift = false;
    bool _control = false;
};

}  // namespace vorn_uikit
