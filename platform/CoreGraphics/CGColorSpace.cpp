/*
 * Describes colour spaces by a model and, for patterns, an optional base space. Component counts
 * and equality follow the base, and colours use both to size and compare their values.
 */
#include "platform/CoreGraphics/CGColorSpace.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CGColorSpace, NSObject)

size_t CGColorSpace::numberOfComponents() const {
    switch (_model) {
        case kCGColorSpaceModelMonochrome: return 1;
        case kCGColorSpaceModelRGB: return 3;
        // With an RGB base this is 3; without a base it is 0, leaving a colour with alpha alone.
        case kCGColorSpaceModelPattern: return _base ? _base->numberOfComponents() : 0;
        default: return 0;
    }
}

bool CGColorSpace::isEqual(NSObject* other) {
    auto* space = dynamic_cast<CGColorSpace*>(other);
    if (!space || space->_model != _model)
        return false;
    // The first test covers two absent bases; if only one is absent, the spaces differ.
    return _base == space->_base || (_base && _base->isEqual(space->_base.get()));
}

Ref<CGColorSpace> CGColorSpaceCreateDeviceRGB() { return make<CGColorSpace>(kCGColorSpaceModelRGB, nullptr); }

Ref<CGColorSpace> CGColorSpaceCreateDeviceGray() { return make<CGColorSpace>(kCGColorSpaceModelMonochrome, nullptr); }

Ref<CGColorSpace> CGColorSpaceCreatePattern(CGColorSpaceRef base) {
    return make<CGColorSpace>(kCGColorSpaceModelPattern, base);
}

CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space) {
    return space ? space->model() : kCGColorSpaceModelUnknown;
}

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space) { return space ? space->numberOfComponents() : 0; }
