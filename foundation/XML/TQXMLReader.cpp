/*
 * Turns libxml2's push parser into a pull reader: pushMore feeds it bytes, the callbacks in Parser
 * queue nodes, and nextNode moves them one at a time into _current. readNext sets _currentNodeType
 * and _atEnd from the outcome, and the methods that move the reader all go through it. An init
 * method has to succeed first; it leaves the reader on the root element. From there a caller
 * either consumes an element whole or pairs openElement with closeElement and walks the children
 * with findNextElement_error in between. Parser and stream errors gather in _errors, of which a
 * caller gets the first.
 */
#include "foundation/XML/TQXMLReader.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/Base/KZError.h"
#include "foundation/Base/TQErrors.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/XML/TQXMLBuffer.h"
#include "foundation/XML/TQXMLLibxml.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(TQXMLReader, TQObject)

namespace {

constexpr const char* kXMLNSNamespace = "http://www.w3.org/2000/xmlns/";

Ref<NSString> stringFromUTF8(const std::string& text) {
    Ref<NSString> string = NSString::stringWithUTF8String(text);
    return string ? string : NSString::string();
}

bool fail(Ref<NSError>* outError, NSInteger code, NSString* message) {
    KZFillError(outError, TQErrorDomain, code, {{NSLocalizedDescriptionKey, message}});
    return false;
}

}  // namespace

// What the parser reports, kept as the nodes a pull reader hands out one at a time. Text that the
// parser reports in pieces becomes one node.
struct TQXMLReader::Parser {
    TQXMLReader* reader;
    xmlParserCtxtPtr context = nullptr;
    // Filled by the callbacks during xmlParseChunk and emptied from the front by nextNode; one
    // push may add many nodes or none.
    std::deque<Node> nodes;
    // The names of the open elements, for their end tags.
    std::vector<std::pair<std::string, std::string>> open;
    // The end the parser reports at once after an empty-element tag is no node of its own.
    bool skipNextEnd = false;
    bool refused = false;

    explicit Parser(TQXMLReader* owner) : reader(owner) {}
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser() {
        if (!context)
            return;
        // xmlFreeParserCtxt does not free the document, so one the parser has made is freed here
        // first.
        if (context->myDoc)
            xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }

    static Parser* of(void* context) { return static_cast<Parser*>(context); }
    static std::string text(const xmlChar* chars) { return chars ? reinterpret_cast<const char*>(chars) : ""; }

    Node& add(int type) {
        nodes.emplace_back();
        nodes.back().type = type;
        return nodes.back();
    }

    void addText(int type, const xmlChar* chars, int length) {
        // Joins only with the last node, and only if the type is the same: "a&amp;b" arrives in
        // pieces and becomes one text "a&b", while a CDATA section next to it stays a node of its
        // own.
        if (nodes.empty() || nodes.back().type != type)
            add(type);
        nodes.back().value.append(reinterpret_cast<const char*>(chars), static_cast<size_t>(length));
    }

    static void startElement(void* context, const xmlChar* localName, const xmlChar*, const xmlChar* uri,
                             int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                             const xmlChar** attributes) {
        Parser* parser = of(context);
        Node& node = parser->add(XML_READER_TYPE_ELEMENT);
        node.localName = text(localName);
        node.namespaceName = text(uri);
        // Declarations come as pairs of prefix and URI; the default one has a null prefix and is
        // stored as "xmlns".
        for (int i = 0; i < namespaceCount; ++i) {
            const xmlChar* prefix = namespaces[2 * i];
            node.attributes.push_back(
                {kXMLNSNamespace, prefix ? text(prefix) : "xmlns", text(namespaces[2 * i + 1]), true});
        }
        // Each attribute takes five pointers: local name, prefix, URI, and the start and end of
        // the value. The value has no terminating zero, so its length comes from the last two.
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar** attribute = attributes + 5 * i;
            node.attributes.push_back({text(attribute[2]), text(attribute[0]),
                                       std::string(reinterpret_cast<const char*>(attribute[3]),
                                                   static_cast<size_t>(attribute[4] - attribute[3])),
                                       false});
        }
        // The parser reports the start before it steps over the tag's end.
        const xmlChar* end = parser->context->input->cur;
        // For "<a/>" the input stands at "/>", so the element is empty and gets no entry in open.
        // For "<a></a>" it stands at ">", and the element gets an entry and later an end node.
        node.empty = end && end[0] == '/' && end[1] == '>';
        parser->skipNextEnd = node.empty;
        if (!node.empty)
            parser->open.emplace_back(node.namespaceName, node.localName);
    }

    static void endElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        Parser* parser = of(context);
        if (parser->skipNextEnd) {
            parser->skipNextEnd = false;
            return;
        }
        Node& node = parser->add(XML_READER_TYPE_END_ELEMENT);
        if (!parser->open.empty()) {
            // The names come from the entry startElement pushed, so an end node carries the same
            // names as its start node.
            std::tie(node.namespaceName, node.localName) = std::move(parser->open.back());
            parser->open.pop_back();
        }
    }

    static void characters(void* context, const xmlChar* chars, int length) {
        of(context)->addText(XML_READER_TYPE_TEXT, chars, length);
    }
    static void cdata(void* context, const xmlChar* chars, int length) {
        of(context)->addText(XML_READER_TYPE_CDATA, chars, length);
    }
    static void comment(void* context, const xmlChar*) { of(context)->add(XML_READER_TYPE_COMMENT); }
    static void instruction(void* context, const xmlChar*, const xmlChar*) {
        of(context)->add(XML_READER_TYPE_PROCESSING_INSTRUCTION);
    }
    static void documentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
        of(context)->add(XML_READER_TYPE_DOCUMENT_TYPE);
    }
    // An entity the document does not declare, where an outside document type might.
    static void reference(void* context, const xmlChar* name) {
        of(context)->add(XML_READER_TYPE_ENTITY_REFERENCE).localName = text(name);
    }
    static void error(void* context, xmlErrorPtr record) {
        if (Ref<NSError> error = TQXMLCreateLibxmlError(record))
            of(context)->reader->_errors->addObject(error);
    }
    static void refuse(void* context) {
        Parser* parser = of(context);
        if (!parser->refused)
            parser->reader->_errors->addObject(TQXMLCreateDeclarationRefusal());
        parser->refused = true;
        xmlStopParser(parser->context);
    }

    bool start(int options, const char* baseURI) {
        xmlSAXHandler handler;
        // A callback left null is not called, whereas uninitialized memory would be taken for a
        // function.
        std::memset(&handler, 0, sizeof handler);
        // Without this magic number libxml2 does not use the namespace-aware start and end
        // callbacks.
        handler.initialized = XML_SAX2_MAGIC;
        handler.startElementNs = startElement;
        handler.endElementNs = endElement;
        handler.characters = characters;
        handler.ignorableWhitespace = characters;
        handler.cdataBlock = cdata;
        handler.comment = comment;
        handler.processingInstruction = instruction;
        handler.internalSubset = documentType;
        handler.reference = reference;
        handler.serror = error;
        TQXMLRefuseDeclarations<refuse>(&handler);
        // The library copies the handler, so a local one will do, and passes this to the callbacks
        // as their context. No bytes are given yet, so the options below are in place before any
        // parsing.
        context = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, baseURI);
        if (!context)
            return false;
        xmlCtxtUseOptions(context, options);
        return true;
    }

    // Whether what was pushed so far failed to parse.
    bool failed() const { return refused || context->wellFormed == 0; }

    // The bytes the parser holds unread: the construct it waits to see the end of.
    size_t held() const {
        xmlParserInputPtr input = context->input;
        return input && input->cur && input->end ? static_cast<size_t>(input->end - input->cur) : 0;
    }
};

TQXMLReader::TQXMLReader() = default;

TQXMLReader::~TQXMLReader() {
    // The parser goes first, since it points back at this reader and its callbacks use the
    // reader's members.
    _parser.reset();
    if (_inputStream && _inputStream->streamStatus() != NSStreamStatusNotOpen &&
        _inputStream->streamStatus() != NSStreamStatusClosed)
        _inputStream->close();
}

bool TQXMLReader::initWithInputStream_startingInternedNames_error(NSInputStream* stream, NSDictionary* names,
                                                                   Ref<NSError>* outError) {
    return setUp(stream, TQXMLQNameTableCreate(names), outError);
}

bool TQXMLReader::initWithInputStream_startingInternedNames_error(NSInputStream* stream,
                                                                   TQXMLInternedNameTable* names,
                                                                   Ref<NSError>* outError) {
    return setUp(stream, TQXMLQNameTableCreate(names), outError);
}

bool TQXMLReader::initWithData_startingInternedNames_error(NSData* data, NSDictionary* names, Ref<NSError>* outError) {
    return initWithInputStream_startingInternedNames_error(NSInputStream::inputStreamWithData(data), names, outError);
}

bool TQXMLReader::initWithData_error(NSData* data, Ref<NSError>* outError) {
    return initWithData_startingInternedNames_error(data, nullptr, outError);
}

bool TQXMLReader::initWithURL_startingInternedNames_error(NSURL* url, NSDictionary* names, Ref<NSError>* outError) {
    if (!url || !url->isFileURL())
        return fail(outError, 13, NS("Only supporting files right now."));
    // Stored before the call because setUp takes the base URI from it.
    _url = url;
    return initWithInputStream_startingInternedNames_error(NSInputStream::inputStreamWithURL(url), names, outError);
}

bool TQXMLReader::initWithURL_error(NSURL* url, Ref<NSError>* outError) {
    return initWithURL_startingInternedNames_error(url, nullptr, outError);
}

bool TQXMLReader::setUp(NSInputStream* stream, TQXMLInternedNameTable* table, Ref<NSError>* outError) {
    _nameTable.reset(table);
    TQXMLLibxmlSetUp();
    _inputStream = stream;
    _inputStream->open();
    // A byte-order mark decides the encoding over the declaration, as in the parser, so the first
    // bytes are looked at before the library is told how to read.
    uint8_t start[4];
    // A stream may give fewer bytes than asked for: after 1 byte the next call asks for 3. Each
    // read starts again at start[0], and only its own bytes are appended. Input shorter than 4
    // bytes just ends the loop.
    while (_readAhead.size() < sizeof start) {
        NSInteger count = readStream(start, static_cast<NSUInteger>(sizeof start - _readAhead.size()));
        if (count <= 0)
            break;
        _readAhead.append(reinterpret_cast<const char*>(start), static_cast<size_t>(count));
    }
    // The parser's limits (none on depth or text length), and no network.
    int options = XML_PARSE_NONET | XML_PARSE_HUGE | (TQXMLByteOrderMarkEncoding(_readAhead) ? XML_PARSE_IGNORE_ENC : 0);
    if (_tooManyAttributes)
        return failWithFirstError(outError);
    _parser = std::make_unique<Parser>(this);
    std::string baseURI = _url ? _url->absoluteString()->UTF8String() : std::string();
    if (!_parser->start(options, _url ? baseURI.c_str() : nullptr))
        return fail(outError, 15, NS("Unable to create XML reader."));
    // What may come before the root: comments, processing instructions, a document type and
    // whitespace, all of which the document writer makes.
    do {
        // At the end of the input the type becomes XML_READER_TYPE_NONE, which also ends the loop
        // and leads to the errors below.
        if (!readNext(outError))
            return false;
    } while (_currentNodeType == XML_READER_TYPE_COMMENT || _currentNodeType == XML_READER_TYPE_PROCESSING_INSTRUCTION ||
             _currentNodeType == XML_READER_TYPE_DOCUMENT_TYPE || _currentNodeType == XML_READER_TYPE_WHITESPACE ||
             _currentNodeType == XML_READER_TYPE_SIGNIFICANT_WHITESPACE);
    if (_currentNodeType == XML_READER_TYPE_ELEMENT)
        return true;
    if (_errors->count() > 0)
        return failWithFirstError(outError);
    return fail(outError, 15, NS("Missing top level element."));
}

NSInteger TQXMLReader::readStream(uint8_t* bytes, NSUInteger length) {
    if (_tooManyAttributes)
        return -1;
    NSInteger count = _inputStream->read_maxLength(bytes, length);
    // Bytes are scanned as they are read, before the parser gets them, so a chunk that fails the
    // scan is never parsed.
    if (count > 0 && !_startTags.scan(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)))) {
        _tooManyAttributes = true;
        _errors->addObject(TQXMLCreateTooManyAttributesError());
        return -1;
    }
    return count;
}

void TQXMLReader::pushMore() {
    // Each push is at least as long as what the parser holds unread, so that its search for the
    // end of a long tag or comment, from the beginning at each push, costs time in proportion to
    // the input.
    std::string chunk;
    // Bytes setUp read ahead go in front of the new ones; the swap empties _readAhead, so they are
    // pushed only once.
    chunk.swap(_readAhead);
    size_t start = chunk.size();
    // The first push can be up to 4 + 65536 bytes. The upper bound of INT_MAX / 2 keeps the size
    // within the int that xmlParseChunk takes.
    chunk.resize(start + std::clamp<size_t>(_parser->held(), 65536, INT_MAX / 2));
    NSInteger count = readStream(reinterpret_cast<uint8_t*>(chunk.data() + start), NSUIntegerFromSize(chunk.size() - start));
    // A count of zero is the end only if the stream says so; otherwise it is a failure, like a
    // negative count.
    if (count < 0 || (count == 0 && _inputStream->streamStatus() != NSStreamStatusAtEnd)) {
        if (NSError* error = _inputStream->streamError(); error && !_tooManyAttributes)
            _errors->addObject(error);
        _inputEnded = true;
        _inputFailed = true;
        return;
    }
    chunk.resize(start + static_cast<size_t>(count));
    // The last push may carry no bytes: a document of 10 bytes can go in as 4 read ahead plus 6,
    // then as 0 with the terminate flag, which makes the library check that the document is
    // complete.
    _inputEnded = count == 0;
    xmlParseChunk(_parser->context, chunk.data(), static_cast<int>(chunk.size()), _inputEnded ? 1 : 0);
}

// Returns 1 with a new node in _current, 0 at the end of the input and -1 on failure. In the last
// two cases _current keeps the old node, so callers have to go by _currentNodeType. A failure also
// holds back nodes that are still queued.
int TQXMLReader::nextNode() {
    std::deque<Node>& nodes = _parser->nodes;
    // A text is handed out once something follows it, so that it is whole.
    auto ready = [&] {
        return nodes.size() > 1 || (nodes.size() == 1 && nodes.front().type != XML_READER_TYPE_TEXT &&
                                    nodes.front().type != XML_READER_TYPE_CDATA);
    };
    while (!_inputEnded && !_parser->failed() && !ready())
        pushMore();
    if (_inputFailed || _parser->failed())
        return -1;
    if (nodes.empty())
        return 0;
    _current = std::move(nodes.front());
    nodes.pop_front();
    // Decided only now that the pieces are joined: a space followed by "x" is text. A CDATA
    // section of spaces keeps its type.
    if (_current.type == XML_READER_TYPE_TEXT && _current.value.find_first_not_of(" \t\r\n") == std::string::npos)
        _current.type = XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
    return 1;
}

bool TQXMLReader::failWithFirstError(Ref<NSError>* outError) {
    if (outError)
        *outError = static_cast<NSError*>(_errors->firstObject());
    return false;
}

// Returns true at the end of the input as well, with _atEnd set and the type XML_READER_TYPE_NONE.
// An error recorded while nodes still come is held back until no node can be had. On failure
// _atEnd and the node type stay as they were.
bool TQXMLReader::readNext(Ref<NSError>* outError) {
    int result = nextNode();
    if (result != 1 && _errors->count() > 0)
        return failWithFirstError(outError);
    _atEnd = result != 1;
    _currentNodeType = result == 1 ? _current.type : XML_READER_TYPE_NONE;
    return true;
}

// For use while an element is still open, where the end of the input is an error.
bool TQXMLReader::readNextWithin(Ref<NSError>* outError) {
    if (!readNext(outError))
        return false;
    if (!_atEnd)
        return true;
    // The library reports a premature end itself; this covers one it did not report.
    return fail(outError, 15, NS("The XML input ended inside an element."));
}

bool TQXMLReader::currentIsEmptyElement() const {
    return _currentNodeType == XML_READER_TYPE_ELEMENT && _current.empty;
}

TQXMLQName* TQXMLReader::currentQName() { return _nameTable->intern(_current.namespaceName, _current.localName); }

TQXMLQName* TQXMLReader::elementQName() { return onElement() ? currentQName() : nullptr; }

// An empty element has no end node to step to, so the reader stays on it and _inEmptyElement
// stands for being inside. Until closeElement clears that, findNextElement_error and
// copyStringContentsToEndOfElement_error report no contents. When the reader is not on an element,
// this returns false and leaves outError untouched.
bool TQXMLReader::openElement(Ref<NSError>* outError) {
    if (!onElement())
        return false;
    if (currentIsEmptyElement()) {
        _inEmptyElement = true;
        return true;
    }
    return readNextWithin(outError);
}

// Moves past the end tag of the element the reader is inside, counting the current node first. In
// "<a><b>x</b></a>", called on "<b>", depth runs 2, 2, 1, 0 over "<b>", "x", "</b>" and "</a>".
bool TQXMLReader::leaveElement(Ref<NSError>* outError) {
    for (int depth = 1; depth > 0;) {
        if (_currentNodeType == XML_READER_TYPE_END_ELEMENT)
            --depth;
        else if (_currentNodeType == XML_READER_TYPE_ELEMENT && !currentIsEmptyElement())
            ++depth;
        // Only the step past the last end tag may meet the end of the input, as it does after the
        // root.
        if (!(depth > 0 ? readNextWithin(outError) : readNext(outError)))
            return false;
    }
    return true;
}

bool TQXMLReader::closeElement(Ref<NSError>* outError) {
    if (_inEmptyElement) {
        _inEmptyElement = false;
        return readNext(outError);
    }
    return leaveElement(outError);
}

// Looks at the current node before moving. On an element it stays there, so the caller has to
// consume that element or the next call finds it again. The parent's end tag also stops the
// search, giving true with a null name, and stays current for closeElement.
bool TQXMLReader::findNextElement_error(TQXMLQName** outElementName, Ref<NSError>* outError) {
    if (outElementName)
        *outElementName = nullptr;
    if (_inEmptyElement)
        return true;
    while (!_atEnd) {
        if (_currentNodeType == XML_READER_TYPE_ELEMENT) {
            if (outElementName)
                *outElementName = currentQName();
            return true;
        }
        if (_currentNodeType == XML_READER_TYPE_END_ELEMENT)
            return true;
        if (!readNext(outError))
            return false;
    }
    return true;
}

bool TQXMLReader::skipCurrentElement(Ref<NSError>* outError) {
    if (!onElement())
        return true;
    // Starts at 0 because the start tag is still to be counted, unlike in leaveElement.
    // "<a><b/></a>" gives 1, 1, 0; an empty element stays at 0 and takes a single read.
    int depth = 0;
    do {
        if (_currentNodeType == XML_READER_TYPE_END_ELEMENT)
            --depth;
        else if (_currentNodeType == XML_READER_TYPE_ELEMENT && !currentIsEmptyElement())
            ++depth;
        if (!(depth > 0 ? readNextWithin(outError) : readNext(outError)))
            return false;
    } while (depth > 0);
    return true;
}

bool TQXMLReader::copyStringContentsToEndOfElement_error(Ref<NSString>* outString, Ref<NSError>* outError) {
    if (outString)
        *outString = nullptr;
    if (_inEmptyElement)
        return true;
    // The call can begin on the start tag, or inside the element after openElement. In the second
    // case the current node must not be a child element, which would be taken for the element to
    // read.
    if (_currentNodeType == XML_READER_TYPE_ELEMENT) {
        if (currentIsEmptyElement())
            return readNext(outError);
        if (!readNextWithin(outError))
            return false;
    }
    // Made at the first text, so that an element without any gives null and not the empty string.
    Ref<NSMutableString> text;
    // Text inside child elements counts too: "<a>x<b>y</b>z</a>" gives "xyz". Depth 1 is the
    // element itself.
    for (int depth = 1;;) {
        switch (_currentNodeType) {
        case XML_READER_TYPE_ELEMENT:
            if (!currentIsEmptyElement())
                ++depth;
            break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            if (!text)
                text = NSMutableString::string();
            text->appendString(stringFromUTF8(_current.value));
            break;
        case XML_READER_TYPE_END_ELEMENT:
            if (depth == 1) {
                if (outString && text)
                    *outString = NSString::stringWithString(text);
                return readNext(outError);
            }
            --depth;
            break;
        // Comments, processing instructions and undeclared entity references come here and fail
        // the read.
        default:
            return fail(outError, 16,
                        NSString::stringWithFormat(NS("Hit node type %d while reading string."), _currentNodeType));
        }
        if (!readNextWithin(outError))
            return false;
    }
}

const TQXMLReader::Attribute* TQXMLReader::attributeNamed(std::string_view localName,
                                                         std::string_view namespaceName) const {
    // A declaration is asked for by its prefix in the declarations' namespace, the default one
    // as "xmlns".
    bool declaration = namespaceName == kXMLNSNamespace;
    // The result points into _current, so it is good only until the next node is read.
    for (const Attribute& attribute : _current.attributes) {
        if (attribute.declaration == declaration && attribute.localName == localName &&
            (declaration || attribute.namespaceName == namespaceName))
            return &attribute;
    }
    return nullptr;
}

bool TQXMLReader::copyValueOfAttribute_named_error(Ref<NSString>* outValue, TQXMLQName* name, Ref<NSError>* outError) {
    if (outValue)
        *outValue = nullptr;
    if (!onElement())
        return true;
    std::string localName = name->name()->UTF8String();
    std::string namespaceName = name->namespace_()->UTF8String();
    const Attribute* found = attributeNamed(localName, namespaceName);
    // An attribute without a prefix is in no namespace, yet it can be asked for in its element's.
    // With p:a holding a plain id, a search for id in the namespace of p misses at first and
    // succeeds here. A prefixed p:id wins, since it is looked for first.
    if (!found && !namespaceName.empty() && namespaceName == _current.namespaceName)
        found = attributeNamed(localName, "");
    // A missing attribute is no error: the result is true with a null value, unless an error is
    // already recorded.
    if (!found)
        return _errors->count() > 0 ? failWithFirstError(outError) : true;
    if (outValue)
        *outValue = stringFromUTF8(found->value);
    return true;
}

void TQXMLReader::collectAttributes(bool declarationsOnly, NSMutableDictionary* attributes) {
    for (const Attribute& attribute : _current.attributes) {
        Ref<NSString> value = stringFromUTF8(attribute.value);
        if (declarationsOnly) {
            if (attribute.declaration)
                attributes->setObject_forKey(value, stringFromUTF8(attribute.localName));
            continue;
        }
        // The rule matches copyValueOfAttribute_named_error: an attribute without a namespace is
        // keyed under its element's. Declarations carry the declarations' namespace and are
        // collected here as well.
        const std::string& keyNamespace =
            attribute.namespaceName.empty() ? _current.namespaceName : attribute.namespaceName;
        attributes->setObject_forKey(value, _nameTable->intern(keyNamespace, attribute.localName));
    }
}

bool TQXMLReader::copyAttributes_error(Ref<NSDictionary>* outAttributes, Ref<NSError>*) {
    auto attributes = NSMutableDictionary::dictionary();
    if (onElement())
        collectAttributes(false, attributes);
    if (outAttributes)
        *outAttributes = Ref<NSDictionary>(attributes);
    return true;
}

// Gives the declarations made on this very element, not those in force from its ancestors.
// outDeclarations must not be null.
bool TQXMLReader::copyNamespaceDeclarations_error(Ref<NSDictionary>* outDeclarations, Ref<NSError>*) {
    auto declarations = NSMutableDictionary::dictionary();
    if (onElement())
        collectAttributes(true, declarations);
    *outDeclarations = Ref<NSDictionary>(declarations);
    return true;
}

// Rebuilds the element's markup from its nodes and moves past it. The nodes hold decoded text, so
// values are quoted again on the way out: what was read from "&amp;" is a bare "&" by now.
Ref<NSData> TQXMLReader::copyUTF8ElementData(Ref<NSError>* outError) {
    if (!onElement())
        return NSData::data();
    TQXMLBuffer xml;
    for (int depth = 0;;) {
        switch (_currentNodeType) {
        case XML_READER_TYPE_ELEMENT: {
            xml.appendByte('<');
            TQXMLBufferAppendCString(&xml, _current.localName.c_str());
            for (const Attribute& attribute : _current.attributes) {
                xml.appendByte(' ');
                TQXMLBufferAppendCString(&xml, attribute.localName.c_str());
                xml.append("=\"");
                TQXMLBufferAppendQuotedCString(&xml, attribute.value.c_str());
                xml.appendByte('"');
            }
            if (_current.empty) {
                xml.append("/>");
            } else {
                xml.appendByte('>');
                ++depth;
            }
            break;
        }
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            TQXMLBufferAppendQuotedCString(&xml, _current.value.c_str());
            break;
        case XML_READER_TYPE_END_ELEMENT:
            xml.append("</");
            TQXMLBufferAppendCString(&xml, _current.localName.c_str());
            xml.appendByte('>');
            --depth;
            break;
        default:
            return nullptr;
        }
        if (!(depth > 0 ? readNextWithin(outError) : readNext(outError)))
            return nullptr;
        // Tested after the read, so the reader already stands on whatever follows the element. An
        // outermost empty element never raises depth and ends here in the first round.
        if (depth == 0)
            return TQXMLBufferCopyData(&xml, kCFStringEncodingUTF8);
    }
}

// Gives only the text right after the start tag and skips the rest: "<a>5<b/>6</a>" gives "5". The
// result stays null for an empty element, for plain white space and for contents that begin with
// another kind of node, which lets the typed readers below keep their defaults. On success an
// element has been consumed whole.
bool TQXMLReader::readTextContents(Ref<NSString>* outText, Ref<NSError>* outError) {
    *outText = nullptr;
    if (!onElement())
        return true;
    if (currentIsEmptyElement())
        return readNext(outError);
    if (!readNextWithin(outError))
        return false;
    if (_currentNodeType == XML_READER_TYPE_TEXT || _currentNodeType == XML_READER_TYPE_CDATA)
        *outText = stringFromUTF8(_current.value);
    return leaveElement(outError);
}

bool TQXMLReader::readBoolContentsOfElement_defaultValue_error(bool* outValue, bool defaultValue,
                                                               Ref<NSError>* outError) {
    *outValue = defaultValue;
    Ref<NSString> text;
    if (!readTextContents(&text, outError))
        return false;
    // The match is exact: "TRUE" gives false, not the default, which is kept only when there is no
    // text.
    if (text && text->length() > 0)
        *outValue = text->isEqualToString(NS("true")) || text->isEqualToString(NS("1"));
    return true;
}

bool TQXMLReader::readLongContentsOfElement_defaultValue_error(int32_t* outValue, int32_t defaultValue,
                                                               Ref<NSError>* outError) {
    *outValue = defaultValue;
    Ref<NSString> text;
    if (!readTextContents(&text, outError))
        return false;
    // Base 0 takes the radix from the prefix: "0x10" is 16 and "010" is 8. Text that is no number
    // gives 0, not the default.
    if (text && text->length() > 0) {
        // The platform's long is 32 bits: values beyond it clamp, as its conversion does.
        long long value = std::strtoll(text->UTF8String().c_str(), nullptr, 0);
        *outValue = static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    }
    return true;
}

bool TQXMLReader::readDoubleContentsOfElement_defaultValue_error(double* outValue, double defaultValue,
                                                                 Ref<NSError>* outError) {
    *outValue = defaultValue;
    Ref<NSString> text;
    if (!readTextContents(&text, outError))
        return false;
    // Text that does not begin with a number gives 0, and trailing characters are ignored: "1.5x"
    // gives 1.5.
    if (text)
        *outValue = std::strtod(text->UTF8String().c_str(), nullptr);
    return true;
}

bool TQXMLReader::copyDateContentsOfElement_error(Ref<NSDate>* outDate, Ref<NSError>* outError) {
    if (outDate)
        *outDate = nullptr;
    Ref<NSString> text;
    if (!readTextContents(&text, outError))
        return false;
    // Without outDate the element has still been consumed, so the reader's position does not
    // depend on it.
    if (text && outDate)
        *outDate = NSDate_TQExtensions::initWithXMLCString(text->UTF8String().c_str());
    return true;
}
