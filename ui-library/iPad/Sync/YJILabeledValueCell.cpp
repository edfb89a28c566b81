/*
 * Draws a label, an optional image and a value straight into one view, without subviews. Drawing
 * runs from left to right: labelRect measures the label, and valueRect starts from its right edge,
 * places the image and returns what is left for the text. Changes to the label or its width go
 * through labelChanged, which asks for a redraw; value, placeholder and image are only stored, so
 * whoever sets them must request the redraw. Style numbers outside 0 to 2 yield null fonts and
 * colours, which callers have to expect.
 */
#include "ui-library/iPad/Sync/YJILabeledValueCell.h"

#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJILabeledValueCell, UIView)

namespace {

constexpr CGFloat Margin = 10;
constexpr CGFloat MinimumLabelColumn = 60;
constexpr CGFloat WrappingLabelWidth = 90;
constexpr CGFloat Unlimited = 1000000000;

bool knownStyle(NSInteger style) { return style >= 0 && style <= 2; }

}  // namespace

YJILabeledValueCell::YJILabeledValueCell(CGRect frame, NSInteger style) : UIView(frame), _style(style) {
    setOpaque(false);
    // The label is centred in the height and the value reaches the right edge, so a resize has to
    // draw again instead of stretching the old picture.
    setContentMode(UIViewContentModeRedraw);
}

Ref<UIFont> YJILabeledValueCell::labelFontForStyle(NSInteger style) {
    if (!knownStyle(style))
        return nullptr;
    return style == 2 ? UIFont::systemFontOfSize(12) : UIFont::boldSystemFontOfSize(UIFont::systemFontSize());
}

Ref<UIFont> YJILabeledValueCell::valueFontForStyle(NSInteger style) {
    if (!knownStyle(style))
        return nullptr;
    return UIFont::systemFontOfSize(style == 2 ? 14 : UIFont::systemFontSize());
}

Ref<UIColor> YJILabeledValueCell::labelColorForStyle_isHighlighted(NSInteger style, bool highlighted) {
    if (!knownStyle(style))
        return nullptr;
    if (!highlighted)
        return UIColor::blackColor();
    return style == 2 ? UIColor::colorWithRed_green_blue_alpha(0.31, 0.40, 0.56, 1) : UIColor::whiteColor();
}

Ref<UIColor> YJILabeledValueCell::valueColorForStyle_isHighlighted(NSInteger style, bool highlighted) {
    if (!knownStyle(style))
        return nullptr;
    return highlighted ? UIColor::whiteColor() : UIColor::blackColor();
}

void YJILabeledValueCell::setLabel(NSString* label) {
    // The pointer test also covers null replacing null; equal text in another object returns here
    // too, without a redraw.
    if (_label == label || (_label && label && _label->isEqualToString(label)))
        return;
    // The copy keeps later changes to a mutable string from altering the label unnoticed.
    _label = label ? cast<NSString>(label->copy()) : nullptr;
    labelChanged();
}

void YJILabeledValueCell::setMinimumLabelWidth(CGFloat width) {
    _minimumLabelWidth = width;
    labelChanged();
}

void YJILabeledValueCell::setUsesActualLabelWidth(bool uses) {
    _usesActualLabelWidth = uses;
    labelChanged();
}

void YJILabeledValueCell::setHighlighted(bool highlighted) {
    _isHighlighted = highlighted;
    // Highlighting changes colours only and moves nothing, so labelChanged is not involved.
    setNeedsDisplay();
}

void YJILabeledValueCell::setValue(NSString* value) { _value = value ? cast<NSString>(value->copy()) : nullptr; }

Ref<NSString> YJILabeledValueCell::valuePlaceholder() const {
    // Setting a null placeholder brings the localized default back, while an empty string counts
    // as a placeholder of its own.
    return _emptyValueString ? Ref<NSString>(_emptyValueString) : YJILocalizedString(NS("None"));
}

void YJILabeledValueCell::setValuePlaceholder(NSString* placeholder) {
    _emptyValueString = placeholder ? cast<NSString>(placeholder->copy()) : nullptr;
}

void YJILabeledValueCell::setValueImage(UIImage* image) { _valueImage = image; }

// An override that leaves out the base call loses the redraw after label and width changes.
void YJILabeledValueCell::labelChanged() { setNeedsDisplay(); }

CGRect YJILabeledValueCell::labelRect() {
    CGRect bounds = this->bounds();
    // Stays zero without a label or for an unknown style, whose null font must not reach the
    // measuring call.
    CGSize measured = CGSizeZero;
    if (_label && knownStyle(_style))
        measured = sizeWithFont_constrainedToSize(_label, labelFontForStyle(_style),
                                                  CGSizeMake(_style == 2 ? WrappingLabelWidth : Unlimited, Unlimited));
    // A label measuring 45 gets a column of 60, or of 80 when the minimum is 80, so rows with the
    // same minimum line up their values as long as no label is wider. With the actual width the
    // column is 45, and a missing label takes no width at all.
    CGFloat width = _usesActualLabelWidth ? measured.width
                                          : std::max({measured.width, MinimumLabelColumn, _minimumLabelWidth});
    return CGRectMake(bounds.origin.x + Margin, bounds.origin.y + (bounds.size.height - measured.height) / 2, width,
                      measured.height);
}

CGRect YJILabeledValueCell::valueRect(CGRect labelRect, bool drawImage) {
    CGRect bounds = this->bounds();
    CGFloat start = CGRectGetMaxX(labelRect) + Margin;
    if (_valueImage) {
        CGSize size = _valueImage->size();
        // Drawing needs a current graphics context, so only drawRect asks for it;
        // valueRectForString_labelRect passes false and gets the same rectangle with no side
        // effect.
        if (drawImage)
            _valueImage->drawAtPoint(CGPointMake(start, bounds.origin.y + (bounds.size.height - size.height) / 2));
        // The image shifts the text even when it is not drawn: with a label column of 80 the start
        // is 100, and an image 16 wide moves it to 126.
        start += size.width + Margin;
    }
    return CGRectMake(start, bounds.origin.y, CGRectGetMaxX(bounds) - start, bounds.size.height);
}

CGRect YJILabeledValueCell::valueRectForString_labelRect(NSString*, CGRect labelRect) {
    return valueRect(labelRect, false);
}

void YJILabeledValueCell::drawRect(CGRect) {
    CGRect labelRect = this->labelRect();
    // Sets the current colour that the text drawing below uses, so it has to come before the label
    // is drawn.
    if (Ref<UIColor> color = labelColorForStyle_isHighlighted(_style, _isHighlighted))
        color->set();
    if (_label)
        drawInRect_withFont_lineBreakMode_alignment(_label, labelRect, labelFontForStyle(_style),
                                                    NSLineBreakByWordWrapping,
                                                    _style == 2 ? NSTextAlignmentRight : NSTextAlignmentLeft);
    // Goes through the virtual getters, so a subclass can supply either text. Only a null value
    // brings up the placeholder; an empty string counts as a value.
    Ref<NSString> shown = value() ? Ref<NSString>(value()) : valuePlaceholder();
    // Grey is for a placeholder in a row that is not highlighted; once highlighted, the
    // placeholder takes the value's highlight colour.
    Ref<UIColor> valueColor = value() || _isHighlighted ? valueColorForStyle_isHighlighted(_style, _isHighlighted)
                                                        : UIColor::grayColor();
    if (valueColor)
        valueColor->set();
    // This call also paints the image, so it must run once per drawing, even when there is no text
    // to show.
    CGRect rect = valueRect(labelRect, true);
    if (shown)
        drawInRect_withFont_lineBreakMode_alignment(shown, rect, valueFontForStyle(_style), NSLineBreakByTruncatingTail,
                                                    NSTextAlignmentLeft);
}
