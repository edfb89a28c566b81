#pragma once
// Compares a picture with a reference ("golden") PNG within a stated tolerance, never byte for
// byte: font rasterisation and blending may differ in the last levels. On a mismatch it writes
// a difference picture (mismatching pixels in red over a faded copy of the picture) beside the
// picture under test. With VORNIX_UPDATE_GOLDENS=1 in the environment a missing or differing
// golden is written from the picture instead, and the comparison passes.
#include <string>

#include "platform/CoreGraphics/CGImage.h"

namespace vorn_host {

struct GoldenTolerance {
    // A pixel mismatches when a channel (premultiplied, 0 to 255) differs by more than this.
    int channelDifference = 16;
    // The comparison passes while at most this share of the pixels mismatch.
    double mismatchedShare = 0.002;
};

struct GoldenResult {
    bool matches = false;
    double mismatchedShare = 1;
    int largestDifference = 255;
    // Why it does not match, for the test's message; empty when it matches.
    std::string message;
};

GoldenResult compareWithGolden(CGImageRef picture, const std::string& goldenPath, const std::string& diffPath,
                               const GoldenTolerance& tolerance = {});
// The same measure between two pictures; `what` names the reference in the message.
GoldenResult comparePictures(CGImageRef picture, CGImageRef reference, const std::string& what,
                             const std::string& diffPath, const GoldenTolerance& tolerance = {});

}  // namespace vorn_host
