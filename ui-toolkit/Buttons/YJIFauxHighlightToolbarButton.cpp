/*
 * Draws a glow over a button for as long as a touch is tracked. The glow view is created when
 * tracking begins, hidden and shown as the finger crosses the bounds, and dropped when tracking
 * ends or is cancelled. The title button adds only a different placing of title and image.
 */
#include "ui-toolkit/Buttons/YJIFauxHighlightToolbarButton.h"

#include <cmath>

#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(YJIFauxHighlightToolbarButton, UIButton)
VORN_DEFINE_CLASS(YJIToolbarTitleButton, YJIFauxHighlightToolbarButton)

bool YJIFauxHighlightToolbarButton::beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) {
    _touchesInside = true;
    // Clears a glow left from an earlier touch, so there is at most one in the button.
    removeGlow();
    Ref<UIImage> glow = UIImage::imageNamed(NS("YJIToolbarButtonFauxHighlight.png"));
    _highlightView = make<UIImageView>(glow.get());
    const CGSize size = glow ? glow->size() : CGSizeZero;
    const CGRect b = bounds();
    // Both halves are rounded down so the glow sits on whole points. In a button 45 wide, a glow
    // 31 wide starts at 22 - 15 = 7.
    _highlightView->setFrame(CGRectMake(std::floor(CGRectGetMidX(b)) - std::floor(size.width / 2),
                                        std::floor(CGRectGetMidY(b)) - std::floor(size.height / 2), size.width,
                                        size.height));
    addSubview(_highlightView.get());
    return UIButton::beginTrackingWithTouch_withEvent(touch, event);
}

bool YJIFauxHighlightToolbarButton::continueTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) {
    const bool inside = CGRectContainsPoint(bounds(), touch->locationInView(this));
    // The view is touched only when the finger crosses the edge, not on every move.
    if (inside != _touchesInside) {
        _touchesInside = inside;
        if (_highlightView)
            _highlightView->setHidden(!inside);
    }
    return UIButton::continueTrackingWithTouch_withEvent(touch, event);
}

void YJIFauxHighlightToolbarButton::endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) {
    UIButton::endTrackingWithTouch_withEvent(touch, event);
    removeGlow();
}

void YJIFauxHighlightToolbarButton::cancelTrackingWithEvent(UIEvent* event) {
    UIButton::cancelTrackingWithEvent(event);
    removeGlow();
}

void YJIFauxHighlightToolbarButton::removeGlow() {
    // May be called with no glow showing. Clearing the reference makes highlightView() answer null
    // between touches.
    if (_highlightView)
        _highlightView->removeFromSuperview();
    _highlightView = nullptr;
}

CGRect YJIToolbarTitleButton::titleRectForContentRect(CGRect contentRect) {
    CGRect title = UIButton::titleRectForContentRect(contentRect);
    // Only x changes; the platform's width and vertical place are kept.
    title.origin.x = CGRectGetMinX(contentRect);
    return title;
}

CGRect YJIToolbarTitleButton::imageRectForContentRect(CGRect contentRect) {
    CGRect image = UIButton::imageRectForContentRect(contentRect);
    // Flush with the right edge: in content from 0 to 100, an image 20 wide starts at 80.
    image.origin.x = CGRectGetMaxX(contentRect) - image.size.width;
    return image;
}
