#pragma once
// The one object that stands for "no value" inside collections.
#include "platform/Foundation/NSObject.h"

class NSNull final : public NSObject {
    VORN_DECLARE_CLASS(NSNull)
public:
    static NSNull* null();
    Ref<NSString> description() override;
    id copy() override { return this; }
};
