/*
 * Keeps a button's subviews and its own drawing in step with the control state. The per-state
 * setters store a value and then run showState, which hands the values for the current state to
 * the label and image views; a new title or image also asks for layout. Layout then asks the
 * overridable rectangle methods for frames, and those measure the label's text and the current
 * image, so the label has to be filled before it is measured. The bezel and the badge are drawn by
 * the button itself, behind its subviews.
 */
#include "platform/UIKit/UIButton.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(UIButton, UIControl)

using vorn_uikit::uiColor;

namespace {

// Room a rounded-rect button keeps around its content when sized to fit.
constexpr CGFloat BezelPaddingX = 12, BezelPaddingY = 8;
// The opacity of the image a disabled button shows when it has none for that state.
constexpr CGFloat DisabledImageAlpha = 0.35;

}  // namespace

UIButton::UIButton(CGRect frame, UIButtonType type) : UIControl(frame), _type(type) {
    _backgroundView->setHidden(true);
    _titleLabel->setBackgroundColor(nullptr);
    _titleLabel->setLineBreakMode(NSLineBreakByTruncatingMiddle);
    // The order of adding is the stacking order: background at the back, then image and title,
    // with the glow last and on top.
    addSubview(_backgroundView.get());
    addSubview(_imageView.get());
    addSubview(_titleLabel.get());
    // Keeps touches on the button while the glow lies over its middle.
    _touchGlow->setUserInteractionEnabled(false);
    _touchGlow->setBackgroundColor(UIColor::colorWithWhite_alpha(1, 0.6).get());
    // Half the side as the radius turns the 40 point square into a circle.
    _touchGlow->layer()->setCornerRadius(TouchGlowSize / 2);
    addSubview(_touchGlow.get());
    using namespace vorn_uikit;
    if (type == UIButtonTypeRoundedRect) {
        _titleLabel->setFont(UIFont::boldSystemFontOfSize(15).get());
        _titleColors.set(UIControlStateNormal, uiColor(NeutralPalette::ButtonTitle));
        _titleColors.set(UIControlStateHighlighted, uiColor(NeutralPalette::Tint));
        _titleColors.set(UIControlStateDisabled, uiColor(NeutralPalette::TextDisabled));
    } else {
        _titleLabel->setFont(UIFont::systemFontOfSize(UIFont::buttonFontSize()).get());
        _titleColors.set(UIControlStateNormal, UIColor::whiteColor());
    }
    if (type == UIButtonTypeDetailDisclosure)
        _showsTouchWhenHighlighted = true;
    // Applies the defaults set above. It also hides the label, which has no title yet, and the
    // glow, which would otherwise show from the start.
    showState();
}

Ref<UIButton> UIButton::buttonWithType(UIButtonType type) {
    // Only the detail disclosure starts with a size; the other types start empty and need a frame
    // or sizeToFit.
    const CGFloat side = type == UIButtonTypeDetailDisclosure ? DetailDisclosureSize : 0;
    return make<UIButton>(CGRectMake(0, 0, side, side), type);
}

void UIButton::setTitle_forState(NSString* title, NSUInteger state) {
    // The copy keeps a mutable string that the caller changes later from changing the title. Null
    // takes away the state's own title.
    _titles.set(state, title ? cast<NSString>(title->copy()) : nullptr);
    contentChanged();
}

void UIButton::setTitleColor_forState(UIColor* color, NSUInteger state) {
    _titleColors.set(state, color);
    showState();
}

void UIButton::setTitleShadowColor_forState(UIColor* color, NSUInteger state) {
    _titleShadowColors.set(state, color);
    showState();
}

void UIButton::setImage_forState(UIImage* image, NSUInteger state) {
    _images.set(state, image);
    contentChanged();
}

void UIButton::setBackgroundImage_forState(UIImage* image, NSUInteger state) {
    // No layout is asked for, because the background's frame follows from the bounds and not from
    // the image.
    _backgroundImages.set(state, image);
    showState();
}

void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
    _contentEdgeInsets = insets;
    setNeedsLayout();
}

void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
    _titleEdgeInsets = insets;
    setNeedsLayout();
}

void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
    _imageEdgeInsets = insets;
    setNeedsLayout();
}

void UIButton::setShowsTouchWhenHighlighted(bool shows) {
    _showsTouchWhenHighlighted = shows;
    showState();
}

void UIButton::setReversesTitleShadowWhenHighlighted(bool reverses) {
    if (_reversesTitleShadowWhenHighlighted == reverses)
        return;
    _reversesTitleShadowWhenHighlighted = reverses;
    showState();
}

// The bezel is drawn from the highlighted and enabled flags, so a change of state needs a redraw
// as well as new values in the subviews.
void UIButton::controlStateDidChange() {
    showState();
    setNeedsDisplay();
}

void UIButton::contentChanged() {
    showState();
    setNeedsLayout();
}

// Hands the state's values to the subviews.
void UIButton::showState() {
    const NSUInteger state = this->state();
    Ref<NSString> title = _titles.get(state);
    _titleLabel->setText(title.get());
    _titleLabel->setHidden(!title);
    // With no colour for the state or for the normal state, the label keeps the colour it has.
    if (Ref<UIColor> color = _titleColors.get(state))
        _titleLabel->setTextColor(color.get());
    _titleLabel->setShadowColor(_titleShadowColors.get(state).get());
    // The shadow lies one point above the title, or one point below it while highlighted and
    // reversing.
    const bool reversed = _reversesTitleShadowWhenHighlighted && isHighlighted();
    _titleLabel->setShadowOffset(CGSizeMake(0, reversed ? 1 : -1));
    Ref<UIImage> image = _images.get(state);
    // Compared before the view takes the new image: another image may have another size, which
    // moves both image and title.
    if (image != _imageView->image())
        setNeedsLayout();
    _imageView->setImage(image.get());
    // A disabled button that has no image of its own for the state shows its image faded, so that
    // a person sees it is out of use rather than pressing it for nothing.
    _imageView->setAlpha(!isEnabled() && !_images.own(state) ? DisabledImageAlpha : 1);
    Ref<UIImage> background = _backgroundImages.get(state);
    _backgroundView->setImage(background.get());
    _backgroundView->setHidden(!background);
    _touchGlow->setHidden(!(_showsTouchWhenHighlighted && isHighlighted()));
}

CGRect UIButton::backgroundRectForBounds(CGRect bounds) {
    return bounds;
}

CGRect UIButton::contentRectForBounds(CGRect bounds) {
    return UIEdgeInsetsInsetRect(bounds, _contentEdgeInsets);
}

// The title's natural size with its width cut to the room given; the height is not cut. A title 80
// wide gets 50 in a room of 50, and 0 when the image leaves less than nothing.
CGSize UIButton::titleSize(CGFloat width) {
    if (!_titleLabel->text())
        return CGSizeZero;
    const CGSize natural = _titleLabel->sizeThatFits(CGSizeMake(0, 0));
    return CGSizeMake(std::min(natural.width, std::max<CGFloat>(0, width)), natural.height);
}

// Image and title stand side by side, centred together in the content rectangle.
CGRect UIButton::titleRectForContentRect(CGRect contentRect) {
    const CGRect room = UIEdgeInsetsInsetRect(contentRect, _titleEdgeInsets);
    Ref<UIImage> image = currentImage();
    const CGFloat imageWidth = image ? image->size().width : 0;
    const CGSize title = titleSize(room.size.width - imageWidth);
    // The pair's left edge, on a whole point. In a room 200 wide at 0, a 20 wide image and a 30
    // wide title give (200 - 50) / 2 = 75, so the image covers 75 to 95 and the title starts at
    // 95. The image method works out the same edge, so the two meet as long as their insets are
    // equal.
    const CGFloat left = std::floor(room.origin.x + (room.size.width - imageWidth - title.width) / 2);
    return CGRectMake(left + imageWidth, std::floor(room.origin.y + (room.size.height - title.height) / 2), title.width,
                      title.height);
}

CGRect UIButton::imageRectForContentRect(CGRect contentRect) {
    Ref<UIImage> image = currentImage();
    if (!image)
        return CGRectZero;
    const CGRect room = UIEdgeInsetsInsetRect(contentRect, _imageEdgeInsets);
    const CGSize size = image->size();
    // The image is never shrunk, only the title gives way. An image 20 wide in a room of 10 leaves
    // the title no width and stands out 5 points on either side.
    const CGFloat titleWidth = titleSize(room.size.width - size.width).width;
    return CGRectMake(std::floor(room.origin.x + (room.size.width - size.width - titleWidth) / 2),
                      std::floor(room.origin.y + (room.size.height - size.height) / 2), size.width, size.height);
}

CGSize UIButton::sizeThatFits(CGSize) {
    if (_type == UIButtonTypeDetailDisclosure)
        return CGSizeMake(DetailDisclosureSize, DetailDisclosureSize);
    Ref<UIImage> image = currentImage();
    const CGSize imageSize = image ? image->size() : CGSizeZero;
    // Unlimited width, so the title counts in full. The size asked for is ignored, and title and
    // image insets are not counted.
    const CGSize title = titleSize(std::numeric_limits<CGFloat>::infinity());
    CGSize size = CGSizeMake(imageSize.width + title.width + _contentEdgeInsets.left + _contentEdgeInsets.right,
                             std::max(imageSize.height, title.height) + _contentEdgeInsets.top + _contentEdgeInsets.bottom);
    if (_type == UIButtonTypeRoundedRect) {
        // Room on both sides: a title of 40 by 18 without image or insets makes a button of 64 by
        // 34.
        size.width += 2 * BezelPaddingX;
        size.height += 2 * BezelPaddingY;
    }
    if (Ref<UIImage> background = currentBackgroundImage()) {
        // The background image sets a least size and adds nothing: with one of 100 by 30, those 64
        // by 34 become 100 by 34.
        size.width = std::max(size.width, background->size().width);
        size.height = std::max(size.height, background->size().height);
    }
    return size;
}

void UIButton::layoutSubviews() {
    const CGRect bounds = this->bounds();
    _backgroundView->setFrame(backgroundRectForBounds(bounds));
    const CGRect content = contentRectForBounds(bounds);
    _imageView->setFrame(imageRectForContentRect(content));
    _titleLabel->setFrame(titleRectForContentRect(content));
    // Centred on the bounds, not the content, and free to reach past them: on a 22 point badge it
    // runs from -9 to 31.
    _touchGlow->setFrame(CGRectMake(CGRectGetMidX(bounds) - TouchGlowSize / 2, CGRectGetMidY(bounds) - TouchGlowSize / 2,
                                    TouchGlowSize, TouchGlowSize));
}

void UIButton::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    // A background image takes the bezel's place. The half point inset leaves room for a one point
    // line centred on the edge.
    if (_type == UIButtonTypeRoundedRect && !currentBackgroundImage())
        vorn_uikit::drawBezel(c, CGRectInset(bounds, 0.5, 0.5), BezelCornerRadius, isHighlighted(), isEnabled());
    if (_type == UIButtonTypeDetailDisclosure) {
        // The badge stays square and centred and shrinks with the button but never grows past 22
        // points: bounds of 100 by 16 give a side of 16 at x 42.
        const CGFloat side = std::min({bounds.size.width, bounds.size.height, DetailDisclosureSize});
        vorn_uikit::drawDetailDisclosure(
            c, CGRectMake(CGRectGetMidX(bounds) - side / 2, CGRectGetMidY(bounds) - side / 2, side, side), false);
    }
}
