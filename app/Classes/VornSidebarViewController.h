#pragma once
// The sidebar (master) navigation controller of the split view. For now it is a plain navigation
// controller with its bar hidden; the sidebar's header and its lists grow here.
#include "platform/UIKit/UINavigationController.h"

class VornSidebarViewController : public UINavigationController {
    VORN_DECLARE_CLASS(VornSidebarViewController)
public:
    VornSidebarViewController();
};
