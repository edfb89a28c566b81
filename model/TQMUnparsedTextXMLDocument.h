#pragma once
// The document class of the transaction contents: a note's "text" and a value's "plist" in the
// contents namespace stay the exact bytes they were in the file (TQXMLUnparsedElement), so the
// model receives them unchanged; everything else is parsed as usual.
#include "foundation/XML/TQXMLDocument.h"

class TQMUnparsedTextXMLDocument : public TQXMLDocument {
    VORN_DECLARE_CLASS(TQMUnparsedTextXMLDocument)
public:
    // The two qualified names kept whole, made once.
    static void initialize();

    int32_t parser_behaviorForElementWithQName_attributeQNames_attributeValues(TQXMLParser* parser, TQXMLQName* qname,
                                                                              NSArray* attributeQNames,
                                                                              NSArray* attributeValues) override;
};
