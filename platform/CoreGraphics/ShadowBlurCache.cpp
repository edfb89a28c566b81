/*
 * Puts a short list of earlier results, most recently used first, in front of gaussianBlur. A hit
 * copies the kept result over the input and moves its entry to the front; a miss blurs in place
 * and keeps both input and result if they are small enough. There is no lock, so threads sharing a
 * cache must take turns.
 */
#include "platform/CoreGraphics/ShadowBlurCache.h"

#include <cstring>

#include "platform/CoreGraphics/GaussianBlur.h"

namespace vorn_cg {

namespace {

// A few shapes recur in a frame; larger coverage (a window's worth) is rarely cast twice the
// same and would only hold memory.
constexpr size_t capacity = 8;
// An entry holds input and result, so eight of the largest take 8 * 2 * 262144 bytes, or 4 MiB.
constexpr size_t largestKept = 512 * 512;

void copyRows(uint8_t* to, size_t toStride, const uint8_t* from, size_t fromStride, size_t width, size_t height) {
    for (size_t y = 0; y < height; ++y)
        std::memcpy(to + y * toStride, from + y * fromStride, width);
}

}  // namespace

bool ShadowBlurCache::matches(const Entry& entry, const uint8_t* pixels, size_t stride, size_t width, size_t height,
                              double sigma) const {
    // The cheap comparisons come first, and sigma must be exactly equal.
    if (entry.width != width || entry.height != height || entry.sigma != sigma)
        return false;
    // Kept rows are packed while the caller's are `stride` apart, so the same shape matches
    // whatever its padding, which is not compared.
    for (size_t y = 0; y < height; ++y)
        if (std::memcmp(entry.coverage.data() + y * width, pixels + y * stride, width) != 0)
            return false;
    return true;
}

void ShadowBlurCache::blur(uint8_t* pixels, size_t stride, size_t width, size_t height, double sigma) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it)
        if (matches(*it, pixels, stride, width, height, sigma)) {
            copyRows(pixels, stride, it->blurred.data(), width, width, height);
            if (it != _entries.begin()) {
                // Moved out before the erase, which invalidates `it`; the return below leaves the
                // loop before the iterator is used again.
                Entry found = std::move(*it);
                _entries.erase(it);
                _entries.push_front(std::move(found));
            }
            return;
        }
    if (width * height > largestKept) {
        gaussianBlur(pixels, stride, width, height, sigma);
        return;
    }
    Entry entry{width, height, sigma, std::vector<uint8_t>(width * height), std::vector<uint8_t>(width * height)};
    // The input has to be saved first, because the blur overwrites it.
    copyRows(entry.coverage.data(), width, pixels, stride, width, height);
    gaussianBlur(pixels, stride, width, height, sigma);
    copyRows(entry.blurred.data(), width, pixels, stride, width, height);
    _entries.push_front(std::move(entry));
    // Each call adds at most one entry, so dropping the least recently used one restores the
    // limit.
    if (_entries.size() > capacity)
        _entries.pop_back();
}

}  // namespace vorn_cg
