/*
 * Lays out the map's land area and graticule as plain subviews of a container. place() works from
 * the visible map rectangle and scale: it sizes the land view, then takes lines from a growing
 * pool through lineAt(), meridians first and parallels after. Lines left over from a denser layout
 * are hidden, not destroyed, so later calls can reuse them.
 */
#include "platform/MapKit/MapGraticule.h"

#include <algorithm>
#include <cmath>

#include "platform/MapKit/MapDrawing.h"
#include "platform/UIKit/UIColor.h"

namespace vorn_mapkit {

MapGraticule::MapGraticule(UIView* container) : _container(container) {
    _land->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.93, 0.92, 0.88, 1).get());
    _land->setUserInteractionEnabled(false);
    _container->addSubview(_land.get());
}

// Adds at most one line per call, so indexes must be asked for in sequence; skipping ahead would
// read past the pool's end.
UIView* MapGraticule::lineAt(size_t index) {
    if (index >= _lines.size()) {
        auto line = make<UIView>();
        line->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.78, 0.77, 0.72, 1).get());
        line->setUserInteractionEnabled(false);
        _container->addSubview(line.get());
        _lines.push_back(line);
    }
    _lines[index]->setHidden(false);
    return _lines[index].get();
}

void MapGraticule::place(CGRect bounds, MKMapRect visible, double s, CGFloat deviceScale) {
    size_t used = 0;
    if (s > 0 && bounds.size.width > 0) {
        // Rounds down to a whole device pixel: at scale 2, 10.7 points become floor(21.4) / 2 =
        // 10.5.
        auto pixel = [deviceScale](double points) { return CGFloat(std::floor(points * deviceScale) / deviceScale); };
        // The world's part of the view; beyond the poles the map's own background shows.
        const double top = std::max((0 - visible.origin.y) * s, double(CGRectGetMinY(bounds)));
        const double bottom = std::min((MKMapSizeWorldWidth - visible.origin.y) * s, double(CGRectGetMaxY(bounds)));
        _land->setFrame(CGRectMake(bounds.origin.x, CGFloat(top), bounds.size.width, CGFloat(std::max(0.0, bottom - top))));

        const double degreesShown = visible.size.width / MKMapSizeWorldWidth * 360;
        const double step = graticuleStep(degreesShown);
        // Meridians: the plane's x counted in degrees from the 180th meridian, unwrapped.
        const double westDegrees = visible.origin.x / MKMapSizeWorldWidth * 360 - 180;
        // Starts at the first multiple of the step at or east of the left edge, so lines keep
        // their longitudes as the map scrolls: from 2.33 with step 0.02, ceil(116.5) * 0.02 =
        // 2.34.
        for (double lon = std::ceil(westDegrees / step) * step; lon < westDegrees + degreesShown; lon += step) {
            const double x = ((lon + 180) / 360 * MKMapSizeWorldWidth - visible.origin.x) * s;
            lineAt(used++)->setFrame(CGRectMake(pixel(x), CGFloat(top), LineWidth, CGFloat(std::max(0.0, bottom - top))));
        }
        // Parallels between the latitudes at the top and bottom edges.
        const CLLocationDegrees north = MKCoordinateForMapPoint(MKMapPointMake(0, visible.origin.y)).latitude;
        // Map y grows southward, so the largest y gives the southern latitude.
        const CLLocationDegrees south = MKCoordinateForMapPoint(MKMapPointMake(0, MKMapRectGetMaxY(visible))).latitude;
        for (double lat = std::ceil(south / step) * step; lat <= north; lat += step) {
            // Mercator spaces parallels unevenly, so each latitude is projected by itself.
            const double y = (MKMapPointForCoordinate(CLLocationCoordinate2DMake(lat, 0)).y - visible.origin.y) * s;
            lineAt(used++)->setFrame(CGRectMake(bounds.origin.x, pixel(y), bounds.size.width, LineWidth));
        }
    }
    for (size_t i = used; i < _lines.size(); ++i)
        _lines[i]->setHidden(true);
}

}  // namespace vorn_mapkit
