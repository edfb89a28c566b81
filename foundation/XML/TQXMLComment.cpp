#include "foundation/XML/TQXMLComment.h"

#include "foundation/OpenStepExtensions/NSString+TQUnicodeCharacters.h"
#include "foundation/XML/TQXMLBuffer.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLQuoting.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQXMLComment, NSObject)

TQXMLComment::TQXMLComment(NSString* string)
    : _quotedString(string ? string->stringByReplacingOccurrencesOfString_withString(
                                 NS("--"), NSString_TQUnicodeCharacters::emdashString())
                           : nullptr) {}

bool TQXMLComment::isEqual(NSObject* other) {
    if (other == this)
        return true;
    auto* comment = cast<TQXMLComment>(other);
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
    xml->append(" -->");
    return true;
}
