#pragma once
// A well that shows a label and a value: either on one line, the value put into the label, or
// the label at the left and the value (with a unit) at the right. It draws both with cached
// static layouts and edits in place: a tap lays a clipped editor exactly over the drawn value,
// and the edit is committed when the editor gives up the keyboard. A custom keyboard may take
// the editing over instead, the well itself then being first responder.
#include "platform/CoreText/CTParagraphStyle.h"
#include "platform/UIKit/NSText.h"
#include "platform/UIKit/UITextInput.h"
#include "ui-library/TextLayout/YJITextLayout.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTextWellEditor.h"
#include "ui-library/iPad/Inspectors/YJIInspectorWell.h"

class YJIInspectorTextWell;

enum YJIInspectorTextWellStyle : int {
    // The label with the value in place of "%@", or after it.
    YJIInspectorTextWellStyleCombined = 0,
    // The label at the left, the value and its suffix right-aligned after a gap.
    YJIInspectorTextWellStyleLabelAndValue = 1,
};

// An object that takes a well's editing over.
class YJICustomKeyboard {
public:
    virtual ~YJICustomKeyboard() = default;
    // Whether the well should still edit in its own editor.
    virtual bool shouldUseTextEditor() = 0;
    // Starts editing the well; sets the well's text as the user types.
    virtual void editInspectorTextWell(YJIInspectorTextWell* well) = 0;
    virtual UIView* inputView() = 0;
    virtual UIView* inputAccessoryView() = 0;
};

// The label and value areas of the label-and-value style.
struct YJITextWellLabelValueRects {
    CGRect labelRect;
    CGRect valueRect;
};

class YJIInspectorTextWell : public YJIInspectorWell, public UITextInputTraits, public YJIEditableFrameDelegate {
    VORN_DECLARE_CLASS(YJIInspectorTextWell)
public:
    // The gap between label and value.
    static constexpr CGFloat LabelValueGap = 8;

    YJIInspectorTextWell() : YJIInspectorTextWell(CGRectZero) {}
    explicit YJIInspectorTextWell(CGRect frame);
    ~YJIInspectorTextWell() override;

    static Ref<UIFont> defaultLabelFont();
    static Ref<UIFont> defaultFont();

    int style() const { return _style; }
    void setStyle(int style);
    void setEnabled(bool enabled) override;
    bool isEditable() const { return _editable; }
    void setEditable(bool editable);
    bool shouldDisplayPlaceholderText() const { return _shouldDisplayPlaceholderText; }
    NSTextAlignment textAlignment() const { return _textAlignment; }
    void setTextAlignment(NSTextAlignment alignment);
    CTTextAlignment effectiveTextAlignment() const;

    NSString* text() const { return _text.get(); }
    void setText(NSString* text);
    NSString* suffix() const { return _suffix.get(); }
    void setSuffix(NSString* suffix);
    Ref<UIColor> textColor() const;
    void setTextColor(UIColor* color);
    UIFont* font() const { return _font.get(); }
    void setFont(UIFont* font);
    NSString* placeholderText() const { return _placeholderText.get(); }
    void setPlaceholderText(NSString* text);
    NSString* label() const { return _label.get(); }
    void setLabel(NSString* label);
    Ref<UIFont> labelFont() const;
    void setLabelFont(UIFont* font);
    Ref<UIColor> labelColor() const;
    void setLabelColor(UIColor* color);

    // Takes the editing over when it conforms to YJICustomKeyboard; held by the well.
    NSObject* customKeyboard() const { return _customKeyboardObject.get(); }
    void setCustomKeyboard(NSObject* keyboard);

    bool editing() const;
    // Made on first request while the well is editable.
    YJIInspectorTextWellEditor* editor();
    Ref<NSString> editingText() const;
    void setEditingText(NSString* text);
    void startEditing();
    void selectAll(NSObject* sender);
    void selectAll_showingMenu(NSObject* sender, bool showingMenu);
    // The text to commit when editing ends; a subclass may change it.
    virtual Ref<NSString> willCommitEditingText(NSString* text);
    CGFloat editorXOffset() const { return _editorXOffset; }
    UIView* editorContainerView() const { return _editorContainerView.get(); }

    bool canBecomeFirstResponder() override;
    bool resignFirstResponder() override;
    UIView* inputView() const override;
    UIView* inputAccessoryView() const override;
    bool shouldDrawHighlighted() const override;
    void setHighlighted(bool highlighted) override;
    UIView* hitTest_withEvent(CGPoint point, UIEvent* event) override;
    bool isAccessibilityElement() const override { return true; }
    Ref<NSString> accessibilityValue() const override;

    void drawRect(CGRect rect) override;

    // The cached layouts, and the rects and text they are drawn in.
    YJITextLayout* _labelTextLayout();
    YJITextLayout* _valueTextLayoutForWidth(CGFloat width);
    Ref<NSAttributedString> _defaultStyleFormattedText() const;
    YJITextWellLabelValueRects labelValueRects();
    CGRect _standaloneValueRect() const;
    static CGFloat _calculateTextBaselineForUsedSize_firstLineAscent_inRect(CGSize used, CGFloat ascent, CGRect rect);
    static CGFloat _calculateTextBaselineForLayout_inRect(YJITextLayout* layout, CGRect rect);
    void _tappedTextWell(NSObject* sender);
    void _updateEditorFrame();
    Ref<NSAttributedString> _attributedStringForEditingString(NSString* string) const;

    // The editor's delegate.
    bool answersShouldInsertText() const override { return true; }
    bool answersContentsChanged() const override { return true; }
    bool answersSelectionChanged() const override { return true; }
    bool textView_shouldInsertText(YJIEditableFrame* view, NSString* text) override;
    void textViewContentsChanged(YJIEditableFrame* view) override;
    void textViewSelectionChanged(YJIEditableFrame* view) override;
    void textViewDidEndEditing(YJIEditableFrame* view) override;

private:
    // The value and whether it shows dimmed.
    std::pair<Ref<NSString>, bool> displayedValue() const;
    Ref<UIFont> valueFont() const;
    void dropValueLayout();
    void dropLabelLayout();
    void dropEditor();
    YJICustomKeyboard* keyboard() const { return _customKeyboard; }
    bool keyboardTakesOver() const { return _customKeyboard && !_customKeyboard->shouldUseTextEditor(); }

    int _style = YJIInspectorTextWellStyleCombined;
    bool _editable = false;
    bool _shouldDisplayPlaceholderText = false;
    NSTextAlignment _textAlignment = NSTextAlignmentCenter;
    Ref<NSString> _text;
    Ref<NSString> _suffix;
    Ref<UIColor> _textColor;
    Ref<UIFont> _font;
    Ref<NSString> _placeholderText;
    Ref<YJITextLayout> _labelLayout;
    Ref<YJITextLayout> _valueLayout;
    CGFloat _valueTextWidth = 0;
    Ref<NSString> _label;
    Ref<UIFont> _labelFont;
    Ref<UIColor> _labelColor;
    Ref<UIView> _editorContainerView;
    Ref<YJIInspectorTextWellEditor> _editor;
    CGFloat _editorXOffset = 0;
    Ref<NSObject> _customKeyboardObject;
    YJICustomKeyboard* _customKeyboard = nullptr;
    bool _textChangedWhileEditingOnCustomKeyboard = false;
};
