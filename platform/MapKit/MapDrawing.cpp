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
    for (double step : Steps)
        if (degrees / step >= 4)
            return step;
    return Steps[std::size(Steps) - 1];
}

void drawMapBackground(CGContextRef c, CGRect bounds, MKMapRect shown, double step) {
    CGContextSetRGBFillColor(c, 0.93, 0.92, 0.88, 1);
    CGContextFillRect(c, bounds);
    if (shown.size.width <= 0 || bounds.size.width <= 0 || step <= 0)
        return;
    const double s = bounds.size.width / shown.size.width;
    const double degreesShown = shown.size.width / MKMapSizeWorldWidth * 360;
    CGContextSetRGBStrokeColor(c, 0.78, 0.77, 0.72, 1);
    CGContextSetLineWidth(c, 1);
    // Meridians: the plane's x counted in degrees from the 180th meridian, unwrapped.
    const double westDegrees = shown.origin.x / MKMapSizeWorldWidth * 360 - 180;
    for (double lon = std::ceil(westDegrees / step) * step; lon < westDegrees + degreesShown; lon += step) {
        const double x = ((lon + 180) / 360 * MKMapSizeWorldWidth - shown.origin.x) * s;
        const CGFloat at = CGFloat(std::floor(x) + 0.5);
        CGContextMoveToPoint(c, at, CGRectGetMinY(bounds));
        CGContextAddLineToPoint(c, at, CGRectGetMaxY(bounds));
    }
    // Parallels between the latitudes at the top and bottom edges.
    const CLLocationDegrees north = MKCoordinateForMapPoint(MKMapPointMake(0, shown.origin.y)).latitude;
    const CLLocationDegrees south = MKCoordinateForMapPoint(MKMapPointMake(0, MKMapRectGetMaxY(shown))).latitude;
    for (double lat = std::ceil(south / step) * step; lat <= north; lat += step) {
        const double y = (MKMapPointForCoordinate(CLLocationCoordinate2DMake(lat, 0)).y - shown.origin.y) * s;
        if (y < 0 || y >= bounds.size.height)
            continue;
        const CGFloat at = CGFloat(std::floor(y) + 0.5);
        CGContextMoveToPoint(c, CGRectGetMinX(bounds), at);
        CGContextAddLineToPoint(c, CGRectGetMaxX(bounds), at);
    }
    CGContextStrokePath(c);
}

UIImage* userLocationImage() {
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
