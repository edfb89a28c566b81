/*
 * Presets a UIButton to the rounded-rect type with a zero frame, which whoever places the button
 * has to set.
 */
#pragma once
// The inspectors' push button.
#include "platform/UIKit/UIButton.h"

class YJIInspectorButton : public UIButton {
    VORN_DECLARE_CLASS(YJIInspectorButton)
public:
    YJIInspectorButton() : UIButton(CGRectZero, UIButtonTypeRoundedRect) {}
};
