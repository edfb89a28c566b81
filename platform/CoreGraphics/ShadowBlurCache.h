#pragma once
// Blurs the coverage of shadowed drawings, keeping the last few results: the same shape cast
// again at the same blur (a grid's tiles, each frame of scrolling) is blurred once. A result is
// reused only for coverage equal to the byte, so what is drawn never differs from a fresh blur.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace vorn_cg {

class ShadowBlurCache {
public:
    // As gaussianBlur: 8-bit coverage in rows `stride` bytes apart, blurred in place.
    void blur(uint8_t* pixels, size_t stride, size_t width, size_t height, double sigma);

private:
    struct Entry {
        size_t width, height;
        double sigma;
        std::vector<uint8_t> coverage, blurred;  // rows packed `width` bytes apart
    };
    bool matches(const Entry& entry, const uint8_t* pixels, size_t stride, size_t width, size_t height, double sigma) const;

    std::deque<Entry> _entries;  // the most recently used first
};

}  // namespace vorn_cg
