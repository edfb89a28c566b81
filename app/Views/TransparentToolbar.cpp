/*
 * Setup at construction makes the view non-opaque with a clear background colour, and the empty
 * drawRect then leaves nothing painted.
 */
#include "app/Views/TransparentToolbar.h"

#include "platform/UIKit/UIColor.h"

VORN_DEFINE_CLASS(TransparentToolbar, UIToolbar)

TransparentToolbar::TransparentToolbar(CGRect frame) : UIToolbar(frame) { TransparentToolbar_commonInit(); }

void TransparentToolbar::TransparentToolbar_commonInit() {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor().get());
}
