#pragma once
// The sidebar container's view: after every frame change it lays out again, and its layout
// places the container's interior stack below the header.
#include "platform/UIKit/UIView.h"

class SidebarContainerViewController;

class SidebarContentView : public UIView {
    VORN_DECLARE_CLASS(SidebarContentView)
public:
    using UIView::UIView;

    // Not held: the container owns this view and clears the reference as it goes.
    SidebarContainerViewController* sidebarViewController() const { return _nonretained_viewController; }
    void setSidebarViewController(SidebarContainerViewController* controller) {
        _nonretained_viewController = controller;
    }

    void setFrame(CGRect frame) override;
    void layoutSubviews() override;

private:
    SidebarContainerViewController* _nonretained_viewController = nullptr;
};
