#pragma once
// The map's own pictures, in a neutral look: the spacing of its graticule of meridians and
// parallels (MapGraticule.h), and the dot that marks the user's location.
#include "platform/CoreGraphics/CGGeometry.h"

class UIImage;

namespace vorn_mapkit {

// The degrees between graticule lines for a view showing that many degrees of longitude: the
// largest round step that still draws at least four lines.
double graticuleStep(double longitudeDegreesShown);

// A blue dot with a white ring, at the device's scale.
UIImage* userLocationImage();

}  // namespace vorn_mapkit
