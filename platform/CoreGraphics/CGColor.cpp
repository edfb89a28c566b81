/*
 * Makes immutable colours and answers questions about them. The create functions check the space,
 * clamp the components and store them with alpha last, an order that reading, copying and
 * comparing all depend on. A pattern colour also holds its pattern, and its components are the
 * paint in the pattern space's base. The plain functions accept a null colour and answer null,
 * zero or false, except that two nulls are equal.
 */
#include "platform/CoreGraphics/CGColor.h"

#include <algorithm>
#include <functional>

#include "platform/CoreGraphics/CGPattern.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSString.h"

VORN_DEFINE_CLASS(CGColor, NSObject)

CGColor::CGColor(CGColorSpace* space, std::vector<CGFloat> components, CGPattern* pattern)
    : _space(space), _components(std::move(components)), _pattern(pattern) {}

void CGColor::getRGBA(CGFloat rgba[4]) const {
    CGColorSpace* space = _space.get();
    // A pattern's paint is expressed in the base space, so that space decides how to read the
    // components. A coloured pattern has no base and falls through to black with its own alpha.
    if (space && space->model() == kCGColorSpaceModelPattern)
        space = space->base();
    rgba[3] = alpha();
    if (space && space->model() == kCGColorSpaceModelMonochrome && _components.size() >= 2) {
        rgba[0] = rgba[1] = rgba[2] = _components[0];
    } else if (space && space->model() == kCGColorSpaceModelRGB && _components.size() >= 4) {
        std::copy_n(_components.begin(), 3, rgba);
    } else {
        rgba[0] = rgba[1] = rgba[2] = 0;
    }
}

bool CGColor::isEqual(NSObject* other) {
    auto* color = dynamic_cast<CGColor*>(other);
    return color && CGColorEqualToColor(this, color);
}

// Only the components are hashed. Colours differing just in space or pattern share a hash, which
// is allowed, since equal colours still hash alike.
NSUInteger CGColor::hash() {
    size_t hash = _components.size();
    for (CGFloat component : _components)
        hash = hash * 31 + std::hash<CGFloat>()(component);
    return static_cast<NSUInteger>(hash);
}

// Opaque black in gray reads "<CGColor [0.000000 1.000000]>".
Ref<NSString> CGColor::description() {
    std::string text = "<CGColor " + std::string(_pattern ? "pattern" : "") + "[";
    for (size_t i = 0; i < _components.size(); ++i)
        text += (i ? " " : "") + std::to_string(_components[i]);
    return NSString::stringWithUTF8String(text + "]>");
}

namespace {

// Reads exactly count values, so the caller's array must hold the colour components and alpha: 4
// for RGB, 2 for gray.
std::vector<CGFloat> clampedComponents(const CGFloat components[], size_t count) {
    std::vector<CGFloat> values(components, components + count);
    for (CGFloat& value : values)
        value = std::clamp(value, CGFloat(0), CGFloat(1));
    return values;
}

}  // namespace

Ref<CGColor> CGColorCreate(CGColorSpaceRef space, const CGFloat components[]) {
    if (!space || !components || space->model() == kCGColorSpaceModelPattern || space->numberOfComponents() == 0)
        return nullptr;
    return make<CGColor>(space, clampedComponents(components, space->numberOfComponents() + 1));
}

Ref<CGColor> CGColorCreateWithPattern(CGColorSpaceRef space, CGPattern* pattern, const CGFloat components[]) {
    if (!space || space->model() != kCGColorSpaceModelPattern || !pattern || !components)
        return nullptr;
    // A pattern space without a base has 0 components, so just 1 value, the alpha, is read; with
    // an RGB base it is 4.
    return make<CGColor>(space, clampedComponents(components, space->numberOfComponents() + 1), pattern);
}

Ref<CGColor> CGColorCreateCopy(CGColorRef color) {
    return color ? make<CGColor>(color->colorSpace(), color->components(), color->pattern()) : nullptr;
}

Ref<CGColor> CGColorCreateCopyWithAlpha(CGColorRef color, CGFloat alpha) {
    if (!color)
        return nullptr;
    std::vector<CGFloat> components = color->components();
    // Alpha is last, so the colour itself stays as it was; an alpha of 1.5 is stored as 1.
    components.back() = std::clamp(alpha, CGFloat(0), CGFloat(1));
    return make<CGColor>(color->colorSpace(), std::move(components), color->pattern());
}

bool CGColorEqualToColor(CGColorRef a, CGColorRef b) {
    if (a == b)
        return true;
    // Patterns are compared by identity, components by exact value.
    if (!a || !b || a->components() != b->components() || a->pattern() != b->pattern())
        return false;
    // Each device space request makes a new object, so spaces with different addresses can still
    // be equal.
    return a->colorSpace() == b->colorSpace() || (a->colorSpace() && a->colorSpace()->isEqual(b->colorSpace()));
}

size_t CGColorGetNumberOfComponents(CGColorRef color) { return color ? color->components().size() : 0; }

// Points into the colour's own storage, so it is valid only while the colour lives.
const CGFloat* CGColorGetComponents(CGColorRef color) { return color ? color->components().data() : nullptr; }

CGFloat CGColorGetAlpha(CGColorRef color) { return color ? color->alpha() : 0; }

CGColorSpaceRef CGColorGetColorSpace(CGColorRef color) { return color ? color->colorSpace() : nullptr; }

CGPattern* CGColorGetPattern(CGColorRef color) { return color ? color->pattern() : nullptr; }
