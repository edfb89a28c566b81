#pragma once
// The small clear (x) button at the end of a row. Its images follow its own pressed state and
// the selection of the table cell around it: grey on a plain row, white on a selected one, a
// darker grey while pressed.
#include "platform/UIKit/UIButton.h"

class ClearAccessoryButton : public UIButton {
    VORN_DECLARE_CLASS(ClearAccessoryButton)
public:
    explicit ClearAccessoryButton(CGRect frame = CGRectZero);

    bool isPressed() const { return _pressed; }
    void setPressed(bool pressed);

    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;

    // Its own control-event actions.
    void touchDown() { setPressed(true); }
    void touchUp() { setPressed(false); }

private:
    bool _pressed = false;
};
