#pragma once
// The repeat editor's stepper: a button drawn over stepper artwork (mirrored for the minus side)
// with an optional icon and title, that repeats its touch-down actions while it is held: once
// 0.5 s after the press, then every 0.25 s, until the touch ends or is cancelled. Times are the
// run loop's, so tests step them.
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIButton.h"

class RepeatInspectorStepperButton : public UIButton {
    VORN_DECLARE_CLASS(RepeatInspectorStepperButton)
public:
    static constexpr NSTimeInterval InitialRepeatDelay = 0.5;
    static constexpr NSTimeInterval RepeatInterval = 0.25;

    explicit RepeatInspectorStepperButton(CGRect frame = CGRectZero);
    ~RepeatInspectorStepperButton() override;

    bool isFlipped() const { return _flipped; }
    void setFlipped(bool flipped);
    bool repeats() const { return _repeats; }
    // Turning repeating off also stops a running repeat.
    void setRepeats(bool repeats);
    NSString* title() const { return _label ? _label->text() : nullptr; }
    void setTitle(NSString* title);
    UIFont* titleFont() const { return _label ? _label->font() : nullptr; }
    void setTitleFont(UIFont* font);
    UIColor* titleColor() const { return _label ? _label->textColor() : nullptr; }
    void setTitleColor(UIColor* color);
    UIImage* image() const { return _image.get(); }
    void setImage(UIImage* image);
    // The composed picture, shown as the image of the normal state.
    UIImage* cachedImage() const { return _cachedImage.get(); }
    bool isRepeating() const { return _repeatTimer != nullptr; }

    // A new size composes the picture again.
    void setFrame(CGRect frame) override;
    // Sends as usual, then starts the repeat while a touch is held and no repeat runs.
    void sendAction_to_forEvent(SEL action, NSObject* target, UIEvent* event) override;
    void endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;

private:
    UILabel* label();
    void initialRepeatTimerFired(NSTimer* timer);
    void cancelRepeat();
    void rebuildImage();

    bool _flipped = false;
    bool _repeats = true;
    Ref<NSTimer> _repeatTimer;
    Ref<UILabel> _label;
    Ref<UIImage> _image;
    Ref<UIImage> _cachedImage;
};
