/*
 * Walks the query once with a scanner, reading a key and then a value on each pass and stepping
 * over the delimiter that ended each of them. Escapes are decoded after the split, so "%26" or
 * "%3D" inside a token can't act as a delimiter.
 */
#include "foundation/OpenStepExtensions/NSString+TQMultiValueDictionary.h"

#include "foundation/DataStructures/TQCharacterSet.h"
#include "foundation/DataStructures/TQStringScanner.h"
#include "platform/Foundation/CFURLPercentEscapes.h"
#include "platform/Foundation/NSNull.h"

namespace {

Ref<NSString> decoded(NSString* token) {
    Ref<NSString> text = CFURLCreateStringByReplacingPercentEscapes(token, NS(""));
    // Falls back for the whole token: "%41%zz" keeps its "%41" too.
    return text ? text : Ref<NSString>(token);
}

}  // namespace

Ref<TQMultiValueDictionary> parametersFromQueryString(NSString* self) {
    static TQCharacterSet* const keyDelimiters = make<TQCharacterSet>(NS("&=")).leakRef();
    static TQCharacterSet* const valueDelimiters = make<TQCharacterSet>(NS("&")).leakRef();
    auto parameters = make<TQMultiValueDictionary>();
    if (!self)
        return parameters;
    auto scanner = make<TQStringScanner>(self);
    while (scanner->scanLocation() < self->length()) {
        Ref<NSString> key = scanner->readFullTokenWithDelimiterTQCharacterSet_forceLowercase(keyDelimiters, false);
        if (scanner->peekCharacter() == u'=')
            scanner->skipPeekedCharacter();
        // Here "=" no longer ends the token, so "a=b=c" gives the value "b=c".
        Ref<NSString> value = scanner->readFullTokenWithDelimiterTQCharacterSet_forceLowercase(valueDelimiters, false);
        if (scanner->peekCharacter() == u'&')
            scanner->skipPeekedCharacter();
        // Tested after the value has been read, so the scanner is already past the skipped pair.
        if (!key || key->length() == 0)
            continue;
        parameters->addObject_forKey(value && value->length() ? id(decoded(value)) : id(NSNull::null()), decoded(key));
    }
    return parameters;
}
