/*
 * Lays out a short message, sizes a panel around it, places the panel and shows it in a view, with
 * a timer that fades a temporary one out. The class operations all drive one shared overlay in the
 * same order: content, interval, placement, display. Placement has to follow content because it
 * reads suggestedSize, which is cached until the text or image changes. Showing and hiding meet in
 * _shouldHide and _overlayTimer, which the end of a fade-out checks before it takes the panel out
 * of its view.
 */
#include "ui-toolkit/Overlay/YJIOverlayView.h"

#include <cmath>

#include "platform/CoreText/CTFont.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIScreen.h"
#include "ui-toolkit/Drawing/StretchedImageStrip.h"
#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"
#include "ui-library/TextLayout/YJICreateTransformedAttributedString.h"

VORN_DEFINE_CLASS(YJIOverlayView, UIView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool overlayOperationsRegistered = [] {
    // The name must match the string that hideAnimated gives to setAnimationDidStopSelector,
    // colons included, since the end of the fade is delivered by that name.
    return registerMethod<&YJIOverlayView::_hideOverlayEffectDidStop_finished_context>(
        YJIOverlayView::classObject(), "_hideOverlayEffectDidStop:finished:context:");
}();
VORN_LOAD_TIME_REGISTRATION_END

YJIOverlayView::YJIOverlayView(CGRect frame) : UIView(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
    resetDefaults();
}

YJIOverlayView::~YJIOverlayView() { invalidateOverlayTimer(); }

YJIOverlayView* YJIOverlayView::sharedTemporaryOverlay() {
    static YJIOverlayView* shared = make<YJIOverlayView>(CGRectMake(300, 100, 200, 26)).leakRef();
    return shared;
}

UIImage* YJIOverlayView::backgroundImage() {
    // Made once for the screen's scale, which only tests change.
    static Ref<UIImage>* image = new Ref<UIImage>;
    static CGFloat madeAtScale = 0;
    const CGFloat scale = UIScreen::mainScreen()->scale();
    // If the image is not found the pointer stays null, so the next call looks it up again. The
    // caps of 7 keep the corners from being stretched.
    if (!*image || madeAtScale != scale) {
        Ref<UIImage> plain = UIImage::imageNamed(NS("YJIOverlayBackground.png"));
        *image = plain ? plain->stretchableImageWithLeftCapWidth_topCapHeight(7, 7) : nullptr;
        madeAtScale = scale;
    }
    return image->get();
}

namespace {

// The shared overlay with the text and no image, its interval taken from a non-zero one.
YJIOverlayView* preparedSharedOverlay(NSString* string, NSTimeInterval interval) {
    // The overlay keeps its state between messages, so an image left from an earlier use must be
    // cleared before the size is worked out. An interval of 0 keeps the last one set: after a
    // message with 3, the next with 0 also stays for 3 seconds.
    YJIOverlayView* overlay = YJIOverlayView::sharedTemporaryOverlay();
    overlay->setText(string);
    overlay->setImage(nullptr);
    if (interval != 0)
        overlay->setMessageDisplayInterval(interval);
    return overlay;
}

}  // namespace

void YJIOverlayView::displayTemporaryOverlayInView_withString_avoidingTouchPoint(UIView* view, NSString* string,
                                                                                 CGPoint point) {
    YJIOverlayView* overlay = preparedSharedOverlay(string, 0);
    // A point of exactly (0, 0) counts as no touch to avoid, and the panel goes to the top centre.
    if (point.x != 0 || point.y != 0)
        overlay->avoidTouchPoint_withinBounds(point, view->bounds());
    else
        overlay->useAlignment_withinBounds(YJIOverlayViewAlignmentTop, view->bounds());
    overlay->displayTemporarilyInView(view);
}

void YJIOverlayView::displayTemporaryOverlayInView_withString_centeredAtPoint_displayInterval(
    UIView* view, NSString* string, CGPoint point, NSTimeInterval interval) {
    YJIOverlayView* overlay = preparedSharedOverlay(string, interval);
    overlay->centerAtPoint_withOffset_withinBounds(point, CGPointZero, view->bounds());
    overlay->displayTemporarilyInView(view);
}

void YJIOverlayView::displayTemporaryOverlayInView_withString_centeredAbovePoint_displayInterval(
    UIView* view, NSString* string, CGPoint point, NSTimeInterval interval) {
    YJIOverlayView* overlay = preparedSharedOverlay(string, interval);
    overlay->centerAbovePoint_withinBounds(point, view->bounds());
    overlay->displayTemporarilyInView(view);
}

void YJIOverlayView::displayTemporaryOverlayInView_withString_positionedForGestureRecognizer_displayInterval(
    UIView* view, NSString* string, UIGestureRecognizer* recognizer, NSTimeInterval interval) {
    YJIOverlayView* overlay = preparedSharedOverlay(string, interval);
    overlay->centerAtPositionForGestureRecognizer_inView(recognizer, view);
    overlay->displayTemporarilyInView(view);
}

void YJIOverlayView::displayTemporaryOverlayInView_withString_alignment_displayInterval(UIView* view, NSString* string,
                                                                                       NSInteger alignment,
                                                                                       NSTimeInterval interval) {
    YJIOverlayView* overlay = preparedSharedOverlay(string, interval);
    overlay->useAlignment_withinBounds(alignment, view->bounds());
    overlay->displayTemporarilyInView(view);
}

void YJIOverlayView::resetDefaults() {
    _borderSize = CGSizeMake(DefaultBorder, DefaultBorder);
    _messageDisplayInterval = DefaultDisplayInterval;
    // The border is part of the cached size, so the size must be worked out again after the border
    // is reset.
    _cachedSuggestedSize = CGSizeZero;
}

namespace {

// The overlay's own look for its text: white, in the overlay's font. Made once: finding a font by
// name costs more than laying a short message out.
NSDictionary* defaultTextAttributes() {
    static NSDictionary* const attributes =
        NSDictionary::dictionaryWithPairs(
            {{kCTForegroundColorAttributeName, UIColor::whiteColor()->CGColor()},
             {kCTFontAttributeName, CTFontCreateWithName(NS("Helvetica"), YJIOverlayView::TextFontSize, nullptr)}})
            .leakRef();
    return attributes;
}

}  // namespace

// Styles a mutable copy over its whole length and hands it to setAttributedText, which renews the
// layout and clears the cached size. Text that already has this look compares equal there, and its
// layout is kept.
void YJIOverlayView::applyDefaultTextAttributes() {
    if (!_attributedText)
        return;
    Ref<NSMutableAttributedString> styled = make<NSMutableAttributedString>(_attributedText.get());
    const NSRange whole = NSMakeRange(0, styled->length());
    NSDictionary* attributes = defaultTextAttributes();
    setAttribute_value_inRange(styled.get(), kCTForegroundColorAttributeName, attributes->objectForKey(kCTForegroundColorAttributeName),
                    whole);
    setAttribute_value_inRange(styled.get(), kCTFontAttributeName, attributes->objectForKey(kCTFontAttributeName), whole);
    setAttributedText(styled.get());
}

void YJIOverlayView::setText(NSString* text) {
    if (!text)
        return;
    // The plain text in the default attributes at once: one layout, not one for the plain text
    // and another for the styled.
    Ref<NSAttributedString> styled = make<NSAttributedString>(text, defaultTextAttributes());
    setAttributedText(styled.get());
}

Ref<NSString> YJIOverlayView::text() const { return _attributedText ? _attributedText->string() : nullptr; }

void YJIOverlayView::setAttributedText(NSAttributedString* text) {
    // The pointer test also covers null replacing null; isEqual is asked only when both texts
    // exist.
    if (_attributedText == text || (_attributedText && text && _attributedText->isEqual(text)))
        return;
    // A copy of immutable text is the text itself: only a mutable one is copied.
    _attributedText = text ? cast<NSAttributedString>(text->copy()) : nullptr;
    // Dropped before the new layout is made, so that null text leaves no old layout to measure or
    // draw.
    _textLayout = nullptr;
    if (_attributedText) {
        // The layout is made from the transformed string when there is one and from the text
        // itself otherwise; _attributedText keeps the untransformed text for callers. The very
        // large constraint keeps an ordinary message from wrapping.
        Ref<NSAttributedString> display = YJICreateTransformedAttributedString(_attributedText.get(), nullptr);
        _textLayout = YJITextLayout::initWithAttributedString_constraints(
            display ? display.get() : _attributedText.get(), CGSizeMake(LayoutConstraint, LayoutConstraint));
    }
    _cachedSuggestedSize = CGSizeZero;
    setNeedsDisplay();
}

void YJIOverlayView::setImage(UIImage* image) {
    _image = image;
    _cachedSuggestedSize = CGSizeZero;
    setNeedsDisplay();
}

void YJIOverlayView::setFrame(CGRect frame) {
    // Rounding happens in window coordinates, because a parent may itself stand on a fraction.
    // With the parent at window x 5.5, an origin of 10.3 is 15.8 in the window, rounds to 16 and
    // comes back as 10.5. Without a superview the origin is taken as given.
    if (UIView* parent = superview()) {
        CGPoint inWindow = parent->convertPoint_toView(frame.origin, nullptr);
        frame.origin = parent->convertPoint_fromView(CGPointMake(std::round(inWindow.x), std::round(inWindow.y)), nullptr);
    }
    // Compared before the base class stores the new frame, after which the sizes would be equal. A
    // mere move needs no redraw.
    if (!CGSizeEqualToSize(frame.size, this->frame().size))
        setNeedsDisplay();
    UIView::setFrame(frame);
}

CGSize YJIOverlayView::suggestedSize() {
    // A width of 0 marks the cache as empty.
    if (_cachedSuggestedSize.width != 0)
        return _cachedSuggestedSize;
    const CGSize text = _textLayout ? _textLayout->usedSize() : CGSizeZero;
    // Text of 50.2 by 18.4 with a border of 8 gives 66.2 by 34.4, rounded up to 67 by 35. An image
    // of 20 by 40 then adds 28 to the width, making 95, and as 40 is more than 35 the height
    // becomes 56.
    CGSize size = CGSizeMake(std::ceil(text.width + 2 * _borderSize.width), std::ceil(text.height + 2 * _borderSize.height));
    if (_image) {
        const CGSize image = _image->size();
        size.width += std::ceil(image.width + _borderSize.width);
        if (size.height < image.height)
            size.height = std::ceil(image.height + 2 * _borderSize.height);
    }
    _cachedSuggestedSize = size;
    return size;
}

void YJIOverlayView::useSuggestedSize() {
    CGRect bounds = this->bounds();
    bounds.size = suggestedSize();
    setBounds(bounds);
    // Changing the bounds resizes the view about its centre, which can leave the origin on a
    // fraction: going from 200 to 67 wide moves it by 66.5. Passing the frame through setFrame
    // puts it back on whole points of the window.
    setFrame(frame());
}

void YJIOverlayView::setIntegralFrameAt(CGFloat x, CGFloat y) {
    const CGSize size = suggestedSize();
    // CGRectIntegral moves the origin down and the far edge up, so the panel may come out a point
    // larger than suggested: x 126.5 with width 67 ends at 193.5 and becomes 126 to 194, which is
    // 68 wide.
    setFrame(CGRectIntegral(CGRectMake(x, y, size.width, size.height)));
}

void YJIOverlayView::useAlignment_withinBounds(NSInteger alignment, CGRect bounds) {
    const CGSize size = suggestedSize();
    const CGFloat x = CGRectGetMidX(bounds) - size.width / 2;
    // The top position is the default, so an alignment value other than middle or bottom also
    // lands here. In bounds of 320 by 480, a panel of 67 by 35 gets y 10 at the top, 222.5 in the
    // middle and 435 at the bottom.
    CGFloat y = CGRectGetMinY(bounds) + PlacementMargin;
    if (alignment == YJIOverlayViewAlignmentMiddle)
        y = CGRectGetMidY(bounds) - size.height / 2;
    else if (alignment == YJIOverlayViewAlignmentBottom)
        y = CGRectGetMaxY(bounds) - PlacementMargin - size.height;
    setIntegralFrameAt(x, y);
}

void YJIOverlayView::centerAtPoint_withOffset_withinBounds(CGPoint point, CGPoint offset, CGRect bounds) {
    const CGSize size = suggestedSize();
    // The point is centred across the panel but marks its bottom edge, as the full height is
    // subtracted. For the point (300, 50), a 67 by 35 panel and bounds 320 wide, x starts at 266.5
    // and y is 15. The right edge with its margin would reach 343.5, so x is pulled back to 243.
    CGFloat x = std::max(point.x + offset.x - size.width / 2, PlacementMargin);
    const CGFloat y = std::max(point.y + offset.y - size.height, PlacementMargin);
    if (x + size.width + PlacementMargin > CGRectGetMaxX(bounds))
        x = CGRectGetMaxX(bounds) - size.width - PlacementMargin;
    setIntegralFrameAt(x, y);
}

void YJIOverlayView::centerAbovePoint_withinBounds(CGPoint point, CGRect bounds) {
    // The offset is applied to the panel's bottom edge: for a point at y 200 and a height of 35
    // the top is at 200 - 80 - 35 = 85.
    centerAtPoint_withOffset_withinBounds(point, CGPointMake(0, -AbovePointOffset), bounds);
}

void YJIOverlayView::avoidTouchPoint_withinBounds(CGPoint point, CGRect bounds) {
    const CGSize size = suggestedSize();
    const CGRect upperLeft = CGRectMake(0, 0, bounds.size.width / 2, bounds.size.height / 2);
    // A touch in the upper left quarter sends the panel to the right side, and a touch elsewhere
    // leaves it on the left. In bounds 768 wide, a panel 67 wide goes to x 601 or to x 100.
    const CGFloat x = CGRectContainsPoint(upperLeft, point) ? bounds.size.width - AvoidanceSideInset - size.width
                                                            : AvoidanceSideInset;
    setFrame(CGRectMake(x, AvoidanceTop, size.width, size.height));
}

CGPoint YJIOverlayView::positionForTwoTouchGestureRecognizer_inView(UIGestureRecognizer* recognizer, UIView* view) {
    if (!recognizer || recognizer->numberOfTouches() < 2)
        return CGPointZero;
    return positionForTwoTouches(recognizer->locationOfTouch_inView(0, view), recognizer->locationOfTouch_inView(1, view));
}

CGPoint YJIOverlayView::positionForTwoTouches(CGPoint first, CGPoint second) {
    const CGPoint middle = CGPointMake((first.x + second.x) / 2, (first.y + second.y) / 2);
    // Past this test the touches are at least 20 apart across, so the length divided by below
    // cannot be 0.
    if (std::fabs(first.x - second.x) < TwoFingerThreshold)
        return middle;
    CGPoint v = CGPointMake(second.x - first.x, second.y - first.y);
    // The line has no direction of its own, so v is turned to point up or level whichever touch
    // came first. Each return below then picks the perpendicular that leads upward.
    if (v.y > 0)
        v = CGPointMake(-v.x, -v.y);
    const CGFloat length = std::hypot(v.x, v.y);
    const CGPoint u = CGPointMake(v.x / length * TwoFingerOffset, v.y / length * TwoFingerOffset);
    // Touches at (100, 300) and (200, 300) give u = (100, 0) and the point (150, 200), straight
    // above their middle. Touches at (100, 200) and (200, 300) are flipped to u = (-70.7, -70.7)
    // and take this branch, giving about (220.7, 179.3), up and to the right of the middle.
    if (u.x < 0)
        return CGPointMake(middle.x - u.y, middle.y + u.x);
    return CGPointMake(middle.x + u.y, middle.y - u.x);
}

// One finger puts the panel 80 above the touch, clear of the hand, while two use the point beside
// their line. No recognizer means no position to follow, so the panel goes to the middle.
void YJIOverlayView::centerAtPositionForGestureRecognizer_inView(UIGestureRecognizer* recognizer, UIView* view) {
    if (!recognizer)
        useAlignment_withinBounds(YJIOverlayViewAlignmentMiddle, view->bounds());
    else if (recognizer->numberOfTouches() == 1)
        centerAbovePoint_withinBounds(recognizer->locationInView(view), view->bounds());
    else
        centerAtPoint_withOffset_withinBounds(positionForTwoTouchGestureRecognizer_inView(recognizer, view),
                                              CGPointZero, view->bounds());
}

void YJIOverlayView::displayInView(UIView* view) {
    // Cleared before the animations are removed, because ending a running fade-out may call its
    // stop handler, which would take the panel out of the view if a hide were still wanted.
    _shouldHide = false;
    layer()->removeAllAnimations();
    if (superview() != view) {
        // Only a panel new to this view starts from transparent; one already shown stays at its
        // alpha and does not blink.
        setAlpha(0);
        view->addSubview(this);
    }
    UIView::beginAnimations_context(YJIOverlayAnimationName, nullptr);
    setAlpha(1);
    UIView::commitAnimations();
}

void YJIOverlayView::displayTemporarilyInView(UIView* view) {
    _shouldHide = false;
    // A pending timer means a temporary display is already up, so only its time starts over and no
    // new fade-in is run.
    if (_overlayTimer)
        invalidateOverlayTimer();
    else
        displayInView(view);
    // The timer holds no reference to the overlay; the overlay stops it when it goes away.
    _overlayTimer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(
        _messageDisplayInterval, false, [this](NSTimer* timer) { _temporaryOverlayTimerFired(timer); });
}

void YJIOverlayView::_temporaryOverlayTimerFired(NSTimer*) {
    // Keeps the overlay alive until hide returns, whatever is released on the way.
    Ref<YJIOverlayView> hold = this;
    // Cleared before the hide, as the stop handler leaves the panel in place while a timer is set.
    _overlayTimer = nullptr;
    hide();
}

void YJIOverlayView::invalidateOverlayTimer() {
    if (!_overlayTimer)
        return;
    _overlayTimer->invalidate();
    _overlayTimer = nullptr;
}

void YJIOverlayView::hideAnimated(bool animated) {
    if (!animated) {
        // The timer must go and the flag be set before the stop handler is called directly below,
        // for it removes the panel only when both hold.
        invalidateOverlayTimer();
        _shouldHide = true;
        setAlpha(0);
        _hideOverlayEffectDidStop_finished_context(YJIOverlayAnimationName, nullptr, nullptr);
        return;
    }
    // A hide is already under way or done, so a second fade is not started.
    if (_shouldHide)
        return;
    _shouldHide = true;
    UIView::beginAnimations_context(YJIOverlayAnimationName, nullptr);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector("_hideOverlayEffectDidStop:finished:context:");
    setAlpha(0);
    UIView::commitAnimations();
}

void YJIOverlayView::_hideOverlayEffectDidStop_finished_context(NSString*, NSNumber*, const void*) {
    // Looked at when the fade ends, not when it starts, because a new display may have come in
    // between. displayInView clears _shouldHide and a temporary display also sets a timer; either
    // one keeps the panel in its view.
    if (!_overlayTimer && _shouldHide)
        removeFromSuperview();
}

// The alpha property takes its end value as soon as an animation is set up, so this turns true
// when a fade-in begins and false when a fade-out begins.
bool YJIOverlayView::isVisible() const { return superview() && alpha() == 1; }

void YJIOverlayView::drawRect(CGRect) {
    // The whole panel is drawn whatever part was asked for, since the layout follows from the full
    // bounds.
    const CGRect bounds = this->bounds();
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (UIImage* background = backgroundImage()) {
        // Overlays are drawn once per message, each as wide as its text: the box is cut from one
        // strip made for their common height rather than stretched from its parts every time.
        static StretchedImageStrip* const strip = new StretchedImageStrip;
        strip->drawImageInRect(context, background, bounds, BackgroundAlpha);
    }
    const CGRect content = CGRectInset(bounds, _borderSize.width, _borderSize.height);
    CGRect textRect = content;
    if (_image) {
        const CGSize image = _image->size();
        // Centred on the content's height and floored to a whole point to keep the image sharp: in
        // a panel 56 high an image 40 high starts at y 8.
        _image->drawAtPoint(CGPointMake(CGRectGetMinX(content), std::floor(CGRectGetMidY(content) - image.height / 2)));
        // The text begins one border width after the image: with a border of 8 and an image 20
        // wide, at 8 + 20 + 8 = 36.
        textRect.origin.x += image.width + _borderSize.width;
        textRect.size.width -= image.width;
    }
    if (_attributedText && _attributedText->length() > 0 && _textLayout)
        _textLayout->drawFlippedInContext_bounds(context, textRect);
}
