#pragma once
// A self-drawn check box with a timed hold: a short press toggles it and sends its actions; a
// press held for HoldDuration instead tells each target that answers heldOnCheckButton: and
// leaves the value alone. The image shows "Checking.png" while a finger is down.
#include "platform/UIKit/UIControl.h"

class UIImage;

class CheckButton : public UIControl {
    VORN_DECLARE_CLASS(CheckButton)
public:
    static constexpr NSTimeInterval HoldDuration = 1.0;

    CheckButton() : CheckButton(CGRectZero) {}
    explicit CheckButton(CGRect frame);

    // Sized to the check image plus the borders around it.
    static Ref<CheckButton> createCheckButtonWithLeftBorder_rightBorder_topBorder_bottomBorder(float left, float right,
                                                                                               float top, float bottom);
    static UIImage* checkedImage();
    static CGFloat checkButtonWidth();
    static CGFloat checkButtonHeight();

    bool checked() const { return _checked; }
    void setChecked(bool checked);
    float leftBorder() const { return _leftBorder; }
    void setLeftBorder(float border) { _leftBorder = border; }
    float topBorder() const { return _topBorder; }
    void setTopBorder(float border) { _topBorder = border; }
    bool isChecking() const { return _checking; }

    void drawRect(CGRect rect) override;
    bool beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    bool continueTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void sendAction_to_forEvent(SEL action, NSObject* target, UIEvent* event) override;

private:
    void timePassed();
    void tellTargetsOfHold();

    bool _checking = false;
    bool _checked = false;
    float _leftBorder = 0;
    float _topBorder = 0;
    NSTimeInterval _holdBegan = 0;
    bool _timerFired = false;
};
