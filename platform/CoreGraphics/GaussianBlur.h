#pragma once
// A Gaussian blur of 8-bit coverage, approximated by three box blurs in each direction (the
// error stays within a few levels of 255). Outside the bitmap counts as zero.
#include <cstddef>
#include <cstdint>

namespace vorn_cg {

void gaussianBlur(uint8_t* pixels, size_t stride, size_t width, size_t height, double sigma);

}  // namespace vorn_cg
