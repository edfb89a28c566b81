#pragma once
// A stretch of values: a location and a length, both single-precision floats. A value lies in
// the extent from the location to the location plus the length, both ends included.
struct TQExtent {
    float location;
    float length;
};

inline TQExtent TQExtentMake(float location, float length) { return TQExtent{location, length}; }

inline bool TQExtentContainsValue(TQExtent extent, float value) {
    return extent.location <= value && value <= extent.location + extent.length;
}
