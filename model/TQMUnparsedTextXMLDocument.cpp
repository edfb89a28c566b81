/*
 * Answers the parser, element by element, whether to hand an element over as raw bytes or parse
 * it, by comparing its qualified name with two shared names.
 */
#include "model/TQMUnparsedTextXMLDocument.h"

#include "foundation/XML/TQXMLQName.h"
#include "model/RKXMLText.h"
#include "model/TQMContentsXML.h"

VORN_DEFINE_CLASS(TQMUnparsedTextXMLDocument, TQXMLDocument)

namespace {

struct UnparsedNames {
    TQXMLQName* text;
    TQXMLQName* plist;
};

// Built on the first call, whether from initialize() or from an element, and never released, so
// the pointers stay valid for every document.
const UnparsedNames& unparsedNames() {
    static const UnparsedNames names{
        make<TQXMLQName>(TQMContentsNamespaceURI, RKXMLTextElementName).leakRef(),
        make<TQXMLQName>(TQMContentsNamespaceURI, NS("plist")).leakRef(),
    };
    return names;
}

}  // namespace

void TQMUnparsedTextXMLDocument::initialize() { (void)unparsedNames(); }

int32_t TQMUnparsedTextXMLDocument::parser_behaviorForElementWithQName_attributeQNames_attributeValues(
    TQXMLParser*, TQXMLQName* qname, NSArray*, NSArray*) {
    const UnparsedNames& names = unparsedNames();
    return qname && (qname->isEqualToQName(names.text) || qname->isEqualToQName(names.plist))
               ? TQXMLParserElementBehaviorHandOver
               : TQXMLParserElementBehaviorParse;
}
