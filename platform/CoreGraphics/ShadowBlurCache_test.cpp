#include <gtest/gtest.h>

#include <vector>

#include "platform/CoreGraphics/GaussianBlur.h"
#include "platform/CoreGraphics/ShadowBlurCache.h"

namespace {

// Coverage of `width` by `height` in rows padded to `stride`, opaque inside the rectangle.
std::vector<uint8_t> rectangle(size_t stride, size_t width, size_t height, size_t left, size_t top, size_t right,
                               size_t bottom) {
    std::vector<uint8_t> pixels(stride * height, 0xee);  // padding that must stay untouched
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            pixels[y * stride + x] = x >= left && x < right && y >= top && y < bottom ? 255 : 0;
    return pixels;
}

std::vector<uint8_t> freshBlur(std::vector<uint8_t> pixels, size_t stride, size_t width, size_t height, double sigma) {
    vorn_cg::gaussianBlur(pixels.data(), stride, width, height, sigma);
    return pixels;
}

// Every blur through the cache equals a fresh one, whether it is the first of its shape, a shape
// seen before, or one that differs from a kept one only in a pixel, its size or its blur.
TEST(ShadowBlurCache, BlursAsAFreshBlurWhateverWasKept) {
    const struct {
        const char* what;
        size_t stride, width, height, left, top, right, bottom;
        double sigma;
    } casts[] = {
        {"a tile's shadow", 24, 20, 16, 3, 3, 17, 13, 0.625},
        {"the same again", 24, 20, 16, 3, 3, 17, 13, 0.625},
        {"the same in wider rows", 32, 20, 16, 3, 3, 17, 13, 0.625},
        {"one column more", 24, 20, 16, 3, 3, 18, 13, 0.625},
        {"a wider blur", 24, 20, 16, 3, 3, 17, 13, 2},
        {"a taller bitmap", 24, 20, 17, 3, 3, 17, 13, 0.625},
        {"the first once more", 24, 20, 16, 3, 3, 17, 13, 0.625},
        {"too large to keep", 600, 600, 500, 100, 100, 500, 400, 1},
        {"too large, again", 600, 600, 500, 100, 100, 500, 400, 1},
    };
    vorn_cg::ShadowBlurCache cache;
    for (const auto& cast : casts) {
        SCOPED_TRACE(cast.what);
        std::vector<uint8_t> pixels =
            rectangle(cast.stride, cast.width, cast.height, cast.left, cast.top, cast.right, cast.bottom);
        const std::vector<uint8_t> expected = freshBlur(pixels, cast.stride, cast.width, cast.height, cast.sigma);
        cache.blur(pixels.data(), cast.stride, cast.width, cast.height, cast.sigma);
        EXPECT_EQ(pixels, expected);
    }
}

}  // namespace
