#pragma once
// A control that is on or off: a tap turns it over, a drag moves its thumb along and it settles
// on the side the thumb was let go nearer. Value changed goes out once for each change a touch
// makes, after the touch's up event; setting the value in code sends nothing. Its size is fixed.
#include "platform/UIKit/UIControl.h"

class UISwitch : public UIControl {
    VORN_DECLARE_CLASS(UISwitch)
public:
    static constexpr CGFloat Width = 79;
    static constexpr CGFloat Height = 27;
    // How far a touch moves before it drags the thumb rather than taps.
    static constexpr CGFloat DragThreshold = 4;
    static constexpr NSTimeInterval SlideDuration = 0.2;

    UISwitch() : UISwitch(CGRectZero) {}
    // Only the origin is used.
    explicit UISwitch(CGRect frame);

    bool isOn() const { return _on; }
    void setOn(bool on) { setOn_animated(on, false); }
    void setOn_animated(bool on, bool animated);

    void setFrame(CGRect frame) override;
    CGSize sizeThatFits(CGSize) override { return CGSizeMake(Width, Height); }
    void layoutSubviews() override;

    bool beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    bool continueTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;

protected:
    void controlStateDidChange() override;

private:
    // 0 off to 1 on.
    void showThumbAt(CGFloat position);

    bool _on = false;
    CGFloat _thumbPosition = 0;
    // Tracking: where the touch and the thumb began, and whether it has become a drag.
    CGFloat _touchStartX = 0;
    CGFloat _thumbStart = 0;
    bool _dragging = false;
    Ref<UIView> _onTrack = make<UIView>();
    Ref<UIView> _thumb = make<UIView>();
};
