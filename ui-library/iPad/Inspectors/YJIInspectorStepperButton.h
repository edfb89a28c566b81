#pragma once
// One half of a pair of buttons that make something smaller or bigger: a face drawn over the
// stretchable stepper image (mirrored for one of the pair) with an embossed title or picture.
// Held, it sends its touch-down actions again after 0.5 s and then every 0.25 s.
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"

class YJIInspectorStepperButton : public UIButton {
    VORN_DECLARE_CLASS(YJIInspectorStepperButton)
public:
    static constexpr NSTimeInterval InitialRepeatDelay = 0.5;
    static constexpr NSTimeInterval RepeatInterval = 0.25;

    YJIInspectorStepperButton() : YJIInspectorStepperButton(CGRectZero) {}
    explicit YJIInspectorStepperButton(CGRect frame);
    ~YJIInspectorStepperButton() override;

    // The size of the stepper image, zero without one.
    static CGSize stepperButtonSize();

    bool flipped() const { return _flipped; }
    void setFlipped(bool flipped);
    bool repeats() const { return _repeats; }
    // Off cancels a pending repeat.
    void setRepeats(bool repeats);

    // Absent until a title, font or colour is set.
    NSString* title() const { return _label ? _label->text() : nullptr; }
    UIFont* titleFont() const { return _label ? _label->font() : nullptr; }
    UIColor* titleColor() const { return _label ? _label->textColor() : nullptr; }
    void setTitle(NSString* title);
    void setTitleFont(UIFont* font);
    void setTitleColor(UIColor* color);
    UIImage* image() const { return _image; }
    void setImage(UIImage* image);
    // The last rendered face.
    UIImage* cachedImage() const { return _cachedImage; }
    bool isRepeatPending() const { return _repeatTimer != nullptr; }

    // The press's action starts the first repeat's timer.
    void sendAction_to_forEvent(SEL action, NSObject* target, UIEvent* event) override;
    void endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;
    void setFrame(CGRect frame) override;

private:
    UILabel* label();
    void rebuildImage();
    void initialRepeatTimerFired();
    void followingRepeatTimerFired();
    void cancelRepeat();

    bool _flipped = false;
    bool _repeats = true;
    Ref<NSTimer> _repeatTimer;
    Ref<UILabel> _label;
    Ref<UIImage> _image;
    Ref<UIImage> _cachedImage;
};
