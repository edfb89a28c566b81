#pragma once
// The bytes behind an image.
#include "platform/Foundation/NSData.h"

class CGDataProvider : public NSObject {
    VORN_DECLARE_CLASS(CGDataProvider)
public:
    CGDataProvider() = default;
    explicit CGDataProvider(Ref<NSData> data) : _data(std::move(data)) {}
    NSData* data() const { return _data.get(); }

private:
    Ref<NSData> _data;
};

using CGDataProviderRef = CGDataProvider*;

// Keeps a copy of the data, so later changes to a mutable one do not reach the images.
Ref<CGDataProvider> CGDataProviderCreateWithCFData(NSData* data);
Ref<NSData> CGDataProviderCopyData(CGDataProviderRef provider);
