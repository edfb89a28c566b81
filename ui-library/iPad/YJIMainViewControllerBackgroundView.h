#pragma once
// The background view of the main view controller: the full-screen content area lies below the
// toolbar.
#include "platform/UIKit/UIView.h"

class YJIMainViewControllerBackgroundView : public UIView {
    VORN_DECLARE_CLASS(YJIMainViewControllerBackgroundView)
public:
    static constexpr CGFloat ToolbarHeight = 44;

    using UIView::UIView;

    // The bounds without their top ToolbarHeight points.
    CGRect contentViewFullScreenBounds() const;
};
