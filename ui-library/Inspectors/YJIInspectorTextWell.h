#pragma once
// The inspectors' text well: a text with a placeholder shown while the text is empty. Setting
// the text from the program sends nothing; a text the user typed sends the value-changed actions.
#include "platform/UIKit/UIControl.h"

class YJIInspectorTextWell : public UIControl {
    VORN_DECLARE_CLASS(YJIInspectorTextWell)
public:
    using UIControl::UIControl;

    NSString* text() const { return _text; }
    // What the program sets: no actions.
    void setText(NSString* text) { _text = text; }
    NSString* placeholderText() const { return _placeholderText; }
    void setPlaceholderText(NSString* text) { _placeholderText = text; }
    // What the user typed: the text, then the value-changed actions.
    void textEdited(NSString* text);

private:
    Ref<NSString> _text;
    Ref<NSString> _placeholderText;
};
