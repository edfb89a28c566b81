#pragma once
// The content (detail) navigation controller of the split view. For now it is a plain navigation
// controller with its bar hidden; the content area's toolbar, its cross-fading pushes and the
// sidebar popover of portrait grow here.
#include "platform/UIKit/UINavigationController.h"

class VornContentViewController : public UINavigationController {
    VORN_DECLARE_CLASS(VornContentViewController)
public:
    VornContentViewController();
};
