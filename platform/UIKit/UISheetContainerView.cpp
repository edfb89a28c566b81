/*
 * Gives the container its shadow once, on its layer at construction: half-opaque black, dropped 4
 * points, with blur radius 12.
 */
#include "platform/UIKit/UISheetContainerView.h"

#include "platform/UIKit/UIColor.h"

VORN_DEFINE_CLASS(UISheetContainerView, UIView)

UISheetContainerView::UISheetContainerView(CGRect frame) : UIView(frame) {
    CALayer* shown = layer();
    shown->setShadowColor(UIColor::blackColor()->CGColor());
    shown->setShadowOpacity(0.5);
    shown->setShadowOffset(CGSizeMake(0, 4));
    shown->setShadowRadius(12);
}
