#pragma once
// A tab button of the tabbed item editors: its image centred 13 points below the top, its title
// in a band a third of its width high whose bottom lies 3 points above its bottom edge.
#include "platform/UIKit/UIButton.h"

class EditorTabButton : public UIButton {
    VORN_DECLARE_CLASS(EditorTabButton)
public:
    static constexpr CGFloat ImageTop = 13;
    static constexpr CGFloat TitleBottomMargin = 3;

    explicit EditorTabButton(CGRect frame = CGRectZero);

    CGRect imageRectForContentRect(CGRect contentRect) override;
    CGRect titleRectForContentRect(CGRect contentRect) override;
};
