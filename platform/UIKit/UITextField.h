#pragma once
// A control that edits one line of text. A tap makes it the first responder (which raises the
// keyboard) and places the caret; typed text replaces the selection or the marked text, each
// change first asked of the delegate and then told by the editing-changed event and
// UITextFieldTextDidChangeNotification. Setting the text in code tells nobody. The text scrolls
// sideways to keep the caret in the editing rectangle; a secure field shows bullets and never
// gives its text to the pasteboard or to accessibility. Subclasses may override the rectangle
// methods to move the text, placeholder, clear button and side views.
#include "platform/UIKit/NSText.h"
#include "platform/UIKit/TextBox.h"
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UITextInput.h"

class UITextField;

// The platform's numbers.
enum UITextBorderStyle : NSInteger {
    UITextBorderStyleNone = 0,
    UITextBorderStyleLine = 1,
    UITextBorderStyleBezel = 2,
    UITextBorderStyleRoundedRect = 3,
};
enum UITextFieldViewMode : NSInteger {
    UITextFieldViewModeNever = 0,
    UITextFieldViewModeWhileEditing = 1,
    UITextFieldViewModeUnlessEditing = 2,
    UITextFieldViewModeAlways = 3,
};

inline NSString* const UITextFieldTextDidBeginEditingNotification = NS("UITextFieldTextDidBeginEditingNotification");
inline NSString* const UITextFieldTextDidEndEditingNotification = NS("UITextFieldTextDidEndEditingNotification");
inline NSString* const UITextFieldTextDidChangeNotification = NS("UITextFieldTextDidChangeNotification");

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField*) { return true; }
    virtual void textFieldDidBeginEditing(UITextField*) {}
    virtual bool textFieldShouldEndEditing(UITextField*) { return true; }
    virtual void textFieldDidEndEditing(UITextField*) {}
    virtual bool textField_shouldChangeCharactersInRange_replacementString(UITextField*, NSRange, NSString*) {
        return true;
    }
    virtual bool textFieldShouldClear(UITextField*) { return true; }
    virtual bool textFieldShouldReturn(UITextField*) { return true; }
};

class UITextField : public UIControl, public UITextInput {
    VORN_DECLARE_CLASS(UITextField)
public:
    // Size of the clear button and the margins of the text in a bordered field, in points.
    static constexpr CGFloat ClearButtonSize = 19;
    static constexpr CGFloat TextInset = 7;
    static constexpr CGFloat CaretWidth = 2;

    UITextField() : UITextField(CGRectZero) {}
    explicit UITextField(CGRect frame);
    ~UITextField() override;

    NSString* text() const { return _text.get(); }
    void setText(NSString* text);
    NSString* placeholder() const { return _placeholder.get(); }
    void setPlaceholder(NSString* placeholder);
    UIFont* font() const { return _font.get(); }
    void setFont(UIFont* font);
    // A text wider than its rectangle is shown in a smaller size of the font, down to the minimum.
    bool adjustsFontSizeToFitWidth() const { return _adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumFontSize() const { return _minimumFontSize; }
    void setMinimumFontSize(CGFloat size);
    // The font the text is shown in now: the field's, or a smaller size of it that fits.
    Ref<UIFont> shownFont();
    UIColor* textColor() const { return _textColor.get(); }
    void setTextColor(UIColor* color);
    NSTextAlignment textAlignment() const { return _textAlignment; }
    void setTextAlignment(NSTextAlignment alignment);
    UITextBorderStyle borderStyle() const { return _borderStyle; }
    void setBorderStyle(UITextBorderStyle style);
    UITextFieldViewMode clearButtonMode() const { return _clearButtonMode; }
    void setClearButtonMode(UITextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return _clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool clears) { _clearsOnBeginEditing = clears; }
    void setSecureTextEntry(bool secure) override;

    UIView* leftView() const { return _leftView.get(); }
    void setLeftView(UIView* view);
    UITextFieldViewMode leftViewMode() const { return _leftViewMode; }
    void setLeftViewMode(UITextFieldViewMode mode);
    UIView* rightView() const { return _rightView.get(); }
    void setRightView(UIView* view);
    UITextFieldViewMode rightViewMode() const { return _rightViewMode; }
    void setRightViewMode(UITextFieldViewMode mode);

    UITextFieldDelegate* delegate() const { return _delegate; }
    void setDelegate(UITextFieldDelegate* delegate) { _delegate = delegate; }
    bool isEditing() const { return _editing; }

    // The keyboard's replacement and the bar above it while this field is first responder.
    UIView* inputView() const override { return _inputView.get(); }
    void setInputView(UIView* view) { _inputView = view; }
    UIView* inputAccessoryView() const override { return _inputAccessoryView.get(); }
    void setInputAccessoryView(UIView* view) { _inputAccessoryView = view; }

    // Rectangles within the bounds, for subclasses to change.
    virtual CGRect borderRectForBounds(CGRect bounds);
    virtual CGRect textRectForBounds(CGRect bounds);
    virtual CGRect placeholderRectForBounds(CGRect bounds);
    virtual CGRect editingRectForBounds(CGRect bounds);
    virtual CGRect clearButtonRectForBounds(CGRect bounds);
    virtual CGRect leftViewRectForBounds(CGRect bounds);
    virtual CGRect rightViewRectForBounds(CGRect bounds);
    virtual void drawTextInRect(CGRect rect);
    virtual void drawPlaceholderInRect(CGRect rect);

    // UIKeyInput and UITextInput.
    bool hasText() override;
    void insertText(NSString* text) override;
    void deleteBackward() override;
    NSString* textInputText() const override { return _text.get(); }
    NSRange selectedRange() const override { return _selection; }
    void setSelectedRange(NSRange range) override;
    bool replaceCharactersFromInput(NSRange range, NSString* text) override;
    CGRect caretRectForPosition(UITextPosition* position) override;
    Ref<UITextPosition> closestPositionToPoint(CGPoint point) override;
    UIView* textInputView() override { return this; }
    Ref<NSDictionary> textStylingAtPosition_inDirection(UITextPosition* position,
                                                        UITextStorageDirection direction) override;

    // The responder.
    bool canBecomeFirstResponder() override;
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() override;
    bool resignFirstResponder() override;
    bool canPerformAction_withSender(SEL action, NSObject* sender) override;

    // The standard edit actions.
    void cut_(NSObject* sender);
    void copy_(NSObject* sender);
    void paste_(NSObject* sender);
    void select_(NSObject* sender);
    void selectAll_(NSObject* sender);
    void delete__(NSObject* sender);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    CGSize sizeThatFits(CGSize size) override;
    bool beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;

protected:
    // The placeholder names the field; its text is its value, never a secure field's.
    bool defaultIsAccessibilityElement() const override { return true; }
    Ref<NSString> defaultAccessibilityLabel() const override { return _placeholder; }
    Ref<NSString> defaultAccessibilityValue() const override { return isSecureTextEntry() ? nullptr : _text; }
    UIAccessibilityTraits defaultAccessibilityTraits() const override {
        return isEnabled() ? UIAccessibilityTraitNone : UIAccessibilityTraitNotEnabled;
    }

private:
    bool shows(UITextFieldViewMode mode) const;
    bool showsClearButton() const;
    // The text as shown: bullets for a secure field.
    Ref<NSString> shownText() const;
    const vorn_text::ParagraphLayout& textLayout();
    // The text's origin in the field, scrolled so that the caret is within the editing rectangle.
    CGPoint textOrigin();
    void textDidChangeByUser();
    void clearByUser();

    Ref<NSString> _text = NS("");
    Ref<NSString> _placeholder;
    Ref<UIFont> _font;
    bool _adjustsFontSizeToFitWidth = false;
    CGFloat _minimumFontSize = 0;
    // The last fitted font and what it was fitted for.
    Ref<UIFont> _fittedFont;
    std::u16string _fittedText;
    CGFloat _fittedWidth = -1;
    Ref<UIColor> _textColor;
    NSTextAlignment _textAlignment = NSTextAlignmentLeft;
    UITextBorderStyle _borderStyle = UITextBorderStyleNone;
    UITextFieldViewMode _clearButtonMode = UITextFieldViewModeNever;
    bool _clearsOnBeginEditing = false;
    Ref<UIView> _leftView;
    UITextFieldViewMode _leftViewMode = UITextFieldViewModeNever;
    Ref<UIView> _rightView;
    UITextFieldViewMode _rightViewMode = UITextFieldViewModeNever;
    Ref<UIView> _inputView;
    Ref<UIView> _inputAccessoryView;
    UITextFieldDelegate* _delegate = nullptr;
    bool _editing = false;
    NSRange _selection{};
    CGFloat _scrollX = 0;
    vorn_uikit::TextBox _box;
    // A touch that began on the clear button clears when it ends there.
    bool _touchOnClearButton = false;
};
