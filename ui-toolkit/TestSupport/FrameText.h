#pragma once
// A rectangle as tests compare it: "x,y wxh" with the shortest spelling of each number.
#include <cstdio>
#include <string>

#include "platform/Foundation/CGGeometry.h"

namespace vorn_test {

inline std::string frameText(CGRect r) {
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

}  // namespace vorn_test
