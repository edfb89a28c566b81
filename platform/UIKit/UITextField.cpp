/*
 * Holds the text, selection and marked range of a one-line editor, and turns them into a layout, a
 * scroll offset and drawing. Input from the keyboard helpers arrives through
 * replaceCharactersFromInput, which asks the delegate, rewrites the text and announces the change;
 * setText skips the delegate and the change event. Drawing, caret rectangles and hit testing share
 * textOrigin and textLayout, so they agree on where each character is. The _editing flag, switched
 * by the two responder methods, decides which rectangle is used, whether the caret is drawn and
 * which side views appear. Code that changes what is shown must invalidate _box and request layout
 * or display.
 */
#include "platform/UIKit/UITextField.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/TextBoundaries.h"
#include "platform/UIKit/TextCaretGeometry.h"
#include "platform/UIKit/TextEditCommands.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(UITextField, UIControl)

VORN_LOAD_TIME_REGISTRATION_BEGIN
namespace {
// The value is not needed; the variable exists so that its initializer runs the registration at
// load time.
[[maybe_unused]] const bool textFieldEditActionsRegistered = vorn_uikit::registerEditActions<UITextField>();
}  // namespace
VORN_LOAD_TIME_REGISTRATION_END

using namespace vorn_uikit;

namespace {

// Two nulls count as the same, and isEqual is called only when both pointers are set.
bool sameObject(NSObject* a, NSObject* b) { return a == b || (a && b && a->isEqual(b)); }

void postNotification(NSString* name, UITextField* field) {
    NSNotificationCenter::defaultCenter()->postNotificationName_object(name, field);
}

// Rounding keeps the top edge on a whole point: a height of 19 in an area from 0 to 44 gives 22 -
// 9.5 = 12.5, rounded to 13.
CGRect centredVertically(CGRect area, CGSize size, CGFloat x) {
    return CGRectMake(x, std::round(CGRectGetMidY(area) - size.height / 2), size.width, size.height);
}

}  // namespace

UITextField::UITextField(CGRect frame) : UIControl(frame) {
    _font = UIFont::systemFontOfSize(UIFont::smallSystemFontSize());
    _textColor = UIColor::blackColor();
    // The positions of text, border and clear button are worked out from the bounds while drawing,
    // so a new size needs a new drawing rather than a stretched old one.
    setContentMode(UIViewContentModeRedraw);
    // With no border style nothing is painted behind the text, so what lies beneath the field must
    // still be drawn.
    setOpaque(false);
}

UITextField::~UITextField() = default;

// Properties.

void UITextField::setText(NSString* text) {
    // Null becomes the empty string, because methods such as showsClearButton call _text->length()
    // without a check.
    Ref<NSString> copied = NSString::stringWithString(text ? text : NS(""));
    // Setting equal text stops here: the caret, the selection and any marked text stay as they
    // are, and the input delegate hears nothing.
    if (sameObject(_text.get(), copied.get()))
        return;
    if (UITextInputDelegate* input = inputDelegate())
        input->textWillChange(this);
    _text = copied;
    // The marked range and the selection are offsets into the old text, so the mark is dropped and
    // the caret goes to the end of the new one.
    unmarkText();
    _selection = NSMakeRange(_text->length(), 0);
    _box.invalidate();
    // Layout is needed as well as drawing, since going to or from empty text can show or hide the
    // clear button and so the right view.
    setNeedsLayout();
    setNeedsDisplay();
    if (UITextInputDelegate* input = inputDelegate())
        input->textDidChange(this);
}

void UITextField::setPlaceholder(NSString* placeholder) {
    // Null is kept as null, and drawPlaceholderInRect then draws nothing. The placeholder is not
    // laid out in _box, so that needs no invalidating.
    _placeholder = placeholder ? NSString::stringWithString(placeholder) : nullptr;
    setNeedsDisplay();
}

void UITextField::setFont(UIFont* font) {
    _font = font ? Ref<UIFont>(font) : UIFont::systemFontOfSize(UIFont::smallSystemFontSize());
    // shownFont compares just the text and width with its cached result, not the base font, so the
    // cached font must be dropped here or the old face would stay in use.
    _fittedFont = nullptr;
    _box.invalidate();
    setNeedsDisplay();
}

void UITextField::setAdjustsFontSizeToFitWidth(bool adjusts) {
    if (_adjustsFontSizeToFitWidth == adjusts)
        return;
    _adjustsFontSizeToFitWidth = adjusts;
    _fittedFont = nullptr;
    setNeedsDisplay();
}

void UITextField::setMinimumFontSize(CGFloat size) {
    if (_minimumFontSize == size)
        return;
    _minimumFontSize = size;
    _fittedFont = nullptr;
    setNeedsDisplay();
}

Ref<UIFont> UITextField::shownFont() {
    if (!_adjustsFontSizeToFitWidth)
        return _font;
    Ref<NSString> shown = shownText();
    // The width comes from the overridable rectangles, so a subclass that narrows them also
    // shrinks the fitted font. Starting or ending editing can change it too.
    const CGFloat width = (_editing ? editingRectForBounds(bounds()) : textRectForBounds(bounds())).size.width;
    if (!_fittedFont || _fittedWidth != width || _fittedText != shown->characters()) {
        // The smallest scale allowed, as a share of the field's own size. A 20 point font with a
        // minimum of 10 gives 0.5; a minimum of 30 is capped at 1, so fitting never enlarges the
        // text. The floor of 0.1 point keeps the scale above zero when no minimum is set.
        const CGFloat minimumScale = std::min<CGFloat>(1, std::max<CGFloat>(_minimumFontSize, 0.1) / _font->pointSize());
        const auto text = vorn_text::StyledText::plain(std::u16string(shown->characters()), _font->face());
        const CGFloat size = _font->pointSize() * vorn_text::fittingScale(text, std::max<CGFloat>(width, 0), minimumScale);
        // At full size the field's own font object is reused instead of making an equal copy.
        _fittedFont = size == _font->pointSize() ? _font : _font->fontWithSize(size);
        _fittedText = shown->characters();
        _fittedWidth = width;
    }
    return _fittedFont;
}

void UITextField::setTextColor(UIColor* color) {
    _textColor = color;
    setNeedsDisplay();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
    _textAlignment = alignment;
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
    _borderStyle = style;
    setNeedsLayout();
    setNeedsDisplay();
}

void UITextField::setClearButtonMode(UITextFieldViewMode mode) {
    _clearButtonMode = mode;
    setNeedsLayout();
    setNeedsDisplay();
}

void UITextField::setSecureTextEntry(bool secure) {
    UITextInputTraits::setSecureTextEntry(secure);
    // The box holds a layout of either the text or its bullets, and this switch swaps one for the
    // other.
    _box.invalidate();
    setNeedsDisplay();
}

void UITextField::setLeftView(UIView* view) {
    if (_leftView)
        _leftView->removeFromSuperview();
    // The new view is not added here. layoutSubviews adds it if its mode allows, which is why the
    // old one must be removed now, while it can still be reached.
    _leftView = view;
    setNeedsLayout();
}

void UITextField::setLeftViewMode(UITextFieldViewMode mode) {
    _leftViewMode = mode;
    setNeedsLayout();
}

void UITextField::setRightView(UIView* view) {
    if (_rightView)
        _rightView->removeFromSuperview();
    _rightView = view;
    setNeedsLayout();
}

void UITextField::setRightViewMode(UITextFieldViewMode mode) {
    _rightViewMode = mode;
    setNeedsLayout();
}

bool UITextField::shows(UITextFieldViewMode mode) const {
    switch (mode) {
    case UITextFieldViewModeAlways: return true;
    case UITextFieldViewModeWhileEditing: return _editing;
    case UITextFieldViewModeUnlessEditing: return !_editing;
    // Covers the mode for never, and any number outside the enumeration.
    default: return false;
    }
}

bool UITextField::showsClearButton() const { return _text->length() > 0 && shows(_clearButtonMode); }

// Rectangles.

CGRect UITextField::borderRectForBounds(CGRect bounds) { return bounds; }

CGRect UITextField::leftViewRectForBounds(CGRect bounds) {
    if (!_leftView)
        return CGRectZero;
    return centredVertically(bounds, _leftView->frame().size, bounds.origin.x);
}

CGRect UITextField::rightViewRectForBounds(CGRect bounds) {
    if (!_rightView)
        return CGRectZero;
    const CGSize size = _rightView->frame().size;
    return centredVertically(bounds, size, CGRectGetMaxX(bounds) - size.width);
}

CGRect UITextField::clearButtonRectForBounds(CGRect bounds) {
    // In a bordered field the button may come 2 points closer to the edge than text does: 7 - 2 =
    // 5 points from the right side.
    CGFloat right = CGRectGetMaxX(bounds) - (_borderStyle == UITextBorderStyleNone ? 0 : TextInset - 2);
    if (_rightView && shows(_rightViewMode))
        right = rightViewRectForBounds(bounds).origin.x;
    return centredVertically(bounds, CGSizeMake(ClearButtonSize, ClearButtonSize), right - ClearButtonSize);
}

// Starts from the bounds less the margins, then gives way to whatever is shown at either side. A
// bordered field 200 by 30 with just its clear button showing has left 7; the button starts at 200
// - 5 - 19 = 176, which beats the margin at 193, so the text gets a width of 169 and a height of
// 26.
CGRect UITextField::textRectForBounds(CGRect bounds) {
    const CGFloat inset = _borderStyle == UITextBorderStyleNone ? 0 : TextInset;
    CGFloat left = bounds.origin.x + inset, right = CGRectGetMaxX(bounds) - inset;
    if (_leftView && shows(_leftViewMode))
        left = std::max(left, CGRectGetMaxX(leftViewRectForBounds(bounds)));
    if (showsClearButton())
        right = std::min(right, clearButtonRectForBounds(bounds).origin.x);
    else if (_rightView && shows(_rightViewMode))
        right = std::min(right, rightViewRectForBounds(bounds).origin.x);
    const CGFloat vertical = _borderStyle == UITextBorderStyleNone ? 0 : 2;
    // When side views take more room than there is, the width stops at zero instead of turning
    // negative.
    return CGRectMake(left, bounds.origin.y + vertical, std::max<CGFloat>(0, right - left),
                      std::max<CGFloat>(0, bounds.size.height - 2 * vertical));
}

CGRect UITextField::placeholderRectForBounds(CGRect bounds) { return textRectForBounds(bounds); }

CGRect UITextField::editingRectForBounds(CGRect bounds) { return textRectForBounds(bounds); }

// The offered size is ignored; the answer depends on the text and border style. The 4 added to the
// height is the 2 point margin that textRectForBounds takes at top and bottom. A bordered text
// 50.2 wide gives 51 + 14 = 65.
CGSize UITextField::sizeThatFits(CGSize) {
    const CGFloat inset = _borderStyle == UITextBorderStyleNone ? 0 : TextInset;
    return CGSizeMake(std::ceil(textLayout().size().width) + 2 * inset,
                      std::ceil(_font->lineHeight()) + (_borderStyle == UITextBorderStyleNone ? 0 : 4));
}

void UITextField::layoutSubviews() {
    const CGRect bounds = this->bounds();
    // Side views join and leave the view tree here, according to mode, editing state and text.
    // Methods that change one of those must therefore call setNeedsLayout. A view that is already
    // a child is moved without being added again.
    auto place = [&](UIView* view, bool shown, CGRect frame) {
        if (!view)
            return;
        if (!shown) {
            view->removeFromSuperview();
            return;
        }
        view->setFrame(frame);
        if (view->superview() != this)
            addSubview(view);
    };
    place(_leftView.get(), shows(_leftViewMode), leftViewRectForBounds(bounds));
    // The right view gives up its place while the clear button shows.
    place(_rightView.get(), shows(_rightViewMode) && !showsClearButton(), rightViewRectForBounds(bounds));
}

// Text and its geometry.

Ref<NSString> UITextField::shownText() const {
    if (!isSecureTextEntry())
        return _text;
    // One bullet a UTF-16 unit, so that the caret's offsets stay those of the text.
    std::u16string bullets(_text->length(), u'\u2022');
    return NSString::stringWithUTF16(std::move(bullets));
}

const vorn_text::ParagraphLayout& UITextField::textLayout() {
    Ref<NSString> shown = shownText();
    // The key describes one line of unlimited size, so the text is neither wrapped nor cut.
    // Alignment and sideways scrolling are left to textOrigin.
    TextBoxKey key{std::u16string(shown->characters()), shownFont()->face()};
    key.oneLine = true;
    key.width = std::numeric_limits<CGFloat>::infinity();
    key.height = std::numeric_limits<CGFloat>::infinity();
    key.mode = NSLineBreakByClipping;
    return _box.layout(key);
}

CGPoint UITextField::textOrigin() {
    const CGRect area = _editing ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
    const vorn_text::ParagraphLayout& layout = textLayout();
    const CGFloat width = layout.size().width;
    const CGFloat y = std::round(CGRectGetMidY(area) - shownFont()->lineHeight() / 2);
    // Text that fits, or that is not being edited, is placed by alignment, and the scroll offset
    // is cleared so that later editing starts from the beginning.
    if (width <= area.size.width || !_editing) {
        _scrollX = 0;
        CGFloat x = area.origin.x;
        if (_textAlignment == NSTextAlignmentCenter)
            x += std::round((area.size.width - width) / 2);
        else if (_textAlignment == NSTextAlignmentRight)
            x += area.size.width - width;
        return CGPointMake(x, y);
    }
    // Scrolled just enough to show the caret, never past the text's end.
    const CGFloat caret = caretRect(layout, _selection.max(), shownFont()->lineHeight()).origin.x;
    // The lower limit brings the caret in from the right and the upper one from the left. With an
    // area 100 wide and no scroll, a caret at 150 gives limits 52 and 150, so the text scrolls by
    // 52. If the caret then returns to 30, the limits are -68 and 30, and the scroll drops to 30.
    _scrollX = std::clamp(_scrollX, caret + CaretWidth - area.size.width, caret);
    // The upper limit is positive, since this point is reached only with text wider than the area.
    // It leaves room for the caret after the last character.
    _scrollX = std::clamp<CGFloat>(_scrollX, 0, width + CaretWidth - area.size.width);
    return CGPointMake(area.origin.x - _scrollX, y);
}

CGRect UITextField::caretRectForPosition(UITextPosition* position) {
    // A null or negative position means the start, and one past the text means its end. The
    // negative check comes before the cast, which would otherwise turn -1 into a huge number and
    // place the caret at the end.
    const NSUInteger index = std::min<NSUInteger>(
        static_cast<NSUInteger>(std::max<NSInteger>(0, position ? position->offset() : 0)), _text->length());
    const CGPoint origin = textOrigin();
    const CGRect caret = caretRect(textLayout(), index, shownFont()->lineHeight());
    return CGRectMake(origin.x + caret.origin.x, origin.y + caret.origin.y, CaretWidth, caret.size.height);
}

Ref<UITextPosition> UITextField::closestPositionToPoint(CGPoint point) {
    const CGPoint origin = textOrigin();
    Ref<NSString> shown = shownText();
    // The point is moved into the layout's coordinates. Its height is replaced by 0, because with
    // a single line the vertical position of the touch must not matter.
    const size_t index = indexAtPoint(textLayout(), shown->characters(), CGPointMake(point.x - origin.x, 0));
    // The index was found in the shown text but is used in the real one. In a secure field a
    // character of two UTF-16 units shows as two bullets, so a touch can land between them; the
    // index then moves back to the character's start.
    return UITextPosition::positionWithOffset(
        static_cast<NSInteger>(characterBoundaryAtOrBefore(_text->characters(), index)));
}

Ref<NSDictionary> UITextField::textStylingAtPosition_inDirection(UITextPosition*, UITextStorageDirection) {
    return NSDictionary::dictionaryWithPairs({{UITextInputTextFontKey, _font},
                                              {UITextInputTextColorKey, _textColor ? Ref<NSObject>(_textColor) : Ref<NSObject>(UIColor::blackColor())}});
}

// Editing.

bool UITextField::hasText() { return _text->length() > 0; }

void UITextField::setSelectedRange(NSRange range) {
    // The range is adjusted before the comparison, so a request that comes down to the present
    // selection calls no one.
    range = wholeCharacterRange(range);
    if (range == _selection)
        return;
    if (UITextInputDelegate* input = inputDelegate())
        input->selectionWillChange(this);
    _selection = range;
    setNeedsDisplay();
    if (UITextInputDelegate* input = inputDelegate())
        input->selectionDidChange(this);
}

// Returns false, with nothing altered, when the delegate refuses. Otherwise the caret lands after
// the new text: replacing range {1, 3} of "hello" with "a" gives "hao" and a caret at 2. Null text
// deletes the range.
bool UITextField::replaceCharactersFromInput(NSRange range, NSString* text) {
    range = wholeCharacterRange(range);
    Ref<NSString> replacement = text ? text : NS("");
    if (_delegate && !_delegate->textField_shouldChangeCharactersInRange_replacementString(this, range, replacement.get()))
        return false;
    std::u16string characters(_text->characters());
    characters.replace(range.location, range.length, replacement->characters());
    _text = NSString::stringWithUTF16(std::move(characters));
    _selection = NSMakeRange(range.location + replacement->length(), 0);
    // A mark that now reaches past the end is dropped, because drawing and later edits would use
    // its offsets.
    if (hasMarkedText() && NSMaxRange(markedRange()) > _text->length())
        unmarkText();
    _box.invalidate();
    setNeedsLayout();
    setNeedsDisplay();
    textDidChangeByUser();
    return true;
}

void UITextField::textDidChangeByUser() {
    // An action or observer may release the last outside reference to the field, which must live
    // until the notification is posted.
    Ref<UITextField> hold = this;
    sendActionsForControlEvents(UIControlEventEditingChanged);
    postNotification(UITextFieldTextDidChangeNotification, this);
}

void UITextField::insertText(NSString* text) {
    // Only a lone newline counts as the return key. A refusal by the delegate ends the matter
    // before the event is sent, and in neither case is the newline inserted.
    if (text && text->characters() == u"\n") {
        Ref<UITextField> hold = this;
        if (_delegate && !_delegate->textFieldShouldReturn(this))
            return;
        sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
        // An action for ending on the return key means the key ends editing.
        if (allControlEvents() & UIControlEventEditingDidEndOnExit)
            resignFirstResponder();
        return;
    }
    vorn_uikit::insertText(this, text);
}

void UITextField::deleteBackward() { vorn_uikit::deleteBackward(this); }

void UITextField::clearByUser() {
    // The delegate is asked even when the field is empty, but an empty field then reports no
    // change. The per-range question of replaceCharactersFromInput is not asked for a clear.
    if (_delegate && !_delegate->textFieldShouldClear(this))
        return;
    if (_text->length() == 0)
        return;
    _text = NS("");
    _selection = NSMakeRange(0, 0);
    unmarkText();
    _box.invalidate();
    setNeedsLayout();
    setNeedsDisplay();
    textDidChangeByUser();
}

// The responder.

bool UITextField::canBecomeFirstResponder() { return isEnabled(); }

bool UITextField::becomeFirstResponder() {
    if (isFirstResponder())
        return true;
    // A field outside a window cannot start editing, and the delegate is not asked in that case.
    if (!canBecomeFirstResponder() || !window())
        return false;
    if (_delegate && !_delegate->textFieldShouldBeginEditing(this))
        return false;
    Ref<UITextField> hold = this;
    if (!UIControl::becomeFirstResponder())
        return false;
    // Set once the base class has agreed, and before anything below runs, because the rectangles,
    // side views and callbacks read it.
    _editing = true;
    if (_clearsOnBeginEditing && _text->length() > 0)
        clearByUser();
    // The caret starts at the end, also when the delegate refused the clearing. After a tap,
    // endTrackingWithTouch_withEvent moves it to the touched place.
    _selection = NSMakeRange(_text->length(), 0);
    setNeedsLayout();
    setNeedsDisplay();
    if (_delegate)
        _delegate->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    postNotification(UITextFieldTextDidBeginEditingNotification, this);
    return true;
}

bool UITextField::canResignFirstResponder() { return !_delegate || _delegate->textFieldShouldEndEditing(this); }

bool UITextField::resignFirstResponder() {
    if (!isFirstResponder())
        return true;
    Ref<UITextField> hold = this;
    if (!UIControl::resignFirstResponder())
        return false;
    // From here on the resting text rectangle is used, no caret or selection is drawn, and the
    // next textOrigin call drops the scroll offset.
    _editing = false;
    unmarkText();
    setNeedsLayout();
    setNeedsDisplay();
    if (_delegate)
        _delegate->textFieldDidEndEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    postNotification(UITextFieldTextDidEndEditingNotification, this);
    return true;
}

bool UITextField::canPerformAction_withSender(SEL action, NSObject* sender) {
    // Edit actions need the field to be editing; other actions follow the rules of UIControl.
    if (isEditAction(action))
        return _editing && canPerformEditAction(this, action, true);
    return UIControl::canPerformAction_withSender(action, sender);
}

void UITextField::cut_(NSObject*) { performEditAction(this, "cut:"); }
void UITextField::copy_(NSObject*) { performEditAction(this, "copy:"); }
void UITextField::paste_(NSObject*) { performEditAction(this, "paste:"); }
void UITextField::select_(NSObject*) { performEditAction(this, "select:"); }
void UITextField::selectAll_(NSObject*) { performEditAction(this, "selectAll:"); }
void UITextField::delete__(NSObject*) { performEditAction(this, "delete:"); }

// Touches.

bool UITextField::beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent*) {
    // Remembered so that clearing takes both a start and an end on the button. A touch that slides
    // onto it from the text places the caret instead.
    _touchOnClearButton = showsClearButton() && CGRectContainsPoint(clearButtonRectForBounds(bounds()), touch->locationInView(this));
    return true;
}

void UITextField::endTrackingWithTouch_withEvent(UITouch* touch, UIEvent*) {
    const CGPoint point = touch->locationInView(this);
    // Lifting outside the field cancels the tap: nothing is cleared and editing does not begin.
    if (!CGRectContainsPoint(bounds(), point))
        return;
    Ref<UITextField> hold = this;
    if (_touchOnClearButton && CGRectContainsPoint(clearButtonRectForBounds(bounds()), point)) {
        clearByUser();
        return;
    }
    if (!isFirstResponder() && !becomeFirstResponder())
        return;
    // Worked out after the field became first responder, because that step can clear the text and
    // switch to the editing rectangle, either of which changes the offset under the finger.
    const NSInteger offset = closestPositionToPoint(point)->offset();
    if (touch->tapCount() == 2) {
        // A double tap selects the word and offers the edit menu over it.
        setSelectedRange(NSMakeRange(static_cast<NSUInteger>(offset), 0));
        performEditAction(this, "select:");
        showEditMenu(this);
        return;
    }
    unmarkText();
    setSelectedRange(NSMakeRange(static_cast<NSUInteger>(offset), 0));
}

// Drawing.

void UITextField::drawTextInRect(CGRect rect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGPoint origin = textOrigin();
    const vorn_text::ParagraphLayout& layout = textLayout();
    CGContextSaveGState(c);
    // The negative inset widens the clip by a caret's width at each side, so that a caret at the
    // very edge is not cut off.
    CGContextClipToRect(c, CGRectInset(rect, -CaretWidth, 0));
    // Painted before the text so that the tint lies behind it. One rectangle between two caret
    // positions is enough for a single line.
    if (_editing && _selection.length) {
        setFill(c, NeutralColor{NeutralPalette::Tint.red, NeutralPalette::Tint.green, NeutralPalette::Tint.blue, 0.3});
        const CGRect from = caretRect(layout, _selection.location, shownFont()->lineHeight());
        const CGRect to = caretRect(layout, _selection.max(), shownFont()->lineHeight());
        CGContextFillRect(c, CGRectMake(origin.x + from.origin.x, origin.y + from.origin.y, to.origin.x - from.origin.x,
                                        from.size.height));
    }
    (_textColor ? _textColor.get() : UIColor::blackColor().get())->setFill();
    layout.draw(c, origin);
    if (hasMarkedText()) {
        // Marked text is underlined.
        const NSRange marked = markedRange();
        const CGRect from = caretRect(layout, marked.location, shownFont()->lineHeight());
        const CGRect to = caretRect(layout, marked.max(), shownFont()->lineHeight());
        CGContextFillRect(c, CGRectMake(origin.x + from.origin.x, origin.y + CGRectGetMaxY(from) - 1,
                                        to.origin.x - from.origin.x, 1));
    }
    // A caret and a highlight exclude each other: the caret is drawn only for an empty selection.
    // Its x is rounded to a whole point to keep its edges sharp.
    if (_editing && _selection.length == 0) {
        setFill(c, NeutralPalette::Tint);
        const CGRect caret = caretRect(layout, _selection.location, shownFont()->lineHeight());
        CGContextFillRect(c, CGRectMake(std::round(origin.x + caret.origin.x), origin.y + caret.origin.y, CaretWidth,
                                        caret.size.height));
    }
    CGContextRestoreGState(c);
}

void UITextField::drawPlaceholderInRect(CGRect rect) {
    if (!_placeholder || _placeholder->length() == 0)
        return;
    CGContextRef c = UIGraphicsGetCurrentContext();
    setFill(c, NeutralColor{0.70, 0.70, 0.72, 1});
    // Unlike the text, the placeholder is laid out at the rectangle's real width, so the layout
    // itself aligns it and shortens it at the tail. It uses the field's full font, not the fitted
    // one.
    TextBoxKey key{std::u16string(_placeholder->characters()), _font->face()};
    key.oneLine = true;
    key.width = rect.size.width;
    key.height = std::numeric_limits<CGFloat>::infinity();
    key.mode = NSLineBreakByTruncatingTail;
    key.alignment = _textAlignment;
    std::shared_ptr<const vorn_text::ParagraphLayout> layout = recentLayout(key);
    layout->draw(c, CGPointMake(rect.origin.x, std::round(CGRectGetMidY(rect) - _font->lineHeight() / 2)));
}

void UITextField::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect border = borderRectForBounds(bounds());
    switch (_borderStyle) {
    case UITextBorderStyleRoundedRect:
        setFill(c, NeutralPalette::Thumb);
        drawBezel(c, CGRectInset(border, 0.5, 0.5), 6, false, isEnabled());
        break;
    case UITextBorderStyleLine:
        setStroke(c, NeutralPalette::Text);
        // A stroke is centred on its path, so insetting by half its width keeps it inside the
        // border: 0.5 for a 1 point line, and 1 for the 2 point bezel below.
        CGContextStrokeRectWithWidth(c, CGRectInset(border, 0.5, 0.5), 1);
        break;
    case UITextBorderStyleBezel:
        setFill(c, NeutralPalette::Thumb);
        CGContextFillRect(c, border);
        setStroke(c, NeutralPalette::Edge);
        CGContextStrokeRectWithWidth(c, CGRectInset(border, 1, 1), 2);
        break;
    default: break;
    }
    if (_text->length() == 0 && !hasMarkedText()) {
        drawPlaceholderInRect(placeholderRectForBounds(bounds()));
        // With no text to show this still draws the caret, over the placeholder.
        if (_editing)
            drawTextInRect(editingRectForBounds(bounds()));
    } else {
        drawTextInRect(_editing ? editingRectForBounds(bounds()) : textRectForBounds(bounds()));
    }
    if (showsClearButton()) {
        const CGRect button = clearButtonRectForBounds(bounds());
        setFill(c, NeutralPalette::Edge);
        CGContextFillEllipseInRect(c, button);
        setStroke(c, NeutralPalette::Thumb);
        CGContextSetLineWidth(c, 2);
        // Insetting the 19 point button by 6 on each side leaves a cross 7 points wide.
        const CGRect cross = CGRectInset(button, 6, 6);
        CGContextMoveToPoint(c, CGRectGetMinX(cross), CGRectGetMinY(cross));
        CGContextAddLineToPoint(c, CGRectGetMaxX(cross), CGRectGetMaxY(cross));
        CGContextMoveToPoint(c, CGRectGetMaxX(cross), CGRectGetMinY(cross));
        CGContextAddLineToPoint(c, CGRectGetMinX(cross), CGRectGetMaxY(cross));
        CGContextStrokePath(c);
    }
}
