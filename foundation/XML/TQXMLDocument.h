#pragma once
// An XML document: one root element, the XML declaration's version, standalone flag and output
// encoding, processing instructions, a document type's identifiers and whitespace behaviours.
// It is built in code through a stack of open elements (push, set attributes, append text, pop),
// or filled by the parser, for which it is the target. Made empty, then set up by one of the
// init operations; when that fails the caller drops the document.
#include <functional>
#include <vector>

#include "foundation/XML/TQXMLElement.h"
#include "foundation/XML/TQXMLIdentifierRegistry.h"
#include "foundation/XML/TQXMLParserTarget.h"
#include "foundation/XML/TQXMLWhitespaceBehavior.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSStringEncoding.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/ObjectBlock.h"

class TQXMLCursor;
class NSMutableString;

class TQXMLDocument : public TQXMLIdentifierRegistry, public TQXMLParserTarget {
    VORN_DECLARE_CLASS(TQXMLDocument)
public:
    TQXMLDocument() = default;
    ~TQXMLDocument() override;

    // Built documents: version "1.0", not standalone; a null behaviour means the shared auto
    // behaviour; an encoding without an IANA name means UTF-8. The root becomes the only entry
    // of the building stack. Fails (code 10) without a root element.
    [[nodiscard]] bool initWithRootElement_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        TQXMLElement* rootElement, NSURL* dtdSystemID, NSString* dtdPublicID,
        TQXMLWhitespaceBehavior* whitespaceBehavior, NSStringEncoding stringEncoding, Ref<NSError>* outError);
    [[nodiscard]] bool initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NSString* rootElementName, NSURL* dtdSystemID, NSString* dtdPublicID,
        TQXMLWhitespaceBehavior* whitespaceBehavior, NSStringEncoding stringEncoding, Ref<NSError>* outError);
    // With a namespace URL the root's "xmlns" attribute is set to it.
    [[nodiscard]] bool initWithRootElementName_namespaceURL_whitespaceBehavior_stringEncoding_error(
        NSString* rootElementName, NSURL* namespaceURL, TQXMLWhitespaceBehavior* whitespaceBehavior,
        NSStringEncoding stringEncoding, Ref<NSError>* outError);
    // Whether a parse holds the parser's input limits (TQXMLParser.h): set before the init
    // operation for a document that comes from another program.
    void setHoldsInputLimits(bool holds) { _holdsInputLimits = holds; }
    // Parsed documents: the document is the parser's target, with the given outermost default.
    [[nodiscard]] bool initWithData_whitespaceBehavior_defaultWhitespaceBehavior_error(
        NSData* data, TQXMLWhitespaceBehavior* whitespaceBehavior, TQXMLWhitespaceBehaviorType defaultBehavior,
        Ref<NSError>* outError);
    // Outermost default: preserve.
    [[nodiscard]] bool initWithData_whitespaceBehavior_error(NSData* data, TQXMLWhitespaceBehavior* whitespaceBehavior,
                                               Ref<NSError>* outError);
    // An unreadable file parses as no data, so it fails as an empty document does.
    [[nodiscard]]
    bool initWithContentsOfFile_whitespaceBehavior_error(NSString* path, TQXMLWhitespaceBehavior* whitespaceBehavior,
                                                         Ref<NSError>* outError);

    TQXMLElement* rootElement() const { return _rootElement; }
    TQXMLWhitespaceBehavior* whitespaceBehavior() const { return _whitespaceBehavior; }
    NSURL* dtdSystemID() const { return _dtdSystemID; }
    NSString* dtdPublicID() const { return _dtdPublicID; }
    NSStringEncoding stringEncoding() const { return _stringEncoding; }
    CFStringEncoding cfStringEncoding() const { return _cfStringEncoding; }
    NSString* versionString() const { return _versionString; }
    int8_t standalone() const { return _standalone; }
    // The warnings the parser reported while reading this document, or null.
    NSArray* loadWarnings() const { return _loadWarnings; }

    NSObject* userObjectForKey(NSObject* key) const;
    // A null object removes the key.
    void setUserObject_forKey(NSObject* object, NSObject* key);

    NSUInteger processingInstructionCount() const { return _processingInstructions->count(); }
    NSString* processingInstructionNameAtIndex(NSUInteger index) const;
    NSString* processingInstructionValueAtIndex(NSUInteger index) const;
    // Raises NSInvalidArgumentException unless both are given.
    void addProcessingInstructionNamed_value(NSString* name, NSString* value);

    Ref<NSMutableDictionary> debugDictionary() override;

    // Building. Every operation works on the top of the stack of open elements.
    TQXMLElement* topElement() const { return _elementStack.empty() ? nullptr : _elementStack.back().get(); }
    // Appends a new element to the top element and opens it; the answer is the new top element.
    TQXMLElement* pushElement(NSString* name);
    void popElement();
    void addElement_childBlock(NSString* name, const std::function<void()>& block);
    // Appends a new empty element; held, since with no open element nothing else holds it.
    Ref<TQXMLElement> appendElement(NSString* name);
    // Text, or any object that can be written.
    void appendString(NSObject* string);
    void appendString_quotingMask_newlineReplacment(NSString* string, uint32_t mask, NSString* newlineReplacement);
    void setAttribute_string(NSString* name, NSString* value);
    void setAttribute_value(NSString* name, NSObject* value);
    void setAttribute_integer(NSString* name, int32_t value);
    void setAttribute_real(NSString* name, float value);
    void setAttribute_real_format(NSString* name, float value, NSString* format);
    void setAttribute_double(NSString* name, double value);
    void setAttribute_double_format(NSString* name, double value, NSString* format);
    TQXMLElement* appendElement_containingString(NSString* name, NSString* string);
    TQXMLElement* appendElement_containingInteger(NSString* name, int32_t value);
    TQXMLElement* appendElement_containingReal(NSString* name, float value);
    TQXMLElement* appendElement_containingReal_format(NSString* name, float value, NSString* format);
    TQXMLElement* appendElement_containingDouble(NSString* name, double value);
    TQXMLElement* appendElement_containingDouble_format(NSString* name, double value, NSString* format);
    TQXMLElement* appendElement_containingDate(NSString* name, NSDate* date);

    // Writing. Each answers the document's bytes in its encoding, or null with the error.
    Ref<NSData> xmlData(Ref<NSError>* outError);
    [[nodiscard]] Ref<NSData> xmlDataWithDefaultWhiteSpaceBehavior_error(TQXMLWhitespaceBehaviorType behavior,
                                                           Ref<NSError>* outError);
    // Without the declaration, processing instructions, document type and final line feed.
    Ref<NSData> xmlDataAsFragment(Ref<NSError>* outError);
    [[nodiscard]]
    Ref<NSData> xmlDataForElements_asFragment_error(NSArray* elements, bool asFragment, Ref<NSError>* outError);
    [[nodiscard]] Ref<NSData> xmlDataForElements_asFragment_defaultWhiteSpaceBehavior_startingLevel_error(
        NSArray* elements, bool asFragment, TQXMLWhitespaceBehaviorType behavior, unsigned startingLevel,
        Ref<NSError>* outError);
    // Writes xmlData atomically.
    [[nodiscard]] bool writeToFile_error(NSString* path, Ref<NSError>* outError);

    // A new cursor on the root element.
    Ref<TQXMLCursor> cursor();

    // The parser's reports build the tree.
    void parser_setSystemID_publicID(TQXMLParser* parser, NSURL* systemID, NSString* publicID) override;
    void parser_addProcessingInstructionNamed_value(TQXMLParser* parser, NSString* name, NSString* value) override;
    void parser_startElementWithQName_attributeQNames_attributeValues(TQXMLParser* parser, TQXMLQName* qname,
                                                                    NSArray* attributeQNames,
                                                                    NSArray* attributeValues) override;
    void parserEndElement(TQXMLParser* parser) override;
    void parser_endUnparsedElementWithQName_identifier_contents(TQXMLParser* parser, TQXMLQName* qname,
                                                               NSString* identifier, NSData* contents) override;
    void parser_addWhitespace(TQXMLParser* parser, NSString* whitespace) override;
    void parser_addString(TQXMLParser* parser, NSString* string) override;

private:
    // A small document takes a small first block; a large one goes on in large blocks.
    static constexpr size_t firstElementBlockCapacity = 2048;
    static constexpr size_t elementBlockCapacity = 16384;

    void setUp(TQXMLWhitespaceBehavior* whitespaceBehavior, NSStringEncoding stringEncoding);
    bool requireRootElement(Ref<NSError>* outError);
    void appendChildToTop(NSObject* child);
    // An element for the top of the document, made among its neighbours in the element block.
    Ref<TQXMLElement> makeElement(NSString* name);
    // Text runs of one piece of character data are joined in place in a mutable string, which
    // stays the child once something else follows.
    void settleJoinedText();

    Ref<NSString> _versionString;
    int8_t _standalone = 0;
    NSStringEncoding _stringEncoding = NSUTF8StringEncoding;
    CFStringEncoding _cfStringEncoding = kCFStringEncodingUTF8;
    Ref<NSMutableArray> _processingInstructions = NSMutableArray::array();
    Ref<NSURL> _dtdSystemID;
    Ref<NSString> _dtdPublicID;
    Ref<TQXMLElement> _rootElement;
    std::vector<Ref<TQXMLElement>> _elementStack;
    // A written document is thousands of small elements made one after another and freed
    // together: made side by side in blocks, they cost a fraction of the allocations.
    ObjectBlock _elementBlock{firstElementBlockCapacity, elementBlockCapacity};
    Ref<NSArray> _loadWarnings;
    Ref<TQXMLWhitespaceBehavior> _whitespaceBehavior;
    bool _holdsInputLimits = false;
    Ref<NSMutableDictionary> _userObjects;
    TQXMLElement* _joinedTextElement = nullptr;
    Ref<NSMutableString> _joinedText;
};
