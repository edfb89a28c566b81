/*
 * Draws a label and, to its right, a value with an optional image, all in one view without
 * subviews. A style, taken from the device's idiom unless the caller passes one, selects the
 * fonts, colours and label wrapping through static functions that measuring and drawing share.
 * Drawing runs in a fixed order: the label's rectangle comes first, the value's rectangle is
 * worked out from it, and the value or its placeholder is drawn last. A style that is neither
 * tablet nor phone has no fonts or colours, so it measures as zero and draws no text.
 */
#include "app/Classes/Editors/LabeledValueCell.h"

#include <algorithm>
#include <cmath>

#include "app/Classes/Editors/CopiedString.h"
#include "app/Classes/Editors/EditorStrings.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(LabeledValueCell, UIView)

namespace {

// Styles 0 and 1 share the same fonts and colours.
bool isTabletStyle(NSInteger style) { return style == 0 || style == 1; }

bool hasText(NSString* string) { return string && string->length() > 0; }

}  // namespace

LabeledValueCell::LabeledValueCell(CGRect frame) : LabeledValueCell(frame, cellStyleForCurrentUserInterfaceIdiom()) {}

// The view is not opaque because drawRect paints only text and an image, so whatever lies behind
// must show through. Redraw mode is needed because the positions depend on the bounds; otherwise a
// resize would stretch the old picture.
LabeledValueCell::LabeledValueCell(CGRect frame, NSInteger style) : UIView(frame), _style(style) {
    setOpaque(false);
    setContentMode(UIViewContentModeRedraw);
}

NSInteger LabeledValueCell::cellStyleForCurrentUserInterfaceIdiom() {
    return cellStyleForUserInterfaceIdiom(UIDevice::currentDevice()->userInterfaceIdiom());
}

// Any idiom other than the phone gets the tablet style.
NSInteger LabeledValueCell::cellStyleForUserInterfaceIdiom(UIUserInterfaceIdiom idiom) {
    return idiom == UIUserInterfaceIdiomPhone ? PhoneStyle : TabletStyle;
}

// Returns null for an unknown style, so callers must test the font before measuring or drawing
// with it.
Ref<UIFont> LabeledValueCell::labelFontForStyle(NSInteger style) {
    if (isTabletStyle(style))
        return UIFont::boldSystemFontOfSize(UIFont::systemFontSize());
    if (style == PhoneStyle)
        return UIFont::boldSystemFontOfSize(12);
    return nullptr;
}

Ref<UIFont> LabeledValueCell::valueFontForStyle(NSInteger style) {
    if (isTabletStyle(style))
        return UIFont::systemFontOfSize(UIFont::systemFontSize());
    if (style == PhoneStyle)
        return UIFont::boldSystemFontOfSize(14);
    return nullptr;
}

// Highlighting is tested before the style, so both looks turn white; the phone's slate blue
// applies only when not highlighted.
Ref<UIColor> LabeledValueCell::labelColorForStyle_isHighlighted(NSInteger style, bool highlighted) {
    if (!isTabletStyle(style) && style != PhoneStyle)
        return nullptr;
    if (highlighted)
        return UIColor::whiteColor();
    if (style == PhoneStyle)
        return UIColor::colorWithRed_green_blue_alpha(0.31, 0.40, 0.56, 1);
    return UIColor::blackColor();
}

Ref<UIColor> LabeledValueCell::valueColorForStyle_isHighlighted(NSInteger style, bool highlighted) {
    if (!isTabletStyle(style) && style != PhoneStyle)
        return nullptr;
    return highlighted ? UIColor::whiteColor() : UIColor::blackColor();
}

// Right alignment matters when the label's rectangle is wider than its text: phone labels then end
// at the same x, next to their values.
NSTextAlignment LabeledValueCell::labelTextAlignmentForStyle(NSInteger style) {
    return style == PhoneStyle ? NSTextAlignmentRight : NSTextAlignmentLeft;
}

// Measures the text on a single line, without the phone's wrapping, so a long phone label can come
// out wider here than in labelSizeForStyle_label. Null or empty text gives 0.
CGFloat LabeledValueCell::labelWidthForString_style(NSString* string, NSInteger style) {
    Ref<UIFont> font = labelFontForStyle(style);
    if (!hasText(string) || !font)
        return 0;
    return sizeWithFont(string, font.get()).width;
}

// Phone labels wrap at a fixed width and grow in height instead.
CGSize LabeledValueCell::labelSizeForStyle_label(NSInteger style, NSString* label) {
    Ref<UIFont> font = labelFontForStyle(style);
    if (!label || !font)
        return CGSizeZero;
    const CGFloat width = style == PhoneStyle ? PhoneLabelWrapWidth : Unconstrained;
    return sizeWithFont_constrainedToSize_lineBreakMode(label, font.get(), CGSizeMake(width, Unconstrained),
                                                        NSLineBreakByWordWrapping);
}

// A null label still gets the minimum width, so a row without a label keeps its column and its
// value does not shift left.
CGFloat LabeledValueCell::constrainedLabelWidthForStyle_label(NSInteger style, NSString* label) {
    if (!label)
        return MinimumConstrainedLabelWidth;
    return std::max(labelSizeForStyle_label(style, label).width, MinimumConstrainedLabelWidth);
}

void LabeledValueCell::setMinimumLabelWidth(CGFloat width) {
    _minimumLabelWidth = width;
    setNeedsDisplay();
}

void LabeledValueCell::setUsesActualLabelWidth(bool uses) {
    _usesActualLabelWidth = uses;
    setNeedsDisplay();
}

// Compares pointers, not text: an equal string in another object is still copied and causes a
// redraw.
void LabeledValueCell::setLabel(NSString* label) {
    if (_label == label)
        return;
    _label = copiedString(label);
    labelChanged();
}

void LabeledValueCell::setValue(NSString* value) { _value = copiedString(value); }

// The localized default is looked up on each call and not stored, so it applies only while no
// placeholder has been set.
Ref<NSString> LabeledValueCell::valuePlaceholder() const {
    return _emptyValueString ? _emptyValueString : EditorLocalizedString(NS("None"));
}

void LabeledValueCell::setValuePlaceholder(NSString* placeholder) { _emptyValueString = copiedString(placeholder); }

void LabeledValueCell::setHighlighted(bool highlighted) {
    _isHighlighted = highlighted;
    setNeedsDisplay();
}

void LabeledValueCell::labelChanged() { setNeedsDisplay(); }

// Unless the actual width is asked for, the width is the largest of the measured text, the class
// minimum and the view's own minimum. The text is centred vertically, then moved down one point:
// in bounds 44 high, a label 15 high starts at floor(14.5) + 1 = 15.
CGRect LabeledValueCell::labelRect() {
    const CGSize size = _label ? labelSizeForStyle_label(_style, _label.get()) : CGSizeZero;
    const CGRect bounds = this->bounds();
    CGRect rect;
    rect.size.width = _usesActualLabelWidth
                          ? size.width
                          : std::max(constrainedLabelWidthForStyle_label(_style, _label.get()), _minimumLabelWidth);
    rect.size.height = size.height;
    rect.origin.x = bounds.origin.x + EdgeInset;
    rect.origin.y = bounds.origin.y + std::floor((bounds.size.height - size.height) * 0.5) + 1;
    return rect;
}

// Besides measuring, this draws the value image, because the text's start depends on the image's
// width. The text takes the room that is left.
CGRect LabeledValueCell::valueRectForString_labelRect(NSString* string, CGRect labelRect) {
    const CGRect bounds = this->bounds();
    CGFloat x = CGRectGetMaxX(labelRect) + EdgeInset;
    // Without a highlighted image the normal one stays in use while highlighted.
    UIImage* image = _isHighlighted && _highlightedValueImage ? _highlightedValueImage.get() : _valueImage.get();
    CGFloat width;
    if (image) {
        const CGSize imageSize = image->size();
        // Outside a drawing pass there is no current context, so the call only measures.
        if (UIGraphicsGetCurrentContext())
            image->drawAtPoint(CGPointMake(x, std::floor(CGRectGetMidY(bounds) - imageSize.height * 0.5)));
        x += imageSize.width + EdgeInset;
        width = CGRectGetMaxX(bounds) - x;
    } else {
        width = CGRectGetMaxX(bounds) - EdgeInset - x;
    }
    Ref<UIFont> font = valueFontForStyle(_style);
    // A null string or a missing font gives height 0, but the x position and width remain usable.
    const CGFloat height = string && font ? sizeWithFont(string, font.get()).height : 0;
    return CGRectMake(x, std::floor(CGRectGetMidY(bounds) - height * 0.5) + 1, width, height);
}

void LabeledValueCell::drawRect(CGRect) {
    const CGRect labelRect = this->labelRect();
    if (Ref<UIFont> labelFont = labelFontForStyle(_style); labelFont && _label) {
        if (Ref<UIColor> colour = labelColorForStyle_isHighlighted(_style, _isHighlighted))
            colour->set();
        drawInRect_withFont_lineBreakMode_alignment(_label.get(), labelRect, labelFont.get(), NSLineBreakByWordWrapping,
                                                    labelTextAlignmentForStyle(_style));
    }
    Ref<NSString> value = this->value();
    // Only a null value is replaced by the placeholder; an empty string counts as a value and
    // shows as blank.
    Ref<NSString> shown = value ? value : valuePlaceholder();
    // Has to run before the early return below, since this call also draws the image, which
    // appears even when there is no text to show.
    const CGRect valueRect = valueRectForString_labelRect(shown.get(), labelRect);
    Ref<UIFont> valueFont = valueFontForStyle(_style);
    if (!shown || !valueFont)
        return;
    // The condition groups as (value or highlighted), so grey marks a placeholder only in the
    // normal look; a highlighted placeholder takes the highlighted value colour, white.
    Ref<UIColor> colour = value || _isHighlighted ? valueColorForStyle_isHighlighted(_style, _isHighlighted)
                                                  : UIColor::grayColor();
    if (colour)
        colour->set();
    // The rectangle is as high as one line, so a value that is too long is cut with an ellipsis
    // instead of wrapping as the label may.
    drawInRect_withFont_lineBreakMode_alignment(shown.get(), valueRect, valueFont.get(), NSLineBreakByTruncatingTail,
                                                NSTextAlignmentLeft);
}
