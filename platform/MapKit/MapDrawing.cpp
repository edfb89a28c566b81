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

void drawMapBackground(CGContextRef c, CGRect bounds, MKMapRect visible) {
    // Beyond the projection's poles, where a view taller than the world shows nothing.
    CGContextSetRGBFillColor(c, 0.80, 0.82, 0.85, 1);
    CGContextFillRect(c, bounds);
    if (visible.size.width <= 0 || bounds.size.width <= 0)
        return;
    const double s = bounds.size.width / visible.size.width;
    // The world's edges, kept within the view: far outside it they pass what the raster's
    // fixed-point coordinates hold.
    const double worldTop = std::max((0 - visible.origin.y) * s, double(CGRectGetMinY(bounds)));
    const double worldBottom = std::min((MKMapSizeWorldWidth - visible.origin.y) * s, double(CGRectGetMaxY(bounds)));
    CGContextSetRGBFillColor(c, 0.93, 0.92, 0.88, 1);
    CGContextFillRect(c, CGRectMake(bounds.origin.x, worldTop, bounds.size.width, worldBottom - worldTop));

    const double degreesShown = visible.size.width / MKMapSizeWorldWidth * 360;
    const double step = graticuleStep(degreesShown);
    CGContextSetRGBStrokeColor(c, 0.78, 0.77, 0.72, 1);
    CGContextSetLineWidth(c, 1);
    // Meridians: the plane's x counted in degrees from the 180th meridian, unwrapped.
    const double westDegrees = visible.origin.x / MKMapSizeWorldWidth * 360 - 180;
    for (double lon = std::ceil(westDegrees / step) * step; lon <= westDegrees + degreesShown; lon += step) {
        const double x = std::round((lon + 180) / 360 * MKMapSizeWorldWidth - visible.origin.x) * s;
        const CGFloat at = std::floor(x) + 0.5;
        CGContextMoveToPoint(c, at, worldTop);
        CGContextAddLineToPoint(c, at, worldBottom);
    }
    // Parallels between the latitudes at the top and bottom edges.
    const CLLocationDegrees north = MKCoordinateForMapPoint(MKMapPointMake(0, visible.origin.y)).latitude;
    const CLLocationDegrees south = MKCoordinateForMapPoint(MKMapPointMake(0, MKMapRectGetMaxY(visible))).latitude;
    for (double lat = std::ceil(south / step) * step; lat <= north; lat += step) {
        const double y = (MKMapPointForCoordinate(CLLocationCoordinate2DMake(lat, 0)).y - visible.origin.y) * s;
        const CGFloat at = std::floor(y) + 0.5;
        CGContextMoveToPoint(c, 0, at);
        CGContextAddLineToPoint(c, bounds.size.width, at);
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
