/*
 * Feeds XML bytes to libxml2's push parser and passes what its callbacks report to a target. The
 * long init method does the whole parse: it builds a State, checks the start tags, pushes the
 * input, copies out the results and drops the State again. The callbacks reach the State through
 * the context pointer given to the library. The target chooses whether an element is parsed,
 * handed over as bytes or skipped; in the last two cases only nesting is counted until its end
 * tag. Failures found in callbacks are recorded through State::fail, which stops the library.
 */
#include "foundation/XML/TQXMLParser.h"

#include <libxml/parser.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/XML/TQXMLLibxml.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/IANACharSetNames.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/XMLStartTagScanner.h"

VORN_DEFINE_CLASS(TQXMLParser, TQObject)

namespace {

constexpr const char* kXMLNSNamespaceURI = "http://www.w3.org/2000/xmlns/";
constexpr const char* kXMLNamespace = "http://www.w3.org/XML/1998/namespace";
// XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NSCLEAN | XML_PARSE_NOCDATA | XML_PARSE_HUGE
constexpr int kParserOptions = 0x86802;

struct TextHash {
    using is_transparent = void;
    // Together with is_transparent this lets whitespaceRuns be searched with a view, without
    // building a std::string first.
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct NamePairHash {
    // Hashes the addresses and not the texts, so it only suits pointers that stay unique for their
    // text.
    size_t operator()(const std::pair<const xmlChar*, const xmlChar*>& pair) const {
        return std::hash<const void*>()(pair.first) * 31 + std::hash<const void*>()(pair.second);
    }
};

std::string_view bytes(const xmlChar* text) {
    // A string_view must not be built from a null pointer, so missing text becomes an empty view.
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// ASCII, most of what documents hold, widens straight into the string object.
Ref<NSString> parsedString(std::string_view utf8) {
    // The fallback keeps null out of the attribute lists and the target's arguments.
    Ref<NSString> string = NSString::stringWithUTF8String(utf8);
    return string ? string : NSString::string();
}

// Whether a run of character data holds anything but XML whitespace (space, tab, line feed and
// carriage return): only such runs are whitespace that a behaviour may drop. Other spaces, such as
// U+00A0 or U+3000, are text.
bool holdsNonWhitespace(const xmlChar* text, int length) {
    for (int i = 0; i < length; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
            return true;
    }
    return false;
}

}  // namespace

// The working data of one parse. It must not move while the library's context exists, because the
// context holds a pointer to it.
struct TQXMLParser::State {
    TQXMLParser* parser = nullptr;
    xmlParserCtxtPtr context = nullptr;
    TQXMLParserTarget* target = nullptr;
    // Borrowed from the caller's data, which must stay unchanged until the parse ends:
    // handedOverBytes may go back to its early bytes.
    const std::vector<uint8_t>* input = nullptr;
    // Counts the open elements being parsed; an element handed over or skipped is not included,
    // nor is anything inside it.
    uint32_t elementDepth = 0;
    bool rootElementFinished = false;
    TQXMLWhitespaceBehavior* whitespaceBehavior = nullptr;
    // Holds the default at the bottom and one entry for each open parsed element above it, so
    // back() is valid throughout the parse.
    std::vector<TQXMLWhitespaceBehaviorType> behaviorStack;
    Ref<NSError> error;
    Ref<NSMutableArray> warnings = NSMutableArray::array();
    // Filled only when the target supplies no table; nameTable then points to this one.
    TQXMLQNameTablePtr ownedNameTable;
    TQXMLInternedNameTable* nameTable = nullptr;
    // The element being handed over or skipped: its behaviour, the absolute input offset of its
    // "<" (-1 when there is none), the nesting inside it and its xml:id.
    int32_t handOverBehavior = 0;
    TQXMLQName* handOverQName = nullptr;
    int64_t handOverStart = -1;
    uint32_t handOverDepth = 0;
    Ref<NSString> handOverIdentifier;
    // Under the input limits: the character data read since the last tag, one text as the
    // library may deliver it in several runs.
    bool holdsInputLimits = false;
    size_t textLength = 0;
    // libxml2 hands out names from its dictionary, one pointer per distinct text for the life of
    // the parse, so a pointer pair finds its interned name without hashing the text. An element
    // name also keeps its whitespace behaviour, looked up on its first start tag.
    struct InternedName {
        TQXMLQName* qname;
        std::optional<TQXMLWhitespaceBehaviorType> whitespace;
    };
    std::unordered_map<std::pair<const xmlChar*, const xmlChar*>, InternedName, NamePairHash> qnames;
    // Stands in for a name the library's dictionary does not own, which is looked up each time.
    InternedName uncachedName{};
    TQXMLQName* xmlIDName = nullptr;
    // Whitespace between elements repeats the same few runs (a line feed and an indentation), so
    // one string object serves each distinct run.
    std::unordered_map<std::string, Ref<NSString>, TextHash, std::equal_to<>> whitespaceRuns;

    Ref<NSString> whitespaceString(std::string_view utf8) {
        auto found = whitespaceRuns.find(utf8);
        if (found != whitespaceRuns.end())
            return found->second;
        Ref<NSString> string = parsedString(utf8);
        // The limits bound the cache to 256 runs of at most 64 bytes, 16 KiB of text. Other runs
        // still get a string, only not a shared one.
        if (utf8.size() <= 64 && whitespaceRuns.size() < 256)
            whitespaceRuns.emplace(std::string(utf8), string);
        return string;
    }
    // The attribute lists handed to the target, used again for the next tag unless the target
    // kept them.
    Ref<NSMutableArray> attributeQNames;
    Ref<NSMutableArray> attributeValues;

    void resetAttributeLists() {
        for (Ref<NSMutableArray>* list : {&attributeQNames, &attributeValues}) {
            // A retain count of 1 means that only this State holds the list. If the target kept
            // it, clearing it would empty the list under the target, so a new one is made.
            if (*list && (*list)->retainCount() == 1)
                (*list)->removeAllObjects();
            else
                *list = NSMutableArray::array();
        }
    }

    // A reference into qnames stays valid as the map grows, since unordered_map does not move its
    // elements.
    InternedName& internedName(const xmlChar* namespaceName, const xmlChar* name) {
        auto key = std::make_pair(namespaceName, name);
        auto found = qnames.find(key);
        if (found != qnames.end())
            return found->second;
        TQXMLQName* qname = nameTable->intern(bytes(namespaceName), bytes(name));
        // Only texts in the dictionary keep their address and content for the whole parse. The
        // address of another text may later hold a different name, so it must not become a key.
        bool cacheable = (!namespaceName || xmlDictOwns(context->dict, namespaceName) == 1) &&
                         (!name || xmlDictOwns(context->dict, name) == 1);
        if (cacheable)
            return qnames.emplace(key, InternedName{qname, std::nullopt}).first->second;
        // The next name that cannot be cached overwrites this, so the returned reference must be
        // used before another lookup.
        uncachedName = InternedName{qname, std::nullopt};
        return uncachedName;
    }

    TQXMLQName* intern(const xmlChar* namespaceName, const xmlChar* name) {
        return internedName(namespaceName, name).qname;
    }

    TQXMLWhitespaceBehaviorType whitespaceBehaviorOf(InternedName& element) {
        // The table is asked by local name only, so elements of the same name in different
        // namespaces get the same behaviour.
        if (!element.whitespace)
            element.whitespace = whitespaceBehavior ? whitespaceBehavior->behaviorForElementName(element.qname->name())
                                                    : TQXMLWhitespaceBehaviorTypeAuto;
        return *element.whitespace;
    }

    void fail(Ref<NSError> failure) {
        // The first failure is kept: stopping the parser can bring further reports, which must not
        // hide the cause.
        if (!error)
            error = std::move(failure);
        xmlStopParser(context);
    }

    // Under the input limits, fails the parse for a text of the given length and answers false.
    bool admitsText(size_t length) {
        // A text of exactly the maximum length still passes.
        if (!holdsInputLimits || length <= TQXMLInputMaximumTextLength)
            return true;
        fail(TQXMLCreateFailureWithoutLibxmlError(NSString::stringWithFormat(
            NS("The document holds a text, attribute value or instruction longer than %lu bytes."),
            TQXMLInputMaximumTextLength)));
        return false;
    }

    // Under the input limits, fails the parse for a start tag that would nest elements (handed
    // over or not) deeper than allowed, or that holds too long a value; false when it did.
    bool admitsStartTag(int attributeCount, const xmlChar** attributes) {
        textLength = 0;
        if (!holdsInputLimits)
            return true;
        // Counts the elements already open. With a maximum of N, the Nth nested start tag finds
        // N-1 open and passes; the next one finds N and fails.
        if (elementDepth + handOverDepth + (handOverStart >= 0 ? 1 : 0) >= TQXMLInputMaximumDepth) {
            fail(TQXMLCreateFailureWithoutLibxmlError(NSString::stringWithFormat(
                NS("The document nests elements deeper than %lu."), TQXMLInputMaximumDepth)));
            return false;
        }
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar** attribute = attributes + 5 * i;
            if (!admitsText(static_cast<size_t>(attribute[4] - attribute[3])))
                return false;
        }
        return true;
    }

    // The position in the whole input, whatever the library has already let go of.
    int64_t absoluteOffset(const xmlChar* position) const {
        xmlParserInputPtr in = context->input;
        // consumed counts the bytes already dropped from the front of the buffer: with 1000
        // dropped, a position 20 bytes into the buffer has offset 1020.
        return static_cast<int64_t>(in->consumed) + (position - in->base);
    }

    // The exact input bytes of the element being handed over, up to the current position.
    Ref<NSData> handedOverBytes() {
        xmlParserInputPtr in = context->input;
        int64_t end = absoluteOffset(in->cur);
        int64_t bufferStart = static_cast<int64_t>(in->consumed);
        if (handOverStart >= bufferStart) {
            const xmlChar* start = in->base + (handOverStart - bufferStart);
            return NSData::dataWithBytes_length(start, NSUIntegerFromSize(static_cast<size_t>(in->cur - start)));
        }
        // The library has let go of the element's beginning. Without transcoding its buffer held
        // the input itself, so the same offsets address our copy; the tail it still holds must
        // agree.
        bool untranscoded = in->buf && !in->buf->encoder && end <= static_cast<int64_t>(input->size()) &&
                            (*input)[static_cast<size_t>(handOverStart)] == '<' &&
                            std::memcmp(input->data() + bufferStart, in->base, static_cast<size_t>(in->cur - in->base)) == 0;
        // Null makes endElement fail the parse. In the test above, the size check comes before the
        // index and the memcmp because it keeps both inside the input.
        if (!untranscoded)
            return nullptr;
        // With a start at 900, a buffer from 1000 on and an end at 1100, bytes 1000-1099 were
        // compared and the 200 bytes from 900 on are returned.
        return NSData::dataWithBytes_length(input->data() + handOverStart,
                                            NSUIntegerFromSize(static_cast<size_t>(end - handOverStart)));
    }
};

namespace {

TQXMLParser::State* stateOf(void* context) { return static_cast<TQXMLParser::State*>(context); }

void ignoreInternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

void refuseDeclaration(void* context) { stateOf(context)->fail(TQXMLCreateDeclarationRefusal()); }

void startElement(void* context, const xmlChar* localName, const xmlChar*, const xmlChar* uri, int namespaceCount,
                  const xmlChar** namespaces, int attributeCount, int, const xmlChar** attributes) {
    TQXMLParser::State* state = stateOf(context);
    // Comes before the hand-over test, so the limits also hold inside elements that are handed
    // over or skipped.
    if (!state->admitsStartTag(attributeCount, attributes))
        return;
    if (state->handOverStart >= 0) {
        ++state->handOverDepth;
        return;
    }
    NSMutableArray* attributeQNames = nullptr;
    NSMutableArray* attributeValues = nullptr;
    NSString* identifier = nullptr;
    // An element with neither attributes nor namespace declarations passes null lists to the
    // target.
    if (namespaceCount > 0 || attributeCount > 0) {
        state->resetAttributeLists();
        attributeQNames = state->attributeQNames;
        attributeValues = state->attributeValues;
        // Namespaces come as pairs of prefix and URI. They are reported as attributes in the xmlns
        // namespace, ahead of the ordinary ones; a default declaration has a null prefix and gets
        // an empty local name.
        for (int i = 0; i < namespaceCount; ++i) {
            const xmlChar* prefix = namespaces[2 * i];
            const xmlChar* namespaceName = namespaces[2 * i + 1];
            if (!namespaceName || !*namespaceName) {
                NSLog(NS("Bogus namespace; no URI string"));
                continue;
            }
            attributeQNames->addObject(
                state->intern(reinterpret_cast<const xmlChar*>(kXMLNSNamespaceURI), prefix ? prefix : BAD_CAST ""));
            attributeValues->addObject(parsedString(bytes(namespaceName)));
        }
        for (int i = 0; i < attributeCount; ++i) {
            // Each attribute takes five pointers: local name, prefix, URI, and the beginning and
            // end of the value, which is not null-terminated.
            const xmlChar** attribute = attributes + 5 * i;
            TQXMLQName* qname = state->intern(attribute[2], attribute[0]);
            Ref<NSString> value = parsedString(std::string_view(reinterpret_cast<const char*>(attribute[3]),
                                                                  static_cast<size_t>(attribute[4] - attribute[3])));
            // Comparing pointers is enough because both names come from the same table. The plain
            // pointer in identifier stays valid because attributeValues holds the value.
            if (qname == state->xmlIDName)
                identifier = value;
            attributeQNames->addObject(qname);
            attributeValues->addObject(value);
        }
    }
    // Looked up after the attributes, so that a name held in uncachedName is not overwritten
    // before its whitespace behaviour is read below.
    TQXMLParser::State::InternedName& element = state->internedName(uri, localName);
    TQXMLQName* qname = element.qname;
    int32_t behavior = state->target ? state->target->parser_behaviorForElementWithQName_attributeQNames_attributeValues(
                                           state->parser, qname, attributeQNames, attributeValues)
                                     : TQXMLParserElementBehaviorParse;
    if (behavior != TQXMLParserElementBehaviorParse) {
        xmlParserInputPtr in = state->context->input;
        // The library is still within the start tag here. A raw "<" cannot stand in an attribute
        // value of well-formed XML, so the nearest one behind the current position begins this
        // tag.
        for (const xmlChar* position = in->cur; position > in->base;) {
            if (*--position == '<') {
                state->handOverBehavior = behavior;
                state->handOverQName = qname;
                state->handOverStart = state->absoluteOffset(position);

                state->handOverDepth = 0;
                // The target gets the identifier only at the end tag, so it has to outlast this
                // call.
                state->handOverIdentifier = identifier ? Ref<NSString>(cast<NSString>(identifier->copy())) : nullptr;
                return;
            }
        }
    }
    // Raised before the target is called, so elementDepth() is 1 in the root's start call.
    // endElement lowers it before its call, so the root's end call sees 0.
    ++state->elementDepth;
    if (state->target)
        state->target->parser_startElementWithQName_attributeQNames_attributeValues(state->parser, qname,
                                                                                   attributeQNames, attributeValues);
    // Auto takes over the parent's behaviour: below a Preserve element, an Auto child pushes
    // Preserve again. Something is pushed in either case, so that endElement can pop once per
    // parsed element.
    TQXMLWhitespaceBehaviorType elementBehavior = state->whitespaceBehaviorOf(element);
    state->behaviorStack.push_back(elementBehavior != TQXMLWhitespaceBehaviorTypeAuto ? elementBehavior
                                                                                     : state->behaviorStack.back());
}

void endElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    TQXMLParser::State* state = stateOf(context);
    state->textLength = 0;
    if (state->handOverStart >= 0) {
        // With b handed over and c inside it, the start of c raises the nesting to 1 and its end
        // lowers it to 0; the next end tag then finds 0 and is that of b.
        if (state->handOverDepth > 0) {
            --state->handOverDepth;
            return;
        }
        // Under a behaviour other than HandOver the element is dropped here without a word to the
        // target.
        if (state->handOverBehavior == TQXMLParserElementBehaviorHandOver && state->target) {
            Ref<NSData> contents = state->handedOverBytes();
            if (!contents) {
                state->fail(TQXMLCreateFailureWithoutLibxmlError(
                    NS("The input no longer holds the beginning of an element to hand over.")));
                return;
            }
            state->target->parser_endUnparsedElementWithQName_identifier_contents(
                state->parser, state->handOverQName, state->handOverIdentifier, contents);
        }
        state->handOverIdentifier = nullptr;
        state->handOverStart = -1;
        return;
    }
    if (state->elementDepth > 0 && --state->elementDepth == 0)
        state->rootElementFinished = true;
    if (state->target)
        state->target->parserEndElement(state->parser);
    // The default at the bottom stays, since startElement and characters read back() without
    // checking for an empty stack.
    if (state->behaviorStack.size() > 1)
        state->behaviorStack.pop_back();
}

void characters(void* context, const xmlChar* text, int length) {
    TQXMLParser::State* state = stateOf(context);
    state->textLength += static_cast<size_t>(length);
    if (!state->admitsText(state->textLength))
        return;
    // Text outside the root is not reported, nor is text inside an element handed over or skipped.
    if (state->elementDepth == 0 || state->handOverStart >= 0 || !state->target)
        return;
    std::string_view utf8(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
    // Each run is judged as the library delivers it. A line feed with its indentation reaches the
    // target only under Preserve, while a run with one other character goes through whole, spaces
    // included.
    if (holdsNonWhitespace(text, length))
        state->target->parser_addString(state->parser, parsedString(utf8));
    else if (state->behaviorStack.back() == TQXMLWhitespaceBehaviorTypePreserve)
        state->target->parser_addWhitespace(state->parser, state->whitespaceString(utf8));
}

void processingInstruction(void* context, const xmlChar* name, const xmlChar* value) {
    TQXMLParser::State* state = stateOf(context);
    state->textLength = 0;
    // An instruction without data arrives with a null value, which counts as length 0 and reaches
    // the target as an empty string.
    if (!state->admitsText(bytes(value).size()))
        return;
    if (state->target)
        state->target->parser_addProcessingInstructionNamed_value(state->parser, parsedString(bytes(name)),
                                                                  parsedString(bytes(value)));
}

void externalSubset(void* context, const xmlChar*, const xmlChar* publicID, const xmlChar* systemID) {
    TQXMLParser::State* state = stateOf(context);
    if (!state->target || (!publicID && !systemID))
        return;
    Ref<NSURL> url;
    if (systemID) {
        Ref<NSString> text = parsedString(bytes(systemID));
        url = NSURL::URLWithString(text);
        // A system id that makes no URL by itself is tried as a relative one. If that fails too,
        // the target is still called with a null URL, so the public id is not lost.
        if (!url)
            url = NSURL::URLWithRelativeString(text);
        if (!url)
            NSLog(NS("Unable to create URL from system id '%s'."), reinterpret_cast<const char*>(systemID));
    }
    state->target->parser_setSystemID_publicID(state->parser, url, publicID ? parsedString(bytes(publicID)) : nullptr);
}

void structuredError(void* context, xmlErrorPtr record) {
    TQXMLParser::State* state = stateOf(context);
    Ref<NSError> error = TQXMLCreateLibxmlError(record);
    if (!error)
        return;
    // Only warnings are collected. Errors that the library could recover from fail the parse just
    // as fatal ones do.
    if (record->level == XML_ERR_WARNING)
        state->warnings->addObject(error);
    else
        state->fail(error);
}

xmlSAXHandler makeHandler() {
    xmlSAXHandler handler;
    // Events whose callback stays null go unreported, comments among them. Without a cdataBlock
    // callback, CDATA text arrives through characters.
    std::memset(&handler, 0, sizeof handler);
    // Without this mark the library would use neither the namespace-aware element callbacks nor
    // serror.
    handler.initialized = XML_SAX2_MAGIC;
    handler.internalSubset = ignoreInternalSubset;
    handler.characters = characters;
    handler.processingInstruction = processingInstruction;
    handler.externalSubset = externalSubset;
    handler.startElementNs = startElement;
    handler.endElementNs = endElement;
    handler.serror = structuredError;
    TQXMLRefuseDeclarations<refuseDeclaration>(&handler);
    return handler;
}

}  // namespace

TQXMLParser::TQXMLParser() = default;
TQXMLParser::~TQXMLParser() = default;

// The State exists only during the init call, so the answer is 0 before and after it.
NSUInteger TQXMLParser::elementDepth() const { return _state ? _state->elementDepth : 0; }

bool TQXMLParser::initWithData_whitespaceBehavior_defaultWhitespaceBehavior_target_error(
    NSData* data, TQXMLWhitespaceBehavior* whitespaceBehavior, TQXMLWhitespaceBehaviorType defaultBehavior,
    TQXMLParserTarget* target, Ref<NSError>* outError) {
    TQXMLLibxmlSetUp();
    static const std::vector<uint8_t> noBytes;
    _state = std::make_unique<State>();
    State& state = *_state;
    state.parser = this;
    state.target = target;
    state.input = data ? &data->byteVector() : &noBytes;
    state.whitespaceBehavior = whitespaceBehavior;
    state.holdsInputLimits = _holdsInputLimits;
    state.behaviorStack.push_back(defaultBehavior);
    // A table from the target remains the target's. The parser's own table goes away with the
    // State, so a target that keeps names from it must hold references to them.
    if (TQXMLInternedNameTable* table = target ? target->internedNameTableForParser(this) : nullptr) {
        state.nameTable = table;
    } else {
        state.ownedNameTable.reset(TQXMLQNameTableCreate());
        state.nameTable = state.ownedNameTable.get();
    }
    // Has to come from the table chosen above, as startElement compares names by identity.
    state.xmlIDName = state.nameTable->intern(kXMLNamespace, "id");

    // The library takes chunk sizes as int; a bigger input goes in several pushes.
    const std::vector<uint8_t>& input = *state.input;
    XMLStartTagScanner tags;
    // The whole input is scanned before the library sees any of it, so a tag with too many
    // attributes is refused before they are parsed.
    if (!tags.scan(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()))) {
        if (outError)
            *outError = TQXMLCreateTooManyAttributesError();
        _state.reset();
        return false;
    }
    size_t firstChunk = std::min<size_t>(input.size(), INT_MAX);
    xmlSAXHandler handler = makeHandler();
    // Creating the context only buffers the first chunk, so the options set below apply from the
    // start of parsing. The library copies the handler but keeps the pointer to the State.
    state.context = xmlCreatePushParserCtxt(&handler, &state, reinterpret_cast<const char*>(input.data()),
                                            static_cast<int>(firstChunk), nullptr);
    bool succeeded = false;
    if (!state.context) {
        state.error = TQXMLCreateFailureWithoutLibxmlError(NS("Unable to create the XML parser."));
    } else {
        NSStringEncoding markedEncoding = TQXMLByteOrderMarkEncoding(
            std::string_view(reinterpret_cast<const char*>(input.data()), std::min<size_t>(input.size(), 4)));
        int unsupported = xmlCtxtUseOptions(state.context, kParserOptions | (markedEncoding ? XML_PARSE_IGNORE_ENC : 0));
        if (unsupported)
            NSLog(NS("Unsupported xml parser options: 0x%08x"), unsupported);
        int result = 0;
        // An input of 3221225472 bytes goes in as 2147483647 bytes above and 1073741825 in one
        // turn of this loop; one that fitted the first chunk skips it.
        for (size_t offset = firstChunk; offset < input.size() && result == 0 && !state.error;) {
            size_t chunk = std::min<size_t>(input.size() - offset, INT_MAX);
            result = xmlParseChunk(state.context, reinterpret_cast<const char*>(input.data() + offset),
                                   static_cast<int>(chunk), 0);
            offset += chunk;
        }
        // The last push tells the library that the input is complete, so a document that breaks
        // off is reported here. It is skipped after a failure.
        if (result == 0 && !state.error)
            result = xmlParseChunk(state.context, nullptr, 0, 1);
        // Both tests are needed: a callback may have recorded a failure while the library's result
        // is 0.
        succeeded = result == 0 && !state.error;
        if (!succeeded && !state.error) {
            // The conversion gives null when there is no last error or when it is the dropped
            // namespace warning, hence the fallback text.
            Ref<NSError> last = TQXMLCreateLibxmlError(xmlCtxtGetLastError(state.context));
            state.error = last ? last
                               : TQXMLCreateFailureWithoutLibxmlError(NSString::stringWithFormat(
                                     NS("The XML parser failed with code %d without reporting an error."), result));
        }
        // The results are stored only on success; a failed parse leaves these members as they
        // were.
        if (succeeded) {
            const xmlChar* encodingName = state.context->encoding;
            if (!encodingName && state.context->input)
                encodingName = state.context->input->encoding;
            NSStringEncoding encoding = 0;
            if (encodingName)
                encoding = CFStringConvertEncodingToNSStringEncoding(
                    CFStringConvertIANACharSetNameToEncoding(parsedString(bytes(encodingName))));
            // A byte-order mark wins over the encoding the library names, and UTF-8 is the last
            // resort; 0 stands for not known.
            _encoding = markedEncoding ? markedEncoding : encoding ? encoding : NSUTF8StringEncoding;
            _loadWarnings = make<NSArray>(state.warnings->objects());
            const xmlChar* version = state.context->version;
            _versionString = version && *version ? parsedString(bytes(version)) : Ref<NSString>(NS("1.0"));
            // Kept as the library gives it, which is negative when the document does not say.
            _standalone = static_cast<int8_t>(state.context->standalone);
        }
        // Entity declarations make the library keep a stand-in document of its own.
        if (state.context->myDoc)
            xmlFreeDoc(state.context->myDoc);
        // This call does not free myDoc, so the document is released first, while the context can
        // still be read for it.
        xmlFreeParserCtxt(state.context);
    }
    // The error has to be taken out before the reset below destroys the State holding it. On
    // success outError is left untouched.
    if (!succeeded && outError)
        *outError = state.error;
    _state.reset();
    return succeeded;
}
