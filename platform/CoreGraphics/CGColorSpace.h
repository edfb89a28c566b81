#pragma once
// Colour spaces: device RGB and device gray, and pattern spaces whose colours are tiles.
#include "platform/Foundation/NSObject.h"

enum CGColorSpaceModel : int32_t {
    kCGColorSpaceModelUnknown = -1,
    kCGColorSpaceModelMonochrome = 0,
    kCGColorSpaceModelRGB = 1,
    kCGColorSpaceModelCMYK = 2,
    kCGColorSpaceModelLab = 3,
    kCGColorSpaceModelDeviceN = 4,
    kCGColorSpaceModelIndexed = 5,
    kCGColorSpaceModelPattern = 6,
};

class CGColorSpace : public NSObject {
    VORN_DECLARE_CLASS(CGColorSpace)
public:
    CGColorSpace() = default;
    CGColorSpace(CGColorSpaceModel model, CGColorSpace* base) : _model(model), _base(base) {}

    CGColorSpaceModel model() const { return _model; }
    // The space of a pattern's colour components (an uncoloured pattern's paint); null otherwise.
    CGColorSpace* base() const { return _base.get(); }
    // Colour components, alpha not counted: 1 for gray, 3 for RGB, the base's for a pattern.
    size_t numberOfComponents() const;
    bool isEqual(NSObject* other) override;

private:
    CGColorSpaceModel _model = kCGColorSpaceModelRGB;
    Ref<CGColorSpace> _base;
};

using CGColorSpaceRef = CGColorSpace*;

Ref<CGColorSpace> CGColorSpaceCreateDeviceRGB();
Ref<CGColorSpace> CGColorSpaceCreateDeviceGray();
// A space for pattern colours; base null for coloured patterns, which bring their own colour.
Ref<CGColorSpace> CGColorSpaceCreatePattern(CGColorSpaceRef base);
CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space);
size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space);
