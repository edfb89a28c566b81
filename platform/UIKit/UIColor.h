#pragma once
// A colour as the drawing layer holds it, and the way to make it the current context's fill or
// stroke colour.
#include "platform/CoreGraphics/CGColor.h"

class UIImage;

class UIColor : public NSObject {
    VORN_DECLARE_CLASS(UIColor)
public:
    explicit UIColor(Ref<::CGColor> color) : _color(std::move(color)) {}

    static Ref<UIColor> colorWithRed_green_blue_alpha(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
    static Ref<UIColor> colorWithWhite_alpha(CGFloat white, CGFloat alpha);
    // Hue, saturation and brightness from 0 to 1 (clamped); hue 1 is red again.
    static Ref<UIColor> colorWithHue_saturation_brightness_alpha(CGFloat hue, CGFloat saturation, CGFloat brightness,
                                                                 CGFloat alpha);
    // Fills by repeating the image upright from the context's origin, one image pixel to a device
    // pixel; null without an image.
    static Ref<UIColor> colorWithPatternImage(UIImage* image);
    static Ref<UIColor> colorWithCGColor(CGColorRef color);
    static Ref<UIColor> blackColor();
    static Ref<UIColor> whiteColor();
    static Ref<UIColor> clearColor();
    static Ref<UIColor> grayColor();
    static Ref<UIColor> darkGrayColor();
    static Ref<UIColor> lightGrayColor();
    static Ref<UIColor> redColor();
    static Ref<UIColor> greenColor();
    static Ref<UIColor> blueColor();

    CGColorRef CGColor() const { return _color.get(); }
    Ref<UIColor> colorWithAlphaComponent(CGFloat alpha) const;
    // On the current graphics context: fill and stroke, or one of them.
    void set() const;
    void setFill() const;
    void setStroke() const;

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override { return _color->hash(); }
    Ref<NSString> description() override { return _color->description(); }

private:
    Ref<::CGColor> _color;
};
