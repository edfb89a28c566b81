/*
 * Builds gradients from raw components or from colour objects. Both ways turn each colour into an
 * RGBA stop, place it at a given or an evenly spread location, and end in one sort, so the stops
 * of a gradient made here are in ascending order. One colour that cannot be had makes the whole
 * result null.
 */
#include "platform/CoreGraphics/CGGradient.h"

#include <algorithm>

#include "platform/CoreGraphics/CGColor.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"

VORN_DEFINE_CLASS(CGGradient, NSObject)

namespace {

// Three colours land at 0, 0.5 and 1; a single one is handled apart because count - 1 would divide
// by zero.
CGFloat evenLocation(size_t index, size_t count) { return count == 1 ? 0 : CGFloat(index) / CGFloat(count - 1); }

Ref<CGGradient> sortedGradient(std::vector<CGGradient::Stop> stops) {
    // The sort has to be stable: two stops at the same location form a hard edge, and their given
    // order decides which colour lies on which side.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const CGGradient::Stop& a, const CGGradient::Stop& b) { return a.location < b.location; });
    return make<CGGradient>(std::move(stops));
}

}  // namespace

Ref<CGGradient> CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat components[],
                                                    const CGFloat locations[], size_t count) {
    if (!space || !components || count == 0 || space->model() == kCGColorSpaceModelPattern)
        return nullptr;
    // The extra one is alpha, so an RGB colour takes four numbers and colour i starts at i * 4.
    size_t perColor = space->numberOfComponents() + 1;
    std::vector<CGGradient::Stop> stops;
    for (size_t i = 0; i < count; ++i) {
        Ref<CGColor> color = CGColorCreate(space, components + i * perColor);
        if (!color)
            return nullptr;
        CGGradient::Stop stop{locations ? std::clamp(locations[i], CGFloat(0), CGFloat(1)) : evenLocation(i, count), {}};
        color->getRGBA(stop.rgba);
        stops.push_back(stop);
    }
    return sortedGradient(std::move(stops));
}

Ref<CGGradient> CGGradientCreateWithColors(CGColorSpaceRef, NSArray* colors, const CGFloat locations[]) {
    if (!colors || colors->count() == 0)
        return nullptr;
    std::vector<CGGradient::Stop> stops;
    size_t count = colors->count();
    for (size_t i = 0; i < count; ++i) {
        auto* color = cast<CGColor>(colors->objectAtIndex(static_cast<NSUInteger>(i)));
        // Skipping the element instead would break the pairing of index i with locations[i].
        if (!color)
            return nullptr;
        CGGradient::Stop stop{locations ? std::clamp(locations[i], CGFloat(0), CGFloat(1)) : evenLocation(i, count), {}};
        color->getRGBA(stop.rgba);
        stops.push_back(stop);
    }
    return sortedGradient(std::move(stops));
}
