#pragma once
// A value shown inside a sentence ("Repeat every 2 weeks", the 2 being the value) in a sunken,
// optionally rounded well. When editable, a tap opens a text field in place; ending the edit
// with a changed text stores it and sends the value-changed actions. An empty value shows an
// en dash. With a navigation target the well shows an arrow at its right end and sends the
// target its action on a tap.
#include "platform/Foundation/NSAttributedString.h"
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UITextField.h"

class RepeatInspectorTextWell : public UIControl, public UITextFieldDelegate {
    VORN_DECLARE_CLASS(RepeatInspectorTextWell)
public:
    static constexpr CGFloat CornerRadius = 5;
    static CGFloat fontSize() { return 18; }
    static Ref<UIFont> italicFormatFont();
    static Ref<UIColor> textColor();
    static Ref<UIColor> highlightedTextColor();

    explicit RepeatInspectorTextWell(CGRect frame = CGRectZero);
    ~RepeatInspectorTextWell() override;

    NSString* text() const { return _text.get(); }
    void setText(NSString* text);
    UIFont* font() const { return _font.get(); }
    void setFont(UIFont* font);
    // The sentence; its first "%@" is where the value goes.
    NSString* formatString() const { return _formatString.get(); }
    void setFormatString(NSString* format);
    UIFont* formatFont() const { return _formatFont.get(); }
    void setFormatFont(UIFont* font);
    bool isRounded() const { return _rounded; }
    void setRounded(bool rounded);
    bool isEditable() const { return _editable; }
    void setEditable(bool editable);
    UIKeyboardType keyboardType() const { return _keyboardType; }
    void setKeyboardType(UIKeyboardType type) { _keyboardType = type; }
    bool showsNavigationArrow() const { return _showNavigationArrow; }
    void setNavigationTarget_action(NSObject* target, SEL action);

    // The in-place editor, made on first use while editable; none otherwise.
    UITextField* textField();
    // The text field is showing.
    bool isEditingText() const;
    // The sentence with the value in it, coloured for the state.
    Ref<NSAttributedString> formattedText() const;
    // The sentence as plain text.
    Ref<NSString> flattenedText() const;

    void tappedTextWell(NSObject* sender);
    bool textFieldShouldReturn(UITextField* textField) override;
    void textFieldDidEndEditing(UITextField* textField) override;

    void drawRect(CGRect rect) override;
    void drawTheText();
    void drawTheTextFlattened();

private:
    bool usesHighlightedLook() const;
    Ref<UIFont> valueFont() const;
    Ref<UIFont> sentenceFont() const;
    Ref<NSString> shownValue() const;

    Ref<NSString> _text;
    Ref<UIFont> _font;
    Ref<NSString> _formatString;
    Ref<UIFont> _formatFont;
    bool _rounded = false;
    bool _editable = false;
    UIKeyboardType _keyboardType = UIKeyboardTypeDefault;
    bool _showNavigationArrow = false;
    Ref<UITextField> _textField;
};
