#pragma once
// The view a form or page sheet shows in: it holds the presented controller's view, filling it,
// and casts a shadow on the dimmed window around it. Code that recognises a sheet by the class
// of its container (the superview of the presented view) finds this class.
#include "platform/UIKit/UIView.h"

class UISheetContainerView : public UIView {
    VORN_DECLARE_CLASS(UISheetContainerView)
public:
    explicit UISheetContainerView(CGRect frame);
};
