// Outside measures of what the text interface answers: HarfBuzz's own shaper for glyphs and
// advances, fontTools for the font files' tables, and ICU's bidirectional algorithm for the
// visual order of mixed-direction lines.
#include <gtest/gtest.h>
#include <unicode/ubidi.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "platform/CoreText/CoreText.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/TextEngine/TestSupport/UTF8Offsets.h"

namespace {

using vorn_test::commandOutput;
using vorn_test::utf16IndexOfByte;

Ref<NSAttributedString> attributedText(const std::u16string& characters, CTFont* font) {
    return make<NSAttributedString>(NSString::stringWithUTF16(characters).get(),
                                    NSDictionary::dictionaryWithObject_forKey(font, kCTFontAttributeName).get());
}

// One glyph taken out of its run; x is measured from the start of the line, not of the run, and
// index is a UTF-16 position in the string.
struct Glyph {
    CGGlyph glyph;
    CFIndex index;
    CGFloat x, advance;
    bool rightToLeft;
};

// Walks the runs in the order the line gives them, left to right on screen, so the result is in
// visual order even where the string indexes go backwards.
std::vector<Glyph> shapedGlyphs(CTLine* line) {
    std::vector<Glyph> glyphs;
    NSArray* runs = CTLineGetGlyphRuns(line);
    for (NSUInteger r = 0; r < runs->count(); ++r) {
        auto* run = static_cast<CTRun*>(runs->objectAtIndex(r));
        for (CFIndex i = 0; i < CTRunGetGlyphCount(run); ++i)
            glyphs.push_back({CTRunGetGlyphsPtr(run)[i], CTRunGetStringIndicesPtr(run)[i], CTRunGetPositionsPtr(run)[i].x,
                              CTRunGetAdvancesPtr(run)[i].width, bool(CTRunGetStatus(run) & kCTRunStatusRightToLeft)});
    }
    return glyphs;
}

// Checks glyph ids, string indexes and advances against hb-shape run on the very file the font
// came from. The text has f-sequences that may form ligatures, a two-byte letter and a character
// outside the basic plane, so glyph, byte and UTF-16 counts can drift apart.
TEST(CoreText_Integration, RunGlyphsAndPositionsMatchHarfBuzzForTheSameFontFile) {
    const CGFloat size = 48;
    Ref<CTFont> font = CTFontCreateWithName(NS("DejaVu Sans"), size, nullptr);
    const std::u16string characters = u"Affine caf\u00e9 \U0001D538 office!";
    Ref<CTLine> line = CTLineCreateWithAttributedString(attributedText(characters, font.get()).get());
    std::vector<Glyph> ours = shapedGlyphs(line.get());

    vorn_test::TemporaryFolder folder("coretext-hb");
    std::string utf8 = NSString::stringWithUTF16(characters)->UTF8String();
    std::ofstream(folder.path("text.txt")) << utf8;
    // hb-shape answers in font units, with clusters as UTF-8 byte offsets.
    std::string shaped = commandOutput("hb-shape --no-glyph-names --utf8-clusters --text-file=" + folder.path("text.txt") +
                                       " " + font->face()->filePath());
    // Captures glyph id, cluster, an optional offset and the x advance: "36=0+1401" gives 36, 0,
    // nothing and 1401. The offset has a group of its own, so the advance is group 4.
    std::regex glyph(R"((\d+)=(\d+)(@-?\d+,-?\d+)?\+(-?\d+))");
    std::vector<std::smatch> theirs(std::sregex_iterator(shaped.begin(), shaped.end(), glyph), std::sregex_iterator());
    // Stops here on a mismatch, since the loop pairs glyphs by position and could index past the
    // shorter list.
    ASSERT_EQ(ours.size(), theirs.size()) << shaped;
    SCOPED_TRACE(shaped);
    // Points for each font unit: 48 / 2048, about 0.0234, for a font of 2048 units per em.
    const CGFloat scale = size / CTFontGetUnitsPerEm(font.get());
    // The pen adds up our own advances, so the half unit of rounding allowed for each advance does
    // not build up in the positions.
    CGFloat pen = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ours[i].glyph, std::stoul(theirs[i][1]));
        // The letter é takes two UTF-8 bytes but one UTF-16 unit, and U+1D538 four bytes but two
        // units, so the space after the latter is at byte 17 and index 14.
        EXPECT_EQ(ours[i].index, CFIndex(utf16IndexOfByte(utf8, std::stoul(theirs[i][2]))));
        EXPECT_NEAR(ours[i].advance, std::stod(theirs[i][4]) * scale, 0.5 * scale);
        EXPECT_NEAR(ours[i].x, pen, 1e-6);
        pen += ours[i].advance;
    }
}

TEST(CoreText_Integration, FontTablesAreTheFilesBytesAndGiveTheSuperscriptMetrics) {
    // fontTools reads each file's tables by itself.
    const char* script = R"(
import sys
sys.path.append('/usr/lib/python3/dist-packages')
from fontTools.ttLib import TTFont
for path in sys.argv[1:]:
    font = TTFont(path)
    os2 = font['OS/2']
    print(path, font.reader['head'].hex(), font.reader['OS/2'].hex(), font['head'].unitsPerEm,
          os2.ySubscriptXSize, os2.ySubscriptYSize, os2.ySubscriptXOffset, os2.ySubscriptYOffset,
          os2.ySuperscriptXSize, os2.ySuperscriptYSize, os2.ySuperscriptXOffset, os2.ySuperscriptYOffset)
)";
    std::vector<Ref<CTFont>> fonts;
    std::string paths;
    for (const char* name : {"Helvetica", "Helvetica-Bold", "HoeflerText-Italic", "Courier", "DejaVu Sans"}) {
        fonts.push_back(CTFontCreateWithName(NSString::stringWithUTF8String(name).get(), 12, nullptr));
        paths += " " + fonts.back()->face()->filePath();
    }
    vorn_test::TemporaryFolder folder("coretext-fonttools");
    std::ofstream(folder.path("tables.py")) << script;
    std::istringstream lines(commandOutput("/usr/bin/python3 " + folder.path("tables.py") + paths));
    std::map<std::string, std::vector<std::string>> byPath;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;)
            fields.push_back(word);
        // The fields are the path, the two tables in hex, the units per em and, at 4 to 11, the
        // eight script metrics. Keying by path lets names that resolve to the same file share an
        // entry.
        byPath[fields.at(0)] = fields;
    }
    auto hex = [](NSData* data) {
        std::string out;
        for (NSUInteger i = 0; data && i < data->length(); ++i) {
            // Two lower-case digits for a byte, as Python's hex() prints them, and the terminating
            // zero.
            char pair[3];
            snprintf(pair, sizeof pair, "%02x", data->bytes()[i]);
            out += pair;
        }
        return out;
    };
    for (const Ref<CTFont>& font : fonts) {
        SCOPED_TRACE(font->face()->filePath());
        const std::vector<std::string>& theirs = byPath.at(font->face()->filePath());
        Ref<NSData> head = CTFontCopyTable(font.get(), kCTFontTableHead, kCTFontTableOptionNoOptions);
        Ref<NSData> os2 = CTFontCopyTable(font.get(), kCTFontTableOS2, kCTFontTableOptionNoOptions);
        EXPECT_EQ(hex(head.get()), theirs[1]);
        EXPECT_EQ(hex(os2.get()), theirs[2]);
        EXPECT_FALSE(CTFontCopyTable(font.get(), kCTFontTableBhed, kCTFontTableOptionNoOptions)) << "no such table";
        // Read as the superscript geometry reads them: units per em at byte 18 of 'head', eight
        // signed fields from byte 10 of 'OS/2'.
        auto field = [](NSData* data, size_t at) {
            // Joins the big-endian pair, then goes through int16_t to regain the sign: FF 38 is
            // 65336 unsigned and -200 as a field.
            return int(int16_t(uint16_t(data->bytes()[at] << 8 | data->bytes()[at + 1])));
        };
        EXPECT_EQ(field(head.get(), 18), std::stoi(theirs[3]));
        EXPECT_EQ(unsigned(std::stoi(theirs[3])), CTFontGetUnitsPerEm(font.get()));
        // Field i lies at byte 10 + 2i and is printed as field 4 + i: ySuperscriptXSize, i = 4, is
        // at byte 18 and index 8.
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(field(os2.get(), 10 + 2 * i), std::stoi(theirs[4 + i])) << "field at " << 10 + 2 * i;
    }
}

// The string indexes of a line's characters in the order ICU's bidirectional algorithm shows
// them, and each character's direction.
std::pair<std::vector<CFIndex>, std::vector<bool>> visualOrder(const std::u16string& characters, UBiDiLevel paragraph) {
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(characters.data()), int32_t(characters.size()), paragraph, nullptr,
                  &status);
    EXPECT_TRUE(U_SUCCESS(status));
    std::vector<CFIndex> order;
    // Indexed by string position, unlike order, which is indexed by place on screen.
    std::vector<bool> rightToLeft(characters.size());
    for (int32_t run = 0, count = ubidi_countRuns(bidi, &status); run < count; ++run) {
        int32_t start, length;
        bool backward = ubidi_getVisualRun(bidi, run, &start, &length) == UBIDI_RTL;
        for (int32_t i = 0; i < length; ++i) {
            // A right-to-left run is shown from its last character: start 4 and length 3 give 6,
            // 5, 4.
            CFIndex index = backward ? start + length - 1 - i : start + i;
            order.push_back(index);
            rightToLeft[size_t(index)] = backward;
        }
    }
    ubidi_close(bidi);
    return {order, rightToLeft};
}

TEST(CoreText_Integration, MixedDirectionLinesFollowTheBidiAlgorithm) {
    Ref<CTFont> font = CTFontCreateWithName(NS("DejaVu Sans"), 20, nullptr);
    const struct {
        std::u16string text;
        CTWritingDirection direction;
        // The same base direction in ICU's terms: 1 is right-to-left, and UBIDI_DEFAULT_LTR takes
        // the first strong character's direction, or left-to-right without one.
        UBiDiLevel level;
    } cases[] = {
        {u"abc \u05D0\u05D1\u05D2 def", kCTWritingDirectionNatural, UBIDI_DEFAULT_LTR},
        {u"\u05D0\u05D1 12 \u05D2\u05D3 xy \u05D4", kCTWritingDirectionNatural, UBIDI_DEFAULT_LTR},
        {u"one \u05D0\u05D1\u05D2 two", kCTWritingDirectionRightToLeft, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(NSString::stringWithUTF16(c.text)->UTF8String()));
        Ref<NSMutableAttributedString> string = make<NSMutableAttributedString>(attributedText(c.text, font.get()).get());
        CTWritingDirection direction = c.direction;
        CTParagraphStyleSetting setting{kCTParagraphStyleSpecifierBaseWritingDirection, 1, &direction};
        // Setting attributes replaces the old ones, so the style is added to a copy of the
        // dictionary that still holds the font.
        Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionaryWithDictionary(
            string->attributesAtIndex_effectiveRange(0, nullptr));
        attributes->setObject_forKey(CTParagraphStyleCreate(&setting, 1).get(), kCTParagraphStyleAttributeName);
        string->setAttributes_range(attributes.get(), NSMakeRange(0, string->length()));
        Ref<CTLine> line = CTLineCreateWithAttributedString(string.get());
        // In the last case the right-to-left base puts "two" leftmost, so the expected order is 8,
        // 9, 10, 7, 6, 5, 4, 3, 0, 1, 2.
        const auto visual = visualOrder(c.text, c.level);
        const std::vector<CFIndex>& order = visual.first;
        const std::vector<bool>& rightToLeft = visual.second;

        std::vector<Glyph> glyphs = shapedGlyphs(line.get());
        std::vector<CFIndex> shown;
        for (const Glyph& glyph : glyphs) {
            shown.push_back(glyph.index);
            EXPECT_EQ(glyph.rightToLeft, rightToLeft[size_t(glyph.index)]) << glyph.index;
        }
        // This can hold only while each character has exactly one glyph, so the texts must avoid
        // ligatures and combining marks.
        EXPECT_EQ(shown, order);

        // The caret before each character stands on that character's leading edge (its right
        // for right-to-left), after the one before on that one's trailing edge.
        std::map<CFIndex, const Glyph*> byIndex;
        for (const Glyph& glyph : glyphs)
            byIndex[glyph.index] = &glyph;
        // For a right-to-left glyph at x 40 with advance 10 the leading edge is 50 and the
        // trailing edge 40.
        auto leadingEdge = [&](CFIndex i) { return rightToLeft[size_t(i)] ? byIndex[i]->x + byIndex[i]->advance : byIndex[i]->x; };
        auto trailingEdge = [&](CFIndex i) { return rightToLeft[size_t(i)] ? byIndex[i]->x : byIndex[i]->x + byIndex[i]->advance; };
        for (CFIndex i = 1; i < CFIndex(c.text.size()); ++i) {
            CGFloat secondary;
            CGFloat primary = CTLineGetOffsetForStringIndex(line.get(), i, &secondary);
            EXPECT_NEAR(primary, leadingEdge(i), 1e-9) << i;
            EXPECT_NEAR(secondary, trailingEdge(i - 1), 1e-9) << i;
            // Between two characters of the same direction the edges meet, so both carets
            // coincide; where the direction changes they may stand apart.
            if (rightToLeft[size_t(i)] == rightToLeft[size_t(i - 1)])
                EXPECT_NEAR(primary, secondary, 1e-9) << i;
            // A point just inside the leading edge finds the caret before that character.
            CGFloat inside = rightToLeft[size_t(i)] ? primary - 0.2 : primary + 0.2;
            EXPECT_EQ(CTLineGetStringIndexForPosition(line.get(), CGPointMake(inside, 0)), i);
        }
    }
}

}  // namespace
