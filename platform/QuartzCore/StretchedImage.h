#pragma once
// An image cut into nine parts along a stretchable centre, drawn into a rectangle so that only
// the centre stretches: the edges keep their size along the direction they run across. Cutting
// copies pixels, so whoever draws the same image often keeps the cut parts and draws those.
#include <array>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGImage.h"

namespace vorn_ca {

struct StretchedImage {
    // The part boundaries in unit coordinates of the image, left to right and top to bottom.
    std::array<CGFloat, 4> unitX{}, unitY{};
    // Row by row from the top; null where a part holds no pixels.
    std::array<Ref<CGImage>, 9> parts;
};

// `centre` is in unit coordinates of the image; a centre reaching outside the image is cut to it,
// so the parts never sample beyond its pixels.
StretchedImage cutAroundCentre(CGImageRef image, CGRect centre);

// `imageSize` is the whole image's size in the units of `rect`. Each part is drawn from its own
// pixels, so that smoothing never blends in a neighbouring part.
void drawStretched(CGContextRef c, CGRect rect, const StretchedImage& image, CGSize imageSize);

// Draws the image upright (its first row at the top) in a space whose y runs down.
void drawUpright(CGContextRef c, CGRect rect, CGImageRef image);

}  // namespace vorn_ca
