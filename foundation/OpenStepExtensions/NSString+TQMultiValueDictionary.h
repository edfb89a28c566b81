#pragma once
// NSString(TQMultiValueDictionary): the parameters of a URL query.
#include "foundation/DataStructures/TQMultiValueDictionary.h"

// The string is the query alone ("a=1&b=2"; a "?" is an ordinary character). Pairs are split at
// "&", a key from its value at the first "="; keys and values have their percent escapes decoded
// (a malformed escape keeps the text as written; "+" stays "+"). A parameter without "=", or with
// nothing after it, has NSNull as its value; a repeated key gathers its values in query order.
// Keys compare case-sensitively. A pair without a key ("=x", the gap in "a&&b") is skipped: the
// query is outside input.
Ref<TQMultiValueDictionary> parametersFromQueryString(NSString* self);
