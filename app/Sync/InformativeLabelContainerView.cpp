/*
 * Places the label found by its tag inside the view's bounds, less insets that depend on the
 * idiom.
 */
#include "app/Sync/InformativeLabelContainerView.h"

#include <algorithm>

#include "app/Sync/SyncSetUpSupport.h"

VORN_DEFINE_CLASS(InformativeLabelContainerView, UIView)

CGFloat InformativeLabelContainerView::preferredViewWidthForOrientation(UIInterfaceOrientation orientation) {
    if (SyncSetUpIsPad())
        return 500;
    const bool landscape =
        orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
    return landscape ? 460 : 300;
}

UIEdgeInsets InformativeLabelContainerView::labelEdgeInsets() {
    return SyncSetUpIsPad() ? UIEdgeInsetsMake(10, 60, 10, 60) : UIEdgeInsetsMake(3, 15, 3, 15);
}

void InformativeLabelContainerView::layoutSubviews() {
    UIView::layoutSubviews();
    UIView* label = viewWithTag(LabelTag);
    if (!label)
        return;
    CGRect frame = UIEdgeInsetsInsetRect(bounds(), labelEdgeInsets());
    // Insets can exceed the bounds: a phone view 20 points wide, less 15 on both sides, gives -10,
    // which becomes 0. Without a tagged label there is nothing to lay out.
    frame.size.width = std::max<CGFloat>(frame.size.width, 0);
    frame.size.height = std::max<CGFloat>(frame.size.height, 0);
    label->setFrame(frame);
}
