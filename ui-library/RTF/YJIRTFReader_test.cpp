/*
 * Feeds short RTF strings to the reader and checks the text and formatting that come out. Most
 * checks parse through readRTF and look at the attributed string, with rtfRunValuesAt giving the
 * formatting at one character. The font table and font size checks make a reader themselves and
 * ask it, or its current state, directly. Limits and malformed input are covered as well, so the
 * expected values also fix how far numbers are clamped and what a parse that gives up returns.
 */
#include "ui-library/RTF/YJIRTFReader.h"

#include <gtest/gtest.h>

#include "ui-library/RTF/YJIRTFTestSupport.h"

namespace {

struct TextCase {
    const char* rtf;
    const char* text;
};

// A parse that returns null compares as "(nothing)", so it fails with the RTF printed instead of
// crashing.
void expectTexts(std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases)
        EXPECT_EQ(rtfUTF8(readRTF(c.rtf)), c.text) << c.rtf;
}

TEST(YJIRTFReader, GroupsScopeFormattingAndOneSpaceAfterAKeywordIsConsumed) {
    // In the result, "plain " takes 0 to 5, "bold" 6 to 9, " after " 10 to 16, x is 17 and y 18.
    // Two spaces follow \b0: the first ends the keyword and the second is the one at 10. The y
    // stands after the outermost group and is still read.
    Ref<NSAttributedString> text = readRTF("{\\rtf1 plain {\\b bold\\b0  after} \\i x}\\i0 y");
    ASSERT_EQ(rtfUTF8(text), "plain bold after xy");
    RTFRunValues plain = rtfRunValuesAt(text, 0);
    EXPECT_EQ(plain.fontSize, 12.0);
    EXPECT_FALSE(plain.bold);
    EXPECT_EQ(plain.foreground, -1);
    EXPECT_EQ(plain.alignment, 0);
    EXPECT_TRUE(std::isnan(plain.tailIndent));
    EXPECT_TRUE(rtfRunValuesAt(text, 6).bold);
    EXPECT_FALSE(rtfRunValuesAt(text, 10).bold);
    EXPECT_TRUE(rtfRunValuesAt(text, 17).italic);
    EXPECT_FALSE(rtfRunValuesAt(text, 18).italic);
    // Runs of one formatting share one dictionary.
    EXPECT_EQ(text->attributesAtIndex_effectiveRange(0, nullptr), text->attributesAtIndex_effectiveRange(5, nullptr));
}

TEST(YJIRTFReader, DestinationsThatAreDroppedAndCharactersSpelledAsKeywords) {
    // Raw line breaks vanish while \par gives a line feed and \page a form feed. An unknown
    // keyword goes with the one space after it, a closing brace too many is passed over, and
    // groups left open still give their text.
    expectTexts({
        {"a{\\*\\unknown hidden {\\b nested}}b", "ab"},
        {"a{\\info{\\title T}{\\author A}}b", "ab"},
        {"a{\\header x}{\\footnote y}{\\stylesheet{\\s0 Normal;}}b", "ab"},
        {"a\r\nb\\par c\\page d", "ab\nc\fd"},
        {"\\{\\}\\\\", "{}\\"},
        {"a\\tab b\\line c\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\~z",
         "a\tb\nc\u2014\u2013\u2018\u2019\u201C\u201D\u2022\u00A0z"},
        {"unknown \\keyword and \\zz9 kept", "unknown and kept"},
        {"a}}b", "ab"},
        {"{{{a", "a"},
    });
    // Formatting inside a dropped group does not reach the text after it.
    Ref<NSAttributedString> text = readRTF("{\\*\\x \\b}a");
    EXPECT_FALSE(rtfRunValuesAt(text, 0).bold);
}

TEST(YJIRTFReader, ColourTableWithItsPlaceholderClampsAndLookupsOutside) {
    // The semicolon right after \colortbl makes row 0, which stands for no colour. In row 2, red
    // 300 becomes 255 and green -5 becomes 0, giving 0xFF0007. Numbers outside the table, 9, -1
    // and 2147483647, give no colour either.
    Ref<NSAttributedString> text = readRTF(
        "{\\colortbl;\\red255\\green0\\blue0;\\red300\\green-5\\blue7;\\red0\\green0\\blue0;}"
        "\\cf1 a\\cf2 b\\cf3 c\\cf0 d\\cf9 e\\cf-1 f\\cb1 g\\cb2147483647 h");
    ASSERT_EQ(rtfUTF8(text), "abcdefgh");
    // One row per character from a to h: the foreground, then the background. The foreground set
    // by \cf-1 is still in force for g and h.
    int expected[][2] = {{0xFF0000, -1}, {0xFF0007, -1}, {0x000000, -1}, {-1, -1},
                         {-1, -1},       {-1, -1},       {-1, 0xFF0000}, {-1, -1}};
    for (NSUInteger i = 0; i < 8; ++i) {
        RTFRunValues values = rtfRunValuesAt(text, i);
        EXPECT_EQ(values.foreground, expected[i][0]) << i;
        EXPECT_EQ(values.background, expected[i][1]) << i;
    }
}

TEST(YJIRTFReader, FontTablesFlatOrGroupedAndKeptByNumber) {
    // The same fonts, once straight in the table and once in a group each, must give the same
    // entries.
    for (const char* rtf : {"{\\fonttbl\\f0\\fcharset0 Times;\\f1\\fcharset128 Mincho;}",
                            "{\\fonttbl{\\f0\\fcharset0 Times;}{\\f1\\fcharset128 Mincho;}}"}) {
        auto reader = make<YJIRTFReader>(rtfTestString(rtf));
        EXPECT_EQ(reader->_fontNameAtIndex(0)->UTF8String(), "Times") << rtf;
        EXPECT_EQ(reader->_fontNameAtIndex(1)->UTF8String(), "Mincho") << rtf;
        // 1280 is Windows Latin 1 and 2561 is Shift JIS, in CoreFoundation's numbering.
        EXPECT_EQ(reader->_fontEncodingAtIndex(0), 1280u) << rtf;
        EXPECT_EQ(reader->_fontEncodingAtIndex(1), 2561u) << rtf;
        // Number 3 is not in the table and gets the fallback font and code page.
        EXPECT_EQ(reader->_fontNameAtIndex(3)->UTF8String(), "Helvetica") << rtf;
        EXPECT_EQ(reader->_fontEncodingAtIndex(3), 1280u) << rtf;
    }
    // A huge font number is one entry, not a table padded up to it.
    auto reader = make<YJIRTFReader>(rtfTestString("{\\fonttbl\\f2000000000 Far;}\\f2000000000 x"));
    EXPECT_EQ(reader->_fontNameAtIndex(2000000000)->UTF8String(), "Far");
    EXPECT_EQ(reader->_fontNameAtIndex(0)->UTF8String(), "Helvetica");
    EXPECT_EQ(rtfUTF8(reader->attributedString()), "x");
}

TEST(YJIRTFReader, ByteEscapesConvertInTheFontsCodePage) {
    // The first case has no font table, so its bytes are read as Windows Latin 1, with hex digits
    // in either case.
    expectTexts({
        {"\\'e9t\\'E9", "\u00E9t\u00E9"},
        // Shift JIS: the two bytes of one character, even across a line break.
        {"{\\fonttbl\\f1\\fcharset128 M;}\\f1 \\'82\\'a0\\'82\r\n\\'a2", "\u3042\u3044"},
        // A lead byte without its trail, and a byte the Greek code page leaves unassigned.
        {"{\\fonttbl\\f1\\fcharset128 M;}\\f1 \\'82x", "\uFFFDx"},
        {"{\\fonttbl\\f1\\fcharset161 G;}\\f1 \\'d2\\'e1", "\uFFFD\u03B1"},
        {"{\\fonttbl\\f1\\fcharset204 C;}\\f1 \\'c0", "\u0410"},
        // Escapes without digits add nothing; one digit is a byte of its own.
        {"a\\'zz\\'", "azz"},
        {"\\'4", "\x04"},
    });
}

TEST(YJIRTFReader, UnicodeEscapesWithTheirFallbacks) {
    expectTexts({
        {"\\u233\\'e9", "\u00E9"},
        {"\\uc0\\u233\\'e9", "\u00E9\u00E9"},
        {"\\uc2\\u233 ab c", "\u00E9 c"},
        {"\\u-3913?", "\uF0B7"},
        {"\\u8364?", "\u20AC"},
        {"\\u233\\par x", "\u00E9x"},
        {"{\\u233}x", "\u00E9x"},
        {"\\u70000?\\u-40000?", "\uFFFD\uFFFD"},
        {"\\u55357?\\u56832?", "\U0001F600"},
        {"\\u55357?x", "\uFFFDx"},
        {"\\u56832?x", "\uFFFDx"},
        {"\\u99999999999?", "\uFFFD"},
    });
}

TEST(YJIRTFReader, SizesScriptsUnderlinesAndParagraphs) {
    struct Case {
        const char* rtf;
        double fontSize;
        int superscript;
        unsigned underline;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"\\fs25 x", 12.5, 0, 0},
             {"\\super\\super x", 12, 2, 0},
             {"\\super\\super\\sub x", 12, 1, 0},
             {"\\super\\nosupersub x", 12, 0, 0},
             {"\\uld x", 12, 0, 257},
             {"\\ul x", 12, 0, 1},
             {"\\ul\\ul0 x", 12, 0, 0},
             {"\\uldb\\ulnone x", 12, 0, 0},
             {"\\ulthdashdd x", 12, 0, 0x0402},
         }) {
        RTFRunValues values = rtfRunValuesAt(readRTF(c.rtf), 0);
        EXPECT_EQ(values.fontSize, c.fontSize) << c.rtf;
        EXPECT_EQ(values.superscript, c.superscript) << c.rtf;
        EXPECT_EQ(values.underline, c.underline) << c.rtf;
    }

    // Sizes stay within 1 to 65535 points, the largest font the text engine makes.
    for (auto [rtf, size] : {std::pair{"\\fs0 ", 1.0f}, {"\\fs-8 ", 1.0f}, {"\\fs131071 ", 65535.0f},
                             {"\\fs99999999999 ", 65535.0f}})
        EXPECT_EQ(make<YJIRTFReader>(rtfTestString(rtf))->currentState()->fontSize(), size) << rtf;

    RTFRunValues indented = rtfRunValuesAt(readRTF("\\qc\\fi-100\\li400\\ri720 x"), 0);
    EXPECT_EQ(indented.alignment, 2);
    EXPECT_FLOAT_EQ(indented.firstLineHeadIndent, 15);
    EXPECT_FLOAT_EQ(indented.headIndent, 20);
    EXPECT_FLOAT_EQ(indented.tailIndent, 396);
    RTFRunValues reset = rtfRunValuesAt(readRTF("\\qr\\ri720\\pard x"), 0);
    EXPECT_EQ(reset.alignment, 0);
    EXPECT_TRUE(std::isnan(reset.tailIndent));
    // Indents stay within a thousand points either way.
    RTFRunValues far = rtfRunValuesAt(readRTF("\\li99999999999\\fi-99999999999\\ri-5000000 x"), 0);
    // The indents are clamped to 20000 twips before they are combined: the first line is 20000 -
    // 20000 = 0, and the tail is (8640 + 20000) / 20 = 1432 points.
    EXPECT_FLOAT_EQ(far.headIndent, 1000);
    EXPECT_FLOAT_EQ(far.firstLineHeadIndent, 0);
    EXPECT_FLOAT_EQ(far.tailIndent, 1432);
}

TEST(YJIRTFReader, BinaryDataCannotOpenOrCloseGroups) {
    // The count covers the characters after the keyword's space: \bin4 takes "}}{{", and the brace
    // after them closes the picture. A count past the end takes what is left, and a negative one
    // takes nothing.
    expectTexts({
        {"a{\\pict\\bin4 }}{{}b", "ab"},
        {"a{\\*\\objdata\\bin2 {{}b", "ab"},
        {"a\\bin99 }}", "a"},
        {"a\\bin-5 b", "ab"},
    });
}

TEST(YJIRTFReader, DeepNestingEndsTheParseWithNothing) {
    // The groups are left open on purpose: the depth reached is what counts, and one more brace
    // turns the result into null.
    std::string allowed = std::string(YJIRTFReader::kMaximumGroupDepth, '{') + "x";
    EXPECT_EQ(rtfUTF8(readRTF(allowed)), "x");
    EXPECT_EQ(readRTF("{" + allowed), nullptr);
    // Table keywords that start reads of their own, in one group, nest just as deeply.
    std::string tables = "{";
    // If the depth limit is raised, this count must stay above it, or the parse would no longer
    // give up.
    for (int i = 0; i < 2000; ++i)
        tables += "\\colortbl";
    EXPECT_EQ(readRTF(tables), nullptr);
    // One closing brace ends both table reads, and the text after it goes to the output again.
    std::string closed = "{\\colortbl\\colortbl;}after";
    EXPECT_EQ(rtfUTF8(readRTF(closed)), "after");
}

}  // namespace
