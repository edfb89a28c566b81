/*
 * Draws a button whose title is followed by a second column: a value with an optional image, a
 * detail line below and an optional clear button. The per-state setters file their objects in one
 * dictionary under a name and state, then a sync copies what applies to the present state into the
 * subviews. Layout and the rectangle methods read those subviews, not the dictionary, so the sync
 * has to come first. Subviews are created the first time they are asked for, and enabling,
 * selecting and highlighting run the same sync.
 */
#include "app/Classes/Editors/LabeledValueButton.h"

#include <cmath>

#include "app/Classes/Editors/CornerMaskOutline.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(LabeledValueButton, UIButton)

namespace {

constexpr NSString* ValueTitleName = NS("ValueTitleName");
constexpr NSString* ValueTitleColorName = NS("ValueTitleColor");
constexpr NSString* ValueTitleShadowColorName = NS("ValueTitleShadowColor");
constexpr NSString* ValueImageName = NS("ValueImage");
constexpr NSString* DetailTextName = NS("DetailText");
constexpr NSString* DetailTextColorName = NS("DetailTextColor");

bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

bool isEmpty(NSString* string) { return !string || string->length() == 0; }

template <class T>
Ref<T> valueOf(NSObject* object) {
    return Ref<T>(cast<T>(object));
}

}  // namespace

LabeledValueButton::LabeledValueButton(CGRect frame)
    : UIButton(frame), _auxiliaryValueLookup(NSMutableDictionary::dictionary()), _titleWidth(defaultTitleWidth()) {
    // A change of size redraws the background instead of stretching the old picture, which would
    // distort the rounded corners.
    setContentMode(UIViewContentModeRedraw);
}

CGFloat LabeledValueButton::subviewGap() { return isPad() ? 5 : 10; }

CGFloat LabeledValueButton::cornerRadius() { return isPad() ? 10 : 12; }

CGGradientRef LabeledValueButton::backgroundGradient() {
    // Built on the first call and kept for the life of the process: leakRef hands its reference to
    // the static pointer, so callers borrow the gradient and must not release it. The twelve
    // components are three RGBA stops, at the top, the middle and the bottom.
    static CGGradient* const gradient = [] {
        const CGFloat components[] = {0.02, 0.55, 0.96, 1, 0.01, 0.46, 0.93, 1, 0, 0.37, 0.90, 1};
        const CGFloat locations[] = {0, 0.5, 1};
        return CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB().get(), components, locations, 3)
            .leakRef();
    }();
    return gradient;
}

// Joins name and state into a dictionary key, such as "DetailText:selected". Combined states, for
// example highlighted with selected, match no case and share the single "other" entry, so setting
// one such combination overwrites another's.
Ref<NSString> LabeledValueButton::keyForValueName_controlState(NSString* name, NSUInteger state) {
    NSString* stateName;
    switch (state) {
    case UIControlStateNormal: stateName = NS("normal"); break;
    case UIControlStateHighlighted: stateName = NS("highlighted"); break;
    case UIControlStateDisabled: stateName = NS("disabled"); break;
    case UIControlStateSelected: stateName = NS("selected"); break;
    default: stateName = NS("other"); break;
    }
    return NSString::stringWithFormat(NS("%@:%@"), name, stateName);
}

// Looks up the exact state first and, when allowed, the normal state next. With only
// "DetailText:normal" stored, asking for the highlighted text gives the normal one. The result is
// null when neither exists, and the pointer is borrowed from the dictionary.
NSObject* LabeledValueButton::valueForName_controlState_allowFallback(NSString* name, NSUInteger state,
                                                                       bool allowFallback) const {
    NSObject* value = _auxiliaryValueLookup->objectForKey(keyForValueName_controlState(name, state).get());
    if (!value && allowFallback && state != UIControlStateNormal)
        value = _auxiliaryValueLookup->objectForKey(keyForValueName_controlState(name, UIControlStateNormal).get());
    return value;
}

// Null removes the entry, which lets the normal state's value show through again where fallback is
// allowed. The sync runs whichever state was set, because a value stored for the normal state may
// be on show in another.
void LabeledValueButton::setValue_forName_controlState(NSObject* value, NSString* name, NSUInteger state) {
    Ref<NSString> key = keyForValueName_controlState(name, state);
    if (value)
        _auxiliaryValueLookup->setObject_forKey(value, key.get());
    else
        _auxiliaryValueLookup->removeObjectForKey(key.get());
    syncControlContentForCurrentControlState();
}

void LabeledValueButton::setValueTitle_forState(NSString* title, NSUInteger state) {
    setValue_forName_controlState(title, ValueTitleName, state);
}
void LabeledValueButton::setValueTitleColor_forState(UIColor* color, NSUInteger state) {
    setValue_forName_controlState(color, ValueTitleColorName, state);
}
void LabeledValueButton::setValueTitleShadowColor_forState(UIColor* color, NSUInteger state) {
    setValue_forName_controlState(color, ValueTitleShadowColorName, state);
}
void LabeledValueButton::setValueImage_forState(UIImage* image, NSUInteger state) {
    setValue_forName_controlState(image, ValueImageName, state);
}
void LabeledValueButton::setDetailText_forState(NSString* text, NSUInteger state) {
    setValue_forName_controlState(text, DetailTextName, state);
}
void LabeledValueButton::setDetailTextColor_forState(UIColor* color, NSUInteger state) {
    setValue_forName_controlState(color, DetailTextColorName, state);
}

Ref<NSString> LabeledValueButton::valueTitleForState(NSUInteger state) const {
    return valueOf<NSString>(valueForName_controlState(ValueTitleName, state));
}
Ref<UIColor> LabeledValueButton::valueTitleColorForState(NSUInteger state) const {
    return valueOf<UIColor>(valueForName_controlState(ValueTitleColorName, state));
}
Ref<UIColor> LabeledValueButton::valueTitleShadowColorForState(NSUInteger state) const {
    return valueOf<UIColor>(valueForName_controlState(ValueTitleShadowColorName, state));
}
Ref<UIImage> LabeledValueButton::valueImageForState(NSUInteger state) const {
    return valueOf<UIImage>(valueForName_controlState(ValueImageName, state));
}
Ref<NSString> LabeledValueButton::detailTextForState(NSUInteger state) const {
    return valueOf<NSString>(valueForName_controlState(DetailTextName, state));
}
Ref<UIColor> LabeledValueButton::detailTextColorForState(NSUInteger state) const {
    return valueOf<UIColor>(valueForName_controlState(DetailTextColorName, state));
}

Ref<NSString> LabeledValueButton::currentValueTitle() { return valueLabel()->text(); }
Ref<UIColor> LabeledValueButton::currentValueTitleColor() { return valueLabel()->textColor(); }
Ref<UIColor> LabeledValueButton::currentValueTitleShadowColor() { return valueLabel()->shadowColor(); }
Ref<UIImage> LabeledValueButton::currentValueImage() { return valueImageView()->image(); }
Ref<NSString> LabeledValueButton::currentDetailText() { return detailLabel()->text(); }
Ref<UIColor> LabeledValueButton::currentDetailTextColor() { return detailLabel()->textColor(); }

void LabeledValueButton::syncControlContentForCurrentControlState() {
    // One state wins when several hold: disabled before selected, selected before highlighted. A
    // selected button under a finger therefore takes its texts and image from the selected
    // entries.
    const NSUInteger state = !isEnabled()   ? UIControlStateDisabled
                             : isSelected() ? UIControlStateSelected
                             : isHighlighted() ? UIControlStateHighlighted
                                               : UIControlStateNormal;
    const bool fallback = state != UIControlStateNormal;

    UILabel* value = valueLabel();
    value->setText(valueOf<NSString>(valueForName_controlState_allowFallback(ValueTitleName, state, fallback)).get());
    Ref<UIColor> valueColor = valueTitleColorForState(state);
    // With no colour found, highlighting is asked about first, so a selected button that is also
    // pressed gets white text, which reads against the blue pressed background. A disabled button
    // borrows the title's present colour.
    if (!valueColor)
        valueColor = isHighlighted() ? UIColor::whiteColor()
                     : isEnabled()   ? UIColor::blackColor()
                                     : Ref<UIColor>(titleLabel()->textColor());
    value->setTextColor(valueColor.get());

    valueImageView()->setImage(
        valueOf<UIImage>(valueForName_controlState_allowFallback(ValueImageName, state, fallback)).get());

    UILabel* detail = detailLabel();
    detail->setText(valueOf<NSString>(valueForName_controlState_allowFallback(DetailTextName, state, fallback)).get());
    Ref<UIColor> detailColor = detailTextColorForState(state);
    if (!detailColor)
        detailColor = isHighlighted() ? UIColor::whiteColor()
                      : isEnabled()   ? UIColor::grayColor()
                                      : UIColor::lightGrayColor();
    detail->setTextColor(detailColor.get());

    setNeedsLayout();
    setNeedsDisplay();
    // Testing the member, not calling clearButton(), keeps a mere change of state from creating a
    // button that is not shown.
    if (_clearButton) {
        _clearButton->setSelected(isSelected());
        _clearButton->setHighlighted(isHighlighted());
    }
}

// The base class goes first in these three setters, since the sync reads the state back through
// isEnabled(), isSelected() and isHighlighted().
void LabeledValueButton::setEnabled(bool enabled) {
    UIButton::setEnabled(enabled);
    syncControlContentForCurrentControlState();
}

void LabeledValueButton::setSelected(bool selected) {
    UIButton::setSelected(selected);
    syncControlContentForCurrentControlState();
}

void LabeledValueButton::setHighlighted(bool highlighted) {
    UIButton::setHighlighted(highlighted);
    syncControlContentForCurrentControlState();
}

void LabeledValueButton::setFrame(CGRect frame) {
    UIButton::setFrame(frame);
    setNeedsLayout();
}

// Zero or a negative width restores the default. Other widths are rounded up to a whole point, so
// 80.2 is stored as 81 and a title that needs the full width is not cut short.
void LabeledValueButton::setTitleWidth(CGFloat width) {
    if (width <= 0)
        width = defaultTitleWidth();
    if (width == _titleWidth)
        return;
    _titleWidth = std::ceil(width);
    setNeedsLayout();
}

void LabeledValueButton::setShowsClearButton(bool shows) {
    if (shows == _showsClearButton)
        return;
    _showsClearButton = shows;
    setNeedsLayout();
}

void LabeledValueButton::setCornerMask(uint32_t mask) {
    _cornerMask = mask;
    setNeedsDisplay();
}

// The title's font is taken when the label is first created, so a font meant for both has to be
// set on the title before any value or state is.
UILabel* LabeledValueButton::valueLabel() {
    if (!_valueLabel) {
        _valueLabel = make<UILabel>();
        _valueLabel->setFont(titleLabel()->font());
        _valueLabel->setBackgroundColor(UIColor::clearColor().get());
        _valueLabel->setOpaque(false);
        addSubview(_valueLabel.get());
    }
    return _valueLabel.get();
}

UIImageView* LabeledValueButton::valueImageView() {
    if (!_valueImageView) {
        _valueImageView = make<UIImageView>();
        addSubview(_valueImageView.get());
    }
    return _valueImageView.get();
}

UILabel* LabeledValueButton::detailLabel() {
    if (!_detailLabel) {
        _detailLabel = make<UILabel>();
        _detailLabel->setFont(UIFont::systemFontOfSize(DetailFontSize).get());
        _detailLabel->setBackgroundColor(UIColor::clearColor().get());
        _detailLabel->setOpaque(false);
        addSubview(_detailLabel.get());
    }
    return _detailLabel.get();
}

ClearAccessoryButton* LabeledValueButton::clearButton() {
    if (!_clearButton) {
        _clearButton = make<ClearAccessoryButton>(CGRectMake(0, 0, ClearButtonSize, ClearButtonSize));
        addSubview(_clearButton.get());
    }
    return _clearButton.get();
}

// Rounds down to a whole point: content starting at 5 with height 33 and an item of 18 gives 5 +
// 7.5, so 12. An item taller than the content starts above it.
CGFloat LabeledValueButton::centredY(CGRect contentRect, CGFloat height) const {
    return std::floor(CGRectGetMinY(contentRect) + (contentRect.size.height - height) * 0.5);
}

CGRect LabeledValueButton::contentRectForBounds(CGRect bounds) { return CGRectInset(bounds, ContentInset, ContentInset); }

CGRect LabeledValueButton::imageRectForContentRect(CGRect contentRect) {
    CGRect rect = UIButton::imageRectForContentRect(contentRect);
    rect.origin.x = CGRectGetMinX(contentRect);
    return rect;
}

// The width is the fixed title column, not the text's own width, so buttons with equal title
// widths and images have their values lined up. An image for the normal state pushes the title
// right by its width and the gap.
CGRect LabeledValueButton::titleRectForContentRect(CGRect contentRect) {
    CGRect rect = UIButton::titleRectForContentRect(contentRect);
    rect.origin.x = imageForState(UIControlStateNormal)
                        ? CGRectGetMaxX(imageRectForContentRect(contentRect)) + subviewGap()
                        : CGRectGetMinX(contentRect);
    rect.size.width = _titleWidth;
    return rect;
}

// A square as high as the whole button, flush with its right edge and outside the content inset.
// In a button 300 by 44 with content from 10 to 34, y is 10 + (24 - 44) * 0.5 = 0 and x is 256.
CGRect LabeledValueButton::clearButtonRectForContentRect(CGRect contentRect) {
    if (!_showsClearButton)
        return CGRectZero;
    const CGRect bounds = this->bounds();
    const CGFloat side = bounds.size.height;
    return CGRectIntegral(CGRectMake(CGRectGetMaxX(bounds) - side, centredY(contentRect, side), side, side));
}

CGRect LabeledValueButton::valueImageRectForContentRect(CGRect contentRect) {
    Ref<UIImage> image = currentValueImage();
    if (!image)
        return CGRectZero;
    const CGSize size = image->size();
    return CGRectIntegral(CGRectMake(CGRectGetMaxX(titleRectForContentRect(contentRect)) + subviewGap(),
                                     centredY(contentRect, size.height), size.width, size.height));
}

// Fills what is left between the title column, or the value image if there is one, and the clear
// button or content edge. With the title ending at 100, a gap of 10 and a clear button from 256, x
// is 110, the right end 246 and the width 136. A detail text lifts the value to make room below.
CGRect LabeledValueButton::valueTitleRectForContentRect(CGRect contentRect) {
    const CGRect imageRect = valueImageRectForContentRect(contentRect);
    const CGFloat x =
        (CGRectIsEmpty(imageRect) ? CGRectGetMaxX(titleRectForContentRect(contentRect)) : CGRectGetMaxX(imageRect)) +
        subviewGap();
    const CGFloat right = _showsClearButton ? CGRectGetMinX(clearButtonRectForContentRect(contentRect)) - subviewGap()
                                            : CGRectGetMaxX(contentRect);
    const CGFloat height = valueLabel()->sizeThatFits(contentRect.size).height;
    CGFloat y = centredY(contentRect, height);
    if (!isEmpty(currentDetailText().get()))
        y -= DetailLift;
    return CGRectIntegral(CGRectMake(x, y, right - x, height));
}

CGRect LabeledValueButton::detailTextRectForContentRect(CGRect contentRect) {
    if (isEmpty(detailLabel()->text()))
        return CGRectZero;
    const CGRect valueRect = valueTitleRectForContentRect(contentRect);
    const CGFloat height = detailLabel()->sizeThatFits(contentRect.size).height;
    return CGRectIntegral(CGRectMake(valueRect.origin.x, CGRectGetMaxY(valueRect), valueRect.size.width, height));
}

// The clear button is created only when it is to be shown; one that exists but is not wanted is
// hidden, not removed, ready for the next time. Without a value image the rectangle is empty,
// which hides the image view.
void LabeledValueButton::layoutSubviews() {
    UIButton::layoutSubviews();
    const CGRect content = contentRectForBounds(bounds());
    if (_showsClearButton) {
        ClearAccessoryButton* clear = clearButton();
        clear->setHidden(false);
        clear->setFrame(clearButtonRectForContentRect(content));
    } else if (_clearButton) {
        _clearButton->setHidden(true);
        _clearButton->setFrame(CGRectZero);
    }
    const CGRect imageRect = valueImageRectForContentRect(content);
    valueImageView()->setHidden(CGRectIsEmpty(imageRect));
    valueImageView()->setFrame(imageRect);
    valueLabel()->setFrame(valueTitleRectForContentRect(content));
    detailLabel()->setFrame(detailTextRectForContentRect(content));
}

void LabeledValueButton::drawRect(CGRect rect) {
    drawButtonBackgroundInClipRect_highlighted(rect, isHighlighted());
    UIButton::drawRect(rect);
}

void LabeledValueButton::drawButtonBackgroundInClipRect_highlighted(CGRect, bool highlighted) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const bool pad = isPad();
    const CGFloat radius = cornerRadius();
    auto addOutline = [&](CGRect rect) {
        if (pad)
            AddRoundedRectForRectCorners(context, rect, radius, _cornerMask);
        else
            AddRoundedRectForCornerMask(context, rect, radius, _cornerMask);
    };
    const CGRect bounds = this->bounds();
    // One point shorter than the button, so a white line from the fill stays visible under the
    // pressed gradient.
    CGRect pressed = bounds;
    pressed.size.height -= 1;

    CGContextSaveGState(context);
    UIColor::whiteColor()->setFill();
    CGContextBeginPath(context);
    addOutline(bounds);
    CGContextFillPath(context);
    if (highlighted) {
        // The clip holds the gradient to the rounded outline, and this inner save with its restore
        // takes the clip off again before the border is stroked.
        CGContextSaveGState(context);
        CGContextBeginPath(context);
        addOutline(pressed);
        CGContextClip(context);
        CGContextDrawLinearGradient(context, backgroundGradient(), CGPointMake(0, CGRectGetMinY(bounds)),
                                    CGPointMake(0, CGRectGetMinY(bounds) + pressed.size.height), 0);
        CGContextRestoreGState(context);
    }
    // Half a point inward puts a one-point line on whole points. On the iPad the outline also ends
    // a point higher: in a height of 44 its lower line covers 42 to 43, leaving the last point
    // white.
    CGRect outline = CGRectInset(bounds, 0.5, 0.5);
    if (pad) {
        outline.size.height -= 1;
        UIColor::colorWithWhite_alpha(0.6, 1)->setStroke();
    } else {
        UIColor::lightGrayColor()->setStroke();
    }
    CGContextBeginPath(context);
    addOutline(outline);
    CGContextStrokePath(context);
    CGContextRestoreGState(context);
}
