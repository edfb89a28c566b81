/*
 * Holds a text with its own quoting settings and turns it into escaped XML only when asked.
 * quotedFor() does the quoting for newQuotedStringForDocument(), isEqual() and hash(), while the
 * append method hands the same three fields straight to the buffer. Writing uses the document's
 * encoding; comparing and hashing use UTF-8, since no document is at hand there.
 */
#include "foundation/XML/TQXMLString.h"

#include "foundation/XML/TQXMLBuffer.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLQuoting.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(TQXMLString, TQObject)

namespace {
// Null passes through as null, so an absent newline replacement stays absent.
Ref<NSString> copyOfString(NSString* string) {
    return string ? Ref<NSString>(cast<NSString>(string->copy())) : nullptr;
}

// The pointer test comes first so that two nulls count as equal; a null a is never called on.
bool sameOrEqual(NSString* a, NSString* b) { return a == b || (a && a->isEqualToString(b)); }
}  // namespace

TQXMLString::TQXMLString(NSString* string, uint32_t quotingMask, NSString* newlineReplacement)
    : _unquotedString(copyOfString(string)),
      _quotingMask(quotingMask),
      _newlineReplacement(copyOfString(newlineReplacement)) {}

Ref<NSString> TQXMLString::quotedFor(CFStringEncoding encoding) const {
    return TQXMLCreateQuotedString(_unquotedString, _quotingMask, _newlineReplacement, encoding);
}

Ref<NSString> TQXMLString::newQuotedStringForDocument(TQXMLDocument* document) {
    return quotedFor(document->cfStringEncoding());
}

bool TQXMLString::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* string = cast<TQXMLString>(other);
    if (!string)
        return false;
    if (sameOrEqual(_unquotedString, string->_unquotedString) && _quotingMask == string->_quotingMask &&
        sameOrEqual(_newlineReplacement, string->_newlineReplacement))
        return true;
    // Different fields can still quote to the same text, for example when two masks differ only in
    // characters the text does not hold.
    return sameOrEqual(quotedFor(kCFStringEncodingUTF8), string->quotedFor(kCFStringEncodingUTF8));
}

// Must agree with isEqual(): objects with different masks may be equal through their quoted text,
// so hashing the fields could give equal objects different hashes. A null quoted text hashes to 0.
NSUInteger TQXMLString::hash() {
    Ref<NSString> quoted = quotedFor(kCFStringEncodingUTF8);
    return quoted ? quoted->hash() : 0;
}

Ref<NSMutableDictionary> TQXMLString::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setValue_forKey(_unquotedString, NS("_unquotedString"));
    dictionary->setObject_forKey(NSNumber::numberWithUnsignedInt(_quotingMask), NS("_quotingMask"));
    dictionary->setValue_forKey(_newlineReplacement, NS("_newlineReplacement"));
    return dictionary;
}

bool TQXMLString::appendXML_withParentWhiteSpaceBehavior_document_level_error(TQXMLBuffer* xml,
                                                                            TQXMLWhitespaceBehaviorType,
                                                                            TQXMLDocument* document, unsigned,
                                                                            Ref<NSError>*) {
    TQXMLBufferAppendQuotedString(xml, _unquotedString, _quotingMask, _newlineReplacement,
                                  document->cfStringEncoding());
    return true;
}
