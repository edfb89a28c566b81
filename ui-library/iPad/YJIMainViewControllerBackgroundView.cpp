#include "ui-library/iPad/YJIMainViewControllerBackgroundView.h"

VORN_DEFINE_CLASS(YJIMainViewControllerBackgroundView, UIView)

CGRect YJIMainViewControllerBackgroundView::contentViewFullScreenBounds() const {
    const CGRect b = bounds();
    return CGRectMake(b.origin.x, CGRectGetMinY(b) + ToolbarHeight, b.size.width, b.size.height - ToolbarHeight);
}
