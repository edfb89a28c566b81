#include "platform/UIKit/UIColor.h"

#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/Class.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(UIColor, NSObject)

Ref<UIColor> UIColor::colorWithRed_green_blue_alpha(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    const CGFloat components[] = {red, green, blue, alpha};
    return make<UIColor>(CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), components));
}

Ref<UIColor> UIColor::colorWithWhite_alpha(CGFloat white, CGFloat alpha) {
    const CGFloat components[] = {white, alpha};
    return make<UIColor>(CGColorCreate(CGColorSpaceCreateDeviceGray().get(), components));
}

Ref<UIColor> UIColor::colorWithCGColor(CGColorRef color) { return color ? make<UIColor>(color) : nullptr; }

Ref<UIColor> UIColor::blackColor() { return colorWithWhite_alpha(0, 1); }
Ref<UIColor> UIColor::whiteColor() { return colorWithWhite_alpha(1, 1); }
Ref<UIColor> UIColor::clearColor() { return colorWithWhite_alpha(0, 0); }
Ref<UIColor> UIColor::grayColor() { return colorWithWhite_alpha(0.5, 1); }
Ref<UIColor> UIColor::darkGrayColor() { return colorWithWhite_alpha(1.0 / 3, 1); }
Ref<UIColor> UIColor::lightGrayColor() { return colorWithWhite_alpha(2.0 / 3, 1); }
Ref<UIColor> UIColor::redColor() { return colorWithRed_green_blue_alpha(1, 0, 0, 1); }
Ref<UIColor> UIColor::greenColor() { return colorWithRed_green_blue_alpha(0, 1, 0, 1); }
Ref<UIColor> UIColor::blueColor() { return colorWithRed_green_blue_alpha(0, 0, 1, 1); }

Ref<UIColor> UIColor::colorWithAlphaComponent(CGFloat alpha) const {
    return make<UIColor>(CGColorCreateCopyWithAlpha(_color.get(), alpha));
}

void UIColor::set() const {
    setFill();
    setStroke();
}

void UIColor::setFill() const { CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), _color.get()); }

void UIColor::setStroke() const { CGContextSetStrokeColorWithColor(UIGraphicsGetCurrentContext(), _color.get()); }

bool UIColor::isEqual(NSObject* other) {
    auto* color = dynamic_cast<UIColor*>(other);
    return color && CGColorEqualToColor(color->_color.get(), _color.get());
}
