/*
 * Picks the graticule's spacing from a fixed table and paints the user's location dot, keeping one
 * picture per device scale.
 */
#include "platform/MapKit/MapDrawing.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"

namespace vorn_mapkit {

namespace {
constexpr double Steps[] = {30, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001, 0.0005, 0.0002, 0.0001};
}  // namespace

double graticuleStep(double degrees) {
    // The table runs from large to small, so the first step that fits is the largest. For 1.2
    // degrees, 0.5 fits only 2.4 times, so 0.2 is returned.
    for (double step : Steps)
        if (degrees / step >= 4)
            return step;
    // Spans too small for four of the finest step still get that step.
    return Steps[std::size(Steps) - 1];
}

UIImage* userLocationImage() {
    // The map keeps a reference to each picture, so the returned pointer stays valid after the
    // call.
    static std::map<CGFloat, Ref<UIImage>> images;
    Ref<UIImage>& image = images[UIDeviceProfile::shared().scale()];
    if (!image) {
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(22, 22), false, 0);
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(c, 0.20, 0.45, 0.85, 0.18);
        CGContextFillEllipseInRect(c, CGRectMake(0, 0, 22, 22));
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        CGContextFillEllipseInRect(c, CGRectMake(4, 4, 14, 14));
        CGContextSetRGBFillColor(c, 0.20, 0.45, 0.85, 1);
        CGContextFillEllipseInRect(c, CGRectMake(6.5, 6.5, 9, 9));
        image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
    }
    return image.get();
}

}  // namespace vorn_mapkit
