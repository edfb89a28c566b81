/*
 * Draws a check box and tells a short press from a hold by the start time taken when tracking
 * begins. Ending the press early clears that start, which both silences the pending timer and lets
 * sendAction_to_forEvent toggle the value; after a hold the start is still set, so the action is
 * swallowed. The hold is reported by the timer or, when a late lift is handled before the timer
 * has run, by the end of tracking.
 */
#include "app/Controllers/CheckButton.h"

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UIImage.h"

VORN_DEFINE_CLASS(CheckButton, UIControl)

namespace {

struct CheckImages {
    Ref<UIImage> checked;
    Ref<UIImage> checking;
    Ref<UIImage> unchecked;
};

const CheckImages& images() {
    // Loaded on first use and kept for the life of the process, so the raw pointer checkedImage()
    // hands out stays valid.
    static const CheckImages loaded{UIImage::imageNamed(NS("Checked.png")), UIImage::imageNamed(NS("Checking.png")),
                                    UIImage::imageNamed(NS("Unchecked.png"))};
    return loaded;
}

// Only the checked image is measured; if it cannot be loaded the size is zero and a created button
// is just its borders.
CGSize checkSize() { return images().checked ? images().checked->size() : CGSizeZero; }

}  // namespace

CheckButton::CheckButton(CGRect frame) : UIControl(frame) {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor().get());
}

Ref<CheckButton> CheckButton::createCheckButtonWithLeftBorder_rightBorder_topBorder_bottomBorder(float left, float right,
                                                                                                 float top, float bottom) {
    // The right and bottom borders only enlarge the frame and are not kept, since drawing starts
    // from the left and top ones.
    Ref<CheckButton> button =
        make<CheckButton>(CGRectMake(0, 0, left + checkButtonWidth() + right, top + checkButtonHeight() + bottom));
    button->setLeftBorder(left);
    button->setTopBorder(top);
    return button;
}

UIImage* CheckButton::checkedImage() { return images().checked.get(); }
CGFloat CheckButton::checkButtonWidth() { return checkSize().width; }
CGFloat CheckButton::checkButtonHeight() { return checkSize().height; }

void CheckButton::setChecked(bool checked) {
    if (checked == _checked)
        return;
    _checked = checked;
    setNeedsDisplay();
}

void CheckButton::drawRect(CGRect) {
    UIImage* image = _checking ? images().checking.get() : _checked ? images().checked.get() : images().unchecked.get();
    if (image)
        image->drawAtPoint(CGPointMake(bounds().origin.x + _leftBorder, _topBorder));
}

bool CheckButton::beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) {
    _checking = true;
    setNeedsDisplay();
    _holdBegan = event ? event->timestamp() : 0;
    static const Selector timePassed("_timePassed", &CheckButton::timePassed);
    performSelector_withObject_afterDelay(this, timePassed, nullptr, HoldDuration);
    return UIControl::beginTrackingWithTouch_withEvent(touch, event);
}

bool CheckButton::continueTrackingWithTouch_withEvent(UITouch*, UIEvent* event) {
    return event && event->timestamp() - _holdBegan <= HoldDuration;
}

// The pending hold is not cancelled when a press ends early: a cleared start keeps it quiet.
void CheckButton::timePassed() {
    if (_holdBegan == 0)
        return;
    // Marks the hold as told, so the lift that follows does not tell the targets again.
    _timerFired = true;
    tellTargetsOfHold();
}

void CheckButton::endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) {
    _checking = false;
    setNeedsDisplay();
    if (_timerFired) {
        _timerFired = false;
        return;
    }
    if (event && event->timestamp() - _holdBegan > HoldDuration) {
        tellTargetsOfHold();
        return;
    }
    _holdBegan = 0;
    UIControl::endTrackingWithTouch_withEvent(touch, event);
}

void CheckButton::sendAction_to_forEvent(SEL action, NSObject* target, UIEvent* event) {
    _checking = false;
    if (_holdBegan == 0) {
        // The value flips before the action goes out, so a target reading checked() sees the new
        // one.
        setChecked(!_checked);
        UIControl::sendAction_to_forEvent(action, target, event);
    }
    _holdBegan = 0;
    setNeedsDisplay();
}

void CheckButton::tellTargetsOfHold() {
    // Keeps the button alive should a target release it while handling the message.
    Ref<CheckButton> hold = this;
    Ref<NSSet> targets = allTargets();
    for (NSObject* target : *targets)
        if (!cast<NSNull>(target) && respondsToSelector(target, "heldOnCheckButton:"))
            sendMessage<void>(target, "heldOnCheckButton:", static_cast<NSObject*>(this));
}
