#pragma once
// Reads XML one node at a time with libxml2's push parser, without building a tree: find the
// next element, open it, read its text or attributes, close it, skip it. Names come back as
// interned qualified names from a table the caller can seed with the names it holds, so they
// compare by identity. The reader substitutes no entities, loads no document type, refuses
// declarations of entities and attribute lists and touches no network. It hands the parser ever
// longer pieces of the input, so a long tag costs time in proportion to its length, and it passes
// the nodes on as the library's text reader types them.
//
// Errors the library reports are collected as they occur and never cleared; an operation that
// cannot go on reports the oldest one.
#include <libxml/xmlreader.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Base/TQObject.h"
#include "foundation/XML/TQXMLInternedNameTable.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSInputStream.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/XMLStartTagScanner.h"

class TQXMLReader : public TQObject {
    VORN_DECLARE_CLASS(TQXMLReader)
public:
    TQXMLReader();
    ~TQXMLReader() override;

    // Each stands the reader on the root element, past any comments, processing instructions and
    // document type before it, or answers false with the error: code 13 for a URL that is not a
    // file URL, 15 when the library's parser cannot be made, 15 "Missing top level element."
    // when there is no root element, or the first error collected. A byte-order mark decides the
    // encoding over the declaration; depth and text length are not limited. Starting names: a
    // dictionary whose values are qualified names, an interned table, or none.
    [[nodiscard]] bool initWithInputStream_startingInternedNames_error(NSInputStream* stream, NSDictionary* names,
                                                         Ref<NSError>* outError);
    [[nodiscard]]
    bool initWithInputStream_startingInternedNames_error(NSInputStream* stream, TQXMLInternedNameTable* names,
                                                         Ref<NSError>* outError);
    [[nodiscard]]
    bool initWithData_startingInternedNames_error(NSData* data, NSDictionary* names, Ref<NSError>* outError);
    [[nodiscard]] bool initWithData_error(NSData* data, Ref<NSError>* outError);
    [[nodiscard]] bool initWithURL_startingInternedNames_error(NSURL* url, NSDictionary* names, Ref<NSError>* outError);
    [[nodiscard]] bool initWithURL_error(NSURL* url, Ref<NSError>* outError);

    NSURL* url() const { return _url; }

    // The current element's name; null off an element or inside an empty one.
    TQXMLQName* elementQName();
    // Steps into the current element; false (error untouched) when there is none to open.
    bool openElement(Ref<NSError>* outError);
    // Steps past the end of the element the reader is in.
    bool closeElement(Ref<NSError>* outError);
    // The next element at this level (the reader stays on it), or null at the enclosing end.
    [[nodiscard]] bool findNextElement_error(TQXMLQName** outElementName, Ref<NSError>* outError);
    bool skipCurrentElement(Ref<NSError>* outError);
    // The text up to the end of the element, nested elements' text included; code 16 for a node
    // that is not text.
    [[nodiscard]] bool copyStringContentsToEndOfElement_error(Ref<NSString>* outString, Ref<NSError>* outError);
    // Unprefixed attributes are also found when asked for in their element's namespace.
    [[nodiscard]]
    bool copyValueOfAttribute_named_error(Ref<NSString>* outValue, TQXMLQName* name, Ref<NSError>* outError);
    // Qualified name to value, namespace declarations included.
    [[nodiscard]] bool copyAttributes_error(Ref<NSDictionary>* outAttributes, Ref<NSError>* outError);
    // Prefix ("xmlns" for the default) to namespace name; outDeclarations is required.
    [[nodiscard]] bool copyNamespaceDeclarations_error(Ref<NSDictionary>* outDeclarations, Ref<NSError>* outError);
    // The current element rewritten as UTF-8, without namespace prefixes; empty off an element.
    Ref<NSData> copyUTF8ElementData(Ref<NSError>* outError);
    // Typed contents of the current element; the result out-parameters are required.
    [[nodiscard]]
    bool readBoolContentsOfElement_defaultValue_error(bool* outValue, bool defaultValue, Ref<NSError>* outError);
    [[nodiscard]]
    bool readLongContentsOfElement_defaultValue_error(int32_t* outValue, int32_t defaultValue, Ref<NSError>* outError);
    [[nodiscard]]
    bool readDoubleContentsOfElement_defaultValue_error(double* outValue, double defaultValue, Ref<NSError>* outError);
    [[nodiscard]] bool copyDateContentsOfElement_error(Ref<NSDate>* outDate, Ref<NSError>* outError);

private:
    // An attribute or namespace declaration of an element; a declaration is named by its prefix
    // ("xmlns" for the default one) in the declarations' namespace. No namespace is empty.
    struct Attribute {
        std::string namespaceName;
        std::string localName;
        std::string value;
        bool declaration;
    };
    // A node as the library's reader types them; an element's end or an entity reference carries
    // the name, a text its value.
    struct Node {
        int type = XML_READER_TYPE_NONE;
        std::string namespaceName;
        std::string localName;
        std::string value;
        bool empty = false;
        std::vector<Attribute> attributes;
    };
    struct Parser;

    bool setUp(NSInputStream* stream, TQXMLInternedNameTable* table, Ref<NSError>* outError);
    // Reads from the stream through the start-tag scanner: -1 from a tag of too many attributes on.
    NSInteger readStream(uint8_t* bytes, NSUInteger length);
    // Hands the parser the next bytes of the stream, or tells it the input ended.
    void pushMore();
    // Makes the next node current: 1, or 0 at the end, -1 when the input failed to read or parse.
    int nextNode();
    // Reads the next node and records its kind; false with the first error when the library's
    // read fails after reporting one.
    bool readNext(Ref<NSError>* outError);
    // For loops that need another node: the end of the input fails too, never silently.
    bool readNextWithin(Ref<NSError>* outError);
    bool failWithFirstError(Ref<NSError>* outError);
    bool onElement() const { return _currentNodeType == XML_READER_TYPE_ELEMENT && !_inEmptyElement; }
    bool currentIsEmptyElement() const;
    TQXMLQName* currentQName();
    // The element's first child when it is text (else null), the reader then standing past the
    // element; off an element, null without moving.
    bool readTextContents(Ref<NSString>* outText, Ref<NSError>* outError);
    // Steps past the end tag of the element the reader is inside, counting from depth 1.
    bool leaveElement(Ref<NSError>* outError);
    void collectAttributes(bool declarationsOnly, NSMutableDictionary* attributes);
    const Attribute* attributeNamed(std::string_view localName, std::string_view namespaceName) const;

    Ref<NSURL> _url;
    Ref<NSInputStream> _inputStream;
    // The first bytes of the stream, read to find a byte-order mark and handed to the library
    // before the rest.
    std::string _readAhead;
    XMLStartTagScanner _startTags;
    bool _tooManyAttributes = false;
    std::unique_ptr<Parser> _parser;
    Node _current;
    bool _inputEnded = false;
    bool _inputFailed = false;
    TQXMLQNameTablePtr _nameTable;
    int _currentNodeType = XML_READER_TYPE_NONE;
    bool _atEnd = false;
    bool _inEmptyElement = false;
    Ref<NSMutableArray> _errors = NSMutableArray::array();
};
