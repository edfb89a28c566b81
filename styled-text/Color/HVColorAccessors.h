#pragma once
// The records through which one writer and one reader serve every archive form of a colour: each
// function is given the container and a key. Adders put a component, a string or data into the
// container; getters take one out (a component answers whether the key was present, the others
// answer null when it was not).
//
// Containers: a mutable dictionary for the property-list adders, a dictionary for the
// property-list getters, the TQXMLDocument being built (its top element) for the XML adders and
// a TQXMLCursor (its current element) for the XML getters.
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSString.h"

struct HVColorAdders {
    void (*addComponent)(NSObject* container, NSString* key, float value);
    void (*addString)(NSObject* container, NSString* key, NSString* value);
    void (*addData)(NSObject* container, NSString* key, NSData* value);
};

struct HVColorGetters {
    bool (*getComponent)(NSObject* container, NSString* key, float* value);
    Ref<NSString> (*getString)(NSObject* container, NSString* key);
    Ref<NSData> (*getData)(NSObject* container, NSString* key);
};

// Components as their "%g" text.
extern const HVColorAdders HVColorPropertyListStringAdders;
// Components as numbers holding them as doubles.
extern const HVColorAdders HVColorPropertyListNumberAdders;
// Components as attributes in the "%g" format, data as Base64 text.
extern const HVColorAdders HVColorXMLAdders;
// A component is a number's value or a text's leading number (0 when it has none).
extern const HVColorGetters HVColorPropertyListGetters;
// A component is the attribute text's leading number; data is decoded from Base64.
extern const HVColorGetters HVColorXMLGetters;

// The "%g" text of a component as a double: what the C library's formatted output writes.
Ref<NSString> HVColorComponentText(float component);
