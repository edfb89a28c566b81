#pragma once
// Turns a value into another form and, where the transformer allows it, back. Transformers are
// registered under names, so that a setting can name the one it needs.
#include "platform/Foundation/NSObject.h"

class Class;
class NSString;

class NSValueTransformer : public NSObject {
    VORN_DECLARE_CLASS(NSValueTransformer)
public:
    // The registry keeps the transformer; null removes the name. Safe from any thread.
    static void setValueTransformer_forName(NSValueTransformer* transformer, NSString* name);
    static Ref<NSValueTransformer> valueTransformerForName(NSString* name);

    // What the class of each transformer answers; C++ has no class-side overriding, so a
    // transformer answers them for its class.
    virtual Class* transformedValueClass();
    virtual bool allowsReverseTransformation();

    // The value itself unless a subclass transforms it.
    virtual id transformedValue(NSObject* value);
    // The forward transformation, which undoes itself, unless a subclass reverses it; raises
    // NSInvalidArgumentException when the transformer does not allow reversing.
    virtual id reverseTransformedValue(NSObject* value);
};
