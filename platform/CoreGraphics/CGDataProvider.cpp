/*
 * Copies data both on the way in and on the way out, passing null through when there is nothing to
 * copy.
 */
#include "platform/CoreGraphics/CGDataProvider.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(CGDataProvider, NSObject)

Ref<CGDataProvider> CGDataProviderCreateWithCFData(NSData* data) {
    return data ? make<CGDataProvider>(NSData::dataWithData(data)) : nullptr;
}

Ref<NSData> CGDataProviderCopyData(CGDataProviderRef provider) {
    return provider && provider->data() ? NSData::dataWithData(provider->data()) : nullptr;
}
