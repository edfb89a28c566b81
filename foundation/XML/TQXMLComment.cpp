/*
 * Holds the text of an XML comment in a form that is legal to write. All cleaning happens once, in
 * the constructor: control characters go first, then double dashes are replaced. Writing then only
 * adapts the stored text to the document's encoding and adds the delimiters. Equality compares the
 * cleaned text, so different inputs can make equal comments.
 */
#include "foundation/XML/TQXMLComment.h"

#include <algorithm>
#include <iterator>

#include "foundation/OpenStepExtensions/NSString+TQUnicodeCharacters.h"
#include "foundation/XML/TQXMLBuffer.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLQuoting.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQXMLComment, NSObject)

namespace {

// Control characters other than whitespace cannot stand in XML at all; they go before the dashes
// are looked at, so that dropping one never joins two dashes.
Ref<NSString> withoutControlCharacters(NSString* string) {
    std::u16string_view characters = string->characters();
    auto isControl = [](char16_t c) { return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; };
    // Text without such characters, the usual case, is returned as it is and not rebuilt.
    if (std::none_of(characters.begin(), characters.end(), isControl))
        return string;
    std::u16string kept;
    std::copy_if(characters.begin(), characters.end(), std::back_inserter(kept), [&](char16_t c) { return !isControl(c); });
    return NSString::stringWithUTF16(std::move(kept));
}

}  // namespace

// A dash, a control character and a dash first become "--" and then one em dash. Null text stays
// null and is written as an empty comment.
TQXMLComment::TQXMLComment(NSString* string)
    : _quotedString(string ? withoutControlCharacters(string)->stringByReplacingOccurrencesOfString_withString(
                                 NS("--"), NSString_TQUnicodeCharacters::emdashString())
                           : nullptr) {}

bool TQXMLComment::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* comment = cast<TQXMLComment>(other);
    // The identity test also makes two comments without text equal.
    return comment && (_quotedString == comment->_quotedString ||
                       (_quotedString && _quotedString->isEqualToString(comment->_quotedString)));
}

bool TQXMLComment::appendXML_withParentWhiteSpaceBehavior_document_level_error(TQXMLBuffer* xml,
                                                                             TQXMLWhitespaceBehaviorType,
                                                                             TQXMLDocument* document, unsigned,
                                                                             Ref<NSError>*) {
    xml->append("<!-- ");
    if (_quotedString)
        TQXMLBufferAppendString(xml, TQXMLCreateEncodableString(_quotedString, document->cfStringEncoding()));
    // The leading space matters: text may still end in a single dash, which would otherwise run
    // into the closing dashes.
    xml->append(" -->");
    return true;
}
