/*
 * Blurs in place by running three box averages, each over the rows and then the columns. Every box
 * is a running sum, so its cost per pixel does not grow with the radius. One scratch line is
 * shared by all the passes.
 */
#include "platform/CoreGraphics/GaussianBlur.h"

#include <array>
#include <cmath>
#include <vector>

namespace vorn_cg {

namespace {

// Widths of three boxes whose repeated average has the Gaussian's variance.
std::array<int, 3> boxWidths(double sigma) {
    constexpr int passes = 3;
    // A box of odd width w has variance (w * w - 1) / 12, so three equal boxes would need this
    // width, for example 4.12 for a sigma of 2.
    double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Widths must be odd for a box to centre on a pixel: 4.12 floors to 4 and drops to 3, with 5
    // as the upper width.
    if (lower % 2 == 0)
        --lower;
    int upper = lower + 2;
    // Solves for how many boxes take the lower width so that the variances add up. Sigma 2 gives
    // -24 / -16 = 1.5, rounded to 2, hence widths 3, 3 and 5.
    double lowerCount = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    int m = static_cast<int>(std::lround(lowerCount));
    std::array<int, 3> widths{};
    for (int i = 0; i < passes; ++i)
        widths[i] = i < m ? lower : upper;
    return widths;
}

// One box average along a line of values spaced `step` apart; `scratch` holds a copy.
void boxLine(uint8_t* line, size_t count, size_t step, int radius, std::vector<uint8_t>& scratch) {
    scratch.resize(count);
    for (size_t i = 0; i < count; ++i)
        scratch[i] = line[i * step];
    int width = 2 * radius + 1;
    long sum = 0;
    auto at = [&](long index) -> long { return index < 0 || index >= long(count) ? 0 : scratch[size_t(index)]; };
    for (long i = -radius; i <= radius; ++i)
        sum += at(i);
    for (size_t i = 0; i < count; ++i) {
        line[i * step] = static_cast<uint8_t>((sum + width / 2) / width);
        // Slides the window by one. The values come from the scratch copy because the line itself
        // already holds results.
        sum += at(long(i) + radius + 1) - at(long(i) - radius);
    }
}

}  // namespace

void gaussianBlur(uint8_t* pixels, size_t stride, size_t width, size_t height, double sigma) {
    // Nothing is lost by stopping here: at such small sigmas all three widths come out as 1, which
    // changes no pixel.
    if (sigma < 0.25 || width == 0 || height == 0)
        return;
    std::vector<uint8_t> scratch;
    for (int boxWidth : boxWidths(sigma)) {
        int radius = (boxWidth - 1) / 2;
        if (radius <= 0)
            continue;
        for (size_t y = 0; y < height; ++y)
            boxLine(pixels + y * stride, width, 1, radius, scratch);
        for (size_t x = 0; x < width; ++x)
            boxLine(pixels + x, height, stride, radius, scratch);
    }
}

}  // namespace vorn_cg
