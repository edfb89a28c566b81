#pragma once
// A colour: components in a colour space followed by alpha, or a pattern with the paint of an
// uncoloured pattern.
#include <vector>

#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGPattern.h"

class CGColor : public NSObject {
    VORN_DECLARE_CLASS(CGColor)
public:
    CGColor() = default;
    CGColor(CGColorSpace* space, std::vector<CGFloat> components, CGPattern* pattern = nullptr);

    CGColorSpace* colorSpace() const { return _space.get(); }
    CGPattern* pattern() const { return _pattern.get(); }
    // The colour components, then alpha.
    const std::vector<CGFloat>& components() const { return _components; }
    CGFloat alpha() const { return _components.empty() ? 1 : _components.back(); }
    // Red, green, blue and alpha, whatever the space; a pattern answers its paint, or black.
    void getRGBA(CGFloat rgba[4]) const;

    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;
    Ref<NSString> description() override;

private:
    Ref<CGColorSpace> _space;
    std::vector<CGFloat> _components;
    Ref<CGPattern> _pattern;
};

using CGColorRef = CGColor*;

// Takes the space's number of components plus alpha, each clamped to 0...1.
Ref<CGColor> CGColorCreate(CGColorSpaceRef space, const CGFloat components[]);
// Components are the paint of an uncoloured pattern, plus alpha; for a coloured pattern, alpha alone.
Ref<CGColor> CGColorCreateWithPattern(CGColorSpaceRef space, CGPattern* pattern, const CGFloat components[]);
Ref<CGColor> CGColorCreateCopy(CGColorRef color);
Ref<CGColor> CGColorCreateCopyWithAlpha(CGColorRef color, CGFloat alpha);
bool CGColorEqualToColor(CGColorRef a, CGColorRef b);
size_t CGColorGetNumberOfComponents(CGColorRef color);
const CGFloat* CGColorGetComponents(CGColorRef color);
CGFloat CGColorGetAlpha(CGColorRef color);
CGColorSpaceRef CGColorGetColorSpace(CGColorRef color);
CGPattern* CGColorGetPattern(CGColorRef color);
