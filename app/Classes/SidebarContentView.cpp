/*
 * A frame change only marks the view for layout; the next pass lets the container, if one is set,
 * place its stack.
 */
#include "app/Classes/SidebarContentView.h"

#include "app/Classes/SidebarContainerViewController.h"

VORN_DEFINE_CLASS(SidebarContentView, UIView)

void SidebarContentView::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    setNeedsLayout();
}

void SidebarContentView::layoutSubviews() {
    UIView::layoutSubviews();
    if (_nonretained_viewController)
        _nonretained_viewController->_layoutInteriorNavigationControllerInContainerView(this);
}
