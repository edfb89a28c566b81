/*
 * Builds small documents through the push, append and pop calls, writes them and compares the
 * bytes with what is expected, or checks the error when a write must fail. Some tests call the
 * quoting functions and the output buffer directly. The integration tests hand a richer document
 * to xmllint and to Python's ElementTree, so that the output is judged by other readers too. The
 * last test writes seeded random trees, parses them again and compares both sides after asRead has
 * reduced them to what a reader can see.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <random>

#include "foundation/Base/TQErrors.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "foundation/TestSupport/XMLTestSupport.h"
#include "foundation/XML/TQXMLBuffer.h"
#include "foundation/XML/TQXMLComment.h"
#include "foundation/XML/TQXMLFrozenElement.h"
#include "foundation/XML/TQXMLQuoting.h"
#include "foundation/XML/TQXMLString.h"
#include "foundation/XML/TQXMLUnparsedElement.h"

using vorn_test::string;
using vorn_test::textOf;

namespace {

// This is the start of a UTF-8 document only. Tests that write a whole document in another
// encoding spell out their own declaration or check the leading bytes.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";

// Root a holding b (x = "1 & 2", text t) and an empty c.
Ref<TQXMLDocument> sampleDocument(TQXMLWhitespaceBehavior* behavior) {
    auto document = make<TQXMLDocument>();
    EXPECT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("a"), nullptr, nullptr, behavior, NSUTF8StringEncoding, nullptr));
    // Pushing makes b the current element, so the attribute and the text go to b. The pop returns
    // to a, which makes c a sibling of b and not its child.
    document->pushElement(NS("b"));
    document->setAttribute_string(NS("x"), NS("1 & 2"));
    document->appendString(NS("t"));
    document->popElement();
    document->appendElement(NS("c"));
    return document;
}

// The behaviour is left null, which writes children inline as Auto does, so expected strings need
// no indentation.
Ref<TQXMLDocument> documentWithRoot(NSString* name, NSStringEncoding encoding = NSUTF8StringEncoding) {
    auto document = make<TQXMLDocument>();
    EXPECT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        name, nullptr, nullptr, nullptr, encoding, nullptr));
    return document;
}

// The error is dropped here. A failed write shows up as a mismatch, because textOf gives "<null>"
// for null data.
std::string written(TQXMLDocument* document) { return textOf(document->xmlData(nullptr)); }

std::string quoted(const char* text, uint32_t mask, NSString* replacement = nullptr,
                   CFStringEncoding encoding = kCFStringEncodingUTF8) {
    return textOf(TQXMLCreateQuotedString(string(text), mask, replacement, encoding));
}

// A node whose writing fails, as a custom node may.
class FailingNode : public NSObject, public TQXMLWriting {
public:
    // The code 42 differs from the 17 that the writer reports for names and markup it cannot
    // write, so a test can tell that the error it receives came from this node.
    bool appendXML_withParentWhiteSpaceBehavior_document_level_error(TQXMLBuffer*, TQXMLWhitespaceBehaviorType,
                                                                     TQXMLDocument*, unsigned,
                                                                     Ref<NSError>* outError) override {
        *outError = NSError::errorWithDomain_code_userInfo(NS("test"), 42, nullptr);
        return false;
    }
};

}  // namespace

// The root stands at level 0 and its children at level 1, hence two spaces before b and c. b holds
// only text, so its end tag stays on the same line and no whitespace is added to "t".
TEST(TQXMLWriting, IgnoreBehaviourPrettyPrintsElementsTwoSpacesALevel) {
    Ref<TQXMLDocument> document = sampleDocument(TQXMLWhitespaceBehavior::ignoreWhitespaceBehavior());
    EXPECT_EQ(written(document), std::string(kDeclaration) +
                                     "<a>\n"
                                     "  <b x=\"1 &amp; 2\">t</b>\n"
                                     "  <c/>\n"
                                     "</a>\n");
}

TEST(TQXMLWriting, AutoBehaviourWritesChildrenAsTheyAre) {
    Ref<TQXMLDocument> document = sampleDocument(nullptr);
    EXPECT_EQ(written(document), std::string(kDeclaration) + "<a><b x=\"1 &amp; 2\">t</b><c/></a>\n");
    // The fragment form has neither the declaration nor the newline after the root's end tag.
    EXPECT_EQ(textOf(document->xmlDataAsFragment(nullptr)), "<a><b x=\"1 &amp; 2\">t</b><c/></a>");
}

// Where an element stands is decided by its parent, and how its contents are laid out by its own
// behaviour. So p gets a line of its own inside r, while its contents stay inline. i and deep have
// no entry and Auto is the default, so they take Preserve from p; q is back under r and is
// indented.
TEST(TQXMLWriting, PreservedElementInsideIgnoredOneKeepsItsChildrenInline) {
    auto behavior = make<TQXMLWhitespaceBehavior>();
    behavior->setBehavior_forElementName(TQXMLWhitespaceBehaviorTypeIgnore, NS("r"));
    behavior->setBehavior_forElementName(TQXMLWhitespaceBehaviorTypePreserve, NS("p"));
    auto document = make<TQXMLDocument>();
    ASSERT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("r"), nullptr, nullptr, behavior, NSUTF8StringEncoding, nullptr));
    document->pushElement(NS("p"));
    document->appendString(NS("x"));
    document->pushElement(NS("i"));
    document->appendElement(NS("deep"));
    document->popElement();
    document->popElement();
    document->appendElement(NS("q"));
    EXPECT_EQ(written(document), std::string(kDeclaration) + "<r>\n  <p>x<i><deep/></i></p>\n  <q/>\n</r>\n");
}

TEST(TQXMLWriting, IgnoredElementsAreLeftOutWithTheirContents) {
    auto document = documentWithRoot(NS("r"));
    TQXMLElement* hidden = document->pushElement(NS("hidden"));
    document->appendElement(NS("inside"));
    document->popElement();
    // The flag is set after the child was added and the element popped, which shows that it is
    // read when the document is written and not when the tree is built.
    hidden->setIgnoreUnlessReferenced(true);
    Ref<TQXMLElement> referenced = document->appendElement(NS("kept"));
    referenced->setIgnoreUnlessReferenced(true);
    // Being marked as referenced overrides the ignore flag, so kept is written although it carries
    // the same flag as hidden.
    referenced->markAsReferenced();
    EXPECT_EQ(written(document), std::string(kDeclaration) + "<r><kept/></r>\n");

    // A root whose only child is left out takes the short form, as if it had no children.
    auto onlyIgnored = documentWithRoot(NS("r"));
    onlyIgnored->appendElement(NS("x"))->setIgnoreUnlessReferenced(true);
    EXPECT_EQ(written(onlyIgnored), std::string(kDeclaration) + "<r/>\n");
}

TEST(TQXMLWriting, ProcessingInstructionsAndDocumentTypeFollowTheDeclaration) {
    auto document = make<TQXMLDocument>();
    ASSERT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("r"), NSURL::URLWithString(NS("http://example.com/r.dtd")), NS("-//Example//R//EN"), nullptr,
        NSUTF8StringEncoding, nullptr));
    // A value of spaces only counts as no value, so the instruction ends right after its name. The
    // next one shows that "&" and quotes stay as they are, since references have no meaning inside
    // a processing instruction.
    document->addProcessingInstructionNamed_value(NS("blank"), NS("   "));
    document->addProcessingInstructionNamed_value(NS("style"), NS("href=\"a&b\""));
    EXPECT_EQ(written(document), std::string(kDeclaration) +
                                     "<?blank?>\n"
                                     "<?style href=\"a&b\"?>\n"
                                     "<!DOCTYPE r PUBLIC \"-//Example//R//EN\" \"http://example.com/r.dtd\">\n"
                                     "<r/>\n");

    auto systemOnly = make<TQXMLDocument>();
    ASSERT_TRUE(systemOnly->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("r"), NSURL::URLWithString(NS("http://example.com/r.dtd")), nullptr, nullptr, NSUTF8StringEncoding,
        nullptr));
    EXPECT_EQ(written(systemOnly), std::string(kDeclaration) + "<!DOCTYPE r SYSTEM \"http://example.com/r.dtd\">\n<r/>\n");

    // A public identifier alone has no valid document type form, so none is written.
    auto publicOnly = make<TQXMLDocument>();
    ASSERT_TRUE(publicOnly->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("r"), nullptr, NS("-//Example//R//EN"), nullptr, NSUTF8StringEncoding, nullptr));
    EXPECT_EQ(written(publicOnly), std::string(kDeclaration) + "<r/>\n");
}

TEST(TQXMLWriting, AttributeValuesAndTextAreQuotedWithMaskOne) {
    auto document = documentWithRoot(NS("r"));
    // Tab and newline become &#9; and &#10; in the attribute, because a reader turns the bare
    // characters into spaces there. In text a tab survives by itself and is left alone.
    document->setAttribute_string(NS("q"), string("it's \"x\" > <y> &\tz\n"));
    // The literal is split because "b" is a hexadecimal digit and would be taken into the \x01
    // escape. The control character itself is dropped, giving "ab".
    document->appendString(string("a\x01" "b\tc > d 'e' \"f\""));
    EXPECT_EQ(textOf(document->xmlDataAsFragment(nullptr)),
              "<r q=\"it&apos;s &quot;x&quot; &gt; &lt;y&gt; &amp;&#9;z&#10;\">ab\tc &gt; d &apos;e&apos; &quot;f&quot;</r>");
}

TEST(TQXMLWriting, QuotingMaskSelectsTheFormOfEachQuoteCharacter) {
    struct Case {
        const char* text;
        uint32_t mask;
        const char* expected;
    };
    // Bit 0 decides whether ">" is quoted. Bits 8 and 9 choose the form of the apostrophe and bits
    // 16 and 17 that of the double quote: 0 gives the named reference, 1 the decimal one, 2 the
    // bare character and 3 nothing. So 0x0100 turns an apostrophe into &#39;, and 0x030000 removes
    // a double quote. The row with \x1f shows that control characters go whatever the mask, while
    // 0x7f and tab stay and a carriage return becomes &#13;.
    const Case cases[] = {
        {"a > b", 0, "a > b"},
        {"a > b", 1, "a &gt; b"},
        {"'", 0x0000, "&apos;"},
        {"'", 0x0100, "&#39;"},
        {"'", 0x0200, "'"},
        {"'", 0x0300, ""},
        {"\"", 0x000000, "&quot;"},
        {"\"", 0x010000, "&#34;"},
        {"\"", 0x020000, "\""},
        {"\"", 0x030000, ""},
        {"x\x1fy\rz\x7f\t", 0, "xy&#13;z\x7f\t"},
        {"plain text", 1, "plain text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quoted(c.text, c.mask), c.expected) << c.text << " mask " << c.mask;
    // The newline replacement goes in as markup, without being quoted. It takes effect only under
    // the HTML mask: the basic mask keeps the newline even when a replacement is given, and the
    // HTML mask keeps it when there is none.
    EXPECT_EQ(quoted("one\ntwo's <b>", TQXMLHTMLQuotingMask, NS("<br/>")), "one<br/>two&#39;s &lt;b&gt;");
    EXPECT_EQ(quoted("one\ntwo", TQXMLHTMLQuotingMask), "one\ntwo");
    EXPECT_EQ(quoted("one\ntwo", TQXMLBasicQuotingMask, NS("<br/>")), "one\ntwo");
    // Null text gives a null result, not an empty string.
    EXPECT_FALSE(TQXMLCreateQuotedString(nullptr, 1, nullptr, kCFStringEncodingUTF8));
}

TEST(TQXMLWriting, CharactersTheEncodingLacksBecomeDecimalReferences) {
    auto document = documentWithRoot(NS("r"), NSASCIIStringEncoding);
    // The emoji is two UTF-16 units but yields one reference, &#128512;. The "e" is in ASCII, yet
    // it is written as &#101; because it is handled together with the combining accent after it,
    // which ASCII lacks.
    document->appendString(string("caf\xC3\xA9 \xF0\x9F\x98\x80 e\xCC\x81!"));  // é, U+1F600, e + combining acute
    EXPECT_EQ(written(document),
              "<?xml version=\"1.0\" encoding=\"us-ascii\" standalone=\"no\"?>\n"
              "<r>caf&#233; &#128512; &#101;&#769;!</r>\n");
    // Latin-1 has é, so the string comes back unchanged.
    EXPECT_EQ(textOf(TQXMLCreateEncodableString(string("\xC3\xA9t\xC3\xA9"), kCFStringEncodingISOLatin1)),
              "\xC3\xA9t\xC3\xA9");
}

TEST(TQXMLWriting, CharactersXMLLacksBecomeReplacementCharacters) {
    // Lone surrogates, U+FFFE and U+FFFF; control characters go altogether, in comments too.
    const unichar lacking[] = {u'a', 0xD800, u'b', 0xDC00, 0xFFFE, u'c', 0xFFFF};
    // The length is passed explicitly, as the array has no terminator. The "b" between 0xD800 and
    // 0xDC00 keeps them from forming a valid pair, so each is replaced on its own.
    Ref<NSString> text = NSString::stringWithCharacters_length(lacking, 7);
    const char* const mended = "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD";
    auto document = documentWithRoot(NS("r"));
    document->setAttribute_string(NS("v"), text);
    document->appendString(text);
    // Dropping \x01 brings the two hyphens together, and "--" may not appear in a comment. The
    // expected dash shows that control characters are removed before hyphens are looked for.
    // Dropping \x02 leaves the two spaces before the end of the comment.
    document->appendString(make<TQXMLComment>(NSString::stringWithFormat(NS("%@ -\x01- \x02"), text)));
    std::string bytes = textOf(document->xmlDataAsFragment(nullptr));
    EXPECT_EQ(bytes, std::string("<r v=\"") + mended + "\">" + mended + "<!-- " + mended + " \xE2\x80\x94  -->" + "</r>");
    EXPECT_TRUE(vorn_test::parseDocument(bytes)) << bytes;
    // U+FFFD is itself outside ASCII, so there the replacement is written as the reference
    // &#65533;, while UTF-8 holds it directly.
    for (CFStringEncoding encoding : {kCFStringEncodingASCII, kCFStringEncodingUTF8})
        EXPECT_EQ(textOf(TQXMLCreateQuotedString(text, 1, nullptr, encoding)),
                  encoding == kCFStringEncodingASCII ? "a&#65533;b&#65533;&#65533;c&#65533;" : mended);
}

TEST(TQXMLWriting, UnwritableNamesAndMarkupFailWithAnError) {
    // Each call starts with an empty error, so one left from an earlier case cannot satisfy the
    // checks. The ASSERT inside returns from the lambda only, and the remaining cases still run.
    auto expectUnwritable = [](TQXMLDocument* document, const std::string& what) {
        Ref<NSError> error;
        EXPECT_FALSE(document->xmlData(&error)) << what;
        ASSERT_TRUE(error) << what;
        EXPECT_TRUE(error->domain()->isEqualToString(TQErrorDomain)) << what;
        EXPECT_EQ(error->code(), 17) << what;
    };
    // Each name is tried as an element, as an attribute and as a frozen element, since each of the
    // three must be refused. The list covers markup characters, an empty name, bad first
    // characters, spaces, misplaced or repeated colons and a symbol that is no name character.
    for (const char* name : {"a<b", "", "1a", "-a", "a b", "a:b:c", ":a", "a:", "a\"b", "\xE2\x9C\x93"}) {
        expectUnwritable(documentWithRoot(string(name)), std::string("element ") + name);
        Ref<TQXMLDocument> attribute = documentWithRoot(NS("r"));
        attribute->setAttribute_string(string(name), NS("v"));
        expectUnwritable(attribute, std::string("attribute ") + name);
        Ref<TQXMLDocument> frozen = documentWithRoot(NS("r"));
        Ref<TQXMLFrozenElement> frozenChild = make<TQXMLElement>(string(name))->copyFrozenElement();
        frozen->appendString(frozenChild);
        expectUnwritable(frozen, std::string("frozen element ") + name);
    }
    // The target "xml" is reserved in any mix of cases, and "?>" in a value would end the
    // instruction early. The bell character makes the write fail here, whereas in text and
    // comments control characters are dropped.
    const std::pair<const char*, const char*> instructions[] = {
        {"xml", "v"}, {"XmL", "v"}, {"a b", "v"}, {"", "v"}, {"app", "x ?> y"}, {"app", "bell \x07"}};
    for (auto [name, value] : instructions) {
        Ref<TQXMLDocument> document = documentWithRoot(NS("r"));
        document->addProcessingInstructionNamed_value(string(name), string(value));
        expectUnwritable(document, std::string("instruction ") + name + " " + value);
    }
    // The system URL is needed for this case: with a public identifier alone no document type is
    // written, and the quotes in it would not matter.
    auto withPublicID = make<TQXMLDocument>();
    ASSERT_TRUE(withPublicID->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("r"), NSURL::URLWithString(NS("http://example.com/r.dtd")), NS("-//A \"quoted\" id//EN"), nullptr,
        NSUTF8StringEncoding, nullptr));
    expectUnwritable(withPublicID, "public identifier");

    // Names are written without references, so a name the encoding lacks cannot be written.
    for (NSStringEncoding encoding : {NSASCIIStringEncoding, NSISOLatin1StringEncoding})
        expectUnwritable(documentWithRoot(string("\xE5\x90\x8D"), encoding), "a name outside the encoding");
    // Names of every script that XML allows are written.
    for (const char* name : {"na\xC3\xAFve", "\xE5\x90\x8D\xE5\x89\x8D", "x-y.z_1", "_", "p:local", "\xF0\x90\x90\x80" "b"}) {
        Ref<TQXMLDocument> document = documentWithRoot(string(name));
        document->setAttribute_string(string(name), NS("v"));
        Ref<NSError> error;
        EXPECT_TRUE(document->xmlData(&error)) << name;
    }
}

TEST(TQXMLWriting, SpecialNodesWriteThemselves) {
    auto document = documentWithRoot(NS("r"), NSASCIIStringEncoding);
    // The two hyphens first become an em dash, U+2014, which ASCII lacks, so it appears as
    // &#8212;. The euro sign, U+20AC, becomes &#8364; in the same way.
    document->appendString(make<TQXMLComment>(string("a -- b \xE2\x82\xAC")));  // "--" and a euro sign
    document->appendString_quotingMask_newlineReplacment(string("x\ny's"), TQXMLHTMLQuotingMask, NS("<br/>"));
    // The single quotes around the attribute value and the existing &amp; come out as given, so
    // the bytes are neither parsed nor quoted again.
    document->appendString(make<TQXMLUnparsedElement>(make<TQXMLQName>(nullptr, NS("u")), nullptr,
                                                      vorn_test::dataOf("<u a='1'>raw &amp; kept</u>")));
    EXPECT_EQ(textOf(document->xmlDataAsFragment(nullptr)),
              "<r><!-- a &#8212; b &#8364; -->x<br/>y&#39;s<u a='1'>raw &amp; kept</u></r>");
    // With mask 0 the newline replacement has no effect on the output, and two strings that differ
    // only in it are equal. A different mask makes them unequal.
    EXPECT_TRUE(make<TQXMLString>(NS("a'b"), 0, nullptr)->isEqual(make<TQXMLString>(NS("a'b"), 0, NS("ignored"))));
    EXPECT_FALSE(make<TQXMLString>(NS("a'b"), 0, nullptr)->isEqual(make<TQXMLString>(NS("a'b"), 0x0100, nullptr)));
}

TEST(TQXMLWriting, UnicodeDocumentsBeginWithAByteOrderMark) {
    auto document = documentWithRoot(NS("r"), NSUTF16StringEncoding);
    document->appendString(string("\xC3\xA9"));
    std::string bytes = textOf(document->xmlData(nullptr));
    ASSERT_GE(bytes.size(), 4u);
    // The length 4 is given because the literal holds a zero byte, at which a plain conversion
    // would stop. FF FE is the little-endian mark, followed by "<" as 3C 00.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    Ref<NSError> error;
    Ref<TQXMLDocument> reread = vorn_test::parseDocument(bytes, nullptr, &error);
    ASSERT_TRUE(reread) << textOf(error ? error->description() : nullptr);
    EXPECT_EQ(reread->stringEncoding(), NSUTF16StringEncoding);
    EXPECT_TRUE(reread->rootElement()->isEqual(document->rootElement()));
}

// The element before the failing node can be written, yet no partial data is returned, and the
// node's own error reaches the caller unchanged.
TEST(TQXMLWriting, AFailingNodeStopsTheWrite) {
    auto document = documentWithRoot(NS("r"));
    document->appendElement(NS("before"));
    document->appendString(make<FailingNode>());
    Ref<NSError> error;
    EXPECT_FALSE(document->xmlData(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 42);

}

TEST(TQXMLWriting, WritingToAFileReplacesItWhole) {
    // The old contents are longer than the new document, so a write that did not cut the file
    // would leave their tail behind and fail the comparison.
    std::string path = vorn_test::temporaryFileWith("old contents that are longer than the new ones");
    Ref<TQXMLDocument> document = sampleDocument(nullptr);
    Ref<NSError> error;
    ASSERT_TRUE(document->writeToFile_error(string(path), &error));
    EXPECT_EQ(textOf(NSData::dataWithContentsOfFile(string(path))), written(document));
    unlink(path.c_str());

    EXPECT_FALSE(document->writeToFile_error(NS("/nonexistent-folder/x.xml"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 512);
}

// The same document is written inline by xmlData, so the indentation here comes from the debug
// description and not from the document's behaviour. There is no declaration and no final newline.
TEST(TQXMLWriting, ElementDebugDescriptionIsAPrettyPrintedFragment) {
    Ref<TQXMLDocument> document = sampleDocument(nullptr);
    EXPECT_EQ(textOf(document->rootElement()->debugDescription()), "<a>\n  <b x=\"1 &amp; 2\">t</b>\n  <c/>\n</a>");
}

TEST(TQXMLWriting, BufferQuotesCStringsByteByByte) {
    TQXMLBuffer* buffer = TQXMLBufferCreate();
    // The control byte is dropped and the tab kept, while the two bytes of é pass through
    // untouched because each byte is judged by itself.
    TQXMLBufferAppendQuotedCString(buffer, "<a href=\"x\">'&'\x01\t\xC3\xA9</a>");
    TQXMLBufferAppendSpaces(buffer, 2);
    TQXMLBufferAppendCString(buffer, "end");
    EXPECT_EQ(textOf(TQXMLBufferCopyData(buffer, kCFStringEncodingUTF8)),
              "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;\t\xC3\xA9&lt;/a&gt;  end");
    // ASCII cannot hold é, and the buffer adds no references of its own at this stage, so the copy
    // fails with null. Copying does not empty the buffer, which is why it can be tried twice
    // before it is freed.
    EXPECT_EQ(textOf(TQXMLBufferCopyData(buffer, kCFStringEncodingASCII)), "<null>");
    TQXMLBufferFree(buffer);
}

namespace {

// A document exercising every writing rule: nesting, attributes in insertion order, namespace
// declarations, quoting, special nodes and non-ASCII text. (Our model drops attribute prefixes,
// so none are used where the tree is read back.)
Ref<TQXMLDocument> richDocument(NSStringEncoding encoding) {
    auto behavior = make<TQXMLWhitespaceBehavior>(TQXMLWhitespaceBehaviorTypeIgnore);
    // note holds text mixed with elements. Indenting its children would add whitespace to that
    // text, so it is kept out of the pretty-printing that applies to the rest.
    behavior->setBehavior_forElementName(TQXMLWhitespaceBehaviorTypePreserve, NS("note"));
    auto document = make<TQXMLDocument>();
    EXPECT_TRUE(document->initWithRootElementName_namespaceURL_whitespaceBehavior_stringEncoding_error(
        NS("transaction"), NSURL::URLWithString(NS("http://example.com/xmlns/tx")), behavior, encoding, nullptr));
    document->setAttribute_string(NS("xmlns:app"), NS("http://example.com/xmlns/app"));
    for (int i = 0; i < 3; ++i) {
        document->pushElement(NS("task"));
        document->setAttribute_string(NS("id"), NSString::stringWithFormat(NS("t%d"), i));
        document->setAttribute_string(NS("flag"), NS("it's \"quoted\" <&>"));
        document->setAttribute_string(NS("lines"), NS("one\ntwo\tthree\rfour"));
        // The literal is split after \xA2 because the following "c" would be read as part of the
        // escape. U+2116 is in neither ASCII nor Latin-1, so those encodings have to write it as a
        // reference.
        document->appendElement_containingString(NS("name"), string("T\xC3\xA2" "che \xE2\x84\x96 & <more>\n\ttab"));
        document->pushElement(NS("note"));
        document->appendString(string("line one\r\nline \xF0\x9F\x98\x80 two "));
        document->appendElement_containingInteger(NS("b"), i);
        document->appendString(NS(" tail"));
        document->popElement();
        document->appendString(make<TQXMLComment>(NS("a -- comment")));
        document->appendElement(NS("empty"));
        document->popElement();
    }
    return document;
}

// Prints one line per element and "--" after each document. repr escapes newlines, so text cannot
// break a line in two, and sorting the attributes makes their order irrelevant. The paths are
// split at whitespace and so must not contain any.
const char* const kElementTreeDump = R"(
import sys, xml.etree.ElementTree as ET
def dump(e, depth=0):
    print('  ' * depth + repr((e.tag, sorted(e.attrib.items()), e.text, e.tail)))
    for child in e:
        dump(child, depth + 1)
for path in sys.stdin.read().split():
    dump(ET.parse(path).getroot())
    print('--')
)";

// The trees Python's reader sees in the documents, one list of lines each, from one process.
std::vector<std::vector<std::string>> elementTrees(const std::vector<std::string>& documents) {
    std::vector<std::string> paths;
    for (const std::string& bytes : documents)
        paths.push_back(vorn_test::temporaryFileWith(bytes));
    // Starts with one empty list, and each "--" opens the next, so two documents leave three
    // lists, the last one empty and removed below. If the output stops early, the unfinished list
    // is what gets removed, and the caller sees too few trees.
    std::vector<std::vector<std::string>> trees(1);
    for (const std::string& line : vorn_test::runPython(kElementTreeDump, paths)) {
        if (line == "--")
            trees.emplace_back();
        else
            trees.back().push_back(line);
    }
    trees.pop_back();
    for (const std::string& path : paths)
        unlink(path.c_str());
    return trees;
}

}  // namespace

TEST(TQXMLWriting_Integration, XmllintAcceptsWhatTheWriterProduces) {
    for (NSStringEncoding encoding : {NSUTF8StringEncoding, NSASCIIStringEncoding, NSISOLatin1StringEncoding,
                                      NSUTF16StringEncoding}) {
        Ref<NSError> error;
        Ref<NSData> data = richDocument(encoding)->xmlData(&error);
        ASSERT_TRUE(data) << encoding;
        auto [status, messages] = vorn_test::xmllint(data->view());
        EXPECT_EQ(status, 0) << "encoding " << encoding << ": " << messages;
    }
}

TEST(TQXMLWriting_Integration, ElementTreeReadsBackTheTreeWeReadBack) {
    // Python's reader and ours must see the same tree in what we wrote, in every encoding, and
    // in what we write again, in UTF-8, from the tree we read back.
    std::vector<std::string> documents{textOf(richDocument(NSUTF8StringEncoding)->xmlData(nullptr))};
    for (NSStringEncoding encoding : {NSASCIIStringEncoding, NSUTF16StringEncoding}) {
        std::string bytes = textOf(richDocument(encoding)->xmlData(nullptr));
        documents.push_back(bytes);
        // Auto keeps the whitespace that pretty-printing put between elements, and the null
        // behaviour below adds none. Both are needed, since the dump includes the text around each
        // element and it has to match the first document's.
        Ref<TQXMLDocument> reread = vorn_test::parseDocument(bytes, TQXMLWhitespaceBehavior::autoWhitespaceBehavior());
        ASSERT_TRUE(reread);
        auto again = make<TQXMLDocument>();
        ASSERT_TRUE(again->initWithRootElement_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            reread->rootElement(), nullptr, nullptr, nullptr, NSUTF8StringEncoding, nullptr));
        documents.push_back(textOf(again->xmlData(nullptr)));
    }
    // There are five documents: the UTF-8 one, then for ASCII and UTF-16 the bytes as first
    // written and the same tree written again in UTF-8. The first serves as the reference for the
    // others.
    std::vector<std::vector<std::string>> trees = elementTrees(documents);
    ASSERT_EQ(trees.size(), documents.size());
    const std::vector<std::string>& expected = trees[0];
    // Empty trees would compare equal to each other, so an empty reference must stop the test.
    ASSERT_FALSE(expected.empty());
    for (size_t i = 1; i < trees.size(); ++i)
        EXPECT_EQ(trees[i], expected) << "document " << i;
    // Spot checks that the oracle saw real content.
    std::string all;
    for (const std::string& line : expected)
        all += line + "\n";
    // Python puts a string holding both kinds of quote in single quotes and escapes the
    // apostrophe, hence the backslash in the text searched for.
    EXPECT_NE(all.find("it\\'s \"quoted\" <&>"), std::string::npos) << all;
    EXPECT_NE(all.find("{http://example.com/xmlns/tx}task"), std::string::npos) << all;
    // Whitespace in attribute values and carriage returns in text survive the trip.
    EXPECT_NE(all.find("('lines', 'one\\ntwo\\tthree\\rfour')"), std::string::npos) << all;
    // A bare carriage return and newline would be read as one newline, so finding both shows that
    // the carriage return was written as a reference.
    EXPECT_NE(all.find("'line one\\r\\nline"), std::string::npos) << all;
}

namespace {

// Random trees: names of several scripts, attributes and text with the characters that need care
// (markup characters, whitespace, carriage returns, characters outside the Basic Multilingual
// Plane, combining marks, control characters and characters XML lacks), comments, frozen copies
// and elements left out unless referenced.
class RandomTree {
public:
    // The tree depends only on the seed, so a failure can be repeated from the seed in the test's
    // trace.
    explicit RandomTree(unsigned seed) : _random(seed) {}

    Ref<TQXMLElement> tree(int depth = 0) {
        static const char* const names[] = {"a", "task", "x-y.z", "_n", "na\xC3\xAFve", "\xE5\x90\x8D\xE5\x89\x8D",
                                            "\xF0\x90\x90\x80\x62"};
        // Attribute names come from the same short list, up to three per element, so the same name
        // may be set twice on one element.
        auto element = make<TQXMLElement>(vorn_test::string(names[pick(std::size(names))]));
        for (size_t count = pick(4); count > 0; --count)
            element->setAttribute_string(vorn_test::string(names[pick(std::size(names))]), text());
        // Elements at depth 4 get no children, which bounds the recursion.
        for (size_t count = depth < 4 ? pick(5) : 0; count > 0; --count) {
            // Of six equally likely outcomes, two add text, one a comment, one a frozen copy and
            // two a live element.
            switch (pick(6)) {
            case 0:
            case 1: element->appendChild(text()); break;
            case 2: element->appendChild(make<TQXMLComment>(text())); break;
            case 3: {
                Ref<TQXMLElement> child = tree(depth + 1);
                element->appendChild(child->copyFrozenElement().get());
                break;
            }
            default: {
                Ref<TQXMLElement> child = tree(depth + 1);
                // About one live child in eight is left out of the output. The flag is set on
                // children only, so the root is written in every tree.
                child->setIgnoreUnlessReferenced(pick(8) == 0);
                element->appendChild(child);
            }
            }
        }
        return element;
    }

private:
    // The count must be at least 1: with 0 the upper bound would wrap round to the largest size_t.
    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(_random); }

    Ref<NSString> text() {
        static const std::u16string pieces[] = {u"a", u"Z", u" ", u"\t", u"\n", u"\r", u"\r\n", u"&", u"<", u">",
                                                u"]]>", u"\"", u"'", u"--", u"\u00e9", u"\u00a0", u"\u3000",
                                                u"\ufffd", u"\U0001F600", u"e\u0301", u"\u0001", u"\ufffe",
                                                u"\uffff", std::u16string(1, char16_t(0xD800)),
                                                std::u16string(1, char16_t(0xDC00))};
        // Up to five pieces are joined, so the text may be empty, and neighbours may combine:
        // 0xD800 followed by 0xDC00 becomes the valid character U+10000, and "\r" followed by "\n"
        // a line ending.
        std::u16string characters;
        for (size_t count = pick(6); count > 0; --count)
            characters += pieces[pick(std::size(pieces))];
        return NSString::stringWithUTF16(std::move(characters));
    }

    std::mt19937 _random;
};

// Text as a reader finds it: control characters other than whitespace gone, characters XML lacks
// as U+FFFD.
std::u16string asRead(std::u16string_view text) {
    std::u16string read;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
            // Copies both units of a pair, and the increment steps over the second, which would
            // otherwise be taken for a lone surrogate on the next turn.
            read += text.substr(i++, 2);
        } else if (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') {
            // A surrogate that gets here has no partner. For example, 0xD800 followed by "a" gives
            // U+FFFD and "a", while U+0001 fails the condition above and is dropped.
            read.push_back(U16_IS_SURROGATE(c) || c >= 0xFFFE ? u'\uFFFD' : c);
        }
    }
    return read;
}

// The tree a reader finds in what the writer wrote: no comments or ignored elements, frozen
// elements as elements, text as read, and each run of text one string (a parser may cut text
// anywhere).
Ref<TQXMLElement> asRead(NSObject* node) {
    NSString* name;
    NSArray* children;
    std::vector<std::pair<NSString*, NSString*>> attributes;
    if (auto* element = cast<TQXMLElement>(node)) {
        name = element->name();
        children = element->children();
        for (const TQXMLAttribute& attribute : element->attributes())
            attributes.emplace_back(attribute.name, attribute.value);
    } else {
        // The cast is unchecked, so the node must be one of the two element classes.
        auto* frozen = static_cast<TQXMLFrozenElement*>(node);
        name = frozen->name();
        children = frozen->children();
        // Names and values alternate in one array, hence the step of 2. The array may be null.
        for (NSUInteger i = 0; frozen->attributeNamesAndValues() && i < frozen->attributeNamesAndValues()->count(); i += 2)
            attributes.emplace_back(static_cast<NSString*>(frozen->attributeNamesAndValues()->objectAtIndex(i)),
                                    static_cast<NSString*>(frozen->attributeNamesAndValues()->objectAtIndex(i + 1)));
    }
    auto read = make<TQXMLElement>(name);
    for (auto [attributeName, value] : attributes)
        read->setAttribute_string(attributeName, NSString::stringWithUTF16(asRead(value->characters())));
    std::u16string text;
    auto endText = [&] {
        if (!text.empty())
            read->appendChild(NSString::stringWithUTF16(std::move(text)));
        // A moved-from string has unspecified contents, so it is cleared before the next run of
        // text is gathered.
        text.clear();
    };
    for (const id& child : children ? children->objects() : std::vector<id>()) {
        // Comments and ignored elements match neither branch and do not end the run of text, so
        // "a", a comment and "b" become the single string "ab". Only an element that is kept
        // separates two runs.
        if (auto* string = cast<NSString>(child)) {
            text += asRead(string->characters());
        } else if (cast<TQXMLFrozenElement>(child) ||
                   (cast<TQXMLElement>(child) && !static_cast<TQXMLElement*>(child.get())->shouldIgnore())) {
            endText();
            read->appendChild(asRead(child.get()));
        }
    }
    endText();
    return read;
}

}  // namespace

TEST(TQXMLWriting, RandomTreesReadBackAsWritten) {
    const NSStringEncoding encodings[] = {NSUTF8StringEncoding, NSUTF16StringEncoding, NSISOLatin1StringEncoding,
                                          NSASCIIStringEncoding};
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        Ref<TQXMLElement> tree = RandomTree(seed).tree();
        // The encodings take turns by seed: seed 1 gets UTF-16 and seed 4 UTF-8, which makes 75
        // trees for each of the four.
        NSStringEncoding encoding = encodings[seed % std::size(encodings)];
        auto document = make<TQXMLDocument>();
        ASSERT_TRUE(document->initWithRootElement_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
            tree, nullptr, nullptr, nullptr, encoding, nullptr));
        Ref<NSError> error;
        Ref<NSData> data = document->xmlData(&error);
        // Names are written as they are, so an encoding without their characters fails the write.
        bool namesFit = true;
        // Walks the tree with a list of nodes still to visit, to predict whether the write can
        // succeed. The UTF encodings hold every name, so for them the loop does not run and
        // namesFit stays true.
        std::vector<NSObject*> pending{tree};
        while (!pending.empty() && (encoding == NSASCIIStringEncoding || encoding == NSISOLatin1StringEncoding)) {
            NSObject* node = pending.back();
            pending.pop_back();
            std::vector<NSString*> names;
            if (auto* element = cast<TQXMLElement>(node)) {
                // An element that is left out is not written, so neither its names nor those below
                // it can make the write fail.
                if (element->shouldIgnore())
                    continue;
                names.push_back(element->name());
                for (const TQXMLAttribute& attribute : element->attributes())
                    names.push_back(attribute.name);
                for (NSUInteger i = 0; i < element->childrenCount(); ++i)
                    pending.push_back(element->childAtIndex(i));
            } else if (auto* frozen = cast<TQXMLFrozenElement>(node)) {
                names.push_back(frozen->name());
                for (NSUInteger i = 0; frozen->attributeNamesAndValues() && i < frozen->attributeNamesAndValues()->count(); i += 2)
                    names.push_back(static_cast<NSString*>(frozen->attributeNamesAndValues()->objectAtIndex(i)));
                for (NSUInteger i = 0; frozen->children() && i < frozen->children()->count(); ++i)
                    pending.push_back(frozen->children()->objectAtIndex(i));
            }
            // The first character value that does not fit: "naïve" contains U+00EF and so passes
            // for Latin-1 but not for ASCII. Surrogates lie above both limits, so names outside
            // the Basic Multilingual Plane fail for both.
            char16_t limit = encoding == NSASCIIStringEncoding ? 0x80 : 0x100;
            for (NSString* name : names)
                namesFit = namesFit && std::all_of(name->characters().begin(), name->characters().end(),
                                                   [limit](char16_t c) { return c < limit; });
        }
        // The prediction has to hold in both directions: a name that does not fit must fail the
        // write with code 17, and below, a tree whose names fit must be written.
        if (!namesFit) {
            EXPECT_FALSE(data);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), 17);
            continue;
        }
        ASSERT_TRUE(data) << textOf(error ? error->description() : nullptr);
        Ref<TQXMLDocument> reread = vorn_test::parseDocument(data->view(), nullptr, &error);
        ASSERT_TRUE(reread) << textOf(error ? error->description() : nullptr) << "\n" << textOf(data);
        EXPECT_EQ(reread->stringEncoding(), encoding);
        // Both trees go through asRead. The original loses what the writer drops or replaces, and
        // the parsed one has its text runs joined, so that where the parser cut them makes no
        // difference.
        Ref<TQXMLElement> expected = asRead(tree.get());
        Ref<TQXMLElement> found = asRead(reread->rootElement());
        EXPECT_TRUE(found->isEqual(expected)) << textOf(expected->debugDescription()) << "\nread back as\n"
                                              << textOf(found->debugDescription());
    }
}
