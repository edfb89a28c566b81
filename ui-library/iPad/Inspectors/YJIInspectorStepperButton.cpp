/*
 * Draws a button's whole face into one image and keeps a held press sending its actions. A change
 * of title, picture, side or size leads to rebuildImage, which renders a new face and installs it
 * as the normal state's image. The first action sent during a touch starts a one-shot timer, and
 * when that fires a repeating one takes its place. Both live in _repeatTimer, which is null when
 * nothing is pending; the end of the touch, its cancelling, setRepeats(false) and the destructor
 * clear it through cancelRepeat.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorStepperButton.h"

#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/iPad/Inspectors/YJIInspectorLook.h"
#include "ui-toolkit/Drawing/HVGeometry.h"
#include "ui-toolkit/Drawing/HVImage.h"
#include "ui-toolkit/Drawing/YJIGraphics.h"

VORN_DEFINE_CLASS(YJIInspectorStepperButton, UIButton)

namespace {

// While a touch is held the run loop runs in its tracking mode: the repeats fire there too.
Ref<NSTimer> scheduleWhileTracking(NSTimeInterval interval, bool repeats, NSTimer::Block block) {
    Ref<NSTimer> timer = NSTimer::timerWithTimeInterval_repeats_block(interval, repeats, std::move(block));
    // The timer made above is not on a run loop yet, and without this line it would not fire.
    NSRunLoop::currentRunLoop()->addTimer_forMode(timer, NSRunLoopCommonModes);
    return timer;
}

Ref<UIImage> stepperImage() {
    return UIImage::imageNamed(NS("YJIInspectorStepper.png"));
}

}  // namespace

YJIInspectorStepperButton::YJIInspectorStepperButton(CGRect frame) : UIButton(frame) {
    setClearsContextBeforeDrawing(true);
    setOpaque(false);
    setBackgroundColor(nullptr);
    // The base constructor cannot reach this class's setFrame, so the first face is rendered here.
    rebuildImage();
}

YJIInspectorStepperButton::~YJIInspectorStepperButton() {
    cancelRepeat();
}

CGSize YJIInspectorStepperButton::stepperButtonSize() {
    Ref<UIImage> image = stepperImage();
    return image ? image->size() : CGSizeZero;
}

void YJIInspectorStepperButton::setFlipped(bool flipped) {
    if (flipped == _flipped)
        return;
    _flipped = flipped;
    rebuildImage();
}

void YJIInspectorStepperButton::setRepeats(bool repeats) {
    _repeats = repeats;
    if (!repeats)
        cancelRepeat();
}

// Made on first use and not added as a subview: it holds the title's text, font and colour and
// draws them into the face in rebuildImage.
UILabel* YJIInspectorStepperButton::label() {
    if (!_label) {
        _label = make<UILabel>(bounds());
        _label->setTextColor(UIColor::colorWithWhite_alpha(0.3, 1));
        _label->setTextAlignment(NSTextAlignmentCenter);
    }
    return _label;
}

void YJIInspectorStepperButton::setTitle(NSString* title) {
    label()->setText(title);
    rebuildImage();
}

void YJIInspectorStepperButton::setTitleFont(UIFont* font) {
    label()->setFont(font);
    rebuildImage();
}

void YJIInspectorStepperButton::setTitleColor(UIColor* color) {
    label()->setTextColor(color);
    rebuildImage();
}

void YJIInspectorStepperButton::setImage(UIImage* image) {
    _image = image;
    rebuildImage();
}

void YJIInspectorStepperButton::setFrame(CGRect frame) {
    const CGSize old = this->frame().size;
    UIButton::setFrame(frame);
    // The face is rendered for one size, so a move alone keeps it.
    if (!CGSizeEqualToSize(old, frame.size))
        rebuildImage();
}

void YJIInspectorStepperButton::rebuildImage() {
    _cachedImage = nullptr;
    const CGSize size = bounds().size;
    if (YJIGraphicsBeginImageContext(size)) {
        CGContextRef context = UIGraphicsGetCurrentContext();
        CGContextClearRect(context, CGRectMake(0, 0, size.width, size.height));
        if (Ref<UIImage> stepper = stepperImage()) {
            CGContextSaveGState(context);
            if (_flipped) {
                // Together these map x to width - x: at a width of 45, 0 lands on 45 and 45 on 0.
                // The state is restored before the picture and title are drawn, so those are not
                // mirrored.
                CGContextScaleCTM(context, -1, 1);
                CGContextTranslateCTM(context, -size.width, 0);
            }
            stepper->drawInRect(CGRectMake(0, 0, size.width, size.height));
            CGContextRestoreGState(context);
        }
        YJIBeginEmbossShadow(context, false);
        // Off the flat edge where the pair joins.
        const CGRect content = CGRectMake(_flipped ? 1 : 0, 1, size.width - 1, size.height - 3);
        // For a 45 by 31 face the content is 44 by 28, from x 0, or from x 1 when flipped.
        if (_image)
            HVDrawImageCenteredInRect(context, _image, content);
        if (_label && _label->text()) {
            _label->sizeToFit();
            const CGSize labelSize = CGSizeMake(content.size.width, _label->bounds().size.height);
            const CGRect textBounds = YJIEmbossShadowRect(HVCenteredIntegralRect(content, labelSize), false);
            _label->drawTextInRect(_label->textRectForBounds_limitedToNumberOfLines(textBounds, 1));
        }
        YJIEndEmbossShadow(context);
        _cachedImage = UIGraphicsGetImageFromCurrentImageContext();
    }
    YJIGraphicsEndImageContext();
    setImage_forState(_cachedImage, UIControlStateNormal);
    setNeedsDisplay();
}

void YJIInspectorStepperButton::sendAction_to_forEvent(SEL action, NSObject* target, UIEvent* event) {
    UIButton::sendAction_to_forEvent(action, target, event);
    // Without a touch being tracked, an action sent by code starts no repeats. The check for a
    // pending timer keeps the actions that the timers send, or a second target's, from starting
    // another one.
    if (_repeats && !_repeatTimer && isTracking()) {
        // The button invalidates its timer as it goes away, so the timer need not hold it.
        _repeatTimer = scheduleWhileTracking(InitialRepeatDelay, false, [this](NSTimer*) { initialRepeatTimerFired(); });
    }
}

void YJIInspectorStepperButton::initialRepeatTimerFired() {
    // An action may drop the last outside reference to the button, and the fields are read again
    // after it.
    Ref<YJIInspectorStepperButton> hold = this;
    sendActionsForControlEvents(UIControlEventTouchDown);
    // The fired timer stays in _repeatTimer while the actions run, so sendAction_to_forEvent
    // starts no new one. If an action turned repeats off, cancelRepeat has cleared the field and
    // the repeating timer is not started.
    if (_repeats && _repeatTimer) {
        cancelRepeat();
        _repeatTimer = scheduleWhileTracking(RepeatInterval, true, [this](NSTimer*) { followingRepeatTimerFired(); });
    }
}

void YJIInspectorStepperButton::followingRepeatTimerFired() {
    sendActionsForControlEvents(UIControlEventTouchDown);
}

void YJIInspectorStepperButton::endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) {
    UIButton::endTrackingWithTouch_withEvent(touch, event);
    cancelRepeat();
}

void YJIInspectorStepperButton::cancelTrackingWithEvent(UIEvent* event) {
    UIButton::cancelTrackingWithEvent(event);
    cancelRepeat();
}

void YJIInspectorStepperButton::cancelRepeat() {
    if (!_repeatTimer)
        return;
    _repeatTimer->invalidate();
    _repeatTimer = nullptr;
}
