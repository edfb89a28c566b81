// HarfBuzz's own shaper (hb-shape) and Pango's own viewer (pango-view) on the same font file and
// font configuration, as independent measures of what the engine lays out.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/TextEngine/FontFace.h"
#include "platform/TextEngine/ParagraphLayout.h"
#include "platform/TextEngine/TestSupport/UTF8Offsets.h"

namespace {

using namespace vorn_text;
using vorn_test::commandOutput;
using vorn_test::utf16IndexOfByte;

const std::string FontsConf = std::string(VORNIX_SOURCE_DIR) + "/platform/TextEngine/fonts.conf";

// Inside single quotes the shell takes each character as it stands, except the quote itself, so
// that one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Encodes the UTF-8 the outside tools read, by hand rather than with the engine's own
// UTF16IndexMap, so the measure stays independent. The text must be well formed: a high surrogate
// is joined with whatever unit follows it.
std::string utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // U+1F0A1 is stored as D83C DCA1: 0x10000 + (0x3C << 10) + 0xA1. The increment steps over
        // the low half, so the loop does not encode it a second time.
        if (c >= 0xD800 && c < 0xDC00)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The shift binds tighter than the or: U+00E9 gives C0 | 3 = C3, then 80 | 29 = A9.
            out += char(0xC0 | c >> 6), out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12), out += char(0x80 | (c >> 6 & 0x3F)), out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18), out += char(0x80 | (c >> 12 & 0x3F)), out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Shapes one unwrapped line with the engine and hands hb-shape the very file the font resolved to,
// so a difference comes from shaping or index mapping and not from the choice of font.
TEST(TextEngine_Integration, AdvancesAndClustersMatchHarfBuzzForTheSameFontFile) {
    const double size = 64;
    Font font = FontFace::family("DejaVu Sans", false, false, size);
    // Characters of one, two and four UTF-8 bytes make the two ways of counting drift apart: the
    // space after U+1F0A1 is at UTF-16 index 9 but byte 11.
    std::u16string text = u"Affine \U0001F0A1 caf\u00e9 \U0001D538!";
    std::vector<LayoutGlyph> ours = ParagraphLayout(StyledText::plain(text, font), {}).glyphs(0);

    // hb-shape answers in font units, with clusters as UTF-8 byte offsets.
    std::string shaped = commandOutput("hb-shape --no-glyph-names --utf8-clusters " + shellQuoted(font->filePath()) + " " + shellQuoted(utf8(text)));
    // An entry such as 36=0+1401 reads as glyph 36, cluster 0, advance 1401. An entry with an
    // offset, written between cluster and advance, does not match and would show up as a differing
    // count.
    std::regex glyph(R"((\d+)=(\d+)\+(-?\d+))");
    // The matches hold iterators into the output string, which therefore has to outlive them
    // unchanged.
    std::vector<std::smatch> theirs(std::sregex_iterator(shaped.begin(), shaped.end(), glyph), std::sregex_iterator());
    std::string listed;
    for (const LayoutGlyph& g : ours)
        listed += std::to_string(g.glyph) + "=" + std::to_string(g.cluster) + " ";
    // Fatal on a mismatch, because the loop below indexes both lists with one counter.
    ASSERT_EQ(ours.size(), theirs.size()) << shaped;
    SCOPED_TRACE(shaped + " ours: " + listed);
    const double upem = 2048;  // DejaVu Sans
    for (size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ours[i].glyph, std::stoul(theirs[i][1]));
        EXPECT_EQ(ours[i].cluster, utf16IndexOfByte(utf8(text), std::stoul(theirs[i][2])));
        // Our advance is in points at size 64, so 2048 / 64 = 32 font units make a point, and the
        // tolerance of half a unit is 1/64 of a point.
        EXPECT_NEAR(ours[i].advance * upem / size, std::stod(theirs[i][3]), 0.5);
    }
}

// Prints each line's first UTF-16 index and its width without trailing white space.
const char* const LinesScript = R"PY(
import json, sys
layout = json.load(open(sys.argv[1]))
text = layout['text']
for line in layout['output']['lines']:
    start = len(text.encode('utf-8')[:line['start-index']].decode('utf-8').encode('utf-16-le')) // 2
    glyphs = []
    for run in line['runs']:
        run_bytes = run['text'].encode('utf-8')
        for g in run['glyphs']:
            glyphs.append((g['width'], run_bytes[g['log-cluster']:g['log-cluster'] + 1]))
    while glyphs and glyphs[-1][1].isspace():
        glyphs.pop()
    print(start, sum(w for w, _ in glyphs) / 1024)
)PY";

// Wraps the same text at the same width in both engines over one font configuration, then compares
// where each line starts and how wide it is. The script turns Pango's byte indexes into UTF-16
// ones and drops trailing white space, as LayoutLine counts them.
TEST(TextEngine_Integration, LineBreaksAndWidthsMatchPangoViewForTheSameWidthAndWrap) {
    vorn_test::TemporaryFolder folder("pango-view");
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before Python opens it.
    std::ofstream(folder.path("lines.py")) << LinesScript;
    struct Case {
        const char* font;
        double width;
        const char* wrap;
        LineBreakMode mode;
    };
    // The word-char mode breaks inside a word only when the word alone is too wide for a line.
    const Case cases[] = {
        {"Helvetica", 120, "word-char", LineBreakMode::WordWrap},
        {"Helvetica-Bold", 80, "word-char", LineBreakMode::WordWrap},
        {"HoeflerText-Italic", 200, "word-char", LineBreakMode::WordWrap},
        {"Helvetica", 50, "char", LineBreakMode::CharacterWrap},
    };
    std::u16string text = u"Review the pending projects before Friday, then file the expense reports "
                          u"and call back the caf\u00e9 about Saturday\u2019s booking.";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.font << " at " << c.width);
        Font font = FontFace::named(c.font, 15);
        LayoutOptions options;
        options.width = c.width;
        options.lineBreakMode = c.mode;
        ParagraphLayout ours(StyledText::plain(text, font), options);

        // Pango is given the resolved family and style in words, since it does not parse platform
        // names: Helvetica-Bold becomes "Nimbus Sans Bold 15px". The px size matches the 15 asked
        // of the engine.
        std::string description = font->resolvedFamily() + (font->isBold() ? " Bold" : "") +
                                  (font->isItalic() ? " Italic" : "") + " 15px";
        commandOutput("FONTCONFIG_FILE=" + shellQuoted(FontsConf) +
                      " pango-view --pixels --subpixel-positions --hint-metrics=off --hinting=none -q" +
                      " --font=" + shellQuoted(description) + " --width=" + std::to_string(static_cast<int>(c.width)) + " --wrap=" + c.wrap +
                      " --serialize-to=" + folder.path("layout.json") + " -o " + folder.path("layout.png") +
                      " -t " + shellQuoted(utf8(text)));
        std::istringstream lines(commandOutput("/usr/bin/python3 " + folder.path("lines.py") + " " + folder.path("layout.json")));
        size_t count = 0, start;
        double width;
        // Reads a start and a width for each line until the output runs out.
        while (lines >> start >> width) {
            // Stops before indexing past our lines when Pango has more of them.
            ASSERT_LT(count, ours.lines().size());
            EXPECT_EQ(ours.lines()[count].start, start) << "line " << count;
            EXPECT_NEAR(ours.lines()[count].width, width, 0.01) << "line " << count;
            ++count;
        }
        // Catches the opposite case, where we have more lines, and also output with no lines at
        // all, for which the loop never runs.
        EXPECT_EQ(count, ours.lines().size());
    }
}

}  // namespace
