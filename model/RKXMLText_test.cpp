/*
 * Checks the note grammar in both directions, from plain text to bytes and back. The helpers build
 * a "text" element from a string, write it out, parse bytes into a tree, and read plain text
 * either from that tree or straight from the bytes. Several tests send the same note through both
 * readers and expect one answer. The later ones drive the writer's callbacks directly, then try
 * the byte reader's length limit, its answer to malformed input, and linking on a very long line.
 */
#include "model/RKXMLText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/TestSupport/XMLTestSupport.h"
#include "model/TQMContentsXML.h"
#include "model/TQMNamedObject.h"
#include "platform/Foundation/NSNumber.h"

using vorn_test::dataOf;
using vorn_test::string;
using vorn_test::textOf;

namespace {

// A failed parse is recorded as a test failure and answered as null. The returned reference keeps
// the root element after the local document is released.
Ref<TQXMLElement> parseNote(std::string_view xml) {
    Ref<TQXMLDocument> document = vorn_test::parseDocument(xml, TQMContentsReadableWhitespaceBehavior());
    EXPECT_TRUE(document) << xml;
    return document ? Ref<TQXMLElement>(document->rootElement()) : nullptr;
}

// Answers null for empty text, so a caller that goes on to use the note checks it first.
Ref<TQXMLElement> buildNote(std::string_view text) {
    return TQMNamedObject::xmlElementFromPlainText_owner_whitespaceBehavior(
        string(text), nullptr, TQMContentsCompactWhitespaceBehavior());
}

std::string written(TQXMLElement* note) {
    return textOf(TQMNamedObject::opaqueXMLDataFromTextXMLElement_whitespaceBehavior(
        note, TQMContentsCompactWhitespaceBehavior()));
}

std::string plainText(TQXMLElement* note, NSMutableArray* cells = nullptr) {
    return textOf(RKXMLCopyPlainTextOfTextElement(note, cells));
}

// The default length is far above the short texts used here, so those notes are read to their end.
std::string prefix(std::string_view xml, NSUInteger length = 1000000) {
    return textOf(RKXMLPlainTextPrefixOfNoteData(dataOf(xml), length));
}

}  // namespace

TEST(RKXMLText, WritesAParagraphPerLineAndARunPerLink) {
    struct Case {
        const char* text;
        const char* xml;
    } cases[] = {
        {"one\ntwo\n",
         "<text><p><run><lit>one</lit></run></p><p><run><lit>two</lit></run></p><p/></text>"},
        {"a\r\nb\rc\xE2\x80\xA8" "d",
         "<text><p><run><lit>a</lit></run></p><p><run><lit>b</lit></run></p><p><run><lit>c</lit></run></p>"
         "<p><run><lit>d</lit></run></p></text>"},
        {"http://example.com",
         "<text><p><run><style><value key=\"link\">http://example.com/</value></style>"
         "<lit>http://example.com</lit></run></p></text>"},
        {"see www.example.com. or mail joe@example.org",
         "<text><p><run><lit>see </lit></run><run><style><value key=\"link\">http://www.example.com/</value></style>"
         "<lit>www.example.com</lit></run><run><lit>. or mail </lit></run><run><style><value key=\"link\">"
         "mailto:joe@example.org</value></style><lit>joe@example.org</lit></run></p></text>"},
        {"\n", "<text><p/><p/></text>"},
    };
    for (const Case& c : cases) {
        Ref<TQXMLElement> note = buildNote(c.text);
        ASSERT_TRUE(note) << c.text;
        EXPECT_EQ(written(note), c.xml) << c.text;
    }
    // Empty text gives no element at all, unlike a lone line feed, which gives two empty
    // paragraphs.
    EXPECT_FALSE(buildNote(""));
}

// Each paragraph adds a line feed when read, including the last, so the result has one more than
// the input had breaks: "one\ntwo\n" is three paragraphs and comes back as "one\ntwo\n\n".
TEST(RKXMLText, PlainTextReadsBackWhatWasWrittenWithLineFeeds) {
    const std::pair<const char*, const char*> cases[] = {
        {"one\ntwo\n", "one\ntwo\n\n"},
        {"a\r\nb", "a\nb\n"},
        {"  indented\n\ttab  ", "  indented\n\ttab  \n"},
        {"visit <http://example.com/a.> today", "visit <http://example.com/a.> today\n"},
        {"ftp.example.org/pub, then http://x.org", "ftp.example.org/pub, then http://x.org\n"},
        {"a < b & c > d \"q\" 'a'", "a < b & c > d \"q\" 'a'\n"},
    };
    for (const auto& [text, expected] : cases) {
        Ref<TQXMLElement> built = buildNote(text);
        // Going through the written bytes puts escaping and leading or trailing white space to the
        // test, which reading the built tree directly would not.
        Ref<TQXMLElement> reread = parseNote(written(built));
        EXPECT_EQ(plainText(reread), expected) << text;
        EXPECT_EQ(prefix(written(built)), expected) << text;
    }
}

TEST(RKXMLText, LinksTheTextDoesNotShowAreAddedInAngleBrackets) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.example.com/", "two words <www.example.com>"},
        {"http://www.example.com/docs", "two words <www.example.com/docs>"},
        {"mailto:joe@example.org", "two words <joe@example.org>"},
        {"vornix:///task/a1", "two words <vornix:///task/a1>"},
        {"", "two words"},
    };
    for (const auto& [link, expected] : cases) {
        // A value with another key comes first, so a reader that took the first value of the style
        // as the link would fail.
        std::string xml = std::string("<text><p><run><style><value key=\"other\">x</value><value key=\"link\">") + link +
                          "</value></style><lit>two words</lit></run></p></text>";
        EXPECT_EQ(plainText(parseNote(xml)), std::string(expected) + "\n") << link;
        EXPECT_EQ(prefix(xml), std::string(expected) + "\n") << link;
    }
    // A literal showing its link, however typed, gets nothing added.
    EXPECT_EQ(plainText(parseNote("<text><p><run><style><value key=\"link\">http://www.a.org/</value></style>"
                                  "<lit>www.a.org.</lit></run></p></text>")),
              "www.a.org.\n");
}

TEST(RKXMLText, CellsAddNoTextAndAreListedInOrder) {
    Ref<TQXMLElement> note = parseNote(
        "<text><p><run><lit>a</lit></run></p><p><run><lit><cell refid=\"one\"/></lit></run></p>"
        "<p><run><lit><cell/></lit></run></p><p><run><lit><cell refid=\"two\" hfs-type=\"TEXT\"/></lit></run></p></text>");
    auto cells = NSMutableArray::array();
    // The three cell paragraphs still add their line feeds, hence four in all after "a".
    EXPECT_EQ(plainText(note, cells), "a\n\n\n\n");
    std::vector<std::string> references;
    for (NSObject* cell : *cells)
        references.push_back(textOf(RKXMLCellReferenceOfElement(static_cast<TQXMLElement*>(cell))));
    // A cell without "refid" is listed as well and has a null reference.
    EXPECT_EQ(references, (std::vector<std::string>{"one", "<null>", "two"}));
}

TEST(RKXMLText, RewritingCellReferencesChangesOnlyWhatTheMapperAnswers) {
    const char* xml = "<text><p><run><lit><cell refid=\"one\"/></lit></run></p><p><run><lit><cell refid=\"two\"/>"
                      "</lit></run></p></text>";
    Ref<TQXMLElement> note = parseNote(xml);
    std::string before = written(note);
    // A mapper that answers null for every cell must leave the written bytes as they were.
    RKXMLRewriteCellReferences(note, [](NSString*, void*) -> Ref<NSString> { return nullptr; }, nullptr);
    EXPECT_EQ(written(note), before);

    RKXMLRewriteCellReferences(
        note,
        [](NSString* reference, void*) -> Ref<NSString> {
            return reference->isEqualToString(NS("two")) ? Ref<NSString>(NS("new")) : nullptr;
        },
        nullptr);
    EXPECT_EQ(written(note), "<text><p><run><lit><cell refid=\"one\"/></lit></run></p><p><run><lit><cell refid=\"new\"/>"
                             "</lit></run></p></text>");
}

// The line "xkzzz" takes three paths: "x" is offered as an attachment and refused, "k" is kept as
// a cell, and at the first "z" the empty range makes "zzz" one text run.
TEST(RKXMLText, AttachmentAndLiteralParagraphsAndCallbacksThatDropRuns) {
    auto document = make<TQXMLDocument>();
    ASSERT_TRUE(document->initWithRootElementName_dtdSystemID_dtdPublicID_whitespaceBehavior_stringEncoding_error(
        NS("vornix"), nullptr, nullptr, TQMContentsCompactWhitespaceBehavior(), NSUTF8StringEncoding, nullptr));
    // Runs of one character, each with an attachment: the callback keeps "k" and drops the rest. A
    // run that does not advance takes the rest of the line.
    auto runs = [](NSString* text, NSUInteger position, NSRange line, Ref<NSString>*, id* outAttachment,
                   void*) -> NSRange {
        if (text->characterAtIndex(position) == 'z')
            return NSMakeRange(position, 0);
        *outAttachment = text->substringWithRange(NSMakeRange(position, 1)).get();
        return NSMakeRange(position, std::min<NSUInteger>(1, NSMaxRange(line) - position));
    };
    auto cells = [](TQXMLDocument* document, NSObject* attachment, void*) {
        // The open cell is the document's top element while this callback runs. Attributes are set
        // before the answer is known, so those given to the refused "x" must vanish with its run.
        RKXMLSetCellAttributes(document->topElement(), cast<NSString>(attachment), NS(""), NS("ab"), nullptr);
        return cast<NSString>(attachment)->isEqualToString(NS("k"));
    };
    // Runs while the "text" element is still open, so both paragraphs land inside it, after the
    // paragraph of the line.
    auto finish = [](TQXMLDocument* document, void*) {
        RKXMLAppendAttachmentParagraph(document, NS("id"), NS("TEXT"), nullptr, NSNumber::numberWithInt(1));
        RKXMLAppendLiteralParagraph(document, make<TQXMLElement>(NS("kept")));
    };
    RKXMLAppendText(document, NS("xkzzz"), nullptr, runs, nullptr, cells, nullptr, finish, nullptr);
    Ref<NSData> data = document->xmlDataForElements_asFragment_error(
        NSArray::arrayWithObject(document->rootElement()->lastChild()), true, nullptr);
    EXPECT_EQ(textOf(data), "<text><p><run><lit><cell refid=\"k\" hfs-creator=\"ab\"/></lit></run>"
                            "<run><lit>zzz</lit></run></p><p><run><lit><cell refid=\"id\" hfs-type=\"TEXT\" "
                            "linkback=\"1\"/></lit></run></p><p><run><lit><kept/></lit></run></p></text>");
}

// The length is compared after a literal and never cuts one. With 10, the 200 characters come
// whole and without a line feed. With 200, the first literal is not longer than the limit, so
// "more" is read too and makes 205, which stops the reading before the last line feed. With 205
// nothing exceeds the limit and the line feed follows.
TEST(RKXMLText, PrefixStopsAfterTheLiteralThatPassesTheLength) {
    std::string longLiteral(200, 'x');
    std::string xml = "<text><p><run><lit>" + longLiteral + "</lit></run></p><p><run><lit>more</lit></run></p></text>";
    EXPECT_EQ(prefix(xml, 10), longLiteral);
    EXPECT_EQ(prefix(xml, 200), longLiteral + "\nmore");
    EXPECT_EQ(prefix(xml, 205), longLiteral + "\nmore\n");
}

// Text already read is given up when a later part fails: the third case holds two good paragraphs,
// yet the extra element after the root empties the result. An entity that is undefined or declared
// as external does the same.
TEST(RKXMLText, PrefixOfDataThatIsNotANoteIsEmpty) {
    const char* cases[] = {
        "not xml at all",
        "<text><p><run><lit>cut short",
        "<text><p><run><lit>a</lit></run></p><p><run><lit>b</lit></run></p></text><extra/>",
        "<other><p/></other>",
        "<text><p><run><lit>&undefined;</lit></run></p></text>",
        "<!DOCTYPE text [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><text><p><run><lit>&e;</lit></run></p></text>",
    };
    for (const char* xml : cases)
        EXPECT_EQ(prefix(xml), "") << xml;
}

TEST(RKXMLText, PrefixPassesOverWhatItCannotPlace) {
    // Other elements among the runs are passed over; one inside a run ends the reading there.
    EXPECT_EQ(prefix("<text><p><note/><run><lit>a</lit></run></p></text>"), "a\n");
    // Ending the reading is not a failure here: the text before the odd element is kept, without
    // the line feed of its paragraph.
    EXPECT_EQ(prefix("<text><p><run><lit>a</lit></run><run><odd/><lit>b</lit></run></p></text>"), "a");
    // An element between paragraphs also ends the reading, and the line feed of the paragraph
    // before it is not in the result.
    EXPECT_EQ(prefix("<text><p><run><lit>a</lit></run></p><q/><p/></text>"), "a");
    EXPECT_EQ(prefix("<text><p><run><lit>   </lit></run></p></text>"), "   \n");
    EXPECT_EQ(prefix("<text/>"), "");
}

TEST(RKXMLText, AMegabyteLineIsLinkedInOnePass) {
    // Matches without the pre-check's characters between long words, and one far away that lets
    // the search run: a search from every run's start that scanned ahead again would read the
    // megabyte thousands of times.
    std::string line;
    size_t repeats = 0;
    // Each repeat is 516 characters long (9, 500 and 7), so 2033 repeats are needed to reach
    // 1048576.
    for (const std::string word(500, 'x'); line.size() < (1 << 20); ++repeats)
        line += "mailto:a " + word + " <x:y> ";
    line += "www.a.b";
    Ref<TQXMLElement> note = buildNote(line);
    ASSERT_TRUE(note);
    size_t links = 0;
    note->applyFunction_context(
        [](TQXMLElement* element, void* count) {
            // Each link is held by one "value" element, so counting these counts the links.
            if (element->name()->isEqualToString(RKXMLValueElementName))
                ++*static_cast<size_t*>(count);
        },
        &links);
    EXPECT_EQ(links, 2 * repeats + 1);
    EXPECT_EQ(plainText(note), line + "\n");
}
