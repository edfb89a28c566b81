/*
 * Converts rows between a declared layout and premultiplied 32-bit words. byteRoles lists what
 * each byte of a pixel holds, positionsOf inverts that into an index per component, and readPixels
 * and writePixels work from those indexes. Native rows are copied whole, and masks take a path of
 * their own because their samples are inverted coverage. The conversions do not check the layout,
 * so it has to satisfy isValid first.
 */
#include "platform/CoreGraphics/PixelLayout.h"

#include <algorithm>
#include <array>

namespace vorn_cg {

namespace {

// The three colours must stay consecutive and in order, because positionsOf subtracts Color0 to
// get an index. Alpha is zero, so unused tail entries of a role array read as Alpha and must not
// be looked at.
enum Role : uint8_t { Alpha, Color0, Color1, Color2, Skip };

bool alphaFirst(CGImageAlphaInfo alpha) {
    return alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaFirst || alpha == kCGImageAlphaNoneSkipFirst;
}

bool premultiplied(CGImageAlphaInfo alpha) {
    return alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaPremultipliedLast;
}

bool skipsAlpha(CGImageAlphaInfo alpha) {
    return alpha == kCGImageAlphaNoneSkipFirst || alpha == kCGImageAlphaNoneSkipLast;
}

bool littleEndian(const PixelLayout& layout) {
    return layout.byteOrder == kCGBitmapByteOrder32Little || layout.byteOrder == kCGBitmapByteOrder16Little;
}

// What each byte of a pixel holds, in memory order.
std::array<Role, 4> byteRoles(const PixelLayout& layout) {
    std::array<Role, 4> roles{};
    size_t bytes = layout.bitsPerPixel / 8;
    // A skipped byte gets its own role so that its content is not taken for alpha; such pixels are
    // read as opaque.
    Role alphaRole = skipsAlpha(layout.alpha) ? Skip : Alpha;
    if (layout.colorComponents == 3 && bytes == 4)
        roles = alphaFirst(layout.alpha) ? std::array<Role, 4>{alphaRole, Color0, Color1, Color2}
                                         : std::array<Role, 4>{Color0, Color1, Color2, alphaRole};
    else if (layout.colorComponents == 3)
        roles = {Color0, Color1, Color2, Skip};
    else if (layout.colorComponents == 1 && bytes == 2)
        roles = alphaFirst(layout.alpha) ? std::array<Role, 4>{alphaRole, Color0} : std::array<Role, 4>{Color0, alphaRole};
    else if (layout.colorComponents == 1)
        roles = {Color0};
    else
        roles = {Alpha};
    // Roles are first laid out for big-endian order, which the default order also gets.
    // Little-endian alpha-first RGB thus becomes blue, green, red, alpha in memory. Only the
    // pixel's own bytes are reversed, so the unused tail stays at the end.
    if (littleEndian(layout))
        std::reverse(roles.begin(), roles.begin() + bytes);
    return roles;
}

// Adding 127 rounds to the nearest level: 200 at alpha 128 becomes 100.
uint8_t multiply(unsigned value, unsigned alpha) { return static_cast<uint8_t>((value * alpha + 127) / 255); }

// The inverse of multiply, though rounding can cost a level: 100 at alpha 128 gives 199, not the
// original 200. Zero alpha has no colour to recover and gives 0, and the minimum covers a colour
// larger than its alpha.
uint8_t divide(unsigned value, unsigned alpha) {
    return alpha == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (value * 255 + alpha / 2) / alpha));
}

uint32_t word(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }

uint8_t maskSample(const uint8_t* row, size_t x, size_t bitsPerComponent) {
    if (bitsPerComponent == 8)
        return row[x];
    // One-bit samples start at the high bit: x = 10 reads bit 5 of the second byte.
    return (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
}

}  // namespace

bool PixelLayout::isValid() const {
    // A mask is judged by its depths alone; its alpha, byte order and colour components are not
    // looked at.
    if (isMask)
        return (bitsPerComponent == 1 || bitsPerComponent == 8) && bitsPerPixel == bitsPerComponent;
    if (bitsPerComponent != 8)
        return false;
    // The order's word size has to fit the pixel: 16-bit orders go with two-byte gray, 32-bit
    // orders with RGB.
    bool order16 = byteOrder == kCGBitmapByteOrderDefault || byteOrder == kCGBitmapByteOrder16Big ||
                   byteOrder == kCGBitmapByteOrder16Little;
    bool order32 = byteOrder == kCGBitmapByteOrderDefault || byteOrder == kCGBitmapByteOrder32Big ||
                   byteOrder == kCGBitmapByteOrder32Little;
    switch (colorComponents) {
        case 3:
            if (bitsPerPixel == 24)
                return alpha == kCGImageAlphaNone && order32;
            return bitsPerPixel == 32 && alpha != kCGImageAlphaNone && alpha != kCGImageAlphaOnly && order32;
        case 1:
            if (bitsPerPixel == 8)
                return alpha == kCGImageAlphaNone && byteOrder == kCGBitmapByteOrderDefault;
            return bitsPerPixel == 16 && alpha != kCGImageAlphaNone && alpha != kCGImageAlphaOnly && order16;
        // Byte order is not checked here, since reversing a single byte changes nothing.
        case 0: return bitsPerPixel == 8 && alpha == kCGImageAlphaOnly;
        default: return false;
    }
}

bool PixelLayout::hasAlpha() const {
    return !isMask && alpha != kCGImageAlphaNone && !skipsAlpha(alpha);
}

// Rounds up to whole bytes: ten one-bit samples need 17 / 8 = 2 bytes.
size_t PixelLayout::minimumBytesPerRow(size_t width) const { return (width * bitsPerPixel + 7) / 8; }

bool drawsInPlace(const PixelLayout& layout, size_t bytesPerRow) {
    // Masks are excluded because they store the inverse of coverage and so need converting.
    if (bytesPerRow % 4 != 0 || layout.isMask)
        return false;
    // The little-endian order must be stated: the default order is treated as big-endian by
    // byteRoles.
    if (layout.colorComponents == 3 && layout.bitsPerPixel == 32 && layout.byteOrder == kCGBitmapByteOrder32Little)
        return layout.alpha == kCGImageAlphaPremultipliedFirst || layout.alpha == kCGImageAlphaNoneSkipFirst;
    return layout.colorComponents == 0 && layout.alpha == kCGImageAlphaOnly;
}

namespace {

// Where each component sits in a pixel's bytes; -1 for none.
struct Positions {
    int alpha = -1, color[3] = {-1, -1, -1}, skip = -1;
};

Positions positionsOf(const PixelLayout& layout) {
    std::array<Role, 4> roles = byteRoles(layout);
    Positions positions;
    // A one-bit mask has 1 / 8 = 0 whole bytes per pixel, so one is the floor.
    size_t bytes = std::max<size_t>(1, layout.bitsPerPixel / 8);
    for (size_t i = 0; i < bytes; ++i) {
        if (roles[i] == Alpha)
            positions.alpha = int(i);
        else if (roles[i] == Skip)
            positions.skip = int(i);
        else
            positions.color[roles[i] - Color0] = int(i);
    }
    return positions;
}

// Stricter than drawsInPlace: a layout with a skipped byte is left out, because that byte must
// become alpha 255 when read and 0xFF when written, which a plain copy would not do.
bool isNative(const PixelLayout& layout) {
    return layout.colorComponents == 3 && layout.bitsPerPixel == 32 && layout.alpha == kCGImageAlphaPremultipliedFirst &&
           layout.byteOrder == kCGBitmapByteOrder32Little;
}

}  // namespace

void readPixels(const PixelLayout& layout, const uint8_t* source, size_t sourceStride, uint32_t* target,
                size_t targetStride, size_t width, size_t height) {
    size_t bytes = std::max<size_t>(1, layout.bitsPerPixel / 8);
    bool needsPremultiply = layout.hasAlpha() && !premultiplied(layout.alpha);
    Positions at = positionsOf(layout);
    bool gray = layout.colorComponents == 1;
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = source + y * sourceStride;
        // Strides count bytes even for word buffers, so rows are stepped through byte pointers.
        uint32_t* out = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target) + y * targetStride);
        if (isNative(layout)) {
            std::copy_n(reinterpret_cast<const uint32_t*>(row), width, out);
            continue;
        }
        for (size_t x = 0; x < width; ++x) {
            if (layout.isMask) {
                // Inverts the sample into coverage: 0 becomes opaque black, 255 fully transparent.
                out[x] = word(255 - maskSample(row, x, layout.bitsPerComponent), 0, 0, 0);
                continue;
            }
            const uint8_t* pixel = row + x * bytes;
            // Absent components get defaults: no alpha byte means opaque, and an alpha-only layout
            // has no colour positions and comes out black.
            unsigned a = at.alpha >= 0 ? pixel[at.alpha] : 255;
            unsigned c0 = at.color[0] >= 0 ? pixel[at.color[0]] : 0;
            unsigned c1 = gray ? c0 : at.color[1] >= 0 ? pixel[at.color[1]] : 0;
            unsigned c2 = gray ? c0 : at.color[2] >= 0 ? pixel[at.color[2]] : 0;
            if (needsPremultiply)
                c0 = multiply(c0, a), c1 = multiply(c1, a), c2 = multiply(c2, a);
            out[x] = word(a, c0, c1, c2);
        }
    }
}

void writePixels(const PixelLayout& layout, const uint32_t* source, size_t sourceStride, uint8_t* target,
                 size_t targetStride, size_t width, size_t height) {
    size_t bytes = std::max<size_t>(1, layout.bitsPerPixel / 8);
    bool needsUnpremultiply = layout.hasAlpha() && !premultiplied(layout.alpha);
    Positions at = positionsOf(layout);
    for (size_t y = 0; y < height; ++y) {
        const uint32_t* in =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(source) + y * sourceStride);
        uint8_t* row = target + y * targetStride;
        if (isNative(layout)) {
            std::copy_n(in, width, reinterpret_cast<uint32_t*>(row));
            continue;
        }
        // The loop below only sets bits, so old ones must be cleared first. Ten pixels clear two
        // bytes, and any padding beyond them is left alone.
        if (layout.isMask && layout.bitsPerComponent == 1)
            std::fill(row, row + (width + 7) / 8, 0);
        for (size_t x = 0; x < width; ++x) {
            unsigned a = in[x] >> 24, c[3] = {in[x] >> 16 & 0xFF, in[x] >> 8 & 0xFF, in[x] & 0xFF};
            if (layout.isMask) {
                // Both depths store the inverse of alpha. With one bit, alpha 127 sets the bit and
                // masks out, while 128 leaves it clear and paints.
                if (layout.bitsPerComponent == 8)
                    row[x] = static_cast<uint8_t>(255 - a);
                else if (a < 128)
                    row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                continue;
            }
            // The weights add up to 256, so white stays 255 after the shift. Weighting before the
            // division below is sound because a weighted sum of premultiplied colours is itself
            // premultiplied.
            if (layout.colorComponents == 1)
                c[0] = (c[0] * 77 + c[1] * 150 + c[2] * 29 + 128) >> 8;
            if (needsUnpremultiply)
                for (unsigned& value : c)
                    value = divide(value, a);
            uint8_t* pixel = row + x * bytes;
            if (at.alpha >= 0)
                pixel[at.alpha] = static_cast<uint8_t>(a);
            // Gray has a position only for its first component, so the other two are passed over
            // here.
            for (int i = 0; i < 3; ++i)
                if (at.color[i] >= 0)
                    pixel[at.color[i]] = static_cast<uint8_t>(c[i]);
            // Full scale keeps the pixel opaque for a reader that takes this byte for alpha.
            if (at.skip >= 0)
                pixel[at.skip] = 0xFF;
        }
    }
}

}  // namespace vorn_cg
