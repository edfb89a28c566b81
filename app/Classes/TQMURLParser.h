#pragma once
// Reads the parts of a URL command: the query split into named values, and a text of the query
// converted to the kind of value a setting or preference already holds.
#include "foundation/DataStructures/TQMultiValueDictionary.h"

class NSString;

class TQMURLParser : public NSObject {
    VORN_DECLARE_CLASS(TQMURLParser)
public:
    // Each name with its values in query order, percent-decoded (UTF-8; an escape that does not
    // decode keeps the text as read). A pair without a value, or with an empty one, has the null
    // value. A nil query gives an empty dictionary.
    static Ref<TQMultiValueDictionary> parametersFromQueryString(NSString* query);
    // The text as a value of the template's kind: the null value for nil or null text; the text
    // for a string; for a number, by its kind as the platform's type code: "c" (boolean) by the
    // string-to-boolean rule, "i" (32-bit integer) the leading decimal integer, anything else a
    // double; a date from its XML form; for an array or a dictionary the text as a property list.
    // Nil for data (logged) and for any other template.
    static id coerceStringValue_toTypeOfPropertyListValue(NSObject* text, NSObject* templateValue);
};
