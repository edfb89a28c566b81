/*
 * Pins down the RTF the writer produces, word for word, and checks that the reader gets the same
 * text and attributes back from it. Small helpers build a string out of attributed runs, write it,
 * and cut away the header and the two tables, so that a case can spell out just the words around
 * its text. Where the tables themselves matter, the whole output is searched instead. The cases go
 * from plain text through changes between runs, escapes, colours and indents to a full round trip.
 */
#include "ui-library/RTF/YJIRTFWriter.h"

#include <gtest/gtest.h>

#include "platform/CoreGraphics/CGColorSpace.h"
#include "ui-library/RTF/YJIRTFTestSupport.h"

namespace {

// An empty string registers no font, and the colour table holds just its empty entry 0. The brace
// that closes the document is left off, so a comparison has to add it.
constexpr std::string_view kEmptyTables = "{\\rtf1\\ansi\n{\\fonttbl}\n{\\colortbl;}\n";

std::string writeRTF(NSAttributedString* string) {
    return std::string(YJIRTFWriter::rtfDataForAttributedString(string)->view());
}

// The text after the two tables.
std::string body(NSAttributedString* string) {
    std::string rtf = writeRTF(string);
    // The first closing brace with a line feed after the colour table's start is the one that ends
    // that table, since colour entries hold no braces. Adding 2 steps over both characters; the
    // document's own closing brace stays in the result, which is why the expected bodies end in
    // one.
    size_t colors = rtf.find("{\\colortbl");
    return rtf.substr(rtf.find("}\n", colors) + 2);
}

Ref<CGColor> rgb(CGFloat red, CGFloat green, CGFloat blue) {
    CGFloat components[] = {red, green, blue, 1};
    return CGColorCreate(CGColorSpaceCreateDeviceRGB(), components);
}

// The pairs hold bare pointers: a dictionary made inside the argument list lives until the end of
// the calling statement, which covers the appending done here. A null dictionary stands for a run
// without attributes.
Ref<NSMutableAttributedString> runs(std::initializer_list<std::pair<const char*, NSDictionary*>> pieces) {
    auto string = make<NSMutableAttributedString>();
    for (auto [text, attributes] : pieces)
        string->appendAttributedString(make<NSAttributedString>(rtfTestString(text), attributes));
    return string;
}

Ref<NSDictionary> with(NSString* key, NSObject* value) { return NSDictionary::dictionaryWithObject_forKey(value, key); }

TEST(YJIRTFWriter, TablesAndTheFirstRunOfPlainText) {
    EXPECT_EQ(writeRTF(make<NSAttributedString>()), std::string(kEmptyTables) + "}");
    // Text without a font is written as Helvetica at 12 points, which is 24 half-points. The right
    // indent is what the tail indent leaves of a 432-point line, so a tail of 0 gives 432 * 20 =
    // 8640 twips.
    EXPECT_EQ(writeRTF(make<NSAttributedString>(NS("ab"))),
              "{\\rtf1\\ansi\n{\\fonttbl\\f0\\fnil\\fcharset0 Helvetica;}\n{\\colortbl;}\n"
              "\\f0\\fs24 \\cf0 \\ql\\ri8640\nab}");
}

TEST(YJIRTFWriter, ControlWordsOnlyWhereAValueChanges) {
    Ref<WJFontDescriptor> regular = WJFontDescriptor::initWithFamily_size(NS("Helvetica"), 12);
    Ref<CTFont> bold = regular->newFontDescriptorWithBold(true)->font();
    Ref<CTFont> larger = regular->newFontDescriptorWithSize(15)->font();
    Ref<NSAttributedString> string = runs({{"a", with(kCTFontAttributeName, regular->font())},
                                           {"b", with(kCTFontAttributeName, bold)},
                                           {"c", with(kCTFontAttributeName, larger)},
                                           {"d", with(kCTFontAttributeName, regular->font())}});
    std::string rtf = writeRTF(string);
    // Two fonts in the table: the bold face is its own entry, the larger size is not.
    EXPECT_NE(rtf.find("\\f1\\fnil\\fcharset0 "), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find("\\f2\\fnil"), std::string::npos) << rtf;
    // From a to b just the face changes, so the size is not repeated. At c the font goes back to
    // entry 0, the size becomes 15 * 2 = 30 and bold is switched off; d differs from c in size
    // alone.
    EXPECT_EQ(body(string), "\\f0\\fs24 \\cf0 \\ql\\ri8640\na\\f1\\b b\\f0\\fs30\\b0 c\\fs24 d}");

    struct Case {
        const char* name;
        std::vector<std::pair<NSString*, Ref<NSObject>>> attributes;
        const char* words;
    };
    auto underline = [](unsigned value) { return NSNumber::numberWithUnsignedInt(value); };
    auto level = [](int value) { return NSNumber::numberWithInt(value); };
    // One underline style replaces another directly, and 0x8001 gets the same word as 1.
    // Superscript levels add up, one word for each level, so going from 2 to 1 needs a reset first
    // and then a single \super. The "none" key gives a run that lacks the tested attribute, which
    // has to switch it off.
    for (const Case& c : std::initializer_list<Case>{
             {"underlines", {{kCTUnderlineStyleAttributeName, underline(1)},
                             {kCTUnderlineStyleAttributeName, underline(9)},
                             {kCTUnderlineStyleAttributeName, underline(0x101)},
                             {kCTUnderlineStyleAttributeName, underline(0x8001)},
                             {NS("none"), underline(0)}},
              "\\f0\\fs24\\ul \\cf0 \\ql\\ri8640\nx\\uldb x\\uld x\\ul x\\ul0 x}"},
             {"scripts", {{kCTSuperscriptAttributeName, level(2)}, {kCTSuperscriptAttributeName, level(1)},
                          {kCTSuperscriptAttributeName, level(-1)}, {NS("none"), level(0)}},
              "\\f0\\fs24\\super\\super \\cf0 \\ql\\ri8640\nx\\nosupersub\\super x\\nosupersub\\sub x\\nosupersub x}"},
         }) {
        auto string = make<NSMutableAttributedString>();
        for (auto& [key, value] : c.attributes)
            string->appendAttributedString(make<NSAttributedString>(NS("x"), with(key, value)));
        EXPECT_EQ(body(string), c.words) << c.name;
    }
}

TEST(YJIRTFWriter, CharactersThatNeedEscapes) {
    EXPECT_EQ(body(make<NSAttributedString>(rtfTestString("\u00E9{}\\\t\f\U0001F600"))),
              "\\f0\\fs24 \\cf0 \\ql\\ri8640\n\\uc0\\u233 \\{\\}\\\\\\tab \\page \\uc0\\u55357 \\uc0\\u56832 }");
    // A line feed ends the paragraph: the run after it writes the paragraph's words again.
    CTTextAlignment centred = kCTTextAlignmentCenter;
    // The setting points at the local variable, which has to stay alive until the style has been
    // created from it.
    CTParagraphStyleSetting setting{kCTParagraphStyleSpecifierAlignment, sizeof centred, &centred};
    Ref<NSAttributedString> paragraphs = runs({{"a\n", nullptr},
                                               {"b", with(kCTParagraphStyleAttributeName, CTParagraphStyleCreate(&setting, 1))}});
    // The line feed comes out as a backslash before a line break. The second paragraph writes its
    // alignment but not its right indent, which is still 8640.
    EXPECT_EQ(body(paragraphs), "\\f0\\fs24 \\cf0 \\ql\\ri8640\na\\\n\\qc\nb}");
    // Centred from the middle of the second paragraph, in one run up to the end: the third
    // paragraph is centred as a whole, and says so where it starts.
    EXPECT_EQ(body(readRTF("a\\par b\\qc c\\par d")), "\\f0\\fs24 \\cf0 \\ri8640\na\\\nbc\\\n\\qc\nd}");
}

TEST(YJIRTFWriter, ColourTableKeepsBlackApartFromNoColour) {
    CGFloat grey[] = {0.5, 1};
    Ref<CGColor> greyColor = CGColorCreate(CGColorSpaceCreateDeviceGray(), grey);
    Ref<NSAttributedString> string = runs({{"n", nullptr},
                                           {"k", with(kCTForegroundColorAttributeName, rgb(0, 0, 0))},
                                           {"r", with(kCTForegroundColorAttributeName, rgb(1, 0, 0))},
                                           {"g", with(kCTForegroundColorAttributeName, greyColor)},
                                           {"b", with(WJBackgroundColorAttributeName, rgb(0, 0, 0))}});
    std::string rtf = writeRTF(string);
    // Each entry is looked for by itself, so the order of the colours does not matter, only that
    // the empty entry comes first. Grey 0.5 is 127.5 of 255 and rounds up to 128.
    EXPECT_NE(rtf.find("{\\colortbl;\\red"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\red0\\green0\\blue0;"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\red128\\green128\\blue128;"), std::string::npos) << rtf;

    Ref<NSAttributedString> read = readRTF(rtf);
    ASSERT_EQ(rtfUTF8(read), "nkrgb");
    // Foreground and background of each letter, with -1 for no colour. Black is 0 and must not
    // turn into -1 on the way.
    int expected[][2] = {{-1, -1}, {0, -1}, {0xFF0000, -1}, {0x808080, -1}, {-1, 0}};
    for (NSUInteger i = 0; i < 5; ++i) {
        EXPECT_EQ(rtfRunValuesAt(read, i).foreground, expected[i][0]) << i;
        EXPECT_EQ(rtfRunValuesAt(read, i).background, expected[i][1]) << i;
    }
}

TEST(YJIRTFWriter, ParagraphIndentsInTwipsAgainstTheFixedLine) {
    CGFloat tail = 396, head = 36, firstLine = 18;
    CTParagraphStyleSetting settings[] = {{kCTParagraphStyleSpecifierTailIndent, sizeof tail, &tail},
                                          {kCTParagraphStyleSpecifierHeadIndent, sizeof head, &head},
                                          {kCTParagraphStyleSpecifierFirstLineHeadIndent, sizeof firstLine, &firstLine}};
    Ref<NSAttributedString> indented =
        make<NSAttributedString>(NS("x"), with(kCTParagraphStyleAttributeName, CTParagraphStyleCreate(settings, 3)));
    // The first line is written relative to the head indent, (18 - 36) * 20 = -360, and the tail
    // as its distance from the line's end, (432 - 396) * 20 = 720.
    EXPECT_EQ(body(indented), "\\f0\\fs24 \\cf0 \\ql\\fi-360\\li720\\ri720\nx}");

    // The reader's points are float products slightly off the twips they came from; each is
    // written back as the twips it was read from.
    for (const char* words : {"\\fi-9\\li20000\\ri8633", "\\fi13\\li7\\ri-19999"}) {
        // For example, \li20000 with \fi-9 reads as a head of 1000 points and a first line near
        // 999.55; their difference times 20 is only close to -9, and dropping the fraction could
        // lose a twip.
        std::string paragraph = body(readRTF(std::string(words) + " x"));
        EXPECT_NE(paragraph.find(std::string("\\cf0 ") + words + "\n"), std::string::npos) << paragraph;
    }
}

// What the writer writes, the reader reads back as it was.
TEST(YJIRTFWriter, ReadingWhatWasWrittenGivesTheSameTextAndAttributes) {
    Ref<NSAttributedString> original = readRTF(
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue0;\\red0\\green128\\blue255;}"
        "\\qc\\li200\\fi100\\ri1000 Title \\b bold {\\i both} \\cf1 red \\cb2 on black\\cb0\\cf3 \\par"
        "\\pard\\qj\\fs30 \\ul under\\uldashd dash\\ulnone  \\super up\\super\\super more\\nosupersub\\sub down\\par"
        "\\pard \\u233 t\\u8364 ?\\tab x\\~y\\page {\\u55357?\\u56832?} \\{\\}\\\\");
    Ref<NSAttributedString> read = readRTF(writeRTF(original));
    ASSERT_TRUE(read);
    // Equal text is required before going on, so that every index below is valid in both strings.
    ASSERT_EQ(rtfUTF8(read), rtfUTF8(original));
    // Values are compared character by character, so the two strings may be divided into runs
    // differently.
    for (NSUInteger i = 0; i < original->length(); ++i) {
        RTFRunValues a = rtfRunValuesAt(original, i), b = rtfRunValuesAt(read, i);
        EXPECT_EQ(a.fontSize, b.fontSize) << i;
        EXPECT_EQ(a.bold, b.bold) << i;
        EXPECT_EQ(a.italic, b.italic) << i;
        EXPECT_EQ(a.foreground, b.foreground) << i;
        EXPECT_EQ(a.background, b.background) << i;
        EXPECT_EQ(a.underline, b.underline) << i;
        EXPECT_EQ(a.superscript, b.superscript) << i;
        EXPECT_EQ(a.alignment, b.alignment) << i;
        EXPECT_FLOAT_EQ(a.firstLineHeadIndent, b.firstLineHeadIndent) << i;
        EXPECT_FLOAT_EQ(a.headIndent, b.headIndent) << i;
        // NaN equals nothing, not even itself, so comparing it would fail.
        if (!std::isnan(a.tailIndent))
            EXPECT_FLOAT_EQ(a.tailIndent, b.tailIndent) << i;
    }
}

}  // namespace
