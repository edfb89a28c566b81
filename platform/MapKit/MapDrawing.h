#pragma once
// The map's own pictures, in a neutral look: the land with its graticule of meridians and
// parallels for a map rectangle, and the dot that marks the user's location.
#include "platform/CoreGraphics/CGContext.h"
#include "platform/MapKit/MKGeometry.h"

class UIImage;

namespace vorn_mapkit {

// The degrees between graticule lines for a view showing that many degrees of longitude: the
// largest round step that still draws at least four lines.
double graticuleStep(double longitudeDegreesShown);

// Fills the rectangle of view points, which shows the map rectangle, with the land and the
// graticule lines of the given step (from graticuleStep for the whole view, so that every tile
// of a view draws the same lines).
void drawMapBackground(CGContextRef context, CGRect bounds, MKMapRect shown, double step);

// A blue dot with a white ring, at the device's scale.
UIImage* userLocationImage();

}  // namespace vorn_mapkit
