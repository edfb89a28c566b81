// The kinds whose values are single numbers, texts and points: bool, number, string and vector.
#include <charconv>
#include <cmath>

#include "foundation/DataStructures/TQPoint.h"
#include "foundation/OpenStepExtensions/TQNaN.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Style/RKStyleAttributeKinds.h"
#include "styled-text/Style/RKStyleStrings.h"

VORN_DEFINE_CLASS(RKBoolStyleAttribute, RKStyleAttribute)
VORN_DEFINE_CLASS(RKNumberStyleAttribute, RKStyleAttribute)
VORN_DEFINE_CLASS(RKStringStyleAttribute, RKStyleAttribute)
VORN_DEFINE_CLASS(RKVectorStyleAttribute, RKStyleAttribute)

namespace {

// Callers pass only the selector, for the second placeholder; the first is left to
// raiseOperationFailure to fill.
inline constexpr NSString* ExpectedStringInCursor = NS("-[%@ %@] expected a string in the cursor");

// Compares by double value, so an integer 1, a 1.0 and a true all equal 1. An object that is not a
// number equals nothing.
bool isNumberEqualTo(NSObject* value, double expected) {
    auto* number = cast<NSNumber>(value);
    return number && number->doubleValue() == expected;
}

// Whole numbers as integers; others in the shortest text that reads back to the same double.
Ref<NSString> numberText(NSNumber* number) {
    // Large enough for both forms: the shortest text of a double takes at most 24 characters and a
    // 64-bit integer at most 20. That is why the conversion result is not checked for an error.
    char buffer[64];
    std::to_chars_result result;
    // Floating values are tested first, since the integer branches would cut off the fraction: 2.5
    // stays "2.5" and a floating 3.0 becomes "3". A negative integer such as -3 needs the signed
    // branch, because the unsigned one would wrap it.
    if (number->isFloatingPoint())
        result = std::to_chars(buffer, buffer + sizeof buffer, number->doubleValue());
    else if (number->isBoolean() || number->longLongValue() >= 0)
        result = std::to_chars(buffer, buffer + sizeof buffer, number->unsignedLongLongValue());
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, number->longLongValue());
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    return NSString::stringWithUTF8String(std::string_view(buffer, static_cast<size_t>(result.ptr - buffer)));
}

// The value must be a TQPoint, as the cast is not checked. Its description serves as the stored
// form and is later given to TQPoint::initWithString, so the two have to stay in step.
Ref<NSString> pointText(NSObject* value) { return cast<TQPoint>(value)->description(); }

// The value's float value: numbers and texts have one; anything else, the shared not-a-number
// included, counts as not a number.
double floatValueOf(NSObject* value) {
    // Goes through float, so digits beyond float precision are lost: 0.1 comes back as about
    // 0.10000000149.
    if (auto* number = cast<NSNumber>(value))
        return number->floatValue();
    if (auto* string = cast<NSString>(value))
        return string->floatValue();
    return NAN;
}

}  // namespace

// bool

id RKBoolStyleAttribute::validValueForValue(NSObject* value) {
    // Null passes through as null and is not replaced by the default.
    if (!value)
        return nullptr;
    // A valid value is returned as the same object, so an integer 1 is not turned into a boolean.
    // A 2 or a text gives the default.
    return isNumberEqualTo(value, 1) || isNumberEqualTo(value, 0) ? id(value) : id(defaultValue());
}

Class* RKBoolStyleAttribute::valueClass() const { return NSNumber::classObject(); }

void RKBoolStyleAttribute::appendXML_forValue(TQXMLDocument* document, NSObject* value) {
    // Only a value equal to 1 is written as "yes"; everything else, null included, becomes "no".
    document->appendString(isNumberEqualTo(value, 1) ? NS("yes") : NS("no"));
}

id RKBoolStyleAttribute::copyValueFromXML(TQXMLCursor* cursor) {
    Ref<NSString> text = RKStyleAttributeNextText(cursor);
    if (!text)
        raiseOperationFailure(ExpectedStringInCursor, NS("copyValueFromXML:"));
    // The match is exact, so "YES", "true" or "1" end in the raise below instead of falling back
    // to the default.
    if (text->isEqualToString(NS("no")))
        return NSNumber::numberWithBool(false);
    if (text->isEqualToString(NS("yes")))
        return NSNumber::numberWithBool(true);
    raiseOperationFailure(NS("-[%@ %@] expected a 'yes' or 'no' for its value"), NS("copyValueFromXML:"));
}

Ref<NSString> RKBoolStyleAttribute::displayStringForValue(NSObject* value) {
    // The same two words go through localization here, while the archive keeps them untranslated
    // because copyValueFromXML compares with them literally.
    return RKStyleLocalizedString(isNumberEqualTo(value, 1) ? NS("yes") : NS("no"));
}

// number

id RKNumberStyleAttribute::validValueForValue(NSObject* value) {
    if (!value)
        return nullptr;
    // The float value serves only for the range check; the original object is what is returned. A
    // text "12" that lies within the extent therefore stays a text.
    double floatValue = floatValueOf(value);
    // A not-a-number fails both comparisons, so it never lies within the extent.
    return TQExtentContainsValue(_valueExtent, static_cast<float>(floatValue)) ? id(value) : id(defaultValue());
}

Class* RKNumberStyleAttribute::valueClass() const { return NSNumber::classObject(); }

void RKNumberStyleAttribute::appendXML_forValue(TQXMLDocument* document, NSObject* value) {
    auto* number = cast<NSNumber>(value);
    // Anything that is not an NSNumber is written as "NaN", the word copyValueFromXML turns into
    // the shared object. The Ref around the literal gives both branches the same type.
    document->appendString(number ? numberText(number) : Ref<NSString>(NS("NaN")));
}

id RKNumberStyleAttribute::copyValueFromXML(TQXMLCursor* cursor) {
    Ref<NSString> text = RKStyleAttributeNextText(cursor);
    if (!text)
        raiseOperationFailure(ExpectedStringInCursor, NS("copyValueFromXML:"));
    // Has to be tested before the conversion, and has to give the shared object, because the
    // property list form recognizes it by identity.
    if (text->isEqualToString(NS("NaN")))
        return TQNaN::sharedNaN();
    // The number is a double even when the text was whole. A "3" read this way is written as "3"
    // again, so the archive text stays the same.
    return NSNumber::numberWithDouble(text->doubleValue());
}

id RKNumberStyleAttribute::copyPropertyListRepresentationForValue(NSObject* value) {
    // Compares the pointer with the shared object and stores the word in its place; other values
    // go into the property list unchanged.
    if (value == TQNaN::sharedNaN())
        return NS("NaN");
    return value;
}

id RKNumberStyleAttribute::copyValueFromPropertyList(NSObject* propertyList) {
    // Null is accepted here and stays null, while the XML reading raises when there is no text.
    if (!propertyList)
        return nullptr;
    auto* text = cast<NSString>(propertyList);
    if (text && text->isEqualToString(NS("NaN")))
        return TQNaN::sharedNaN();
    // Numbers are taken at full double precision, so they must not reach the last line, which goes
    // through float.
    if (auto* number = cast<NSNumber>(propertyList))
        return NSNumber::numberWithDouble(number->doubleValue());
    // Other texts are parsed as float and then widened. An object that is neither number nor text
    // gives a number holding not-a-number.
    return NSNumber::numberWithDouble(floatValueOf(propertyList));
}

Ref<NSString> RKNumberStyleAttribute::displayStringForValue(NSObject* value) {
    return value ? value->description() : nullptr;
}

// string

Class* RKStringStyleAttribute::valueClass() const { return NSString::classObject(); }

void RKStringStyleAttribute::appendXML_forValue(TQXMLDocument* document, NSObject* value) {
    auto* string = cast<NSString>(value);
    // Null raises as well as an object of the wrong class; the message then says 'nil' in place of
    // a class name.
    if (!string)
        raiseOperationFailure(NS("-[%@ %@] expects NSString inputs but got a '%@'"), NS("appendXML:forValue:"),
                              value ? value->objectClass()->nameString() : Ref<NSString>(NS("nil")));
    document->appendString(string);
}

id RKStringStyleAttribute::copyValueFromXML(TQXMLCursor* cursor) {
    // Any other child is no string, so validation turns it into the default.
    id child = RKStyleAttributeNextText(cursor);
    // Tried only when no text was found. If there is no child at all either, the default value is
    // what gets validated.
    if (!child)
        child = cursor->nextChild();
    return validValueForValue(child ? child.get() : defaultValue());
}

Ref<NSString> RKStringStyleAttribute::displayStringForValue(NSObject* value) {
    // The delegate comes first and gets the value unchecked, so it has to cope with null and other
    // classes. Without a delegate, a value that is not a text shows nothing.
    if (_localizationDelegate)
        return _localizationDelegate->stringStyleAttribute_displayStringForValue(this, value);
    return cast<NSString>(value);
}

// The base class reads first, as only then is it known whether the archive held a default. When it
// held none, a string is set, so that copyValueFromXML has something to fall back on. A failed
// base read stops before that.
bool RKStringStyleAttribute::initFromXML(TQXMLCursor* cursor) {
    if (!RKStyleAttribute::initFromXML(cursor))
        return false;
    if (!defaultValue())
        setDefaultValue(NSString::string());
    return true;
}

// vector

Class* RKVectorStyleAttribute::valueClass() const { return TQPoint::classObject(); }

void RKVectorStyleAttribute::appendXML_forValue(TQXMLDocument* document, NSObject* value) {
    document->appendString(pointText(value));
}

id RKVectorStyleAttribute::copyValueFromXML(TQXMLCursor* cursor) {
    Ref<NSString> text = RKStyleAttributeNextText(cursor);
    // Missing text raises; there is no fallback to the default value as in the string kind.
    if (!text)
        raiseOperationFailure(ExpectedStringInCursor, NS("copyValueFromXML:"));
    return TQPoint::initWithString(text);
}

// Uses the same text as the XML form, so both ways back go through TQPoint::initWithString.
id RKVectorStyleAttribute::copyPropertyListRepresentationForValue(NSObject* value) { return pointText(value); }

id RKVectorStyleAttribute::copyValueFromPropertyList(NSObject* propertyList) {
    auto* text = cast<NSString>(propertyList);
    // Null is refused together with other classes, unlike in the number kind, where it stays null.
    if (!text)
        raiseOperationFailure(NS("-[%@ %@] expected a string"), NS("copyValueFromPropertyList:"));
    return TQPoint::initWithString(text);
}

Ref<NSString> RKVectorStyleAttribute::displayStringForValue(NSObject* value) { return pointText(value); }
