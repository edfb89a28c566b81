#pragma once
// Distances on the WGS 84 ellipsoid, which is what a location's distance from another means.
// Free of any Foundation type, so the benchmark's baseline and the region checks call the very
// same code.

namespace vorn_location {

inline constexpr double WGS84EquatorialRadius = 6378137.0;
inline constexpr double WGS84Flattening = 1 / 298.257223563;

// The length in metres of the shortest path on the ellipsoid between two points given in
// degrees (Vincenty's inverse solution, good to well under a millimetre). Nearly antipodal
// points, where the iteration does not settle, answer the last estimate, which is within a few
// tens of metres of twenty thousand kilometres. Invalid input answers NaN.
double ellipsoidalDistance(double latitude1, double longitude1, double latitude2, double longitude2);

}  // namespace vorn_location
