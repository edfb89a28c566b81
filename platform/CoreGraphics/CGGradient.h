#pragma once
// A run of colours at locations from 0 to 1, drawn along an axis or between two circles.
#include <vector>

#include "platform/CoreGraphics/CGColorSpace.h"

class NSArray;

enum CGGradientDrawingOptions : uint32_t {
    kCGGradientDrawsBeforeStartLocation = 1u << 0,
    kCGGradientDrawsAfterEndLocation = 1u << 1,
};

class CGGradient : public NSObject {
    VORN_DECLARE_CLASS(CGGradient)
public:
    struct Stop {
        CGFloat location;
        CGFloat rgba[4];
    };

    CGGradient() = default;
    explicit CGGradient(std::vector<Stop> stops) : _stops(std::move(stops)) {}
    const std::vector<Stop>& stops() const { return _stops; }

private:
    std::vector<Stop> _stops;
};

using CGGradientRef = CGGradient*;

// components: count colours of the space's components plus alpha each. locations: count values
// in 0...1, or null to spread the colours evenly. Null for a pattern space or no colour.
Ref<CGGradient> CGGradientCreateWithColorComponents(CGColorSpaceRef space, const CGFloat components[],
                                                    const CGFloat locations[], size_t count);
// colors: an array of CGColor.
Ref<CGGradient> CGGradientCreateWithColors(CGColorSpaceRef space, NSArray* colors, const CGFloat locations[]);
