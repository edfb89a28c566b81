/*
 * Draws a label and a value in an inspector well and lets the value be edited in place. Setters
 * drop the cached layouts that a change outdates, and drawRect makes them again when needed. A tap
 * reaches _tappedTextWell, which either hands the well to a custom keyboard or puts an editor in a
 * container over the value. The editor reports back through the textView methods, which keep its
 * frame in step with the caret and, at the end, pass the text to setText. Control events tell
 * clients of the start, the changes and the result.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorTextWell.h"

#include <cmath>

#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"

VORN_DEFINE_CLASS(YJIInspectorTextWell, YJIInspectorWell)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool tappedTextWellRegistered =
    registerMethod<&YJIInspectorTextWell::_tappedTextWell>(YJIInspectorTextWell::classObject(), "_tappedTextWell:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The room the editor's text keeps from its container's edges, and the caret from the
// container's sides while the text scrolls.
constexpr CGFloat EditorInsetX = 3;
constexpr CGFloat EditorInsetY = 2;
constexpr CGFloat CaretMargin = 3;

Ref<CTFont> ctFontOf(UIFont* font) {
    return CTFontCreateWithName(font->fontName(), font->pointSize(), nullptr);
}

Ref<CTParagraphStyle> paragraphStyle(CTTextAlignment alignment, bool truncateTail) {
    const CTLineBreakMode lineBreak = kCTLineBreakByTruncatingTail;
    CTParagraphStyleSetting settings[] = {
        {kCTParagraphStyleSpecifierAlignment, sizeof(alignment), &alignment},
        {kCTParagraphStyleSpecifierLineBreakMode, sizeof(lineBreak), &lineBreak},
    };
    // Truncation stands last in the array, so a count of 1 leaves out just that. The editor's
    // style is made this way, because its text scrolls instead of being cut.
    return CTParagraphStyleCreate(settings, truncateTail ? 2 : 1);
}

Ref<NSMutableAttributedString> stringInFont(NSString* string, UIFont* font) {
    Ref<NSMutableDictionary> attributes = make<NSMutableDictionary>();
    attributes->setObject_forKey(ctFontOf(font), kCTFontAttributeName);
    return make<NSMutableAttributedString>(string ? string : NS(""), attributes);
}

void setColor(NSMutableAttributedString* string, UIColor* color) {
    setAttribute_value_inRange(string, kCTForegroundColorAttributeName, color ? color->CGColor() : nullptr,
                               NSMakeRange(0, string->length()));
}

bool isEmpty(NSString* string) {
    return !string || string->length() == 0;
}

// Draws the layout hanging from its first line's ascent above the baseline; the layout's own
// alignment places the text within the width it was made for.
void drawTextLayout(YJITextLayout* layout, CGFloat x, CGFloat baseline) {
    const CGSize used = layout->usedSize();
    const CGFloat top = std::ceil(baseline - layout->firstLineAscent());
    layout->drawFlippedInContext_bounds(UIGraphicsGetCurrentContext(), CGRectMake(x, top, used.width, used.height));
}

}  // namespace

YJIInspectorTextWell::YJIInspectorTextWell(CGRect frame) : YJIInspectorWell(frame) {
    setAutocapitalizationType(UITextAutocapitalizationTypeSentences);
}

YJIInspectorTextWell::~YJIInspectorTextWell() {
    // The editor can outlive the well when something else still holds it, and must not go on
    // reporting to it.
    if (_editor)
        _editor->setDelegate(nullptr);
}

Ref<UIFont> YJIInspectorTextWell::defaultLabelFont() {
    return UIFont::boldSystemFontOfSize(fontSize());
}

Ref<UIFont> YJIInspectorTextWell::defaultFont() {
    return UIFont::systemFontOfSize(fontSize());
}

void YJIInspectorTextWell::dropValueLayout() {
    _valueLayout = nullptr;
}

void YJIInspectorTextWell::dropLabelLayout() {
    _labelLayout = nullptr;
}

void YJIInspectorTextWell::setStyle(int style) {
    if (style == _style)
        return;
    _style = style;
    dropLabelLayout();
    dropValueLayout();
    setNeedsDisplay();
}

void YJIInspectorTextWell::setEnabled(bool enabled) {
    YJIInspectorWell::setEnabled(enabled);
    // Both layouts have their colours built in, and those differ when the well is disabled.
    dropLabelLayout();
    dropValueLayout();
}

void YJIInspectorTextWell::setTextAlignment(NSTextAlignment alignment) {
    if (alignment == _textAlignment)
        return;
    _textAlignment = alignment;
    // No layout is dropped: the cached value layout is right-aligned whatever this is set to, and
    // the combined string is laid out afresh in drawRect.
    setNeedsDisplay();
}

// In the label-and-value style the value is right-aligned whatever was set. Otherwise natural and
// justified text count as left.
CTTextAlignment YJIInspectorTextWell::effectiveTextAlignment() const {
    if (_style == YJIInspectorTextWellStyleLabelAndValue)
        return kCTTextAlignmentRight;
    switch (_textAlignment) {
    case NSTextAlignmentCenter:
        return kCTTextAlignmentCenter;
    case NSTextAlignmentRight:
        return kCTTextAlignmentRight;
    default:
        return kCTTextAlignmentLeft;
    }
}

// Compares pointers, so an equal string in another object still goes through. The copy keeps later
// changes to a mutable string out of the well.
void YJIInspectorTextWell::setText(NSString* text) {
    if (text == _text.get())
        return;
    _text = text ? cast<NSString>(text->copy()) : nullptr;
    dropValueLayout();
    // An open editor takes the new text at once. With a custom keyboard the well itself is first
    // responder: the change is just noted, and resignFirstResponder reports it.
    if (editing())
        _editor->setAttributedText(_attributedStringForEditingString(_text));
    else if (isFirstResponder())
        _textChangedWhileEditingOnCustomKeyboard = true;
    setNeedsDisplay();
}

void YJIInspectorTextWell::setSuffix(NSString* suffix) {
    if (suffix == _suffix.get())
        return;
    _suffix = suffix ? cast<NSString>(suffix->copy()) : nullptr;
    dropValueLayout();
    setNeedsDisplay();
}

Ref<UIColor> YJIInspectorTextWell::textColor() const {
    return _textColor ? _textColor : YJIInspector::valueTextColor();
}

void YJIInspectorTextWell::setTextColor(UIColor* color) {
    if (color == _textColor.get())
        return;
    _textColor = color;
    dropValueLayout();
    setNeedsDisplay();
}

void YJIInspectorTextWell::setFont(UIFont* font) {
    if (font == _font.get())
        return;
    _font = font;
    dropValueLayout();
    setNeedsDisplay();
}

void YJIInspectorTextWell::setPlaceholderText(NSString* text) {
    // Compared by content, unlike in the other string setters; two nulls count as the same.
    const bool same = text ? _placeholderText && text->isEqual(_placeholderText) : !_placeholderText;
    if (same)
        return;
    _placeholderText = text ? cast<NSString>(text->copy()) : nullptr;
    // The placeholder is shown just when the text is empty, so otherwise the cached layout still
    // holds.
    if (isEmpty(_text)) {
        dropValueLayout();
        setNeedsDisplay();
    }
}

void YJIInspectorTextWell::setLabel(NSString* label) {
    if (label == _label.get())
        return;
    _label = label ? cast<NSString>(label->copy()) : nullptr;
    dropLabelLayout();
    setNeedsDisplay();
}

Ref<UIFont> YJIInspectorTextWell::labelFont() const {
    if (_labelFont)
        return _labelFont;
    return _font ? _font : defaultLabelFont();
}

void YJIInspectorTextWell::setLabelFont(UIFont* font) {
    if (font == _labelFont.get())
        return;
    _labelFont = font;
    dropLabelLayout();
    setNeedsDisplay();
}

Ref<UIColor> YJIInspectorTextWell::labelColor() const {
    if (_labelColor)
        return _labelColor;
    return backgroundType() == YJIInspectorWellBackgroundTypeButton ? UIColor::blackColor() : textColor();
}

void YJIInspectorTextWell::setLabelColor(UIColor* color) {
    if (color == _labelColor.get())
        return;
    _labelColor = color;
    dropLabelLayout();
    setNeedsDisplay();
}

void YJIInspectorTextWell::setCustomKeyboard(NSObject* keyboard) {
    _customKeyboardObject = keyboard;
    _customKeyboard = dynamic_cast<YJICustomKeyboard*>(keyboard);
}

Ref<UIFont> YJIInspectorTextWell::valueFont() const {
    return _font ? _font : defaultFont();
}

// Gives the string to show and whether it is dimmed. Empty text gives the placeholder, dimmed; a
// text of "12" gives "12", dimmed when the well is disabled.
std::pair<Ref<NSString>, bool> YJIInspectorTextWell::displayedValue() const {
    if (isEmpty(_text))
        return {_placeholderText ? _placeholderText : Ref<NSString>(NS("")), true};
    return {_text, !isEnabled()};
}

Ref<NSAttributedString> YJIInspectorTextWell::_defaultStyleFormattedText() const {
    auto [value, dimmed] = displayedValue();
    Ref<NSMutableAttributedString> result = stringInFont(value, valueFont());
    // A label "Size: %@ pt" with the text "12" gives "Size: 12 pt", and a label without the slot
    // gets the value at its end. A dimmed value, which is a placeholder or a disabled well's text,
    // stands without the label.
    if (_label && !dimmed) {
        Ref<NSMutableAttributedString> label = stringInFont(_label, labelFont());
        NSRange slot = _label->rangeOfString(NS("%@"));
        if (slot.location == NSNotFound)
            slot = NSMakeRange(_label->length(), 0);
        label->replaceCharactersInRange_withAttributedString(slot, result);
        result = label;
    }
    setColor(result, dimmed ? YJIInspector::disabledLabelTextColor() : textColor());
    setAttribute_value_inRange(result, kCTParagraphStyleAttributeName, paragraphStyle(effectiveTextAlignment(), true),
                               NSMakeRange(0, result->length()));
    return result;
}

// Laid out without a bound, so its used width is the label's natural width, from which
// labelValueRects places the value. It does not depend on the well's size and is kept until
// dropLabelLayout.
YJITextLayout* YJIInspectorTextWell::_labelTextLayout() {
    if (!_labelLayout) {
        Ref<NSMutableAttributedString> string = stringInFont(_label, labelFont());
        setColor(string, isEnabled() ? labelColor() : YJIInspector::disabledLabelTextColor());
        _labelLayout = YJITextLayout::initWithAttributedString_constraints(
            string, CGSizeMake(YJITextLayoutUnboundedDimension, YJITextLayoutUnboundedDimension));
    }
    return _labelLayout;
}

YJITextLayout* YJIInspectorTextWell::_valueTextLayoutForWidth(CGFloat width) {
    // The layout is right-aligned and cut to one width, so it holds for that width alone.
    if (width != _valueTextWidth)
        dropValueLayout();
    if (!_valueLayout) {
        auto [value, dimmed] = displayedValue();
        Ref<NSMutableAttributedString> string = stringInFont(value, valueFont());
        if (_suffix)
            appendString(string, _suffix);
        // While the editor is empty the old text can stand in as a placeholder and is then dimmed
        // too.
        setColor(string,
                 dimmed || _shouldDisplayPlaceholderText ? YJIInspector::disabledLabelTextColor() : textColor());
        setAttribute_value_inRange(string, kCTParagraphStyleAttributeName, paragraphStyle(kCTTextAlignmentRight, true),
                                   NSMakeRange(0, string->length()));
        _valueLayout = YJITextLayout::initWithAttributedString_constraints(
            string, CGSizeMake(width, YJITextLayoutUnboundedDimension));
        _valueTextWidth = width;
    }
    return _valueLayout;
}

YJITextWellLabelValueRects YJIInspectorTextWell::labelValueRects() {
    const CGRect contents = contentsRect();
    // A label 51.3 wide takes 52, so the value starts 52 plus the gap from the left of the
    // contents. A label that fills the well leaves the value a width of 0, not a negative one.
    const CGFloat labelWidth = std::ceil(_labelTextLayout()->usedSize().width);
    YJITextWellLabelValueRects rects;
    rects.labelRect = CGRectMake(contents.origin.x, contents.origin.y, labelWidth, contents.size.height);
    const CGFloat valueX = contents.origin.x + labelWidth + LabelValueGap;
    rects.valueRect = CGRectMake(valueX, contents.origin.y, std::max<CGFloat>(0, CGRectGetMaxX(contents) - valueX),
                                 contents.size.height);
    return rects;
}

CGRect YJIInspectorTextWell::_standaloneValueRect() const {
    if (_textAlignment != NSTextAlignmentCenter)
        return contentsRect();
    // Centred text stays symmetric about the well whatever sits at either end.
    CGFloat inset = 3;
    if (leftView())
        inset = CGRectGetMaxX(leftView()->frame());
    // The larger of the two sides is used for both: a left view ending at 30 and a right view
    // starting 40 from the right edge give an inset of 40.
    if (rightView())
        inset = std::max(inset, CGRectGetMaxX(bounds()) - CGRectGetMinX(rightView()->frame()));
    return YJIWellInteriorRect(CGRectInset(bounds(), inset, 0));
}

CGFloat YJIInspectorTextWell::_calculateTextBaselineForUsedSize_firstLineAscent_inRect(CGSize used, CGFloat ascent,
                                                                                        CGRect rect) {
    // Centres the used height, then goes down by the ascent: text 20 high with an ascent of 15 in
    // a rect from 0 to 46 has its baseline at 13 + 15 = 28.
    return std::ceil(CGRectGetMinY(rect) + (rect.size.height - used.height) * 0.5 + ascent);
}

CGFloat YJIInspectorTextWell::_calculateTextBaselineForLayout_inRect(YJITextLayout* layout, CGRect rect) {
    return _calculateTextBaselineForUsedSize_firstLineAscent_inRect(layout->usedSize(), layout->firstLineAscent(), rect);
}

void YJIInspectorTextWell::drawRect(CGRect rect) {
    YJIInspectorWell::drawRect(rect);
    if (_style == YJIInspectorTextWellStyleCombined) {
        if (editing())
            return;
        const CGRect valueRect = _standaloneValueRect();
        Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(
            _defaultStyleFormattedText(), CGSizeMake(valueRect.size.width, YJITextLayoutUnboundedDimension));
        if (layout)
            drawTextLayout(layout, valueRect.origin.x, _calculateTextBaselineForLayout_inRect(layout, valueRect));
    } else if (_style == YJIInspectorTextWellStyleLabelAndValue) {
        const YJITextWellLabelValueRects rects = labelValueRects();
        YJITextLayout* label = _labelTextLayout();
        // The label's baseline serves the value too, so the two line up even in fonts of different
        // sizes.
        const CGFloat baseline = _calculateTextBaselineForLayout_inRect(label, rects.labelRect);
        drawTextLayout(label, rects.labelRect.origin.x, baseline);
        if (editing() && !_shouldDisplayPlaceholderText)
            return;
        drawTextLayout(_valueTextLayoutForWidth(rects.valueRect.size.width), rects.valueRect.origin.x, baseline);
    }
}

// Editing.

bool YJIInspectorTextWell::editing() const {
    // True from when _tappedTextWell adds the editor until dropEditor removes it. An edit on a
    // custom keyboard has no editor in the well and does not count.
    return _editor && _editorContainerView && _editor->superview() == _editorContainerView.get();
}

YJIInspectorTextWellEditor* YJIInspectorTextWell::editor() {
    if (!_editor && _editable) {
        _editor = make<YJIInspectorTextWellEditor>(CGRectZero);
        _editor->setDelegate(this);
        _editor->setTextColor(textColor());
        _editor->setDefaultCTParagraphStyle(paragraphStyle(effectiveTextAlignment(), false));
    }
    return _editor;
}

void YJIInspectorTextWell::dropEditor() {
    Ref<YJIInspectorTextWell> hold = this;
    if (_editor) {
        _editor->removeFromSuperview();
        _editor->setDelegate(nullptr);
        // The editor may be telling of its end right now: it goes at the next turn of the queue.
        dispatch_async(dispatch_get_main_queue(), [editor = std::move(_editor)] {});
    }
    if (_editorContainerView) {
        _editorContainerView->removeFromSuperview();
        _editorContainerView = nullptr;
    }
}

void YJIInspectorTextWell::setEditable(bool editable) {
    if (editable == _editable)
        return;
    if (!editable && _editor) {
        // Resigning comes while the delegate is still set, so the end of the edit can reach
        // textViewDidEndEditing and be committed. That method drops the editor itself; the call
        // after this one covers an editor that was not first responder.
        _editor->resignFirstResponder();
        dropEditor();
    }
    _editable = editable;
    if (editable)
        addTarget_action_forControlEvents(this, "_tappedTextWell:", UIControlEventTouchUpInside);
    else
        removeTarget_action_forControlEvents(this, "_tappedTextWell:", UIControlEventTouchUpInside);
}

Ref<NSString> YJIInspectorTextWell::editingText() const {
    return _editor ? _editor->attributedText()->string() : Ref<NSString>(NS(""));
}

void YJIInspectorTextWell::setEditingText(NSString* text) {
    if (_editor)
        _editor->setAttributedText(_attributedStringForEditingString(text));
}

Ref<NSAttributedString> YJIInspectorTextWell::_attributedStringForEditingString(NSString* string) const {
    Ref<NSMutableAttributedString> result = stringInFont(string, valueFont());
    setColor(result, textColor());
    // The paragraph style is the editor's own, which does not truncate, so the editor has to exist
    // before its text is made here.
    if (_editor && _editor->defaultCTParagraphStyle())
        setAttribute_value_inRange(result, kCTParagraphStyleAttributeName, _editor->defaultCTParagraphStyle(),
                                   NSMakeRange(0, result->length()));
    return result;
}

void YJIInspectorTextWell::startEditing() {
    // Can succeed just when a custom keyboard takes over, as canBecomeFirstResponder says;
    // otherwise the editor becomes first responder in the call after it.
    becomeFirstResponder();
    _tappedTextWell(nullptr);
}

void YJIInspectorTextWell::selectAll(NSObject* sender) {
    selectAll_showingMenu(sender, false);
}

void YJIInspectorTextWell::selectAll_showingMenu(NSObject*, bool) {
    if (_editor && _editor->isFirstResponder())
        _editor->setSelectedRange(NSMakeRange(0, _editor->attributedText()->length()));
}

Ref<NSString> YJIInspectorTextWell::willCommitEditingText(NSString* text) {
    return text;
}

bool YJIInspectorTextWell::canBecomeFirstResponder() {
    return keyboardTakesOver();
}

UIView* YJIInspectorTextWell::inputView() const {
    return _customKeyboard ? _customKeyboard->inputView() : nullptr;
}

UIView* YJIInspectorTextWell::inputAccessoryView() const {
    return _customKeyboard ? _customKeyboard->inputAccessoryView() : nullptr;
}

bool YJIInspectorTextWell::resignFirstResponder() {
    Ref<YJIInspectorTextWell> hold = this;
    if (isFirstResponder()) {
        if (_textChangedWhileEditingOnCustomKeyboard) {
            // Cleared before the event goes out, so an action that ends the edit again does not
            // send it twice.
            _textChangedWhileEditingOnCustomKeyboard = false;
            sendActionsForControlEvents(UIControlEventValueChanged);
        }
        setNeedsDisplay();
    }
    return YJIInspectorWell::resignFirstResponder();
}

bool YJIInspectorTextWell::shouldDrawHighlighted() const {
    return isFirstResponder() || YJIInspectorWell::shouldDrawHighlighted();
}

void YJIInspectorTextWell::setHighlighted(bool highlighted) {
    YJIInspectorWell::setHighlighted(highlighted);
    if (backgroundType() != YJIInspectorWellBackgroundTypeButton)
        return;
    // The base class's colour is asked for by name, because this class's textColor would return
    // the colour set here the last time.
    Ref<UIColor> color = YJIInspectorWell::textColor();
    setTextColor(color);
    setLabelColor(color);
    if (auto* right = cast<UIControl>(rightView()))
        right->setHighlighted(highlighted);
}

UIView* YJIInspectorTextWell::hitTest_withEvent(CGPoint point, UIEvent* event) {
    UIView* hit = YJIInspectorWell::hitTest_withEvent(point, event);
    // The editor's container reaches 3 points beyond the value at the sides and 2 above and below,
    // so a touch can fall on the editor and miss the well.
    if (!hit && editing())
        hit = _editor->hitTest_withEvent(convertPoint_toView(point, _editor), event);
    return hit;
}

Ref<NSString> YJIInspectorTextWell::accessibilityValue() const {
    if (editing())
        return _editor->accessibilityValue();
    return _defaultStyleFormattedText()->string();
}

void YJIInspectorTextWell::_tappedTextWell(NSObject*) {
    Ref<YJIInspectorTextWell> hold = this;
    if (editing())
        return;
    if (UIView* parent = superview())
        parent->bringSubviewToFront(this);
    setNeedsDisplay();
    if (!keyboardTakesOver()) {
        if (YJIInspectorTextWellEditor* editor = this->editor()) {
            Ref<UIFont> font = _font ? _font : UIFont::systemFontOfSize(YJIInspectorTextWell::fontSize());
            editor->setDefaultCTFont(ctFontOf(font));
            _editorContainerView = make<UIView>(CGRectZero);
            _shouldDisplayPlaceholderText = isEmpty(_text) || !isEnabled();
            editor->setAutocapitalizationType(autocapitalizationType());
            editor->setAutocorrectionType(autocorrectionType());
            editor->setSpellCheckingType(spellCheckingType());
            editor->setKeyboardType(keyboardType());
            editor->setReturnKeyType(returnKeyType());
            editor->setOpaque(false);
            editor->setBackgroundColor(nullptr);
            editor->setInputView(inputView());
            editor->setInputAccessoryView(inputAccessoryView());
            editor->setAttributedText(_attributedStringForEditingString(_text));
            _editorContainerView->addSubview(editor);
            addSubview(_editorContainerView);
            // The frame is worked out in the container's coordinates, so the editor and the
            // container have to be in the well by now, and the text has to be set to be measured.
            _updateEditorFrame();
            editor->becomeFirstResponder();
        }
    } else {
        becomeFirstResponder();
        _textChangedWhileEditingOnCustomKeyboard = false;
        _customKeyboard->editInspectorTextWell(this);
    }
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
}

// Places the container over the value, measures the text, lines up its baseline with the drawn
// text and scrolls the editor sideways to the caret. Runs at the start of an edit and after
// changes of text or selection.
void YJIInspectorTextWell::_updateEditorFrame() {
    if (!_editor || !_editorContainerView)
        return;
    const bool labelAndValue = _style == YJIInspectorTextWellStyleLabelAndValue;
    const YJITextWellLabelValueRects rects = labelAndValue ? labelValueRects() : YJITextWellLabelValueRects{};
    const CGRect valueArea = labelAndValue ? rects.valueRect : contentsRect();
    // The container grows by the insets and the editor's text is inset by the same amounts: a
    // value area from 60 with a width of 100 gives a container from 57 with 106, and the text
    // still starts at 60.
    _editorContainerView->setFrame(CGRectInset(valueArea, -EditorInsetX, -EditorInsetY));
    _editor->setTextInset(UIEdgeInsetsMake(EditorInsetY, EditorInsetX, EditorInsetY, EditorInsetX));

    // Measured without a bound, so that long text counts with its full width; the layout size is
    // put back to zero afterwards.
    _editor->setTextLayoutSize(CGSizeMake(YJITextLayoutUnboundedDimension, YJITextLayoutUnboundedDimension));
    const CGSize used = _editor->viewUsedSize();
    _editor->setTextLayoutSize(CGSizeZero);

    const CGRect container = _editorContainerView->bounds();
    const CGFloat width = std::max(container.size.width, std::ceil(used.width));
    const CGFloat height = std::ceil(used.height);
    const CGFloat ascent = _editor->firstLineAscent();
    CGFloat top;
    if (labelAndValue) {
        // The same baseline as drawRect uses for the value, so text does not jump when the edit
        // starts.
        const CGFloat baseline = _calculateTextBaselineForLayout_inRect(_labelTextLayout(), rects.labelRect);
        top = convertPoint_toView(CGPointMake(0, std::ceil(baseline - ascent)), _editorContainerView).y - EditorInsetY;
    } else {
        const CGFloat baseline =
            _calculateTextBaselineForUsedSize_firstLineAscent_inRect(used, ascent, _standaloneValueRect());
        top = convertPoint_toView(CGPointMake(0, std::ceil(baseline - ascent)), _editorContainerView).y;
    }
    _editor->setFrame(CGRectMake(container.origin.x, top, width, height));

    // Scroll so that the caret keeps its margin inside the container.
    if (width > container.size.width) {
        // A caret covers no text: its own rect stands for the range's.
        CGRect selected = _editor->firstRectForRange(_editor->selection());
        if (CGRectIsNull(selected))
            selected = _editor->caretRectForPosition(_editor->selection()->end());
        const CGRect caret = _editor->convertRect_toView(selected, _editorContainerView);
        // The least offset that shows the caret at the right, and below it the greatest that shows
        // it at the left. In a container 106 wide with an editor 400 wide, a caret from 150 to 152
        // gives 152 - 103 = 49 and 150 - 3 = 147: an old offset of 20 becomes 49, 60 stays and 200
        // becomes 147.
        const CGFloat right = std::max<CGFloat>(0, CGRectGetMaxX(caret) - (CGRectGetMaxX(container) - CaretMargin));
        const CGFloat left = CGRectGetMinX(caret) - (CGRectGetMinX(container) + CaretMargin);
        // With the old offset the editor would end short of the container, as after deleting text.
        // At 160 wide and an offset of 80 it would end at 80 of 106, so the offset falls back to
        // the least one that shows the caret.
        if (CGRectGetMaxX(_editor->frame()) - _editorXOffset < CGRectGetMaxX(container))
            _editorXOffset = right;
        // Near the start left can be below right: a caret from 1 to 3 gives -2 and 0. std::clamp
        // needs its bounds in order, hence the min and max.
        _editorXOffset = std::clamp(_editorXOffset, std::min(left, right), std::max(left, right));
    } else {
        _editorXOffset = 0;
    }
    CGRect frame = _editor->frame();
    frame.origin.x = std::round(CGRectGetMinX(container) - _editorXOffset);
    _editor->setFrame(frame);
    // Converted after the final frame is set, as the part of the editor that shows depends on how
    // far it has moved.
    _editor->setClipRect(_editorContainerView->convertRect_toView(container, _editor));
}

bool YJIInspectorTextWell::textView_shouldInsertText(YJIEditableFrame*, NSString* text) {
    // A line break ends the edit, and text that has one anywhere in it is refused as a whole.
    if (text->rangeOfString(NS("\n")).location == NSNotFound)
        return true;
    // Ending the edit from within the editor's own text input would pull the editor away under
    // it; the next turn of the main queue runs after that input returned.
    Ref<YJIInspectorTextWell> well = this;
    Ref<YJIInspectorTextWellEditor> editor = _editor;
    dispatch_async(dispatch_get_main_queue(), [well, editor] {
        // Resigning first lets the text be committed before the exit event's actions read it.
        editor->resignFirstResponder();
        well->sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    });
    return false;
}

void YJIInspectorTextWell::textViewContentsChanged(YJIEditableFrame*) {
    Ref<YJIInspectorTextWell> hold = this;
    const bool empty = _editor->attributedText()->length() == 0;
    if (empty != _shouldDisplayPlaceholderText) {
        _shouldDisplayPlaceholderText = empty;
        // Clearing the editor leaves _text as it was, so the old text now shows as the
        // placeholder. Its cached layout may be in the normal colour and has to be made again
        // dimmed.
        if (empty && !isEmpty(_text))
            dropValueLayout();
        setNeedsDisplay();
    }
    _updateEditorFrame();
    sendActionsForControlEvents(UIControlEventEditingChanged);
}

void YJIInspectorTextWell::textViewSelectionChanged(YJIEditableFrame*) {
    if (_editor && _editor->window())
        _updateEditorFrame();
}

void YJIInspectorTextWell::textViewDidEndEditing(YJIEditableFrame*) {
    Ref<YJIInspectorTextWell> hold = this;
    // Read before dropEditor, after which editingText returns an empty string.
    Ref<NSString> edited = editingText();
    _shouldDisplayPlaceholderText = false;
    // Dropped before setText, which would otherwise see an edit in progress and write the text
    // back into the editor.
    dropEditor();
    Ref<NSString> committed = willCommitEditingText(edited);
    // Compared by content, and null matches just null. An edit that ends with an equal text sends
    // no value change.
    const bool same = committed ? _text && committed->isEqual(_text) : !_text;
    if (!same) {
        setText(committed);
        sendActionsForControlEvents(UIControlEventValueChanged);
    }
    setNeedsDisplay();
}
