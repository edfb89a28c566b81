/*
 * Draws a value inside a sentence in a sunken well and lets it be edited in place. Setters store a
 * value and mark the view for redraw; drawRect then paints the well and, unless a field is open,
 * the text built by formattedText. A tap reaches tappedTextWell, which lays the field over the
 * well, and the field's end-of-editing callback takes it away, stores the text and tells the
 * targets. Whether an edit is open is read from the field's superview, so adding and removing the
 * field is what switches the drawn text off and on.
 */
#include "app/Classes/Editors/RepeatInspectorTextWell.h"

#include <cmath>

#include "app/Classes/Editors/CopiedString.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/NSAttributedString+UIStringDrawing.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"
#include "ui-toolkit/Drawing/HVGeometry.h"
#include "ui-toolkit/Drawing/HVRoundedRect.h"

VORN_DEFINE_CLASS(RepeatInspectorTextWell, UIControl)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool textWellActionRegistered =
    registerMethod<&RepeatInspectorTextWell::tappedTextWell>(RepeatInspectorTextWell::classObject(), "_tappedTextWell:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr NSString* EmptyValue = NS("\u2013");
constexpr NSString* ValuePlaceholder = NS("%@");
// Sized to learn the height of a line in the field.
constexpr NSString* SampleText = NS("Wagfly");
// How far past the shape the inner shadow's casting area reaches.
constexpr CGFloat ShadowCasterOutset = 20;

// The caller owns the returned gradient, since leakRef gives up the reference without releasing
// it. With null locations the colours spread evenly, so the first is at the start and the second
// at the end; the direction comes from the points given when drawing.
CGGradient* verticalGradient(Ref<UIColor> top, Ref<UIColor> bottom) {
    Ref<NSArray> colours = NSArray::arrayWithObjects({id(top->CGColor()), id(bottom->CGColor())});
    return CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB().get(), colours.get(), nullptr).leakRef();
}

CGGradient* normalBackground() {
    // Built on first use and kept for the life of the process, so that drawing does not make a
    // gradient each time.
    static CGGradient* const gradient =
        verticalGradient(UIColor::colorWithHue_saturation_brightness_alpha(0.5917, 0.08, 0.89, 1),
                         UIColor::colorWithHue_saturation_brightness_alpha(0.6, 0.05, 0.97, 1));
    return gradient;
}

CGGradient* highlightedBackground() {
    static CGGradient* const gradient =
        verticalGradient(UIColor::colorWithHue_saturation_brightness_alpha(0.5917, 0.08, 0.58, 1),
                         UIColor::colorWithHue_saturation_brightness_alpha(0.6, 0.05, 0.63, 1));
    return gradient;
}

CGGradient* borderRing() {
    static CGGradient* const gradient =
        verticalGradient(UIColor::colorWithWhite_alpha(0.4, 1), UIColor::colorWithWhite_alpha(0.5, 1));
    return gradient;
}

// Null and a zero-length string both count as no value.
bool isEmptyText(NSString* string) { return !string || string->length() == 0; }

// Null equals "" here, so closing a field that was opened on a null text and left blank is not
// taken for a change.
bool sameText(NSString* a, NSString* b) { return (isEmptyText(a) && isEmptyText(b)) || (a && b && a->isEqual(b)); }

}  // namespace

Ref<UIFont> RepeatInspectorTextWell::italicFormatFont() {
    return UIFont::fontWithName_size(NS("HoeflerText-Italic"), fontSize());
}

Ref<UIColor> RepeatInspectorTextWell::textColor() {
    return UIColor::colorWithHue_saturation_brightness_alpha(0.5972, 0.4, 0.4, 1);
}

// The same colour as the normal text, so a highlight shows in the background alone.
Ref<UIColor> RepeatInspectorTextWell::highlightedTextColor() { return textColor(); }

RepeatInspectorTextWell::RepeatInspectorTextWell(CGRect frame) : UIControl(frame) {
    // The corners outside a rounded shape and part of the bottom point are not fully painted, so
    // the view must be non-opaque and start from a cleared context to let what lies behind show
    // through.
    setClearsContextBeforeDrawing(true);
    setOpaque(false);
    setBackgroundColor(nullptr);
}

RepeatInspectorTextWell::~RepeatInspectorTextWell() {
    // The field was handed out by textField() and may outlive the well, and it must not call back
    // into a destroyed delegate.
    if (_textField)
        _textField->setDelegate(nullptr);
}

void RepeatInspectorTextWell::setText(NSString* text) {
    // The pointer test covers the same object and two nulls; isEqual runs only when both exist.
    // Setting the text this way sends no value-changed action, unlike an edit by the user.
    if (_text == text || (_text && text && _text->isEqual(text)))
        return;
    _text = copiedString(text);
    setNeedsDisplay();
}

void RepeatInspectorTextWell::setFont(UIFont* font) {
    // Fonts are compared by identity, so an equal but separate font object merely costs one more
    // redraw.
    if (_font == font)
        return;
    _font = font;
    setNeedsDisplay();
}

void RepeatInspectorTextWell::setFormatString(NSString* format) {
    if (_formatString == format || (_formatString && format && _formatString->isEqual(format)))
        return;
    _formatString = copiedString(format);
    setNeedsDisplay();
}

void RepeatInspectorTextWell::setFormatFont(UIFont* font) {
    if (_formatFont == font)
        return;
    _formatFont = font;
    setNeedsDisplay();
}

void RepeatInspectorTextWell::setRounded(bool rounded) {
    if (rounded == _rounded)
        return;
    _rounded = rounded;
    setNeedsDisplay();
}

// Adds or removes the tap action that opens the field. Turning editing off also discards the
// field, so a later edit starts with a newly made one.
void RepeatInspectorTextWell::setEditable(bool editable) {
    _editable = editable;
    if (editable) {
        addTarget_action_forControlEvents(this, "_tappedTextWell:", UIControlEventTouchUpInside);
        return;
    }
    removeTarget_action_forControlEvents(this, "_tappedTextWell:", UIControlEventTouchUpInside);
    if (_textField) {
        // The delegate goes first: if removing the field ends its edit, textFieldDidEndEditing is
        // not called on this well, and the typed text is dropped without an action.
        _textField->setDelegate(nullptr);
        _textField->removeFromSuperview();
        _textField = nullptr;
    }
}

void RepeatInspectorTextWell::setNavigationTarget_action(NSObject* target, SEL action) {
    _showNavigationArrow = true;
    setNeedsDisplay();
    // Targets add up: a second call with another target leaves the first in place. Having a target
    // also lets the well take its highlighted look.
    addTarget_action_forControlEvents(target, action, UIControlEventTouchUpInside);
}

UITextField* RepeatInspectorTextWell::textField() {
    if (!_editable)
        return nullptr;
    if (!_textField) {
        // Font, colour and keyboard type are read once, when the field is made. The field is not
        // in the view yet; tappedTextWell adds it.
        _textField = make<UITextField>();
        _textField->setTextAlignment(NSTextAlignmentCenter);
        _textField->setDelegate(this);
        _textField->setFont(valueFont().get());
        _textField->setTextColor(textColor().get());
        _textField->setKeyboardType(_keyboardType);
    }
    return _textField.get();
}

// Goes by the superview, not by first responder status, so it holds from addSubview in
// tappedTextWell until the field is removed.
bool RepeatInspectorTextWell::isEditingText() const { return _textField && _textField->superview() == this; }

void RepeatInspectorTextWell::tappedTextWell(NSObject*) {
    // A second run during an edit would put the stored text back over what has been typed.
    if (isEditingText())
        return;
    UITextField* field = textField();
    if (!field)
        return;
    // This only marks the view. Drawing comes later, when the field is already a subview, so
    // drawRect leaves out the text beneath it.
    setNeedsDisplay();
    // The field is measured with a fixed sample so that its height does not depend on the value,
    // which may be empty. The real text goes in after the frame is set.
    field->setText(SampleText);
    field->sizeToFit();
    const CGRect bounds = this->bounds();
    const CGFloat height = field->frame().size.height;
    // Full width, centred vertically and rounded down to a whole point: in bounds 44 high from 0,
    // a field 23 high gets y = floor(22 - 11.5) = 10.
    field->setFrame(CGRectMake(CGRectGetMinX(bounds), std::floor(CGRectGetMidY(bounds) - height * 0.5),
                               bounds.size.width, height));
    field->setText(_text.get());
    addSubview(field);
    // Has to follow addSubview, because a view outside a window cannot become first responder.
    field->becomeFirstResponder();
}

// Return ends the edit; giving up first responder leads to textFieldDidEndEditing, where the text
// is stored.
bool RepeatInspectorTextWell::textFieldShouldReturn(UITextField* textField) {
    textField->resignFirstResponder();
    return true;
}

void RepeatInspectorTextWell::textFieldDidEndEditing(UITextField* textField) {
    // An action sent below may release the last outside reference to this well, and members are
    // still used after it.
    Ref<RepeatInspectorTextWell> hold = this;
    Ref<NSString> newText = copiedString(textField->text());
    // Removed before the actions go out, so a target that asks isEditingText gets false.
    textField->removeFromSuperview();
    if (!sameText(newText.get(), _text.get())) {
        // Stored before sending, so a target reading text() sees the new value. Going from "2" to
        // "3" sends the action; going from null to "" does not.
        _text = newText;
        sendActionsForControlEvents(UIControlEventValueChanged);
    }
    // Needed even for an unchanged text, since the value was left out of the drawing while the
    // field was open.
    setNeedsDisplay();
}

// A well without targets does nothing on a tap, so it does not darken under a touch either.
bool RepeatInspectorTextWell::usesHighlightedLook() const { return isHighlighted() && allTargets()->count() > 0; }

Ref<UIFont> RepeatInspectorTextWell::valueFont() const {
    return _font ? _font : UIFont::systemFontOfSize(UIFont::labelFontSize());
}

// Falls back in two steps: the format font, then the value's font, then the system font at label
// size.
Ref<UIFont> RepeatInspectorTextWell::sentenceFont() const { return _formatFont ? _formatFont : valueFont(); }

Ref<NSString> RepeatInspectorTextWell::shownValue() const { return isEmptyText(_text.get()) ? Ref<NSString>(EmptyValue) : _text; }

// Builds the sentence in its own font, then swaps the placeholder for the value in the value's
// font. With "Repeat every %@ weeks" and "2", the range at 13 of length 2 is replaced, giving
// "Repeat every 2 weeks" with only the 2 in the value's font.
Ref<NSAttributedString> RepeatInspectorTextWell::formattedText() const {
    Ref<UIColor> colour = usesHighlightedLook() ? highlightedTextColor() : textColor();
    auto attributes = [&](UIFont* font) {
        return NSDictionary::dictionaryWithPairs({{id(NSFontAttributeName), id(font)},
                                                  {id(NSForegroundColorAttributeName), id(colour.get())}});
    };
    Ref<NSAttributedString> value = make<NSAttributedString>(shownValue().get(), attributes(valueFont().get()).get());
    // Without a format the value stands alone. With a format that has no "%@", the sentence is
    // shown as it is and the value does not appear.
    if (!_formatString)
        return value;
    Ref<NSMutableAttributedString> sentence =
        make<NSMutableAttributedString>(_formatString.get(), attributes(sentenceFont().get()).get());
    const NSRange placeholder = _formatString->rangeOfString(ValuePlaceholder);
    if (placeholder.location == NSNotFound)
        return sentence;
    sentence->replaceCharactersInRange_withAttributedString(placeholder, value.get());
    return sentence;
}

Ref<NSString> RepeatInspectorTextWell::flattenedText() const {
    Ref<NSString> value = shownValue();
    if (!_formatString)
        return value;
    const NSRange placeholder = _formatString->rangeOfString(ValuePlaceholder);
    if (placeholder.location == NSNotFound)
        return _formatString;
    // Joins the text before the placeholder, the value and the text after it. The format is not
    // run through a formatter, so other percent signs in it stay as they are. For "Repeat every %@
    // weeks" the cuts fall at 13 and 15.
    return _formatString->substringToIndex(placeholder.location)
        ->stringByAppendingString(value.get())
        ->stringByAppendingString(_formatString->substringFromIndex(NSMaxRange(placeholder)).get());
}

void RepeatInspectorTextWell::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    const CGFloat radius = _rounded ? CornerRadius : 0;
    auto addShape = [&](CGRect rect) { HVAddRoundedRectToContext(context, rect, radius); };
    CGRect shape = bounds;
    // Leaves the bottom point free for the highlight: a well 44 high has a shape 43 high, and the
    // highlight, moved down by one, reaches 44.
    shape.size.height -= 1;

    // The outer highlight: the shape one point lower, in half-white, showing below the well.
    CGContextSaveGState(context);
    UIColor::colorWithWhite_alpha(1, 0.5)->setFill();
    CGContextBeginPath(context);
    addShape(CGRectOffset(shape, 0, 1));
    CGContextFillPath(context);

    // The background.
    CGContextBeginPath(context);
    addShape(shape);
    // This clip lasts until the state is restored, so the gradient, shadow and ring all stay
    // inside the shape.
    CGContextClip(context);
    CGContextDrawLinearGradient(context, usesHighlightedLook() ? highlightedBackground() : normalBackground(),
                                CGPointMake(0, CGRectGetMinY(bounds)), CGPointMake(0, CGRectGetMaxY(bounds)), 0);

    // The border: an inner shadow cast from outside the shape, then a one-point ring.
    CGContextBeginTransparencyLayer(context, nullptr);
    // Set inside the transparency layer, so the shadow ends with the layer and does not touch the
    // ring drawn next.
    CGContextSetShadowWithColor(context, CGSizeMake(0, 1), 5, UIColor::colorWithWhite_alpha(0, 0.5)->CGColor());
    UIColor::blackColor()->setFill();
    CGContextBeginPath(context);
    // With the even-odd rule the two outlines fill only the area between them, a black frame whose
    // shadow falls inwards. The clip hides all of the frame but a half-point rim, which the ring
    // then covers.
    CGContextAddRect(context, CGRectInset(shape, -ShadowCasterOutset, -ShadowCasterOutset));
    addShape(CGRectInset(shape, 0.5, 0.5));
    CGContextEOFillPath(context);
    CGContextEndTransparencyLayer(context);
    CGContextBeginPath(context);
    addShape(shape);
    // The shape and the same shape one point smaller leave, under the even-odd rule, a one-point
    // ring as the clip for the border gradient.
    addShape(CGRectInset(shape, 1, 1));
    CGContextEOClip(context);
    CGContextDrawLinearGradient(context, borderRing(), CGPointMake(0, CGRectGetMinY(shape)),
                                CGPointMake(0, CGRectGetMaxY(shape)), 0);
    // Drops both clips, so the arrow and text below are not cut to the ring.
    CGContextRestoreGState(context);

    if (_showNavigationArrow) {
        if (Ref<UIImage> arrow = UIImage::imageNamed(NS("YJINavigationArrow.png"))) {
            // A square as wide as the well is high, flush with the right end: in a well 200 by 44
            // it starts at x = 156. The arrow is centred in it at its own size.
            const CGRect square = CGRectMake(CGRectGetMaxX(bounds) - bounds.size.height, CGRectGetMinY(bounds),
                                             bounds.size.height, bounds.size.height);
            arrow->drawInRect(HVCenteredIntegralRect(square, arrow->size()));
        }
    }
    if (!isEditingText())
        drawTheText();
}

void RepeatInspectorTextWell::drawTheText() {
    Ref<NSAttributedString> text = formattedText();
    const CGRect bounds = this->bounds();
    const CGSize size = ::size(text.get());
    // Centres the text and moves it up a point to allow for the highlight below the shape. In a
    // well 200 by 44, text of 101 by 23 starts at x = ceil(49.5) = 50 and y = ceil(10.5 - 1) = 10.
    // Text wider than the well gets a negative offset and runs over both ends.
    const CGPoint origin = CGPointMake(CGRectGetMinX(bounds) + std::ceil((bounds.size.width - size.width) * 0.5),
                                       CGRectGetMinY(bounds) + std::ceil((bounds.size.height - size.height) * 0.5 - 1));
    drawAtPoint(text.get(), origin);
}

// Draws the sentence in one font and colour, centred by the string drawing call. Unlike
// drawTheText, it cuts a text that is too long with an ellipsis at the tail.
void RepeatInspectorTextWell::drawTheTextFlattened() {
    Ref<NSString> text = flattenedText();
    Ref<UIFont> font = sentenceFont();
    (usesHighlightedLook() ? highlightedTextColor() : textColor())->set();
    const CGRect bounds = this->bounds();
    const CGFloat height = sizeWithFont(text.get(), font.get()).height;
    CGRect rect = bounds;
    rect.origin.y += std::ceil((bounds.size.height - height) * 0.5 - 1);
    rect.size.height = height;
    drawInRect_withFont_lineBreakMode_alignment(text.get(), rect, font.get(), NSLineBreakByTruncatingTail,
                                                NSTextAlignmentCenter);
}
