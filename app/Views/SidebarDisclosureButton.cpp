/*
 * Turns touches into a pressed state and the pressed state into a look. Control events and
 * touchesBegan both end in setPressed, which picks the highlighted image and the touch glow from
 * the row's selection; drawRect adds the soft glow when the platform's glow is off. The action
 * names are registered with the class at load time and must match the strings the constructor
 * passes to addTarget.
 */
#include "app/Views/SidebarDisclosureButton.h"

#include "platform/Foundation/MessageSend.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UITableViewCell.h"

VORN_DEFINE_CLASS(SidebarDisclosureButton, UIButton)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool disclosureActionsRegistered =
    registerMethod<&SidebarDisclosureButton::SidebarDisclosureButton_touchDown>(
        SidebarDisclosureButton::classObject(), "SidebarDisclosureButton_touchDown:") &&
    registerMethod<&SidebarDisclosureButton::SidebarDisclosureButton_touchUp>(SidebarDisclosureButton::classObject(),
                                                                              "SidebarDisclosureButton_touchUp:");
VORN_LOAD_TIME_REGISTRATION_END

UIImage* SidebarDisclosureButton::normalImage() {
    // Loaded once and its reference given up on purpose, so the plain pointer handed out stays
    // valid.
    static UIImage* const image = UIImage::imageNamed(NS("SidebarDisclosureButton.png")).leakRef();
    return image;
}

UIImage* SidebarDisclosureButton::highlightedImage() {
    static UIImage* const image = UIImage::imageNamed(NS("SidebarDisclosureButtonHighlighted.png")).leakRef();
    return image;
}

UIImage* SidebarDisclosureButton::pressedGlowImage() {
    static UIImage* const image = UIImage::imageNamed(NS("SidebarDisclosureButtonPressedGlow.png")).leakRef();
    return image;
}

SidebarDisclosureButton::SidebarDisclosureButton(CGRect frame, NSUInteger options)
    : UIButton(frame, UIButtonTypeCustom), _options(options) {
    setImage_forState(normalImage(), UIControlStateNormal);
    // Both states start with the normal image; setPressed swaps the highlighted one when needed.
    setImage_forState(normalImage(), UIControlStateHighlighted);
    // Dragging back in presses the button again, since dragging out released it. The second group
    // holds the ways a touch can leave or end, so the button does not stay pressed.
    addTarget_action_forControlEvents(this, "SidebarDisclosureButton_touchDown:",
                                      UIControlEventTouchDown | UIControlEventTouchDragEnter);
    addTarget_action_forControlEvents(this, "SidebarDisclosureButton_touchUp:",
                                      UIControlEventTouchDragExit | UIControlEventTouchUpInside |
                                          UIControlEventTouchUpOutside | UIControlEventTouchCancel);
}

void SidebarDisclosureButton::SidebarDisclosureButton_touchDown(NSObject*) { setPressed(true); }
void SidebarDisclosureButton::SidebarDisclosureButton_touchUp(NSObject*) { setPressed(false); }

void SidebarDisclosureButton::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    // The base class goes first. If its touch-down action has already pressed the button, the
    // setPressed below returns at once.
    UIButton::touchesBegan_withEvent(touches, event);
    setPressed(true);
    // The glow shows at once, not at the end of the touch's turn of the run loop.
    CATransaction::flush();
}

void SidebarDisclosureButton::setPressed(bool pressed) {
    if (_pressed == pressed)
        return;
    _pressed = pressed;
    // Only the direct superview is looked at, so a button placed deeper in a cell is treated as
    // outside a selected row.
    auto* cell = cast<UITableViewCell>(superview());
    // The selection is read at the moment of pressing. On release this is false, which puts the
    // normal image back and turns the platform's glow off.
    const bool inSelectedRow = pressed && cell && cell->isSelected();
    setImage_forState(inSelectedRow ? highlightedImage() : normalImage(), UIControlStateHighlighted);
    setShowsTouchWhenHighlighted(inSelectedRow);
    setNeedsDisplay();
}

void SidebarDisclosureButton::drawRect(CGRect rect) {
    // The touch-glow flag also tells which look was chosen: off while pressed means no selected
    // row. The soft glow must be painted before the base class draws, or it would cover what that
    // draws.
    if (_pressed && !showsTouchWhenHighlighted())
        if (UIImage* glow = pressedGlowImage())
            glow->drawInRect(bounds());
    UIButton::drawRect(rect);
}

bool SidebarDisclosureButton::pointInside_withEvent(CGPoint point, UIEvent* event) {
    if (!(_options & SidebarDisclosureButtonOptionWidenTouchArea))
        return UIButton::pointInside_withEvent(point, event);
    CGRect area = bounds();
    // Moving the origin left and widening by the same amount keeps the right edge in place: a
    // width of 30 gives -15 to 30.
    area.origin.x -= area.size.width / 2;
    area.size.width += area.size.width / 2;
    return CGRectContainsPoint(area, point);
}
