/*
 * Follows a press on one menu icon from touch to release. The constructor attaches a long-press
 * recognizer with this view as target and delegate; the recognizer first asks whether it may
 * begin, then reports each phase to one handler. The handler keeps the shared press state in the
 * controller (active view, finger offset, hysteresis flag), passes the phase to the item's
 * delegate and shows or hides the tooltip. Controller state is set before the delegate hears a
 * phase and cleared only after it has heard the last one.
 */
#include "ui-toolkit/IconMenu/YJIIconMenuItemView.h"

#include <cmath>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UILongPressGestureRecognizer.h"
#include "ui-toolkit/IconMenu/YJIIconMenuController.h"

VORN_DEFINE_CLASS(YJIIconMenuItemView, UIImageView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool iconMenuItemViewRegistered = [] {
    // The name must match the one given to the recognizer in the constructor, which finds the
    // handler by it.
    return registerMethod<&YJIIconMenuItemView::handleQuickPressGesture>(YJIIconMenuItemView::classObject(),
                                                                         "handleQuickPressGesture:");
}();
VORN_LOAD_TIME_REGISTRATION_END

YJIIconMenuItemView::YJIIconMenuItemView(CGRect frame, YJIIconMenuController* controller)
    : UIImageView(frame), _controller(controller) {
    // An image view ignores touches by default, so without this the recognizer would get none.
    setUserInteractionEnabled(true);
    setContentMode(UIViewContentModeCenter);
    setAlpha(0.9);
    Ref<UILongPressGestureRecognizer> press = make<UILongPressGestureRecognizer>(this, "handleQuickPressGesture:");
    press->minimumPressDuration = QuickPressDuration;
    press->delegate = this;
    addGestureRecognizer(press.get());
    _quickPressGR = press.get();
}

void YJIIconMenuItemView::setMenuItem(YJIIconMenuItem* item) {
    _menuItem = item;
    setImage(item ? item->image() : nullptr);
}

bool YJIIconMenuItemView::gestureRecognizerShouldBegin(UIGestureRecognizer*) {
    // The tracking check turns away a second finger while another item is pressed. The handler
    // uses the controller without a null check and relies on this test.
    return _controller && _controller->isUserInteractionEnabled() && !_controller->isTracking();
}

void YJIIconMenuItemView::sendDelegateWillHandleGesture(UIGestureRecognizer* recognizer) {
    if (_menuItem && _menuItem->delegate())
        _menuItem->delegate()->handleGesture_forIconMenuItem(recognizer, _menuItem.get());
}

void YJIIconMenuItemView::handleQuickPressGesture(UIGestureRecognizer* recognizer) {
    // A delegate may rebuild the menu while it hears a phase, which drops the item views; this
    // reference keeps the view alive for the steps that follow.
    Ref<YJIIconMenuItemView> hold = this;
    switch (recognizer->state()) {
        case UIGestureRecognizerStateBegan: {
            _firstTouchPoint = recognizer->locationInView(this);
            // The centre is in the superview's coordinates, so the touch is converted there first.
            // With the centre at 100,16, a touch at 104,16 gives the offset 4,0.
            const CGPoint inMenu = convertPoint_toView(_firstTouchPoint, superview());
            _controller->setFingerOffset(CGPointMake(inMenu.x - center().x, inMenu.y - center().y));
            _controller->setOvercameHysteresis(false);
            _controller->setActiveIMIView(this);
            sendDelegateWillHandleGesture(recognizer);
            showTooltip();
            break;
        }
        case UIGestureRecognizerStateChanged: {
            // Once set, the flag stays set for the rest of the press, even if the finger slides
            // back.
            if (!_controller->overcameHysteresis() && _menuItem) {
                const CGPoint now = recognizer->locationInView(this);
                const CGFloat moved = std::hypot(now.x - _firstTouchPoint.x, now.y - _firstTouchPoint.y);
                // Strictly more: at a distance of 10, a slide of 6 across and 8 down measures
                // exactly 10 and does not count.
                if (moved > _menuItem->hysteresisDistance())
                    _controller->setOvercameHysteresis(true);
            }
            sendDelegateWillHandleGesture(recognizer);
            break;
        }
        case UIGestureRecognizerStateEnded:
        case UIGestureRecognizerStateCancelled:
            // The delegate goes first, while the active view and the flag still describe the
            // press.
            sendDelegateWillHandleGesture(recognizer);
            hideTooltip();
            _controller->setActiveIMIView(nullptr);
            _controller->setOvercameHysteresis(false);
            break;
        default:
            break;
    }
}

void YJIIconMenuItemView::showTooltip() {
    NSString* tooltip = _menuItem ? _menuItem->tooltip() : nullptr;
    if (!tooltip || tooltip->length() == 0)
        return;
    if (!_textOverlay)
        _textOverlay = make<YJIOverlayView>(CGRectZero);
    _textOverlay->setText(tooltip);
    // The tooltip goes into the view that holds the strip, not the strip itself, since it floats
    // above the strip's top edge.
    UIView* target = superview() ? superview()->superview() : nullptr;
    if (!target)
        return;
    const CGRect inTarget = convertRect_toView(bounds(), target);
    _textOverlay->centerAbovePoint_withinBounds(CGPointMake(CGRectGetMidX(inTarget), CGRectGetMinY(inTarget) - TooltipLift),
                                                target->bounds());
    _textOverlay->displayInView(target);
}

void YJIIconMenuItemView::hideTooltip() {
    if (_textOverlay)
        _textOverlay->hide();
}
