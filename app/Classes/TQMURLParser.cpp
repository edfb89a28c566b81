/*
 * Splits a URL query into named values and converts one text to the kind of a template value. The
 * converter has two empty results that callers must keep apart: the null object means no value was
 * given, a null pointer means the conversion failed.
 */
#include "app/Classes/TQMURLParser.h"

#include "foundation/OpenStepExtensions/NSString+TQMultiValueDictionary.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(TQMURLParser, NSObject)

namespace {

// The platform's rule: true when the text starts, after white space, with "Y", "y", "T", "t" or a
// digit from 1 to 9.
bool platformBoolValue(NSString* text) {
    for (char c : text->UTF8String()) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        // The first character after white space decides alone: " yes" and "12" are true, "01" and
        // "-1" are false.
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

}  // namespace

Ref<TQMultiValueDictionary> TQMURLParser::parametersFromQueryString(NSString* query) {
    if (!query)
        return make<TQMultiValueDictionary>();
    return ::parametersFromQueryString(query);
}

id TQMURLParser::coerceStringValue_toTypeOfPropertyListValue(NSObject* text, NSObject* templateValue) {
    auto* string = cast<NSString>(text);
    if (!string)
        return NSNull::null();
    // The template's kind picks the reading: "12.7" becomes true for a boolean, 12 for a signed
    // four-byte number and 12.7 for any other number, wider integers included.
    if (auto* number = cast<NSNumber>(templateValue)) {
        if (number->isBoolean())
            return NSNumber::numberWithBool(platformBoolValue(string));
        if (number->kind() == NSNumber::Kind::Signed && number->byteSize() == 4)
            return NSNumber::numberWithInt(string->intValue());
        return NSNumber::numberWithDouble(string->doubleValue());
    }
    if (cast<NSData>(templateValue)) {
        NSLog(NS("Unimplemented conversion to NSData"));
        return nullptr;
    }
    return TQPreference::coerceStringValue_toTypeOfPropertyListValue(string, templateValue);
}
