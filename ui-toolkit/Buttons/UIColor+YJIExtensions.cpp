/*
 * Makes the colour on first use and owns it, so callers borrow the pointer.
 */
#include "ui-toolkit/Buttons/UIColor+YJIExtensions.h"

UIColor* UIColor_YJIExtensions::tabViewBackgroundColor() {
    static const Ref<UIColor> color = UIColor::colorWithRed_green_blue_alpha(0.875, 0.886, 0.906, 1);
    return color.get();
}
