/*
 * Builds UIColor objects from fixed components, each written as a fraction of 1 rather than as a
 * value up to 255. Colours given by red, green and blue share one local helper, while the others
 * use the white or hue constructors directly or a ready-made colour. The only state is the pattern
 * held in a function's static.
 */
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"

#include "platform/UIKit/UIImage.h"

namespace {

Ref<UIColor> rgba(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    return UIColor::colorWithRed_green_blue_alpha(red, green, blue, alpha);
}

}  // namespace

Ref<UIColor> UIColor_VornExtensions::normalBadgeColor() { return rgba(0.41, 0.51, 0.63, 1); }
Ref<UIColor> UIColor_VornExtensions::urgentBadgeColor() { return rgba(0.851, 0.471, 0.161, 1); }
Ref<UIColor> UIColor_VornExtensions::overdueBadgeColor() { return rgba(0.718, 0.09, 0.122, 1); }
Ref<UIColor> UIColor_VornExtensions::selectedOptionColor() { return rgba(0.216, 0.314, 0.506, 1); }
Ref<UIColor> UIColor_VornExtensions::grayPopoverBackgroundColor() { return rgba(0.851, 0.859, 0.882, 1); }
Ref<UIColor> UIColor_VornExtensions::darkPopoverTextColor() { return rgba(0.298, 0.337, 0.424, 1); }
Ref<UIColor> UIColor_VornExtensions::darkPopoverTextColorShadow() { return rgba(1, 1, 1, 0.5); }
Ref<UIColor> UIColor_VornExtensions::actionableTextLabelColor() { return rgba(0.22, 0.329, 0.529, 1); }
Ref<UIColor> UIColor_VornExtensions::actionableDetailTextLabelColor() { return rgba(0.5, 0.5, 0.5, 1); }

Ref<UIColor> UIColor_VornExtensions::itemEditorBackgroundColor() {
    // Initialised on the first call, so the image is looked up once; the static Ref then keeps the
    // colour alive between callers.
    static const Ref<UIColor> pattern =
        UIColor::colorWithPatternImage(UIImage::imageNamed(NS("ItemEditorBackground.png")).get());
    return pattern;
}

Ref<UIColor> UIColor_VornExtensions::itemEditorBorderColor() { return UIColor::colorWithWhite_alpha(0.65, 1); }

Ref<UIColor> UIColor_VornExtensions::shieldingViewBackgroundColor() {
    // Hue is a fraction of the circle: 0.583 is about 210 degrees, a blue that brightness 0.06
    // takes close to black.
    return UIColor::colorWithHue_saturation_brightness_alpha(0.583, 0.45, 0.06, 0.5);
}

Ref<UIColor> UIColor_VornExtensions::actionCellBackgroundColor() { return rgba(0.975, 0.975, 0.975, 1); }

Ref<UIColor> UIColor_VornExtensions::shadowedLabelColor() {
    // 219 degrees becomes about 0.608. The decimals matter, since 219 / 360 in integers would be
    // 0, which is red.
    return UIColor::colorWithHue_saturation_brightness_alpha(219.0 / 360.0, 0.56, 0.54, 1);
}

Ref<UIColor> UIColor_VornExtensions::shadowedLabelShadowColor() { return UIColor::whiteColor(); }

Ref<UIColor> UIColor_VornExtensions::warningColor() {
    return UIColor::colorWithHue_saturation_brightness_alpha(0, 0.56, 0.54, 1);
}
