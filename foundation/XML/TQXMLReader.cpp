#include "foundation/XML/TQXMLReader.h"

#include <libxml/xmlIO.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/Base/KZError.h"
#include "foundation/Base/TQErrors.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/XML/TQXMLBuffer.h"
#include "foundation/XML/TQXMLLibxml.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(TQXMLReader, TQObject)

namespace {

const char* chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

Ref<NSString> stringFromLibxml(const xmlChar* text) {
    Ref<NSString> string = text ? NSString::stringWithUTF8String(chars(text)) : nullptr;
    return string ? string : NSString::string();
}

// Strings the library hands over to be freed.
struct LibxmlString {
    xmlChar* text;
    explicit LibxmlString(xmlChar* owned) : text(owned) {}
    LibxmlString(const LibxmlString&) = delete;
    LibxmlString& operator=(const LibxmlString&) = delete;
    ~LibxmlString() { xmlFree(text); }
};

bool fail(Ref<NSError>* outError, NSInteger code, NSString* message) {
    KZFillError(outError, TQErrorDomain, code, {{NSLocalizedDescriptionKey, message}});
    return false;
}

// The library's text reader cannot be told to refuse declarations, so what comes before the root
// element goes through a parser that can first. Once the parser has reached the root's start
// tag, no declaration can follow.
class PrologueCheck {
public:
    explicit PrologueCheck(int options) {
        xmlSAXHandler handler;
        std::memset(&handler, 0, sizeof handler);
        handler.initialized = XML_SAX2_MAGIC;
        handler.serror = [](void*, xmlErrorPtr) {};
        TQXMLRefuseDeclarations<refuse>(&handler);
        _context = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
        if (_context)
            xmlCtxtUseOptions(_context, options);
    }
    PrologueCheck(const PrologueCheck&) = delete;
    PrologueCheck& operator=(const PrologueCheck&) = delete;
    ~PrologueCheck() {
        if (!_context)
            return;
        if (_context->myDoc)
            xmlFreeDoc(_context->myDoc);
        xmlFreeParserCtxt(_context);
    }

    // Takes the next bytes (none at the end of the input); true while more are needed.
    bool wantsMore(std::string_view bytes) {
        if (!_context)
            return false;
        xmlParseChunk(_context, bytes.data(), static_cast<int>(bytes.size()), bytes.empty());
        switch (_context->instate) {
        case XML_PARSER_EOF:
        case XML_PARSER_START_TAG:
        case XML_PARSER_CONTENT:
        case XML_PARSER_CDATA_SECTION:
        case XML_PARSER_END_TAG:
        case XML_PARSER_EPILOG:
            return false;
        default:
            return !bytes.empty() && !_refused;
        }
    }

    bool refused() const { return _refused; }

private:
    static void refuse(void* context) {
        auto* check = static_cast<PrologueCheck*>(context);
        check->_refused = true;
        xmlStopParser(check->_context);
    }

    xmlParserCtxtPtr _context = nullptr;
    bool _refused = false;
};

}  // namespace

struct TQXMLReader::Callbacks {
    // The bytes read ahead to look for a byte-order mark go first.
    static int read(void* context, char* buffer, int length) {
        auto* reader = static_cast<TQXMLReader*>(context);
        if (reader->_readAheadTaken < reader->_readAhead.size()) {
            size_t count = std::min(reader->_readAhead.size() - reader->_readAheadTaken, static_cast<size_t>(length));
            std::memcpy(buffer, reader->_readAhead.data() + reader->_readAheadTaken, count);
            reader->_readAheadTaken += count;
            if (reader->_readAheadTaken == reader->_readAhead.size())
                std::string().swap(reader->_readAhead);
            return static_cast<int>(count);
        }
        NSInputStream* stream = reader->_inputStream;
        NSInteger count = reader->readStream(reinterpret_cast<uint8_t*>(buffer), static_cast<NSUInteger>(length));
        if (count > 0)
            return count;
        if (reader->_tooManyAttributes)
            return -1;
        if (count == 0 && stream->streamStatus() == NSStreamStatusAtEnd)
            return 0;
        if (NSError* error = stream->streamError())
            reader->_errors->addObject(error);
        return -1;
    }

    static int close(void* context) {
        NSInputStream* stream = static_cast<TQXMLReader*>(context)->_inputStream;
        if (stream->streamStatus() != NSStreamStatusNotOpen && stream->streamStatus() != NSStreamStatusClosed)
            stream->close();
        return 0;
    }

    static void error(void* context, xmlErrorPtr record) {
        if (Ref<NSError> error = TQXMLCreateLibxmlError(record))
            static_cast<TQXMLReader*>(context)->_errors->addObject(error);
    }
};

TQXMLReader::~TQXMLReader() {
    if (_reader)
        xmlFreeTextReader(_reader);
    if (_inputBuffer)
        xmlFreeParserInputBuffer(_inputBuffer);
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
    while (_readAhead.size() < sizeof start) {
        NSInteger count = readStream(start, static_cast<NSUInteger>(sizeof start - _readAhead.size()));
        if (count <= 0)
            break;
        _readAhead.append(reinterpret_cast<const char*>(start), static_cast<size_t>(count));
    }
    // The parser's limits (none on depth or text length), and no network.
    int options = XML_PARSE_NONET | XML_PARSE_HUGE | (TQXMLByteOrderMarkEncoding(_readAhead) ? XML_PARSE_IGNORE_ENC : 0);
    bool prologueAccepted = readPrologue(options);
    if (_tooManyAttributes || !prologueAccepted) {
        if (outError)
            *outError = _tooManyAttributes ? TQXMLCreateTooManyAttributesError() : TQXMLCreateDeclarationRefusal();
        return false;
    }
    _inputBuffer = xmlParserInputBufferCreateIO(Callbacks::read, Callbacks::close, this, XML_CHAR_ENCODING_NONE);
    if (!_inputBuffer)
        return fail(outError, 14, NS("Unable to create XML input buffer."));
    std::string baseURI = _url ? _url->absoluteString()->UTF8String() : std::string();
    _reader = xmlNewTextReader(_inputBuffer, _url ? baseURI.c_str() : nullptr);
    if (!_reader || xmlTextReaderSetup(_reader, nullptr, _url ? baseURI.c_str() : nullptr, nullptr, options) != 0)
        return fail(outError, 15, NS("Unable to create XML reader."));
    // Whatever the process-wide defaults say: no entity substitution, no document type loaded.
    xmlTextReaderSetParserProp(_reader, XML_PARSER_SUBST_ENTITIES, 0);
    xmlTextReaderSetParserProp(_reader, XML_PARSER_LOADDTD, 0);
    xmlTextReaderSetParserProp(_reader, XML_PARSER_DEFAULTATTRS, 0);
    xmlTextReaderSetParserProp(_reader, XML_PARSER_VALIDATE, 0);
    xmlTextReaderSetStructuredErrorHandler(_reader, Callbacks::error, this);
    // What may come before the root: comments, processing instructions, a document type and
    // whitespace, all of which the document writer makes.
    do {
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
    if (count > 0 && !_startTags.scan(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)))) {
        _tooManyAttributes = true;
        _errors->addObject(TQXMLCreateTooManyAttributesError());
        return -1;
    }
    return count;
}

bool TQXMLReader::readPrologue(int options) {
    PrologueCheck check(options);
    bool more = check.wantsMore(_readAhead);
    // Each read takes as much again as is held, so the library's look for the end of a long
    // construct, from its beginning at each chunk, costs time in proportion to the input.
    std::string chunk;
    while (more) {
        chunk.resize(std::max<size_t>(4096, _readAhead.size()));
        NSInteger count = readStream(reinterpret_cast<uint8_t*>(chunk.data()), NSUIntegerFromSize(chunk.size()));
        if (count < 0)
            break;
        chunk.resize(static_cast<size_t>(count));
        _readAhead += chunk;
        more = check.wantsMore(chunk);
    }
    return !check.refused();
}

bool TQXMLReader::failWithFirstError(Ref<NSError>* outError) {
    if (outError)
        *outError = static_cast<NSError*>(_errors->firstObject());
    return false;
}

bool TQXMLReader::readNext(Ref<NSError>* outError) {
    int result = xmlTextReaderRead(_reader);
    if (result != 1 && _errors->count() > 0)
        return failWithFirstError(outError);
    _atEnd = result != 1;
    _currentNodeType = result == 1 ? xmlTextReaderNodeType(_reader) : XML_READER_TYPE_NONE;
    return true;
}

bool TQXMLReader::readNextWithin(Ref<NSError>* outError) {
    if (!readNext(outError))
        return false;
    if (!_atEnd)
        return true;
    // The library reports a premature end itself; this covers one it did not report.
    return fail(outError, 15, NS("The XML input ended inside an element."));
}

bool TQXMLReader::currentIsEmptyElement() const { return xmlTextReaderIsEmptyElement(_reader) == 1; }

TQXMLQName* TQXMLReader::currentQName() {
    const xmlChar* namespaceName = xmlTextReaderConstNamespaceUri(_reader);
    return _nameTable->intern(namespaceName ? chars(namespaceName) : "", chars(xmlTextReaderConstLocalName(_reader)));
}

TQXMLQName* TQXMLReader::elementQName() { return onElement() ? currentQName() : nullptr; }

bool TQXMLReader::openElement(Ref<NSError>* outError) {
    if (!onElement())
        return false;
    if (currentIsEmptyElement()) {
        _inEmptyElement = true;
        return true;
    }
    return readNextWithin(outError);
}

bool TQXMLReader::leaveElement(Ref<NSError>* outError) {
    for (int depth = 1; depth > 0;) {
        if (_currentNodeType == XML_READER_TYPE_END_ELEMENT)
            --depth;
        else if (_currentNodeType == XML_READER_TYPE_ELEMENT && !currentIsEmptyElement())
            ++depth;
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
    if (_currentNodeType == XML_READER_TYPE_ELEMENT) {
        if (currentIsEmptyElement())
            return readNext(outError);
        if (!readNextWithin(outError))
            return false;
    }
    Ref<NSMutableString> text;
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
            text->appendString(stringFromLibxml(xmlTextReaderConstValue(_reader)));
            break;
        case XML_READER_TYPE_END_ELEMENT:
            if (depth == 1) {
                if (outString && text)
                    *outString = NSString::stringWithString(text);
                return readNext(outError);
            }
            --depth;
            break;
        default:
            return fail(outError, 16,
                        NSString::stringWithFormat(NS("Hit node type %d while reading string."), _currentNodeType));
        }
        if (!readNextWithin(outError))
            return false;
    }
}

bool TQXMLReader::copyValueOfAttribute_named_error(Ref<NSString>* outValue, TQXMLQName* name, Ref<NSError>* outError) {
    if (outValue)
        *outValue = nullptr;
    if (!onElement())
        return true;
    std::string localName = name->name()->UTF8String();
    std::string namespaceName = name->namespace_()->UTF8String();
    LibxmlString value(xmlTextReaderGetAttributeNs(
        _reader, BAD_CAST localName.c_str(), namespaceName.empty() ? nullptr : BAD_CAST namespaceName.c_str()));
    if (!value.text && !namespaceName.empty()) {
        const xmlChar* elementNamespace = xmlTextReaderConstNamespaceUri(_reader);
        if (elementNamespace && namespaceName == chars(elementNamespace))
            value.text = xmlTextReaderGetAttributeNs(_reader, BAD_CAST localName.c_str(), nullptr);
    }
    if (!value.text)
        return _errors->count() > 0 ? failWithFirstError(outError) : true;
    if (outValue)
        *outValue = stringFromLibxml(value.text);
    return true;
}

bool TQXMLReader::collectAttributes(bool declarationsOnly, Ref<NSMutableDictionary> attributes,
                                    Ref<NSError>* outError) {
    const xmlChar* elementNamespace = xmlTextReaderConstNamespaceUri(_reader);
    // Stepping from one attribute to the next, not by index, which the library finds by walking
    // the list from its start each time.
    for (int moved = xmlTextReaderMoveToFirstAttribute(_reader); moved != 0;
         moved = xmlTextReaderMoveToNextAttribute(_reader)) {
        if (moved != 1) {
            xmlTextReaderMoveToElement(_reader);
            return failWithFirstError(outError);
        }
        const xmlChar* namespaceName = xmlTextReaderConstNamespaceUri(_reader);
        Ref<NSString> value = stringFromLibxml(xmlTextReaderConstValue(_reader));
        if (declarationsOnly) {
            int declaration = xmlTextReaderIsNamespaceDecl(_reader);
            if (declaration < 0) {
                xmlTextReaderMoveToElement(_reader);
                return failWithFirstError(outError);
            }
            if (declaration == 1)
                attributes->setObject_forKey(value, stringFromLibxml(xmlTextReaderConstLocalName(_reader)));
        } else {
            const xmlChar* keyNamespace = namespaceName ? namespaceName : elementNamespace;
            attributes->setObject_forKey(value, _nameTable->intern(keyNamespace ? chars(keyNamespace) : "",
                                                                   chars(xmlTextReaderConstLocalName(_reader))));
        }
    }
    if (xmlTextReaderMoveToElement(_reader) < 0)
        return failWithFirstError(outError);
    return true;
}

bool TQXMLReader::copyAttributes_error(Ref<NSDictionary>* outAttributes, Ref<NSError>* outError) {
    auto attributes = NSMutableDictionary::dictionary();
    if (onElement() && xmlTextReaderHasAttributes(_reader) == 1 && !collectAttributes(false, attributes, outError))
        return false;
    if (outAttributes)
        *outAttributes = Ref<NSDictionary>(attributes);
    return true;
}

bool TQXMLReader::copyNamespaceDeclarations_error(Ref<NSDictionary>* outDeclarations, Ref<NSError>* outError) {
    auto declarations = NSMutableDictionary::dictionary();
    if (onElement() && xmlTextReaderHasAttributes(_reader) == 1 && !collectAttributes(true, declarations, outError))
        return false;
    *outDeclarations = Ref<NSDictionary>(declarations);
    return true;
}

Ref<NSData> TQXMLReader::copyUTF8ElementData(Ref<NSError>* outError) {
    if (!onElement())
        return NSData::data();
    TQXMLBuffer xml;
    for (int depth = 0;;) {
        switch (_currentNodeType) {
        case XML_READER_TYPE_ELEMENT: {
            xml.appendByte('<');
            TQXMLBufferAppendCString(&xml, chars(xmlTextReaderConstLocalName(_reader)));
            bool empty = currentIsEmptyElement();
            for (int moved = xmlTextReaderMoveToFirstAttribute(_reader); moved == 1;
                 moved = xmlTextReaderMoveToNextAttribute(_reader)) {
                xml.appendByte(' ');
                TQXMLBufferAppendCString(&xml, chars(xmlTextReaderConstLocalName(_reader)));
                xml.append("=\"");
                const xmlChar* value = xmlTextReaderConstValue(_reader);
                TQXMLBufferAppendQuotedCString(&xml, value ? chars(value) : "");
                xml.appendByte('"');
            }
            xmlTextReaderMoveToElement(_reader);
            if (empty) {
                xml.append("/>");
            } else {
                xml.appendByte('>');
                ++depth;
            }
            break;
        }
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
            const xmlChar* value = xmlTextReaderConstValue(_reader);
            TQXMLBufferAppendQuotedCString(&xml, value ? chars(value) : "");
            break;
        }
        case XML_READER_TYPE_END_ELEMENT:
            xml.append("</");
            TQXMLBufferAppendCString(&xml, chars(xmlTextReaderConstLocalName(_reader)));
            xml.appendByte('>');
            --depth;
            break;
        default:
            return nullptr;
        }
        if (!(depth > 0 ? readNextWithin(outError) : readNext(outError)))
            return nullptr;
        if (depth == 0)
            return TQXMLBufferCopyData(&xml, kCFStringEncodingUTF8);
    }
}

bool TQXMLReader::readTextContents(Ref<NSString>* outText, Ref<NSError>* outError) {
    *outText = nullptr;
    if (!onElement())
        return true;
    if (currentIsEmptyElement())
        return readNext(outError);
    if (!readNextWithin(outError))
        return false;
    if (_currentNodeType == XML_READER_TYPE_TEXT || _currentNodeType == XML_READER_TYPE_CDATA)
        *outText = stringFromLibxml(xmlTextReaderConstValue(_reader));
    return leaveElement(outError);
}

bool TQXMLReader::readBoolContentsOfElement_defaultValue_error(bool* outValue, bool defaultValue,
                                                               Ref<NSError>* outError) {
    *outValue = defaultValue;
    Ref<NSString> text;
    if (!readTextContents(&text, outError))
        return false;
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
    if (text && outDate)
        *outDate = NSDate_TQExtensions::initWithXMLCString(text->UTF8String().c_str());
    return true;
}
