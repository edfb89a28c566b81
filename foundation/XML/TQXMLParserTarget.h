#pragma once
// What a TQXMLParser reports to, in document order. Every operation is optional: the defaults
// do what not answering would (nothing, or "parse the element normally").
#include <cstdint>

#include "foundation/XML/TQXMLInternedNameTable.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSURL.h"

class TQXMLParser;

// The answers of parser_behaviorForElementWithQName_attributeQNames_attributeValues.
enum TQXMLParserElementBehavior : int32_t {
    TQXMLParserElementBehaviorParse = 0,
    // The element comes back whole, as its exact input bytes.
    TQXMLParserElementBehaviorHandOver = 1,
    // Any other value skips the element silently.
    TQXMLParserElementBehaviorSkip = 2,
};

class TQXMLParserTarget {
public:
    // Asked once before parsing; the parser uses (and does not own) the table returned.
    virtual TQXMLInternedNameTable* internedNameTableForParser(TQXMLParser*) { return nullptr; }
    // At a document type declaration with an external identifier; the system identifier is null
    // when absent or when no URL can be made of it.
    virtual void parser_setSystemID_publicID(TQXMLParser*, NSURL*, NSString*) {}
    // The value is the empty string when there is none.
    virtual void parser_addProcessingInstructionNamed_value(TQXMLParser*, NSString*, NSString*) {}
    // Attribute lists are parallel (qualified names, values): namespace declarations first, in
    // the xmlns namespace with the prefix as local name, then the attributes; null when the tag
    // has neither.
    virtual int32_t parser_behaviorForElementWithQName_attributeQNames_attributeValues(TQXMLParser*, TQXMLQName*,
                                                                                      NSArray*, NSArray*) {
        return TQXMLParserElementBehaviorParse;
    }
    virtual void parser_startElementWithQName_attributeQNames_attributeValues(TQXMLParser*, TQXMLQName*, NSArray*,
                                                                            NSArray*) {}
    virtual void parserEndElement(TQXMLParser*) {}
    // The bytes run from the element's "<" to the end of its end tag (or its "/>").
    virtual void parser_endUnparsedElementWithQName_identifier_contents(TQXMLParser*, TQXMLQName*, NSString*,
                                                                       NSData*) {}
    // A run of character data that is only whitespace, reported where whitespace is preserved.
    virtual void parser_addWhitespace(TQXMLParser*, NSString*) {}
    virtual void parser_addString(TQXMLParser*, NSString*) {}

protected:
    ~TQXMLParserTarget() = default;
};
