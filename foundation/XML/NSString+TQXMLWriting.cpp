/*
 * Treats a plain string in an XML tree as text: it is quoted straight into the shared output
 * buffer for the document's encoding, ignores nesting level and whitespace behavior, and reports
 * success.
 */
#include "foundation/XML/NSString+TQXMLWriting.h"

#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLQuoting.h"

bool appendXML_withParentWhiteSpaceBehavior_document_level_error(NSString* self, TQXMLBuffer* xml,
                                                                 TQXMLWhitespaceBehaviorType, TQXMLDocument* document,
                                                                 unsigned, Ref<NSError>*) {
    TQXMLBufferAppendQuotedString(xml, self, TQXMLBasicQuotingMask, nullptr, document->cfStringEncoding());
    return true;
}
