#include "foundation/XML/TQXMLReader.h"
#include "platform/Foundation/XMLStartTagScanner.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Base/TQErrors.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLLibxml.h"

using vorn_test::dataOf;
using vorn_test::textOf;

namespace {

// Gives null when creation fails, after recording the failure with the error's description. EXPECT
// does not stop the calling test, so callers assert the result before using it.
Ref<TQXMLReader> readerFor(std::string_view xml, NSDictionary* names = nullptr) {
    auto reader = make<TQXMLReader>();
    Ref<NSError> error;
    bool created = reader->initWithData_startingInternedNames_error(dataOf(xml), names, &error);
    EXPECT_TRUE(created) << textOf(error ? error->description() : nullptr);
    return created ? reader : nullptr;
}

// Keeps three outcomes apart: a failed search, a successful search that met the end of the
// enclosing element, and a name. The markers contain angle brackets, which no XML name can, so
// they cannot be mistaken for an element. The reader stays on the element found, ready to be
// opened, read or skipped.
std::string nextName(TQXMLReader* reader) {
    TQXMLQName* name = nullptr;
    Ref<NSError> error;
    if (!reader->findNextElement_error(&name, &error))
        return "<failed>";
    return name ? textOf(name->name()) : "<none>";
}

// Reads from where the reader stands: on an element it takes that element's text without
// openElement, and inside an opened one it takes the rest up to the end. Success with no text
// shows as "<null>", distinct from an empty string; a failure shows its code and message, so one
// comparison checks both.
std::string contents(TQXMLReader* reader) {
    Ref<NSString> text;
    Ref<NSError> error;
    if (!reader->copyStringContentsToEndOfElement_error(&text, &error))
        return "<failed " + std::to_string(error ? error->code() : 0) + ": " +
               textOf(error ? error->localizedDescription() : nullptr) + ">";
    return textOf(text);
}

// Gives the code, a space and the message, so a test can compare just the code by its prefix. The
// error is used unchecked: this relies on a failed creation having set it.
std::string creationFailure(std::string_view xml) {
    auto reader = make<TQXMLReader>();
    Ref<NSError> error;
    if (reader->initWithData_error(dataOf(xml), &error))
        return "<created>";
    return std::to_string(error->code()) + " " + textOf(error->localizedDescription());
}

// A stream that fails once its first bytes are read.
class FailingStream : public NSInputStream {
public:
    explicit FailingStream(std::string start) : _start(std::move(start)) {}
    void open() override { setStatus(NSStreamStatusOpen); }
    // The failure comes on the read after the last byte, not together with it, so the reader
    // receives the whole of the start first. A short buffer is filled over several calls, with
    // _sent marking the place. The stream never signals a normal end; an empty start would fail at
    // the first read.
    NSInteger read_maxLength(uint8_t* buffer, NSUInteger maxLength) override {
        if (_sent == _start.size()) {
            setError(NSError::errorWithDomain_code_userInfo(NS("stream"), 5, nullptr));
            return -1;
        }
        size_t count = std::min<size_t>(maxLength, _start.size() - _sent);
        std::memcpy(buffer, _start.data() + _sent, count);
        _sent += count;
        return static_cast<NSInteger>(count);
    }

private:
    std::string _start;
    size_t _sent = 0;
};

}  // namespace

TEST(TQXMLReader, WalksADocumentElementByElement) {
    Ref<TQXMLReader> reader = readerFor("<r><a>x</a>\n  <b><c/></b><!-- end --></r>");
    ASSERT_TRUE(reader);
    EXPECT_EQ(textOf(reader->elementQName()->name()), "r");
    ASSERT_TRUE(reader->openElement(nullptr));
    EXPECT_EQ(nextName(reader), "a");
    EXPECT_EQ(contents(reader), "x");
    EXPECT_EQ(nextName(reader), "b");
    ASSERT_TRUE(reader->skipCurrentElement(nullptr));
    EXPECT_EQ(nextName(reader), "<none>");
    ASSERT_TRUE(reader->closeElement(nullptr));
    EXPECT_EQ(nextName(reader), "<none>");
}

TEST(TQXMLReader, EmptyElementsBehaveLikeElementsWithoutContents) {
    Ref<TQXMLReader> reader = readerFor("<r><e/><f>1</f></r>");
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->openElement(nullptr));
    EXPECT_EQ(nextName(reader), "e");
    // Opening an empty element succeeds though it has no end tag of its own. The reader then
    // counts as inside it: no current name, no children, null text, and a second open is refused.
    // It still has to be closed before the search can go on to f.
    ASSERT_TRUE(reader->openElement(nullptr));
    EXPECT_FALSE(reader->elementQName());
    EXPECT_EQ(nextName(reader), "<none>");
    EXPECT_EQ(contents(reader), "<null>");
    EXPECT_FALSE(reader->openElement(nullptr));
    ASSERT_TRUE(reader->closeElement(nullptr));
    EXPECT_EQ(nextName(reader), "f");
}

TEST(TQXMLReader, StringContentsGatherNestedTextAndRefuseOtherNodes) {
    Ref<TQXMLReader> reader = readerFor("<r><t>one <i>two</i> <![CDATA[<three>]]></t><c>a<!-- no -->b</c><e/></r>");
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->openElement(nullptr));
    EXPECT_EQ(nextName(reader), "t");
    // The pieces are "one ", "two" from the nested element, a single space, and "<three>" from the
    // CDATA section, whose brackets are text and not a tag.
    EXPECT_EQ(contents(reader), "one two <three>");
    EXPECT_EQ(nextName(reader), "c");
    // Node type 8 is a comment in libxml2's reader. The text "a" gathered before it is not handed
    // out; the whole read fails.
    EXPECT_EQ(contents(reader), "<failed 16: Hit node type 8 while reading string.>");

    Ref<TQXMLReader> empty = readerFor("<r><e/><n>x</n></r>");
    ASSERT_TRUE(empty->openElement(nullptr));
    EXPECT_EQ(nextName(empty), "e");
    // Reading an empty element that was not opened gives null and still steps past it, so n is
    // found next.
    EXPECT_EQ(contents(empty), "<null>");
    EXPECT_EQ(nextName(empty), "n");
}

TEST(TQXMLReader, TypedContentsReadTheFirstText) {
    Ref<TQXMLReader> reader = readerFor("<r><b>1</b><b>true</b><b>yes</b><b/><l>0x10</l><l>010</l><l>-7</l>"
                                        "<d>2.5e1</d><t>2012-05-17T10:11:12.345Z</t><t><x/></t></r>");
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->openElement(nullptr));
    std::vector<bool> bools;
    for (int i = 0; i < 4; ++i) {
        bool value = false;
        ASSERT_EQ(nextName(reader), "b");
        // The default is true while the variable starts as false, so the two cases can be told
        // apart. "yes" is text that is not accepted as true and gives false, not the default; the
        // empty fourth element is the one that takes the default.
        ASSERT_TRUE(reader->readBoolContentsOfElement_defaultValue_error(&value, true, nullptr));
        bools.push_back(value);
    }
    EXPECT_EQ(bools, (std::vector<bool>{true, true, false, true}));
    std::vector<int32_t> longs;
    for (int i = 0; i < 3; ++i) {
        int32_t value = 0;
        ASSERT_EQ(nextName(reader), "l");
        // The base follows the C prefixes: 0x10 is 16, 010 is octal and gives 8, and -7 is
        // decimal. The default 99 must not appear, since these elements all hold text.
        ASSERT_TRUE(reader->readLongContentsOfElement_defaultValue_error(&value, 99, nullptr));
        longs.push_back(value);
    }
    EXPECT_EQ(longs, (std::vector<int32_t>{16, 8, -7}));
    double real = 0;
    ASSERT_EQ(nextName(reader), "d");
    ASSERT_TRUE(reader->readDoubleContentsOfElement_defaultValue_error(&real, 0, nullptr));
    EXPECT_DOUBLE_EQ(real, 25);
    Ref<NSDate> date;
    ASSERT_EQ(nextName(reader), "t");
    ASSERT_TRUE(reader->copyDateContentsOfElement_error(&date, nullptr));
    ASSERT_TRUE(date);
    EXPECT_EQ(textOf(xmlString(date)), "2012-05-17T10:11:12.345Z");
    ASSERT_EQ(nextName(reader), "t");
    // The element's first child is an element, not text. That counts as success with no date, and
    // the date left over from the previous read is replaced by null. The reader has also moved
    // past the element, so the next search finds the end of r.
    ASSERT_TRUE(reader->copyDateContentsOfElement_error(&date, nullptr));
    EXPECT_FALSE(date);
    EXPECT_EQ(nextName(reader), "<none>");
}

TEST(TQXMLReader, AttributesAreFoundByQualifiedName) {
    auto known = make<TQXMLQName>(NS("urn:e"), NS("plain"));
    Ref<TQXMLReader> reader = readerFor("<e xmlns='urn:e' xmlns:p='urn:p' plain='1' p:x='2'/>",
                                        NSDictionary::dictionaryWithPairs({{NS("plain"), known}}));
    ASSERT_TRUE(reader);
    Ref<NSString> value;
    // In XML an unprefixed attribute has no namespace, even under a default one. It is found here
    // because the name asked for is in urn:e, the namespace of its element.
    ASSERT_TRUE(reader->copyValueOfAttribute_named_error(&value, known, nullptr));
    EXPECT_EQ(textOf(value), "1");
    ASSERT_TRUE(reader->copyValueOfAttribute_named_error(&value, make<TQXMLQName>(NS("urn:p"), NS("x")), nullptr));
    EXPECT_EQ(textOf(value), "2");
    // The attribute x exists only in urn:p, so asking for it without a namespace finds nothing. An
    // absent attribute is success with null, not an error.
    ASSERT_TRUE(reader->copyValueOfAttribute_named_error(&value, make<TQXMLQName>(nullptr, NS("x")), nullptr));
    EXPECT_FALSE(value);

    Ref<NSDictionary> attributes;
    ASSERT_TRUE(reader->copyAttributes_error(&attributes, nullptr));
    // Two namespace declarations and two ordinary attributes make four.
    EXPECT_EQ(attributes->count(), 4u);
    // The unprefixed attribute is entered under the element's namespace, as the caller's own name.
    EXPECT_EQ(textOf(static_cast<NSString*>(attributes->objectForKey(known))), "1");
    // Looking up by an equal name would succeed with any equal key; searching by identity shows
    // that the key is the very object the caller supplied. Index 2 is its place in the tag, after
    // the two declarations.
    EXPECT_EQ(attributes->allKeys()->indexOfObjectIdenticalTo(known), 2u);

    Ref<NSDictionary> declarations;
    ASSERT_TRUE(reader->copyNamespaceDeclarations_error(&declarations, nullptr));
    EXPECT_EQ(declarations->count(), 2u);
    EXPECT_EQ(textOf(static_cast<NSString*>(declarations->objectForKey(NS("xmlns")))), "urn:e");
    EXPECT_EQ(textOf(static_cast<NSString*>(declarations->objectForKey(NS("p")))), "urn:p");
}

TEST(TQXMLReader, ElementDataIsRewrittenWithoutPrefixes) {
    Ref<TQXMLReader> reader = readerFor("<r><p:e xmlns:p='urn:p' a=\"x&quot;y\">t &amp; u<p:i/></p:e><n/></r>");
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->openElement(nullptr));
    EXPECT_EQ(nextName(reader), "e");
    // Dropping prefixes turns p:e into e and p:i into i, and the declaration xmlns:p becomes an
    // ordinary attribute p. The quote and the ampersand are escaped again on the way out, so the
    // result is still well-formed.
    EXPECT_EQ(textOf(reader->copyUTF8ElementData(nullptr)), "<e p=\"urn:p\" a=\"x&quot;y\">t &amp; u<i/></e>");
    // Copying the element consumed it, so the search goes on from its sibling.
    EXPECT_EQ(nextName(reader), "n");
    ASSERT_TRUE(reader->closeElement(nullptr));
    EXPECT_EQ(textOf(reader->copyUTF8ElementData(nullptr)), "");
}

TEST(TQXMLReader, CreationFailuresSayWhy) {
    // Just the code is compared, as the rest of the message is free to vary. Input that ends
    // before any root element is reported as a parse error, code 9, ahead of the reader's own code
    // 15.
    EXPECT_EQ(creationFailure("<!-- only a comment -->").substr(0, 2), "9 ");
    // The mismatched end tag comes after a valid root start tag, yet it already fails creation.
    EXPECT_EQ(creationFailure("<r><unclosed></r>").substr(0, 2), "9 ");
    auto remote = make<TQXMLReader>();
    Ref<NSError> error;
    EXPECT_FALSE(remote->initWithURL_error(NSURL::URLWithString(NS("http://example.com/x.xml")), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 13);

    std::string path = vorn_test::temporaryFileWith("<fromfile>text</fromfile>");
    auto fromFile = make<TQXMLReader>();
    ASSERT_TRUE(fromFile->initWithURL_error(NSURL::fileURLWithPath(vorn_test::string(path)), nullptr));
    EXPECT_TRUE(fromFile->url());
    EXPECT_EQ(contents(fromFile), "text");
    unlink(path.c_str());
}

TEST(TQXMLReader, ReadsWhatTheDocumentWriterWrites) {
    // Processing instructions and a document type before the root, nesting deeper than the XML
    // library allows unless told otherwise, and an attribute longer than its default limit.
    auto document = make<TQXMLDocument>();
    ASSERT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("r"), NSURL::URLWithString(NS("http://example.com/r.dtd")), nullptr, nullptr, NSUTF8StringEncoding, nullptr));
    document->addProcessingInstructionNamed_value(NS("app"), NS("version=\"2\""));
    // One character more than libxml2's usual limit of 10,000,000 for a text.
    const NSUInteger longValue = 10'000'001;
    document->setAttribute_string(NS("long"), NSString::stringWithUTF16(std::u16string(longValue, u'v')));
    const int depth = 300;
    for (int i = 0; i < depth; ++i)
        document->pushElement(NS("n"));
    document->appendString(NS("deepest"));
    Ref<NSData> data = document->xmlData(nullptr);
    ASSERT_TRUE(data);

    Ref<TQXMLReader> reader = readerFor(data->view());
    ASSERT_TRUE(reader);
    EXPECT_EQ(textOf(reader->elementQName()->name()), "r");
    Ref<NSString> value;
    ASSERT_TRUE(reader->copyValueOfAttribute_named_error(&value, make<TQXMLQName>(nullptr, NS("long")), nullptr));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->length(), longValue);
    // Each turn opens the current element and finds its child: the first opens r and finds the
    // outermost n, the last opens the 299th n and finds the 300th. That one is left unopened, and
    // its contents are read directly.
    for (int i = 0; i < depth; ++i) {
        ASSERT_TRUE(reader->openElement(nullptr)) << i;
        ASSERT_EQ(nextName(reader), "n") << i;
    }
    EXPECT_EQ(contents(reader), "deepest");
}

TEST(TQXMLReader, ByteOrderMarkDecidesTheEncoding) {
    for (const vorn_test::MarkedDocument& marked : vorn_test::documentsWithByteOrderMarks()) {
        Ref<TQXMLReader> reader = readerFor(marked.bytes);
        ASSERT_TRUE(reader) << marked.what;
        // The two bytes are the UTF-8 form of U+00E9, so documents in differing encodings must
        // yield the same character.
        EXPECT_EQ(contents(reader), "\xC3\xA9") << marked.what;
    }
}

TEST(TQXMLReader, TextsAndTagsLongerThanOnePieceOfInputReadWhole) {
    // The parser takes the input in pieces; what spans several still comes as one node.
    std::string value(200000, 'v'), text(200000, 't');
    // Puts '>' at positions 0, 1000, 2000 and so on, 200 in all. Inside a quoted value it does not
    // end the tag, so whatever looks for the end of a start tag has to keep track of quotes across
    // pieces of input.
    for (size_t i = 0; i < value.size(); i += 1000)
        value[i] = '>';
    Ref<TQXMLReader> reader = readerFor("<r a='" + value + "'><![CDATA[" + text + "]]>" + text + "<e/></r>");
    ASSERT_TRUE(reader);
    Ref<NSString> read;
    ASSERT_TRUE(reader->copyValueOfAttribute_named_error(&read, make<TQXMLQName>(nullptr, NS("a")), nullptr));
    EXPECT_EQ(textOf(read), value);
    ASSERT_TRUE(reader->openElement(nullptr));
    // The CDATA section and the plain text after it are joined, 400,000 characters in all, and the
    // empty e adds nothing.
    EXPECT_EQ(contents(reader), text + text);
}

TEST(TQXMLReader, StreamErrorsAndTruncationFailTheNextRead) {
    auto reader = make<TQXMLReader>();
    std::string start = "<r><a>" + std::string(6000, 'x');
    // Creation succeeds because the root's start tag arrives before the stream fails. The cast
    // chooses between the dictionary and the interned-table overloads, which a bare nullptr would
    // leave ambiguous.
    ASSERT_TRUE(reader->initWithInputStream_startingInternedNames_error(make<FailingStream>(start),
                                                                        static_cast<NSDictionary*>(nullptr), nullptr));
    Ref<NSError> error;
    EXPECT_FALSE(reader->skipCurrentElement(&error));
    ASSERT_TRUE(error);
    // The stream's own error has to come through, not a parse error about the input breaking off.
    EXPECT_TRUE(error->domain()->isEqualToString(NS("stream"))) << textOf(error->description());

    Ref<TQXMLReader> truncated = readerFor("<r><a>x</a>");
    ASSERT_TRUE(truncated->openElement(nullptr));
    EXPECT_EQ(nextName(truncated), "a");
    // Stepping past a reaches the premature end of the input.
    Ref<NSError> truncation;
    EXPECT_FALSE(truncated->skipCurrentElement(&truncation));
    ASSERT_TRUE(truncation);
    EXPECT_EQ(truncation->code(), 9);
}

namespace {

// Records every outside resource the XML library is asked to load, then lets the loader in
// place answer, so that a test sees a request even where the loader refuses it.
struct ExternalLoadRecorder {
    // The library's loader is a plain function pointer with no place for user data, so the state
    // is static. One recorder may exist at a time: a nested one would save record as the previous
    // loader, and record would then call itself without end.
    static inline std::vector<std::string> requests;
    static inline xmlExternalEntityLoader previous = nullptr;

    static xmlParserInputPtr record(const char* url, const char* id, xmlParserCtxtPtr context) {
        // A request with neither address nor identifier is entered as an empty string, so it still
        // counts.
        requests.push_back(url ? url : id ? id : "");
        return previous(url, id, context);
    }
    ExternalLoadRecorder() {
        requests.clear();
        // The loader in place is saved before it is replaced; in the other order record would
        // forward to itself.
        previous = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(record);
    }
    // Puts the former loader back on scope exit, also when a failed ASSERT returns from the test
    // early.
    ~ExternalLoadRecorder() { xmlSetExternalEntityLoader(previous); }
};

}  // namespace

TEST(TQXMLReader, OutsideEntitiesAndBombsReadNothing) {
    std::string secret = vorn_test::temporaryFileWith("TOP SECRET");
    std::string bomb = "<!ENTITY l0 'lol'>";
    // Each entity refers ten times to the one before, so l9 would expand to 10^9 copies of "lol",
    // some three billion characters.
    for (int i = 1; i < 10; ++i) {
        std::string previous = "&l" + std::to_string(i - 1) + ";";
        bomb += "<!ENTITY l" + std::to_string(i) + " '" + previous + previous + previous + previous + previous +
                previous + previous + previous + previous + previous + "'>";
    }
    // Each root uses the entity. The document type is stepped over, never loaded, and references
    // stay unexpanded, so the text cannot be read as text; no outside file may even be asked for.
    TQXMLLibxmlSetUp();
    for (const std::string& xml : {"<!DOCTYPE r [<!ENTITY s SYSTEM 'file://" + secret + "'>]><r>&s;</r>",
                                   "<!DOCTYPE r [<!ENTITY s SYSTEM 'file://" + secret + "'>]><r a='x'>&s;</r>",
                                   "<!DOCTYPE r [" + bomb + "]><r>&l9;</r>",
                                   "<!DOCTYPE r SYSTEM 'file://" + secret + "'><r>&s;</r>"}) {
        ExternalLoadRecorder recorder;
        auto reader = make<TQXMLReader>();
        Ref<NSError> error;
        // Either outcome is accepted: creation refuses the document, with an error that must not
        // quote the file, or the reader is made and stops at the reference, node type 5, instead
        // of replacing it.
        if (!reader->initWithData_error(dataOf(xml), &error)) {
            ASSERT_TRUE(error);
            EXPECT_EQ(textOf(error->description()).find("SECRET"), std::string::npos);
        } else {
            EXPECT_EQ(contents(reader), "<failed 16: Hit node type 5 while reading string.>") << xml;
        }
        // Checked after creation and reading, while the recorder is still installed, so a request
        // made at either stage is caught. Each document starts with an empty list.
        EXPECT_EQ(recorder.requests, std::vector<std::string>{}) << xml;
    }
    unlink(secret.c_str());
}

TEST(TQXMLReader, DeclarationsOfEntitiesAndAttributeListsAreRefused) {
    std::string bomb = "<!ENTITY l0 'lol'>";
    for (int i = 1; i < 10; ++i) {
        std::string previous = "&l" + std::to_string(i - 1) + ";";
        bomb += "<!ENTITY l" + std::to_string(i) + " '" + previous + previous + previous + previous + previous +
                previous + previous + previous + previous + previous + "'>";
    }
    // An attribute's references are expanded as the tag is read, whatever the reader is told.
    for (const std::string& xml : {"<!DOCTYPE plist [" + bomb + "]><plist version='&l9;'><dict/></plist>",
                                   std::string("<!-- before --><!DOCTYPE r [<!ENTITY % p 'x'>]><r/>"),
                                   std::string("<!DOCTYPE r [<!ATTLIST r a CDATA 'x'>]><r/>")}) {
        auto reader = make<TQXMLReader>();
        Ref<NSError> error;
        // Refusal comes at creation, before a caller could read anything. The other two documents
        // declare a parameter entity after a leading comment and a default attribute value, and
        // neither is used by its root.
        EXPECT_FALSE(reader->initWithData_error(dataOf(xml), &error)) << xml;
        ASSERT_TRUE(error) << xml;
        EXPECT_EQ(textOf(error->localizedFailureReason()),
                  "The document declares entities or attribute lists, which are not accepted.");
    }
    // Nor does a tag of more attributes than the library checks for duplicates in reasonable time.
    std::string many = "<r";
    // The bound is inclusive, so the tag gets a0 to a1024: 1025 attributes, one over the limit.
    // The names differ, so a duplicate cannot be the cause of the failure.
    for (unsigned i = 0; i <= XMLMaximumAttributesPerTag; ++i)
        many += " a" + std::to_string(i) + "='v'";
    for (const std::string& xml : {many + "/>", "<r>" + many + "/></r>"}) {
        auto reader = make<TQXMLReader>();
        Ref<NSError> error;
        // The oversized tag is the root in one document and a child in the other. Creation may
        // succeed where the tag lies past the root, and then reading the contents has to fail with
        // the same reason.
        if (reader->initWithData_error(dataOf(xml), &error)) {
            Ref<NSString> text;
            EXPECT_FALSE(reader->copyStringContentsToEndOfElement_error(&text, &error));
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(textOf(error->localizedFailureReason()), "A start tag of the document holds more than 1024 attributes.");
    }
    // A document type without them still reads.
    auto reader = make<TQXMLReader>();
    // An element declaration is neither an entity nor an attribute list, so this document type is
    // stepped over.
    ASSERT_TRUE(reader->initWithData_error(dataOf("<!DOCTYPE r [<!ELEMENT r ANY>]><r>t</r>"), nullptr));
    EXPECT_EQ(contents(reader), "t");
}
