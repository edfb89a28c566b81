#include "platform/MapKit/MKPinAnnotationView.h"

#include <map>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(MKPinAnnotationView, MKAnnotationView)

namespace {

struct PinColors {
    CGFloat red, green, blue;
};
constexpr PinColors Colors[] = {{0.86, 0.16, 0.14}, {0.18, 0.62, 0.22}, {0.55, 0.27, 0.74}};

Ref<UIImage> drawPin(MKPinAnnotationColor color) {
    using P = MKPinAnnotationView;
    const PinColors c = Colors[color <= MKPinAnnotationColorPurple ? NSUInteger(color) : 0u];
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(P::Width, P::Height), false, 0);
    CGContextRef context = UIGraphicsGetCurrentContext();
    // The needle, from under the head down to the point at the bottom centre.
    CGContextSetRGBStrokeColor(context, 0.35, 0.35, 0.38, 1);
    CGContextSetLineWidth(context, 2);
    CGContextMoveToPoint(context, P::Width / 2, 16);
    CGContextAddLineToPoint(context, P::Width / 2, P::Height);
    CGContextStrokePath(context);
    // The head, with a darker rim and a highlight.
    CGContextSetRGBFillColor(context, c.red * 0.6, c.green * 0.6, c.blue * 0.6, 1);
    CGContextFillEllipseInRect(context, CGRectMake(1, 0, 18, 18));
    CGContextSetRGBFillColor(context, c.red, c.green, c.blue, 1);
    CGContextFillEllipseInRect(context, CGRectMake(2.5, 1.5, 15, 15));
    CGContextSetRGBFillColor(context, 1, 1, 1, 0.7);
    CGContextFillEllipseInRect(context, CGRectMake(6, 4, 5, 5));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

}  // namespace

UIImage* MKPinAnnotationView::pinImage(MKPinAnnotationColor color) {
    // One picture per colour and scale; the scale changes only between tests.
    static std::map<std::pair<NSUInteger, CGFloat>, Ref<UIImage>> images;
    const std::pair<NSUInteger, CGFloat> key{color, UIDeviceProfile::shared().scale()};
    Ref<UIImage>& image = images[key];
    if (!image)
        image = drawPin(color);
    return image.get();
}

MKPinAnnotationView::MKPinAnnotationView(NSObject* annotation, NSString* reuseIdentifier)
    : MKAnnotationView(annotation, reuseIdentifier) {
    setImage(pinImage(_pinColor));
    // The point at the bottom centre stands on the coordinate.
    setCenterOffset(CGPointMake(0, -Height / 2));
    setCalloutOffset(CGPointMake(0, 0));
}

void MKPinAnnotationView::setPinColor(MKPinAnnotationColor color) {
    _pinColor = color;
    setImage(pinImage(color));
}
