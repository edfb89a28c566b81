/*
 * Supplies the function tables through which one colour writer and one colour reader work on
 * dictionaries and on XML alike. The adders cast the untyped container to a mutable dictionary or
 * an XML document, the getters to a dictionary or an XML cursor. These casts are unchecked, so a
 * table must be passed together with the kind of container it was written for. A component getter
 * changes the caller's variable only when the key is present, which lets callers preset a default.
 */
#include "styled-text/Color/HVColorAccessors.h"

#include <cmath>
#include <cstdio>

#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNumber.h"

// "%g" keeps six significant digits, so 1/3 becomes "0.333333" and the text need not read back as
// the same float.
Ref<NSString> HVColorComponentText(float component) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(component));
    return NSString::stringWithUTF8String(text);
}

namespace {

// Archives come from other documents and programs: a not-a-number stored there reads as 0, and
// an infinity is left to the colour's clamp, so no colour read holds a non-finite component.
float finiteOrZero(float value) { return std::isnan(value) ? 0 : value; }

NSMutableDictionary* dictionaryAdding(NSObject* container) { return static_cast<NSMutableDictionary*>(container); }

void setComponentText(NSObject* container, NSString* key, float value) {
    dictionaryAdding(container)->setObject_forKey(HVColorComponentText(value), key);
}

// Widening a float to a double is exact, so this form keeps the digits that the text form rounds
// away.
void setComponentNumber(NSObject* container, NSString* key, float value) {
    dictionaryAdding(container)->setObject_forKey(NSNumber::numberWithDouble(double(value)), key);
}

void setDictionaryValue(NSObject* container, NSString* key, NSObject* value) {
    dictionaryAdding(container)->setObject_forKey(value, key);
}

void setDictionaryString(NSObject* container, NSString* key, NSString* value) {
    setDictionaryValue(container, key, value);
}

void setDictionaryData(NSObject* container, NSString* key, NSData* value) { setDictionaryValue(container, key, value); }

NSObject* dictionaryValue(NSObject* container, NSString* key) {
    return static_cast<NSDictionary*>(container)->objectForKey(key);
}

// True means that the key is present, not that its value is usable: a value that is neither number
// nor text gives 0 and still answers true. When the key is absent, *value is left as the caller
// set it.
bool dictionaryComponent(NSObject* container, NSString* key, float* value) {
    NSObject* object = dictionaryValue(container, key);
    if (!object)
        return false;
    // Accepting both types lets one getter table read what either property-list adder table wrote.
    if (auto* number = cast<NSNumber>(object))
        *value = finiteOrZero(number->floatValue());
    else if (auto* text = cast<NSString>(object))
        *value = finiteOrZero(text->floatValue());
    else
        *value = 0;
    return true;
}

// A value of another type reads as null, just like a missing key.
Ref<NSString> dictionaryString(NSObject* container, NSString* key) {
    return cast<NSString>(dictionaryValue(container, key));
}

Ref<NSData> dictionaryData(NSObject* container, NSString* key) { return cast<NSData>(dictionaryValue(container, key)); }

TQXMLDocument* documentAdding(NSObject* container) { return static_cast<TQXMLDocument*>(container); }

void setAttributeComponent(NSObject* container, NSString* key, float value) {
    documentAdding(container)->setAttribute_real(key, value);
}

void setAttributeString(NSObject* container, NSString* key, NSString* value) {
    documentAdding(container)->setAttribute_string(key, value);
}

// An attribute holds text, so the bytes go in as Base64; attributeData reverses this.
void setAttributeData(NSObject* container, NSString* key, NSData* value) {
    documentAdding(container)->setAttribute_string(key, base64String(value));
}

NSString* colorAttribute(NSObject* container, NSString* key) {
    return static_cast<TQXMLCursor*>(container)->attributeNamed(key);
}

// Keeps the rule of dictionaryComponent: an absent attribute leaves *value untouched.
bool attributeComponent(NSObject* container, NSString* key, float* value) {
    NSString* text = colorAttribute(container, key);
    if (!text)
        return false;
    *value = finiteOrZero(text->floatValue());
    return true;
}

Ref<NSString> attributeString(NSObject* container, NSString* key) { return colorAttribute(container, key); }

// Text that is not Base64 reads as no data rather than failing the whole colour.
Ref<NSData> attributeData(NSObject* container, NSString* key) {
    NSString* text = colorAttribute(container, key);
    if (!text)
        return nullptr;
    try {
        return NSData_TQEncoding::initWithBase64String(text);
    } catch (const NSException&) {
        return nullptr;
    }
}

}  // namespace

// Constant initialisation makes these tables usable from static initialisers elsewhere, in
// whatever order those run.
constinit const HVColorAdders HVColorPropertyListStringAdders{setComponentText, setDictionaryString,
                                                              setDictionaryData};
constinit const HVColorAdders HVColorPropertyListNumberAdders{setComponentNumber, setDictionaryString,
                                                              setDictionaryData};
constinit const HVColorAdders HVColorXMLAdders{setAttributeComponent, setAttributeString, setAttributeData};
constinit const HVColorGetters HVColorPropertyListGetters{dictionaryComponent, dictionaryString, dictionaryData};
constinit const HVColorGetters HVColorXMLGetters{attributeComponent, attributeString, attributeData};
