/*
 * Draws a fixed-size on/off switch from a tinted track and a round thumb, both placed by
 * showThumbAt from one position between 0 (off) and 1 (on). A touch either drags the thumb or, if
 * it barely moves, counts as a tap; the end of tracking settles the state and reports a change.
 */
#include "platform/UIKit/UISwitch.h"

#include <algorithm>
#include <cmath>

#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(UISwitch, UIControl)

using vorn_uikit::uiColor;

UISwitch::UISwitch(CGRect frame) : UIControl(CGRectMake(frame.origin.x, frame.origin.y, Width, Height)) {
    using namespace vorn_uikit;
    setBackgroundColor(uiColor(NeutralPalette::Track).get());
    layer()->setCornerRadius(Height / 2);
    // The parts ignore touches so that the switch itself receives them.
    for (UIView* part : {_onTrack.get(), _thumb.get()}) {
        part->setUserInteractionEnabled(false);
        part->layer()->setCornerRadius(Height / 2);
        addSubview(part);
    }
    _onTrack->setBackgroundColor(uiColor(NeutralPalette::Tint).get());
    _thumb->setBackgroundColor(uiColor(NeutralPalette::Thumb).get());
    _thumb->layer()->setBorderWidth(1);
    _thumb->layer()->setBorderColor(uiColor(NeutralPalette::Edge)->CGColor());
    showThumbAt(0);
}

void UISwitch::setFrame(CGRect frame) {
    UIControl::setFrame(CGRectMake(frame.origin.x, frame.origin.y, Width, Height));
}

void UISwitch::setOn_animated(bool on, bool animated) {
    _on = on;
    const CGFloat target = on ? 1 : 0;
    // Outside a window there is nothing to see, so the thumb moves at once.
    if (animated && window())
        UIView::animateWithDuration_animations(SlideDuration, [&] { showThumbAt(target); });
    else
        showThumbAt(target);
}

void UISwitch::showThumbAt(CGFloat position) {
    _thumbPosition = std::clamp<CGFloat>(position, 0, 1);
    const CGFloat x = std::round(_thumbPosition * (Width - Height));
    _thumb->setFrame(CGRectMake(x, 0, Height, Height));
    // The tint ends at the thumb's right edge, so at position 0 the thumb covers it.
    _onTrack->setFrame(CGRectMake(0, 0, x + Height, Height));
}

void UISwitch::layoutSubviews() {
    showThumbAt(_thumbPosition);
}

void UISwitch::controlStateDidChange() {
    setAlpha(isEnabled() ? 1 : 0.5);
    using namespace vorn_uikit;
    _thumb->setBackgroundColor(uiColor(isHighlighted() ? NeutralPalette::FacePressed : NeutralPalette::Thumb).get());
}

bool UISwitch::beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent*) {
    _touchStartX = touch->locationInView(this).x;
    _thumbStart = _thumbPosition;
    _dragging = false;
    return true;
}

bool UISwitch::continueTrackingWithTouch_withEvent(UITouch* touch, UIEvent*) {
    const CGFloat dx = touch->locationInView(this).x - _touchStartX;
    if (!_dragging && std::fabs(dx) < DragThreshold)
        return true;
    _dragging = true;
    // Measured from where the touch began, so clamping at an end loses no distance.
    showThumbAt(_thumbStart + dx / (Width - Height));
    return true;
}

void UISwitch::endTrackingWithTouch_withEvent(UITouch*, UIEvent*) {
    const bool was = _on;
    // A drag settles on the nearer side, with 0.5 counting as on; a tap flips the state.
    const bool on = _dragging ? _thumbPosition >= 0.5 : !_on;
    setOn_animated(on, true);
    if (on != was)
        valueChangedByTouch();
}

// Slides the thumb back to the unchanged state and reports nothing.
void UISwitch::cancelTrackingWithEvent(UIEvent*) {
    setOn_animated(_on, true);
}
