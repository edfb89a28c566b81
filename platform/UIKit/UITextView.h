#pragma once
// A scroll view of many lines of text that may be edited. While editable, a tap makes it first
// responder and places the caret; typed text replaces the selection or the marked text, each
// change first asked of the delegate and then told by textViewDidChange and
// UITextViewTextDidChangeNotification, and the view scrolls to keep the caret in sight. While not
// editable, links it detects in the text (dataDetectorTypes) are drawn underlined and a tap on
// one opens it through the application. The text is drawn by a content view inside the scroll
// view, so a subclass's own drawRect (a placeholder, say) stays put while the text scrolls; the
// content view covers only the part that shows, so a long text draws only that part.
#include "platform/UIKit/NSText.h"
#include "platform/UIKit/TextBox.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIDataDetectorTypes.h"
#include "platform/UIKit/UIScrollView.h"
#include "platform/UIKit/UITextInput.h"

class UITextView;

inline NSString* const UITextViewTextDidBeginEditingNotification = NS("UITextViewTextDidBeginEditingNotification");
inline NSString* const UITextViewTextDidChangeNotification = NS("UITextViewTextDidChangeNotification");
inline NSString* const UITextViewTextDidEndEditingNotification = NS("UITextViewTextDidEndEditingNotification");

class UITextViewDelegate : public UIScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(UITextView*) { return true; }
    virtual bool textViewShouldEndEditing(UITextView*) { return true; }
    virtual void textViewDidBeginEditing(UITextView*) {}
    virtual void textViewDidEndEditing(UITextView*) {}
    virtual bool textView_shouldChangeTextInRange_replacementText(UITextView*, NSRange, NSString*) { return true; }
    virtual void textViewDidChange(UITextView*) {}
    virtual void textViewDidChangeSelection(UITextView*) {}
};

class UITextView : public UIScrollView, public UITextInput {
    VORN_DECLARE_CLASS(UITextView)
public:
    // The margin between the view's edges and its text, in points.
    static constexpr CGFloat TextInset = 8;

    UITextView() : UITextView(CGRectZero) {}
    explicit UITextView(CGRect frame);
    ~UITextView() override;

    NSString* text() const { return _text.get(); }
    void setText(NSString* text);
    UIFont* font() const { return _font.get(); }
    void setFont(UIFont* font);
    UIColor* textColor() const { return _textColor.get(); }
    void setTextColor(UIColor* color);
    NSTextAlignment textAlignment() const { return _textAlignment; }
    void setTextAlignment(NSTextAlignment alignment);
    bool isEditable() const { return _editable; }
    // Turning editing off while editing ends it.
    void setEditable(bool editable);
    NSUInteger dataDetectorTypes() const { return _dataDetectorTypes; }
    void setDataDetectorTypes(NSUInteger types);
    UITextViewDelegate* delegate() const { return _textDelegate; }
    void setDelegate(UITextViewDelegate* delegate);
    bool isEditing() const { return _editing; }

    UIView* inputView() const override { return _inputView.get(); }
    void setInputView(UIView* view) { _inputView = view; }
    UIView* inputAccessoryView() const override { return _inputAccessoryView.get(); }
    void setInputAccessoryView(UIView* view) { _inputAccessoryView = view; }

    // Scrolls as little as needed to show the range's first line.
    void scrollRangeToVisible(NSRange range);
    // The ranges of the links found in the text, when link detection is on.
    std::vector<NSRange> detectedLinks() const;

    // UIKeyInput and UITextInput.
    bool hasText() override { return _text->length() > 0; }
    void insertText(NSString* text) override;
    void deleteBackward() override;
    NSString* textInputText() const override { return _text.get(); }
    NSRange selectedRange() const override { return _selection; }
    void setSelectedRange(NSRange range) override;
    bool replaceCharactersFromInput(NSRange range, NSString* text) override;
    CGRect caretRectForPosition(UITextPosition* position) override;
    Ref<UITextPosition> closestPositionToPoint(CGPoint point) override;
    Ref<NSArray> selectionRectsForRange(UITextRange* range) override;
    UIView* textInputView() override { return this; }

    bool canBecomeFirstResponder() override { return _editable; }
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() override;
    bool resignFirstResponder() override;
    bool canPerformAction_withSender(SEL action, NSObject* sender) override;

    void cut_(NSObject* sender);
    void copy_(NSObject* sender);
    void paste_(NSObject* sender);
    void select_(NSObject* sender);
    void selectAll_(NSObject* sender);
    void delete__(NSObject* sender);

    void layoutSubviews() override;
    void setBounds(CGRect bounds) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;

    // For the content view that draws the text.
    void drawTextInContent(CGRect rect);

protected:
    bool defaultIsAccessibilityElement() const override { return true; }
    Ref<NSString> defaultAccessibilityValue() const override { return isSecureTextEntry() ? nullptr : _text; }
    UIAccessibilityTraits defaultAccessibilityTraits() const override {
        return _editable ? UIAccessibilityTraitNone : UIAccessibilityTraitStaticText;
    }

private:
    const vorn_text::ParagraphLayout& textLayout();
    CGFloat textWidth() const;
    void textChanged();
    void selectionChanged();
    void handleTap(CGPoint pointInView, NSUInteger tapCount);
    // The content view covers only what shows, and draws the text as it stands there.
    void placeContent();

    Ref<NSString> _text = NS("");
    Ref<UIFont> _font;
    Ref<UIColor> _textColor;
    NSTextAlignment _textAlignment = NSTextAlignmentLeft;
    bool _editable = true;
    NSUInteger _dataDetectorTypes = UIDataDetectorTypeNone;
    UITextViewDelegate* _textDelegate = nullptr;
    bool _editing = false;
    NSRange _selection{};
    Ref<UIView> _inputView;
    Ref<UIView> _inputAccessoryView;
    Ref<UIView> _content;
    vorn_uikit::TextBox _box;
};
