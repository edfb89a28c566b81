/*
 * Swaps the button's images as a finger presses it, leaves it, returns or lifts. The button is the
 * target of its own control events, and these, like touchesBegan, all end in setPressed, which
 * changes images only when the pressed state really changes.
 */
#include "app/Classes/Editors/ClearAccessoryButton.h"

#include "app/UIKit-Extensions/UIView+VornExtensions.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"

VORN_DEFINE_CLASS(ClearAccessoryButton, UIButton)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool clearAccessoryButtonActionsRegistered =
    registerMethod<&ClearAccessoryButton::touchDown>(ClearAccessoryButton::classObject(),
                                                     "ClearAccessoryButton_touchDown") &&
    registerMethod<&ClearAccessoryButton::touchUp>(ClearAccessoryButton::classObject(), "ClearAccessoryButton_touchUp");
VORN_LOAD_TIME_REGISTRATION_END

ClearAccessoryButton::ClearAccessoryButton(CGRect frame) : UIButton(frame) {
    setImage_forState(UIImage::imageNamed(NS("GrayX.png")).get(), UIControlStateNormal);
    setImage_forState(UIImage::imageNamed(NS("WhiteX.png")).get(), UIControlStateHighlighted);
    // Dragging back onto the button counts as a new press, just as dragging off it below counts as
    // a release.
    addTarget_action_forControlEvents(this, "ClearAccessoryButton_touchDown",
                                      UIControlEventTouchDown | UIControlEventTouchDragEnter);
    addTarget_action_forControlEvents(this, "ClearAccessoryButton_touchUp",
                                      UIControlEventTouchDragExit | UIControlEventTouchUpInside |
                                          UIControlEventTouchUpOutside | UIControlEventTouchCancel);
}

// Control events may already have set the pressed state during the base call; setPressed then does
// nothing.
void ClearAccessoryButton::touchesBegan_withEvent(NSSet* touches, UIEvent* event) {
    UIButton::touchesBegan_withEvent(touches, event);
    setPressed(true);
}

void ClearAccessoryButton::setPressed(bool pressed) {
    if (pressed == _pressed)
        return;
    _pressed = pressed;
    UITableViewCell* cell = enclosingTableViewCell(this);
    if (pressed) {
        setImage_forState(UIImage::imageNamed(NS("GrayX-Highlighted.png")).get(), UIControlStateHighlighted);
    } else {
        // The selection is read at the moment of release, and a button outside a table cell gets
        // the grey image. A later change of selection does not update the image by itself.
        const bool onSelectedRow = cell && cell->isSelected();
        setImage_forState(UIImage::imageNamed(onSelectedRow ? NS("WhiteX.png") : NS("GrayX.png")).get(),
                          UIControlStateNormal);
        setImage_forState(UIImage::imageNamed(NS("WhiteX.png")).get(), UIControlStateHighlighted);
    }
    setNeedsDisplay();
}
