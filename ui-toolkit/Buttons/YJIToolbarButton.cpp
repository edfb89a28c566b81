/*
 * Dresses a button by background type and controls its size. Construction gives it the black look
 * and the title style; configureForBackgroundType then swaps images and insets without resizing,
 * so callers fit the button afterwards. setPossibleTitles measures each title and stores the
 * widest width, which sizeThatFits answers from then on. Because those widths include the insets,
 * the type should be set before the possible titles: changing the type does not measure them
 * again.
 */
#include "ui-toolkit/Buttons/YJIToolbarButton.h"

#include <algorithm>

#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"

VORN_DEFINE_CLASS(YJIToolbarButton, UIButton)

namespace {

constexpr CGFloat TitleFontSize = 12;

// Stretches sideways only: a top cap of 0 leaves the height unstretched. Null stays null, and a
// cap of 0 hands back the image itself.
Ref<UIImage> stretched(UIImage* image, NSInteger cap) {
    if (!image)
        return nullptr;
    return cap == 0 ? Ref<UIImage>(image) : image->stretchableImageWithLeftCapWidth_topCapHeight(cap, 0);
}

}  // namespace

YJIToolbarButton::YJIToolbarButton(CGRect frame) : UIButton(frame) {
    setUp(normalBackgroundImage().get(), highlightedBackgroundImage().get());
}

YJIToolbarButton::YJIToolbarButton(CGRect frame, UIImage* normalBackground, UIImage* highlightedBackground)
    : UIButton(frame) {
    // Subclass images get the black type's cap and insets, whatever they show.
    setUp(normalBackground, highlightedBackground);
}

Ref<UIImage> YJIToolbarButton::normalBackgroundImage() {
    return UIImage::imageNamed(NS("YJIToolbarButton-Black-Normal.png"));
}

Ref<UIImage> YJIToolbarButton::highlightedBackgroundImage() {
    return UIImage::imageNamed(NS("YJIToolbarButton-Black-Highlighted.png"));
}

// The cap does double duty: it is the unstretched left part of the image and also the content
// inset on both sides.
NSInteger YJIToolbarButton::leftImageStretchCapForBackgroundType(NSInteger type) {
    switch (type) {
    case YJIToolbarButtonBackgroundTypeBlack:
    case YJIToolbarButtonBackgroundTypeRed:
    case YJIToolbarButtonBackgroundTypeBlue:
    case YJIToolbarButtonBackgroundTypeClear:
        return 9;
    case YJIToolbarButtonBackgroundTypeBlackBackButton:
        return 20;
    default:
        return 0;
    }
}

YJIToolbarButtonImageNames YJIToolbarButton::imageNamesForBackgroundType(NSInteger type) {
    switch (type) {
    case YJIToolbarButtonBackgroundTypeNone:
        return {nullptr, nullptr};
    case YJIToolbarButtonBackgroundTypeRed:
        return {NS("YJIToolbarButton-Red-Normal.png"), NS("YJIToolbarButton-Red-Highlighted.png")};
    case YJIToolbarButtonBackgroundTypeBlue:
        return {NS("YJIToolbarButton-Blue-Normal.png"), NS("YJIToolbarButton-Blue-Highlighted.png")};
    case YJIToolbarButtonBackgroundTypeClear:
        return {NS("YJIToolbarButton-Clear-Normal.png"), NS("YJIToolbarButton-Clear-Highlighted.png")};
    case YJIToolbarButtonBackgroundTypeBlackBackButton:
        return {NS("YJIToolbarBackButton-Black-Normal.png"), NS("YJIToolbarBackButton-Black-Highlighted.png")};
    // Takes in black and every unknown type. Unknown types have a cap of 0, so they show these
    // images unstretched.
    default:
        return {NS("YJIToolbarButton-Black-Normal.png"), NS("YJIToolbarButton-Black-Highlighted.png")};
    }
}

void YJIToolbarButton::setUp(UIImage* normalBackground, UIImage* highlightedBackground) {
    const NSInteger cap = leftImageStretchCapForBackgroundType(YJIToolbarButtonBackgroundTypeBlack);
    titleLabel()->setFont(UIFont::boldSystemFontOfSize(TitleFontSize).get());
    setTitleColor_forState(UIColor::whiteColor().get(), UIControlStateNormal);
    setTitleColor_forState(UIColor::lightGrayColor().get(), UIControlStateDisabled);
    setTitleShadowColor_forState(UIColor::colorWithWhite_alpha(0, 0.35).get(), UIControlStateNormal);
    titleLabel()->setShadowOffset(CGSizeMake(0, -1));
    // Insets of 1, 9, 0 and 9 points: the sides keep the title off the caps, and the top point
    // moves it down slightly.
    setContentEdgeInsets(UIEdgeInsetsMake(1, CGFloat(cap), 0, CGFloat(cap)));
    setNormalBackgroundImage(stretched(normalBackground, cap).get());
    setHighlightedBackgroundImage(stretched(highlightedBackground, cap).get());
}

void YJIToolbarButton::configureForBackgroundType(NSInteger type) {
    const YJIToolbarButtonImageNames names = imageNamesForBackgroundType(type);
    const NSInteger cap = leftImageStretchCapForBackgroundType(type);
    setContentEdgeInsets(UIEdgeInsetsMake(1, CGFloat(cap), 0, CGFloat(cap)));
    // The other types leave the disabled title colour alone, so a new button keeps the light gray
    // from setUp.
    if (type == YJIToolbarButtonBackgroundTypeBlue)
        setTitleColor_forState(UIColor::colorWithWhite_alpha(0.9, 1).get(), UIControlStateDisabled);
    // Type 0 has null names, which end as null images and so clear the black backgrounds given at
    // construction.
    setNormalBackgroundImage(stretched(UIImage::imageNamed(names.normal).get(), cap).get());
    setHighlightedBackgroundImage(stretched(UIImage::imageNamed(names.highlighted).get(), cap).get());
}

void YJIToolbarButton::setNormalBackgroundImage(UIImage* image) {
    setBackgroundImage_forState(image, UIControlStateNormal);
}

void YJIToolbarButton::setHighlightedBackgroundImage(UIImage* image) {
    setBackgroundImage_forState(image, UIControlStateHighlighted);
}

void YJIToolbarButton::setPossibleTitles(NSSet* titles) {
    // Measuring swaps titles in and out of the button, so it is skipped when nothing changes: the
    // same object, null for null, or another set with equal titles.
    if (_possibleTitles == titles || (_possibleTitles && titles && _possibleTitles->isEqual(titles)))
        return;
    // A copy, so a mutable set changed later by the caller cannot drift from the measured width.
    _possibleTitles = titles ? cast<NSSet>(titles->copy()) : nullptr;
    const CGRect frame = this->frame();
    // Held by reference because the loop below replaces the button's title.
    Ref<NSString> title = titleForState(UIControlStateNormal);
    // Measured afresh: the width of an earlier set would keep every title at least that wide.
    _maxWidth = 0;
    CGFloat widest = 0;
    if (_possibleTitles) {
        for (NSObject* possible : *_possibleTitles) {
            setTitle_forState(cast<NSString>(possible), UIControlStateNormal);
            // While _maxWidth is 0, sizeThatFits lets the natural width through. Natural widths of
            // 40, 55 and 45 give a widest of 55.
            sizeToFit();
            widest = std::max(widest, this->frame().size.width);
        }
    }
    // Stays 0 for a null or empty set, and the button then goes back to fitting its current title.
    _maxWidth = widest;
    setTitle_forState(title.get(), UIControlStateNormal);
    sizeToFit();
    // Puts the button back at its old origin; only the size may change.
    setFrame(CGRectMake(frame.origin.x, frame.origin.y, this->frame().size.width, this->frame().size.height));
}

CGSize YJIToolbarButton::sizeThatFits(CGSize size) {
    CGSize fitted = UIButton::sizeThatFits(size);
    // Replaces the width rather than raising it, so a current title longer than every possible one
    // does not widen the button.
    if (_possibleTitles && _maxWidth > 0)
        fitted.width = _maxWidth;
    return fitted;
}

void YJIToolbarButton::sizeToFit() {
    // Asks sizeThatFits for the size, which is how the stored width takes effect. Only the height
    // is overwritten afterwards.
    UIView::sizeToFit();
    CGRect frame = this->frame();
    frame.size.height = Height;
    setFrame(frame);
}
