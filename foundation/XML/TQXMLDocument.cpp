/*
 * Holds an XML document as a tree that is built by hand or by a parser, and writes it back out as
 * bytes. Both ways of building work through one stack of open elements: new children and
 * attributes go to its top, and are dropped when it is empty. While loading, the parser calls back
 * into the document, which makes elements, folds attribute names and joins split text. After a
 * successful init the root stays at the bottom of the stack, so more can be appended at once.
 * Writing checks the parts of the prolog first and returns null with an error rather than
 * malformed XML.
 */
#include "foundation/XML/TQXMLDocument.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "foundation/Base/KZError.h"
#include "foundation/Base/TQErrors.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/XML/NSObject+TQXMLWritingPartial.h"
#include "foundation/XML/TQXMLBuffer.h"
#include "foundation/XML/TQXMLCursor.h"
#include "foundation/XML/TQXMLParser.h"
#include "foundation/XML/TQXMLString.h"
#include "foundation/XML/TQXMLSyntax.h"
#include "foundation/XML/TQXMLTreeWriter.h"
#include "foundation/XML/TQXMLUnparsedElement.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/IANACharSetNames.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(TQXMLDocument, TQXMLIdentifierRegistry)

namespace {

constexpr const char* kXMLNSNamespace = "http://www.w3.org/2000/xmlns/";
// Up to this many attributes a tag's names are compared in order, which costs less than a table.
constexpr NSUInteger kAttributesSearchedInOrder = 8;

bool isNamespaceDeclaration(TQXMLQName* qname) {
    // Made once and deliberately kept for the life of the process, since this is asked for every
    // attribute of every parsed tag.
    static NSString* const xmlnsNamespace = NSString::stringWithUTF8String(kXMLNSNamespace).leakRef();
    return qname->namespace_()->isEqualToString(xmlnsNamespace);
}

bool isXMLWhitespace(unichar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Whether a processing instruction's value holds anything but XML whitespace, which alone is not
// written.
bool holdsNonWhitespace(NSString* text) {
    std::u16string_view characters = text->characters();
    return std::any_of(characters.begin(), characters.end(), [](unichar c) { return !isXMLWhitespace(c); });
}

// The target must be a name other than "xml" in any case, and the value must not end the
// instruction early.
bool checkProcessingInstruction(NSString* name, NSString* value, Ref<NSError>* outError) {
    // Setting bit 0x20 lowercases an ASCII letter ('X' 0x58 becomes 'x' 0x78), so "XML" and "xMl"
    // are refused too. The length test comes first, which guards the indexing and lets longer
    // targets such as "xml-stylesheet" through.
    std::u16string_view target = name->characters();
    bool reserved = target.size() == 3 && (target[0] | 0x20) == u'x' && (target[1] | 0x20) == u'm' &&
                    (target[2] | 0x20) == u'l';
    if (TQXMLIsName(target) && !reserved && TQXMLHoldsOnlyCharacters(value->characters()) &&
        value->characters().find(u"?>") == std::u16string_view::npos)
        return true;
    return TQXMLFailUnwritable(
        outError, NSString::stringWithFormat(NS("The processing instruction \"%@\" cannot be written as XML."), name));
}

// The public identifier is limited to the characters XML allows there; the system identifier is
// written between quotation marks, so it must not hold one.
bool checkDocumentType(NSString* publicID, NSString* systemID, Ref<NSError>* outError) {
    auto isPublicIDCharacter = [](unichar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u' ' || c == u'\r' || c == u'\n' || std::u16string_view(u"-'()+,./:=?;!*#@$_%").find(c) !=
                                                              std::u16string_view::npos;
    };
    // A missing public identifier becomes an empty view, which passes the test of its characters;
    // the system identifier is read without a null check, so callers must have one.
    std::u16string_view publicCharacters = publicID ? publicID->characters() : std::u16string_view();
    if (std::all_of(publicCharacters.begin(), publicCharacters.end(), isPublicIDCharacter) &&
        TQXMLHoldsOnlyCharacters(systemID->characters()) && systemID->characters().find(u'"') == std::u16string_view::npos)
        return true;
    return TQXMLFailUnwritable(outError, NS("The document type's identifiers cannot be written as XML."));
}

}  // namespace

TQXMLDocument::~TQXMLDocument() = default;

// Sets the defaults shared by the ways of creating a document; each init runs it before anything
// else, and loading then replaces some of them with what the parser found.
void TQXMLDocument::setUp(TQXMLWhitespaceBehavior* whitespaceBehavior, NSStringEncoding stringEncoding) {
    _versionString = NS("1.0");
    _standalone = 0;
    _whitespaceBehavior = whitespaceBehavior ? whitespaceBehavior : TQXMLWhitespaceBehavior::autoWhitespaceBehavior();
    CFStringEncoding encoding = CFStringConvertNSStringEncodingToEncoding(stringEncoding);
    // The XML declaration has to name the encoding, so one without an IANA name is as unusable as
    // an unknown one and UTF-8 takes its place. The two encoding fields are set as a pair: the CF
    // one is what the writer uses.
    if (encoding == kCFStringEncodingInvalidId || !CFStringConvertEncodingToIANACharSetName(encoding)) {
        _stringEncoding = NSUTF8StringEncoding;
        _cfStringEncoding = kCFStringEncodingUTF8;
    } else {
        _stringEncoding = stringEncoding;
        _cfStringEncoding = encoding;
    }
}

// The last step of both building and loading: a document without a root counts as a failed init,
// even when the parser itself reported no error.
bool TQXMLDocument::requireRootElement(Ref<NSError>* outError) {
    if (_rootElement)
        return true;
    KZFillError(outError, TQErrorDomain, 10, {{NSLocalizedDescriptionKey, NS("No root element was found")}});
    return false;
}

bool TQXMLDocument::initWithRootElement_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
    TQXMLElement* rootElement, NSURL* dtdSystemID, NSString* dtdPublicID, TQXMLWhitespaceBehavior* whitespaceBehavior,
    NSStringEncoding stringEncoding, Ref<NSError>* outError) {
    setUp(whitespaceBehavior, stringEncoding);
    _dtdSystemID = dtdSystemID;
    // Copied so that a mutable string changed later by the caller does not change the document.
    _dtdPublicID = dtdPublicID ? Ref<NSString>(cast<NSString>(dtdPublicID->copy())) : nullptr;
    _rootElement = rootElement;
    _elementStack.clear();
    // The root starts out as the open element, so appendElement and setAttribute calls work
    // straight after init.
    if (_rootElement)
        _elementStack.emplace_back(_rootElement);
    return requireRootElement(outError);
}

bool TQXMLDocument::initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
    NSString* rootElementName, NSURL* dtdSystemID, NSString* dtdPublicID, TQXMLWhitespaceBehavior* whitespaceBehavior,
    NSStringEncoding stringEncoding, Ref<NSError>* outError) {
    // A null name gives a null root, which the init below turns into the "No root element was
    // found" error.
    Ref<TQXMLElement> root = rootElementName ? make<TQXMLElement>(rootElementName) : nullptr;
    return initWithRootElement_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        root, dtdSystemID, dtdPublicID, whitespaceBehavior, stringEncoding, outError);
}

bool TQXMLDocument::initWithRootElementName_namespaceURL_whitespaceBehavior_stringEncoding_error(
    NSString* rootElementName, NSURL* namespaceURL, TQXMLWhitespaceBehavior* whitespaceBehavior,
    NSStringEncoding stringEncoding, Ref<NSError>* outError) {
    if (!initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            rootElementName, nullptr, nullptr, whitespaceBehavior, stringEncoding, outError))
        return false;
    // Can only come after the init above has succeeded, as that is what guarantees a root to set
    // the attribute on.
    if (namespaceURL)
        _rootElement->setAttribute_string(NS("xmlns"), namespaceURL->absoluteString());
    return true;
}

bool TQXMLDocument::initWithData_whitespaceBehavior_defaultWhitespaceBehavior_error(
    NSData* data, TQXMLWhitespaceBehavior* whitespaceBehavior, TQXMLWhitespaceBehaviorType defaultBehavior,
    Ref<NSError>* outError) {
    // The real encoding is known only once the parser has read the data, so UTF-8 stands in until
    // then and remains if parsing fails.
    setUp(whitespaceBehavior, NSUTF8StringEncoding);
    // Must be cleared before parsing starts: the parser's first start tag becomes the root only
    // while there is none, and the stack decides where later nodes go.
    _rootElement = nullptr;
    _elementStack.clear();
    auto parser = make<TQXMLParser>();
    parser->setHoldsInputLimits(_holdsInputLimits);
    // The document is the parser's target, so the tree is filled in by the parser_ methods below
    // while this call runs. It passes the behavior from setUp, which is never the caller's null.
    bool parsed = parser->initWithData_whitespaceBehavior_defaultWhitespaceBehavior_target_error(
        data, _whitespaceBehavior, defaultBehavior, this, outError);
    // Done before the result is looked at, so that a failed parse does not leave a reference to a
    // half-joined text either.
    settleJoinedText();
    if (!parsed)
        return false;
    // From here on the parser's findings replace the defaults, so that writing the document again
    // uses the encoding, version and standalone flag it was read with.
    _stringEncoding = parser->encoding();
    CFStringEncoding encoding = CFStringConvertNSStringEncodingToEncoding(_stringEncoding);
    _cfStringEncoding = encoding == kCFStringEncodingInvalidId ? kCFStringEncodingUTF8 : encoding;
    _loadWarnings = parser->loadWarnings();
    _standalone = parser->standalone();
    _versionString = parser->versionString();
    return requireRootElement(outError);
}

bool TQXMLDocument::initWithData_whitespaceBehavior_error(NSData* data, TQXMLWhitespaceBehavior* whitespaceBehavior,
                                                          Ref<NSError>* outError) {
    return initWithData_whitespaceBehavior_defaultWhitespaceBehavior_error(
        data, whitespaceBehavior, TQXMLWhitespaceBehaviorTypePreserve, outError);
}

bool TQXMLDocument::initWithContentsOfFile_whitespaceBehavior_error(NSString* path,
                                                                    TQXMLWhitespaceBehavior* whitespaceBehavior,
                                                                    Ref<NSError>* outError) {
    return initWithData_whitespaceBehavior_error(NSData::dataWithContentsOfFile(path), whitespaceBehavior, outError);
}

NSObject* TQXMLDocument::userObjectForKey(NSObject* key) const {
    return _userObjects ? _userObjects->objectForKey(key) : nullptr;
}

// A null object removes the key. The dictionary is made on the first real value, so documents
// without user objects never carry one, and removing from such a document does nothing.
void TQXMLDocument::setUserObject_forKey(NSObject* object, NSObject* key) {
    if (!object) {
        if (_userObjects)
            _userObjects->removeObjectForKey(key);
        return;
    }
    if (!_userObjects)
        _userObjects = NSMutableDictionary::dictionary();
    _userObjects->setObject_forKey(object, key);
}

// Each instruction is kept as an array of two, the name at 0 and the value at 1;
// addProcessingInstructionNamed_value is what sets that order.
NSString* TQXMLDocument::processingInstructionNameAtIndex(NSUInteger index) const {
    return static_cast<NSString*>(static_cast<NSArray*>(_processingInstructions->objectAtIndex(index))->objectAtIndex(0));
}

NSString* TQXMLDocument::processingInstructionValueAtIndex(NSUInteger index) const {
    return static_cast<NSString*>(static_cast<NSArray*>(_processingInstructions->objectAtIndex(index))->objectAtIndex(1));
}

// Only null is refused here. Whether name and value can be written as XML is checked when the
// whole document is written, so an instruction named "xml" is accepted now and makes xmlData fail
// later. Pass an empty string for an instruction without a value.
void TQXMLDocument::addProcessingInstructionNamed_value(NSString* name, NSString* value) {
    if (!name || !value)
        NSException::raise(NSInvalidArgumentException,
                           NS("Both the name and value of a processing instruction must be non-nil."));
    _processingInstructions->addObject(NSArray::arrayWithObjects({id(name), id(value)}));
}

Ref<NSMutableDictionary> TQXMLDocument::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQXMLIdentifierRegistry::debugDictionary();
    dictionary->setObject_forKey(_processingInstructions, NS("_processingInstructions"));
    if (_dtdSystemID)
        dictionary->setObject_forKey(_dtdSystemID->absoluteString(), NS("_dtdSystemID"));
    if (_dtdPublicID)
        dictionary->setObject_forKey(_dtdPublicID, NS("_dtdPublicID"));
    auto stack = NSMutableArray::array();
    for (const Ref<TQXMLElement>& element : _elementStack)
        stack->addObject(element);
    dictionary->setObject_forKey(stack, NS("_elementStack"));
    // The root can be null after a failed init, and unlike setObject, Foundation's setValue takes
    // null; the same goes for the whitespace behavior below.
    dictionary->setValue_forKey(_rootElement, NS("_rootElement"));
    // Shown as hexadecimal padded to eight digits; NSUTF8StringEncoding, which is 4, appears as
    // 0x00000004.
    dictionary->setObject_forKey(NSString::stringWithFormat(NS("0x%08lx"), _stringEncoding), NS("_stringEncoding"));
    dictionary->setValue_forKey(_whitespaceBehavior, NS("_whitespaceBehavior"));
    return dictionary;
}

// With no element open the child is silently dropped, and the appending methods that rely on this
// share that behavior.
void TQXMLDocument::appendChildToTop(NSObject* child) {
    if (TQXMLElement* top = topElement())
        top->appendChild(child);
}

Ref<TQXMLElement> TQXMLDocument::makeElement(NSString* name) {
    // Each element starts a new block when the one in use is full, rather than going to the heap.
    _elementBlock.reserve(ObjectBlock::roomFor(sizeof(TQXMLElement)));
    return _elementBlock.make<TQXMLElement>(name);
}

// The element is attached to its parent before it goes on the stack; the other way round it would
// be the top itself and be appended to itself. The returned pointer is borrowed from the stack, so
// hold a Ref to use it beyond the matching popElement.
TQXMLElement* TQXMLDocument::pushElement(NSString* name) {
    Ref<TQXMLElement> element = makeElement(name);
    appendChildToTop(element);
    _elementStack.push_back(std::move(element));
    return topElement();
}

// Popping an empty stack does nothing. The root can be popped too, after which nothing is open and
// appends and attributes are dropped.
void TQXMLDocument::popElement() {
    if (!_elementStack.empty())
        _elementStack.pop_back();
}

// Whatever the block appends lands inside the new element, provided the block closes every element
// it opens: popElement removes whichever element is on top, not this one by name.
void TQXMLDocument::addElement_childBlock(NSString* name, const std::function<void()>& block) {
    pushElement(name);
    block();
    popElement();
}

Ref<TQXMLElement> TQXMLDocument::appendElement(NSString* name) {
    // The Ref is taken before popping, because without an open parent the stack holds the only
    // other reference. In that case the caller gets an element that belongs to no tree.
    Ref<TQXMLElement> element = pushElement(name);
    popElement();
    return element;
}

void TQXMLDocument::appendString(NSObject* string) { appendChildToTop(string); }

void TQXMLDocument::appendString_quotingMask_newlineReplacment(NSString* string, uint32_t mask,
                                                               NSString* newlineReplacement) {
    appendChildToTop(make<TQXMLString>(string, mask, newlineReplacement));
}

void TQXMLDocument::setAttribute_string(NSString* name, NSString* value) {
    if (TQXMLElement* top = topElement())
        top->setAttribute_string(name, value);
}

void TQXMLDocument::setAttribute_value(NSString* name, NSObject* value) {
    if (TQXMLElement* top = topElement())
        top->setAttribute_value(name, value);
}

void TQXMLDocument::setAttribute_integer(NSString* name, int32_t value) {
    if (TQXMLElement* top = topElement())
        top->setAttribute_integer(name, value);
}

// The %g format keeps six significant digits, which suits a float: 0.1f is written as 0.1, but
// 1234567 as 1.23457e+06. Pass a format of your own when more digits matter.
void TQXMLDocument::setAttribute_real(NSString* name, float value) { setAttribute_real_format(name, value, NS("%g")); }

void TQXMLDocument::setAttribute_real_format(NSString* name, float value, NSString* format) {
    if (TQXMLElement* top = topElement())
        top->setAttribute_real_format(name, value, format);
}

void TQXMLDocument::setAttribute_double(NSString* name, double value) {
    // Fifteen significant digits are what a double holds reliably, so 0.1 stays 0.1, where
    // seventeen would give 0.10000000000000001.
    setAttribute_double_format(name, value, NS("%.15g"));
}

void TQXMLDocument::setAttribute_double_format(NSString* name, double value, NSString* format) {
    if (TQXMLElement* top = topElement())
        top->setAttribute_double_format(name, value, format);
}

TQXMLElement* TQXMLDocument::appendElement_containingString(NSString* name, NSString* string) {
    TQXMLElement* top = topElement();
    if (!top)
        return nullptr;
    Ref<TQXMLElement> element = makeElement(name);
    // A null or empty string adds no child at all, so the element stays empty rather than holding
    // an empty text node.
    if (string && string->length() > 0)
        element->appendChild(string);
    top->appendChild(element);
    // The pointer is owned by the tree, as the local reference ends here; like the other
    // containing methods this one gives null when no element is open.
    return static_cast<TQXMLElement*>(top->lastChild());
}

TQXMLElement* TQXMLDocument::appendElement_containingInteger(NSString* name, int32_t value) {
    TQXMLElement* top = topElement();
    return top ? top->appendElement_containingInteger(name, value) : nullptr;
}

TQXMLElement* TQXMLDocument::appendElement_containingReal(NSString* name, float value) {
    return appendElement_containingReal_format(name, value, NS("%g"));
}

TQXMLElement* TQXMLDocument::appendElement_containingReal_format(NSString* name, float value, NSString* format) {
    TQXMLElement* top = topElement();
    return top ? top->appendElement_containingReal_format(name, value, format) : nullptr;
}

TQXMLElement* TQXMLDocument::appendElement_containingDouble(NSString* name, double value) {
    return appendElement_containingDouble_format(name, value, NS("%.15g"));
}

TQXMLElement* TQXMLDocument::appendElement_containingDouble_format(NSString* name, double value, NSString* format) {
    TQXMLElement* top = topElement();
    return top ? top->appendElement_containingDouble_format(name, value, format) : nullptr;
}

TQXMLElement* TQXMLDocument::appendElement_containingDate(NSString* name, NSDate* date) {
    TQXMLElement* top = topElement();
    return top ? top->appendElement_containingDate(name, date) : nullptr;
}

Ref<NSData> TQXMLDocument::xmlData(Ref<NSError>* outError) {
    return xmlDataWithDefaultWhiteSpaceBehavior_error(TQXMLWhitespaceBehaviorTypePreserve, outError);
}

Ref<NSData> TQXMLDocument::xmlDataWithDefaultWhiteSpaceBehavior_error(TQXMLWhitespaceBehaviorType behavior,
                                                                      Ref<NSError>* outError) {
    return xmlDataForElements_asFragment_defaultWhiteSpaceBehavior_startingLevel_error(
        NSArray::arrayWithObject(_rootElement), false, behavior, 0, outError);
}

// A fragment leaves out the XML declaration, the processing instructions, the document type and
// the closing newline, so it can be placed inside other XML.
Ref<NSData> TQXMLDocument::xmlDataAsFragment(Ref<NSError>* outError) {
    return xmlDataForElements_asFragment_error(NSArray::arrayWithObject(_rootElement), true, outError);
}

Ref<NSData> TQXMLDocument::xmlDataForElements_asFragment_error(NSArray* elements, bool asFragment,
                                                               Ref<NSError>* outError) {
    return xmlDataForElements_asFragment_defaultWhiteSpaceBehavior_startingLevel_error(
        elements, asFragment, TQXMLWhitespaceBehaviorTypePreserve, 0, outError);
}

// The other xmlData methods end up here. The order is the one XML demands: declaration, processing
// instructions, document type, elements. Everything collects in a local buffer, so a failure at
// any step returns null and hands out no partial output. Null elements write the prolog alone.
Ref<NSData> TQXMLDocument::xmlDataForElements_asFragment_defaultWhiteSpaceBehavior_startingLevel_error(
    NSArray* elements, bool asFragment, TQXMLWhitespaceBehaviorType behavior, unsigned startingLevel,
    Ref<NSError>* outError) {
    TQXMLBuffer xml;
    if (!asFragment) {
        // A new document with the defaults gets version="1.0" encoding="utf-8" standalone="no";
        // the encoding's name is lowercased.
        xml.append("<?xml version=\"");
        TQXMLBufferAppendString(&xml, _versionString);
        xml.append("\" encoding=\"");
        NSString* encodingName = CFStringConvertEncodingToIANACharSetName(_cfStringEncoding);
        TQXMLBufferAppendString(&xml, encodingName ? encodingName->lowercaseString() : Ref<NSString>(NS("utf-8")));
        // A negative flag means the parsed document declared nothing, which is not a "yes".
        xml.append(_standalone > 0 ? "\" standalone=\"yes\"?>\n" : "\" standalone=\"no\"?>\n");
        for (NSUInteger i = 0; i < processingInstructionCount(); ++i) {
            NSString* name = processingInstructionNameAtIndex(i);
            NSString* value = processingInstructionValueAtIndex(i);
            if (!checkProcessingInstruction(name, value, outError))
                return nullptr;
            xml.append("<?");
            TQXMLBufferAppendString(&xml, name);
            // A value of nothing but spaces is treated like an empty one, so the instruction is
            // written as just its target between <? and ?>.
            if (holdsNonWhitespace(value)) {
                xml.appendByte(' ');
                TQXMLBufferAppendString(&xml, value);
            }
            xml.append("?>\n");
        }
        // A public identifier needs a system identifier after it; without one there is no valid
        // document type to write.
        if (_dtdSystemID) {
            Ref<NSString> systemID = _dtdSystemID->absoluteString();
            if (!checkDocumentType(_dtdPublicID, systemID, outError))
                return nullptr;
            // The name in a document type has to match the root element, so it is taken from the
            // document's own root, whatever elements were passed in.
            NSString* rootName = _rootElement ? _rootElement->name() : nullptr;
            if (!rootName || !TQXMLIsQualifiedName(rootName->characters())) {
                TQXMLFailUnwritable(outError, NS("The document type's root name is not an XML name."));
                return nullptr;
            }
            xml.append("<!DOCTYPE ");
            TQXMLBufferAppendString(&xml, rootName);
            if (_dtdPublicID) {
                xml.append(" PUBLIC \"");
                TQXMLBufferAppendString(&xml, _dtdPublicID);
                xml.append("\" \"");
            } else {
                xml.append(" SYSTEM \"");
            }
            TQXMLBufferAppendString(&xml, systemID);
            xml.append("\">\n");
        }
    }
    if (elements) {
        for (const id& element : *elements) {
            // The document's whitespace default and the starting level go down with each element;
            // the first element that fails ends the writing, and its error is the one the caller
            // sees.
            if (!appendXML_withParentWhiteSpaceBehavior_document_level_error(element, &xml, behavior, this,
                                                                             startingLevel, outError))
                return nullptr;
        }
    }
    if (!asFragment)
        xml.appendByte('\n');
    // Names and markup are written without references, so one the encoding lacks cannot be
    // written at all (nor can the raw bytes of an unparsed element that are not UTF-8).
    Ref<NSData> data = TQXMLBufferCopyData(&xml, _cfStringEncoding);
    if (!data)
        TQXMLFailUnwritable(outError, NSString::stringWithFormat(
                                          NS("The document holds a name or markup that its encoding (%@) cannot represent."),
                                          CFStringConvertEncodingToIANACharSetName(_cfStringEncoding)));
    return data;
}

bool TQXMLDocument::writeToFile_error(NSString* path, Ref<NSError>* outError) {
    // When the tree cannot be written there is no data, the error is already filled in, and the
    // file is not touched. The atomic option writes to a temporary file first, so a write that
    // fails midway leaves the old contents in place.
    Ref<NSData> data = xmlData(outError);
    return data && data->writeToFile_options_error(path, NSDataWritingAtomic, outError);
}

// Each call gives a new cursor standing before the root's first child, so several can walk the
// document independently.
Ref<TQXMLCursor> TQXMLDocument::cursor() { return make<TQXMLCursor>(this); }

// Ends the current run of joined text. The text itself stays in the tree; only the document's
// right to go on appending to it in place is given up. The parser callbacks that add something
// other than text call this first.
void TQXMLDocument::settleJoinedText() {
    _joinedText = nullptr;
    _joinedTextElement = nullptr;
}

void TQXMLDocument::parser_setSystemID_publicID(TQXMLParser*, NSURL* systemID, NSString* publicID) {
    _dtdSystemID = systemID;
    _dtdPublicID = publicID ? Ref<NSString>(cast<NSString>(publicID->copy())) : nullptr;
}

void TQXMLDocument::parser_addProcessingInstructionNamed_value(TQXMLParser*, NSString* name, NSString* value) {
    addProcessingInstructionNamed_value(name, value);
}

void TQXMLDocument::parser_startElementWithQName_attributeQNames_attributeValues(TQXMLParser*, TQXMLQName* qname,
                                                                               NSArray* attributeQNames,
                                                                               NSArray* attributeValues) {
    settleJoinedText();
    // Stays empty when the parser passes no attribute names, which picks the element constructor
    // without a list further down.
    std::optional<TQXMLAttributeList> tagAttributes;
    if (attributeQNames) {
        TQXMLAttributeList& attributes = tagAttributes.emplace();
        NSUInteger count = attributeQNames->count();
        if (count > 1)
            attributes.spilled().reserve(count);
        // Two attributes of one local name in different namespaces: the later value wins and
        // the name keeps its first place, so it is never written twice. Tags with many
        // attributes find the earlier one by hashing, so a tag costs time in proportion to its
        // attributes.
        std::unordered_map<std::u16string_view, size_t> positions;
        // Attributes keep only their local names, except for namespace declarations, which get
        // their prefix back: one for p arrives as the name p in the xmlns namespace and becomes
        // "xmlns:p", while the default one has an empty name and becomes "xmlns". As an example of
        // the folding, p:x='1' y='2' q:x='3' ends as x='3' y='2'.
        for (NSUInteger i = 0; i < count; ++i) {
            auto* attributeQName = static_cast<TQXMLQName*>(attributeQNames->objectAtIndex(i));
            Ref<NSString> name = attributeQName->name();
            if (isNamespaceDeclaration(attributeQName))
                name = name->length() == 0 ? Ref<NSString>(NS("xmlns"))
                                           : NSString::stringWithFormat(NS("xmlns:%@"), attributeQName->name());
            auto* value = static_cast<NSString*>(attributeValues->objectAtIndex(i));
            std::optional<size_t> same;
            if (count <= kAttributesSearchedInOrder) {
                for (size_t j = 0; j < attributes.size() && !same; ++j) {
                    if (attributes[j].name->isEqualToString(name))
                        same = j;
                }
            } else if (auto found = positions.find(name->characters()); found != positions.end()) {
                same = found->second;
            } else {
                // The size before the push is the slot this attribute is about to take. The key
                // only views the name's characters, which stay valid because the list below takes
                // over the reference to that same string.
                positions.emplace(name->characters(), attributes.size());
            }
            if (same)
                attributes[*same].value = value;
            else
                attributes.push_back(TQXMLAttribute{std::move(name), value});
        }
    }
    Ref<TQXMLElement> element = tagAttributes ? make<TQXMLElement>(qname->name(), std::move(*tagAttributes))
                                              : make<TQXMLElement>(qname->name());
    // The first element becomes the root and has no parent to be appended to. Later ones are
    // appended while their parent is still on top, which is why the push comes last.
    if (!_rootElement)
        _rootElement = element;
    else
        appendChildToTop(element);
    _elementStack.push_back(element);
}

void TQXMLDocument::parserEndElement(TQXMLParser*) {
    settleJoinedText();
    // The root is never popped, so it is still open once loading is done, just as after an init
    // with a root element.
    if (topElement() != _rootElement)
        popElement();
}

void TQXMLDocument::parser_endUnparsedElementWithQName_identifier_contents(TQXMLParser*, TQXMLQName* qname,
                                                                          NSString* identifier, NSData* contents) {
    settleJoinedText();
    // The element arrives complete with its contents, so it goes in as a child but never on the
    // stack, and no parserEndElement is needed for it.
    appendChildToTop(make<TQXMLUnparsedElement>(qname, identifier, contents));
}

// Whitespace goes in as a child of its own and ends any joining, so text that follows is joined to
// this whitespace and not to the run before it.
void TQXMLDocument::parser_addWhitespace(TQXMLParser*, NSString* whitespace) {
    settleJoinedText();
    appendChildToTop(whitespace);
}

// The parser may deliver one text in several pieces. The first is appended as it is, the second
// replaces it with a mutable string holding both, and further ones grow that string: "ab", "cd",
// "ef" gives "ab", then "abcd", then "abcdef", as one child throughout. Text arriving while no
// element is open is dropped.
void TQXMLDocument::parser_addString(TQXMLParser*, NSString* string) {
    TQXMLElement* top = topElement();
    if (!top)
        return;
    // Appending in place is right only while the joined string is still the last child of the
    // element now open; otherwise the text would land in an earlier place.
    if (_joinedText && _joinedTextElement == top && top->lastChild() == _joinedText) {
        _joinedText->appendString(string);
        return;
    }
    settleJoinedText();
    NSObject* last = top->lastChild();
    auto* lastString = last ? cast<NSString>(last) : nullptr;
    if (!lastString) {
        top->appendChild(string);
        return;
    }
    // A second run of the same text: join the runs in place rather than copying the whole text
    // again for every run.
    _joinedText = NSMutableString::stringWithString(lastString);
    _joinedText->appendString(string);
    _joinedTextElement = top;
    // The earlier run is already part of the joined string, so it has to go first or its text
    // would appear twice. The index cannot underflow, since a last child was just found.
    top->removeChildAtIndex(top->childrenCount() - 1);
    top->appendChild(_joinedText);
}
