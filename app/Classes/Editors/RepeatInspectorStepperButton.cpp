/*
 * Draws a button as one composed picture and repeats its touch-down actions while it is held. The
 * setters for its look end in rebuildImage, which paints background, icon and title into an image
 * and makes that the normal state's image. The repeat rests on a single timer: an action sent
 * during a touch starts a one-shot timer, whose firing sends touch-down again and puts a repeating
 * timer in its place. The end of the touch, turning repeats off and destruction all go through
 * cancelRepeat.
 */
#include "app/Classes/Editors/RepeatInspectorStepperButton.h"

#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-toolkit/Drawing/HVGeometry.h"
#include "ui-toolkit/Drawing/YJIGraphics.h"

VORN_DEFINE_CLASS(RepeatInspectorStepperButton, UIButton)

namespace {

// The press is held while the timers run, and a held touch runs the loop in its tracking mode.
void scheduleWhileTracking(NSTimer* timer) { NSRunLoop::currentRunLoop()->addTimer_forMode(timer, NSRunLoopCommonModes); }

UIImage* stepperBackground() {
    // Looked up once; the reference is given up so that the image lasts as long as the program.
    static UIImage* const image = UIImage::imageNamed(NS("RepeatInspectorStepper.png")).leakRef();
    return image;
}

}  // namespace

RepeatInspectorStepperButton::RepeatInspectorStepperButton(CGRect frame) : UIButton(frame) {
    setClearsContextBeforeDrawing(true);
    setOpaque(false);
    setBackgroundColor(nullptr);
    // The base constructor cannot reach this class's setFrame override, so the first picture is
    // composed here.
    rebuildImage();
}

// The timer blocks hold a plain pointer to this button, so no timer may outlive it.
RepeatInspectorStepperButton::~RepeatInspectorStepperButton() { cancelRepeat(); }

UILabel* RepeatInspectorStepperButton::label() {
    if (!_label) {
        _label = make<UILabel>();
        _label->setTextAlignment(NSTextAlignmentCenter);
        _label->setTextColor(UIColor::colorWithWhite_alpha(0.3, 1).get());
        _label->setBackgroundColor(UIColor::clearColor().get());
    }
    return _label.get();
}

void RepeatInspectorStepperButton::setFlipped(bool flipped) {
    _flipped = flipped;
    rebuildImage();
}

void RepeatInspectorStepperButton::setTitle(NSString* title) {
    label()->setText(title);
    rebuildImage();
}

void RepeatInspectorStepperButton::setTitleFont(UIFont* font) {
    label()->setFont(font);
    rebuildImage();
}

void RepeatInspectorStepperButton::setTitleColor(UIColor* color) {
    label()->setTextColor(color);
    rebuildImage();
}

void RepeatInspectorStepperButton::setImage(UIImage* image) {
    _image = image;
    rebuildImage();
}

void RepeatInspectorStepperButton::setFrame(CGRect frame) {
    const CGSize previous = bounds().size;
    UIButton::setFrame(frame);
    // A move without a change of size keeps the picture.
    if (!CGSizeEqualToSize(previous, bounds().size))
        rebuildImage();
}

void RepeatInspectorStepperButton::setRepeats(bool repeats) {
    _repeats = repeats;
    if (!repeats)
        cancelRepeat();
}

void RepeatInspectorStepperButton::sendAction_to_forEvent(SEL action, NSObject* target, UIEvent* event) {
    // The target may drop the last reference to the button, which is still used after the send.
    Ref<RepeatInspectorStepperButton> hold = this;
    UIButton::sendAction_to_forEvent(action, target, event);
    // Only while a touch is held: an action sent on release must not start a repeat that no
    // end of touch would stop.
    if (_repeats && !_repeatTimer && isTracking()) {
        _repeatTimer = NSTimer::timerWithTimeInterval_repeats_block(
            InitialRepeatDelay, false, [this](NSTimer* timer) { initialRepeatTimerFired(timer); });
        scheduleWhileTracking(_repeatTimer.get());
    }
}

void RepeatInspectorStepperButton::initialRepeatTimerFired(NSTimer* timer) {
    Ref<RepeatInspectorStepperButton> hold = this;
    // _repeatTimer still holds the fired timer during this send, which keeps
    // sendAction_to_forEvent from starting another.
    sendActionsForControlEvents(UIControlEventTouchDown);
    // The action just sent may have turned repeats off or ended the touch. Going on would then
    // start a repeat that nothing stops.
    if (!_repeats || _repeatTimer.get() != timer)
        return;
    _repeatTimer = NSTimer::timerWithTimeInterval_repeats_block(RepeatInterval, true, [this](NSTimer*) {
        Ref<RepeatInspectorStepperButton> hold = this;
        sendActionsForControlEvents(UIControlEventTouchDown);
    });
    scheduleWhileTracking(_repeatTimer.get());
}

void RepeatInspectorStepperButton::cancelRepeat() {
    // The run loop keeps its own hold on a scheduled timer, so dropping the reference alone would
    // not stop it.
    if (_repeatTimer)
        _repeatTimer->invalidate();
    _repeatTimer = nullptr;
}

void RepeatInspectorStepperButton::endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) {
    UIButton::endTrackingWithTouch_withEvent(touch, event);
    // Comes after the base call, so a timer started by an action sent during that call is stopped
    // too.
    cancelRepeat();
}

void RepeatInspectorStepperButton::cancelTrackingWithEvent(UIEvent* event) {
    UIButton::cancelTrackingWithEvent(event);
    cancelRepeat();
}

void RepeatInspectorStepperButton::rebuildImage() {
    const CGRect bounds = this->bounds();
    // A button without a size has nothing to draw into: the begin is still paired with an end, and
    // the earlier picture stays.
    if (!YJIGraphicsBeginImageContext(bounds.size)) {
        YJIGraphicsEndImageContext();
        return;
    }
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextClearRect(context, bounds);
    if (UIImage* background = stepperBackground()) {
        CGContextSaveGState(context);
        if (_flipped) {
            // Together these map x to width - x: in a button 46 wide, 10 lands at 36.
            CGContextTranslateCTM(context, bounds.size.width, 0);
            CGContextScaleCTM(context, -1, 1);
        }
        background->drawInRect(bounds);
        // Ends the mirroring before the icon and title are drawn.
        CGContextRestoreGState(context);
    }
    if (_image)
        _image->drawInRect(HVCenteredIntegralRect(bounds, _image->size()));
    if (_label && _label->text() && _label->text()->length() > 0) {
        // The label is not a subview; it only draws its text into the picture, over the icon.
        _label->setFrame(bounds);
        _label->drawTextInRect(bounds);
    }
    _cachedImage = UIGraphicsGetImageFromCurrentImageContext();
    YJIGraphicsEndImageContext();
    // setImage would be wrong here: it sets the icon and calls this method again.
    setImage_forState(_cachedImage.get(), UIControlStateNormal);
    setNeedsDisplay();
}
