#pragma once
// Turns a TQPoint into its property-list dictionary and a dictionary back into a point;
// anything else transforms to null. Registered under its class name only when a client asks.
#include "platform/Foundation/NSValueTransformer.h"

class TQPointToPropertyListTransformer : public NSValueTransformer {
    VORN_DECLARE_CLASS(TQPointToPropertyListTransformer)
public:
    // Registers one transformer under the name "TQPointToPropertyListTransformer".
    static void didLoad();

    // NSDictionary.
    Class* transformedValueClass() override;
    bool allowsReverseTransformation() override { return true; }
    id transformedValue(NSObject* value) override;
    id reverseTransformedValue(NSObject* value) override;
};
