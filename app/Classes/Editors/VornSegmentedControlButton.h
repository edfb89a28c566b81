#pragma once
// One segment of a VornSegmentedControl: a button with end-cap or middle artwork by its
// position, that sends its touch-down actions as soon as a touch begins on it (while enabled)
// and tracks nothing further.
#include "platform/UIKit/UIButton.h"

class VornSegmentedControlButton : public UIButton {
    VORN_DECLARE_CLASS(VornSegmentedControlButton)
public:
    enum Position : NSInteger { LeftEnd = 0, Middle = 1, RightEnd = 2 };
    static constexpr CGFloat TitleFontSize = 12;

    explicit VornSegmentedControlButton(CGRect frame = CGRectZero);

    NSInteger buttonPosition() const { return _buttonPosition; }
    // Positions past the right end count as the right end.
    void setButtonPosition(NSInteger position);
    // Also turns the title's shadow on tablets and asks the control to lay out again, so that
    // selected segments stay in front.
    void setSelected(bool selected) override;

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;

private:
    void updateBackgroundImages();

    NSInteger _buttonPosition = LeftEnd;
};
