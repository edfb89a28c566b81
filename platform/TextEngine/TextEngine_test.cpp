/*
 * Checks the text engine from its index map through its fonts to finished paragraphs, using public
 * calls alone. The layout tests get a face by name, wrap a string in StyledText::plain, lay it out
 * under some LayoutOptions and inspect the lines, glyphs and size that come back. Expected
 * measures are mostly relations, to the font's own metrics, to the given width or to a second
 * layout, rather than fixed numbers. The alias cases do depend on which families the font
 * configuration resolves to.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/TextEngine/FontFace.h"
#include "platform/TextEngine/ParagraphLayout.h"
#include "platform/TextEngine/UTF16IndexMap.h"

namespace {

using namespace vorn_text;

TEST(UTF16IndexMap, MapsIndexesAndOffsetsBothWaysAcrossMultiByteCharacters) {
    // a (1 byte), é (2), U+1F0A1 (4 bytes, 2 units), a lone high surrogate (as U+FFFD, 3), b.
    std::u16string text = u"a\u00e9\U0001F0A1";
    text += char16_t(0xD800);
    text += u"b";
    UTF16IndexMap map(text);
    // The literal is split before the b, which is a hex digit and would otherwise be read as part
    // of the \xBD escape.
    EXPECT_EQ(map.utf8(), "a\xC3\xA9\xF0\x9F\x82\xA1\xEF\xBF\xBD" "b");
    struct Case {
        size_t index, byte;
    };
    // Pairs that hold in both directions, up to the end of the text at {6, 11}. Index 3 is left
    // out because it lies within the surrogate pair and does not survive the round trip.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {4, 7}, {5, 10}, {6, 11}};
    for (const Case& c : cases) {
        EXPECT_EQ(map.byteOffset(c.index), c.byte) << c.index;
        EXPECT_EQ(map.utf16Index(c.byte), c.index) << c.byte;
    }
    EXPECT_EQ(map.byteOffset(3), 3u);  // inside the pair: its start
    EXPECT_EQ(map.utf16Index(5), 2u);  // inside the four bytes: their character
}

TEST(FontFace, PlatformNamesResolveThroughTheConfigurationsAliases) {
    struct Case {
        const char* name;
        const char* resolved;  // empty: no such font
        bool bold, italic;
    };
    // Family names with and without spaces and names with a style suffix all resolve. An unknown
    // family or an unknown suffix gives no font at all rather than a substitute.
    const Case cases[] = {
        {"Helvetica", "Nimbus Sans", false, false},
        {"Helvetica-Bold", "Nimbus Sans", true, false},
        {"Helvetica Neue", "Nimbus Sans", false, false},
        {"HelveticaNeue-Bold", "Nimbus Sans", true, false},
        {"HoeflerText-Italic", "Liberation Serif", false, true},
        {"DejaVu Sans", "DejaVu Sans", false, false},
        {"LiberationSans-BoldItalic", "Liberation Sans", true, true},
        {"Comic Sans", "", false, false},
        {"Helvetica-Wide", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Font font = FontFace::named(c.name, 17);
        // The expected name is empty here, so the test is that the lookup fails, and there is no
        // face to examine further.
        if (!*c.resolved) {
            EXPECT_FALSE(font);
            continue;
        }
        ASSERT_TRUE(font);
        // The face keeps the name it was asked for, while resolvedFamily tells which family really
        // draws: Helvetica against Nimbus Sans.
        EXPECT_EQ(font->fontName(), c.name);
        EXPECT_EQ(font->resolvedFamily(), c.resolved);
        EXPECT_EQ(font->isBold(), c.bold);
        EXPECT_EQ(font->isItalic(), c.italic);
    }
    // A size of zero gives no font, even for a known name.
    EXPECT_FALSE(FontFace::named("Helvetica", 0));
}

TEST(FontFace, MetricsScaleWithTheSizeAndAddUpToTheLineHeight) {
    Font small = FontFace::named("Helvetica", 10), large = FontFace::named("Helvetica", 20);
    // A reference into the small face, which has to stay alive as long as it is read.
    const FontMetrics& m = small->metrics();
    EXPECT_GT(m.ascender, m.capHeight);
    EXPECT_GT(m.capHeight, m.xHeight);
    EXPECT_GT(m.xHeight, 0);
    EXPECT_LT(m.descender, 0);
    // The descender is negative, hence the subtraction: an ascender of 8, a descender of -2 and a
    // leading of 1 make a line height of 11.
    EXPECT_NEAR(m.lineHeight, m.ascender - m.descender + m.leading, 1e-9);
    EXPECT_NEAR(large->metrics().lineHeight, 2 * m.lineHeight, 0.01);
    EXPECT_NEAR(large->metrics().capHeight, 2 * m.capHeight, 1e-9);
    // One line of text is one line height tall.
    ParagraphLayout line(StyledText::plain(u"Hxg", small), {});
    EXPECT_NEAR(line.size().height, m.lineHeight, 0.01);
    // The first baseline lies one ascender below the top of the box, so the leading goes under the
    // line and not above it.
    EXPECT_NEAR(line.lines()[0].baseline, m.ascender, 0.01);

    std::vector<std::string> families = familyNames();
    EXPECT_NE(std::find(families.begin(), families.end(), "Helvetica Neue"), families.end());
    // Listed once: not again as the spelling without spaces that font names use.
    EXPECT_EQ(std::find(families.begin(), families.end(), "HelveticaNeue"), families.end());
    std::vector<std::string> faces = fontNamesForFamily("Helvetica");
    // The order counts too: regular, italic, bold, bold italic.
    EXPECT_EQ(faces, (std::vector<std::string>{"Helvetica", "Helvetica-Italic", "Helvetica-Bold", "Helvetica-BoldItalic"}));
}

// A label starts with the system font before its own is set: the face its predecessor let go is
// still there for the next one, and faces made later do not push out one in use.
TEST(FontFace, AFaceLetGoIsKeptForTheNextToAskAndOneInUseIsShared) {
    // The only Font returned here dies with this statement, so the weak pointer stays valid only
    // if the engine itself holds on to the face. No other test in these checks asks for size 17.5.
    std::weak_ptr<const FontFace> released = FontFace::family("Helvetica", false, false, 17.5);
    EXPECT_FALSE(released.expired());
    // Compares identity, not likeness: the second request has to return the very same object.
    EXPECT_EQ(FontFace::family("Helvetica", false, false, 17.5), released.lock());

    Font held = FontFace::named("Helvetica-Bold", 9.5);
    // Forty further faces, none of them bold or of size 9.5, to crowd out whatever the engine
    // keeps for reuse.
    for (int size = 1; size <= 40; ++size)
        (void)FontFace::named("Helvetica", size);
    // A second face for the same name and size would compare unequal, as the pointers would
    // differ.
    EXPECT_EQ(FontFace::named("Helvetica-Bold", 9.5), held);
}

std::u16string textOf(const std::u16string& text, const LayoutLine& line) { return text.substr(line.start, line.length); }

// Lays the same sentence out four times: without a height limit as the reference, at two lines
// with an ellipsis, at two lines with the rest dropped, and at a height too small for one line.
TEST(ParagraphLayout, WrapsAtWordsWithinTheWidthAndKeepsTheLinesThatFit) {
    Font font = FontFace::named("Helvetica", 17);
    std::u16string text = u"The quick brown fox jumps over the lazy dog";
    LayoutOptions options;
    options.width = 100;
    ParagraphLayout all(StyledText::plain(text, font), options);
    // More than two lines are needed, or the two-line layouts below would have nothing to leave
    // out.
    ASSERT_GT(all.lines().size(), 2u);
    size_t covered = 0;
    for (const LayoutLine& line : all.lines()) {
        // Lines follow each other without gap or overlap, each starting where the one before it
        // ended. The space at a break belongs to the earlier line's range, though not to its
        // width.
        EXPECT_EQ(line.start, covered);
        EXPECT_LE(line.width, 100);
        // Every line but the last ends after a space: no word is split.
        if (line.start + line.length < text.size())
            EXPECT_EQ(text[line.start + line.length - 1], u' ');
        covered += line.length;
    }
    EXPECT_EQ(covered, text.size());
    EXPECT_FALSE(all.isTruncated());

    // Two lines' height: the second line ends with an ellipsis standing for the rest.
    options.height = 2 * font->metrics().lineHeight + 1;
    options.lineBreakMode = LineBreakMode::TruncateTail;
    ParagraphLayout two(StyledText::plain(text, font), options);
    ASSERT_EQ(two.lines().size(), 2u);
    EXPECT_TRUE(two.isTruncated());
    EXPECT_TRUE(two.lines()[1].truncated);
    // The truncated line's range runs to the end of the text, covering the words its ellipsis
    // replaces and not just those still visible.
    EXPECT_EQ(two.lines()[1].start + two.lines()[1].length, text.size());
    EXPECT_LE(two.lines()[1].width, 100);
    EXPECT_NEAR(two.size().height, 2 * font->metrics().lineHeight, 0.01);

    // Without truncation the lines past the height are simply dropped.
    options.lineBreakMode = LineBreakMode::WordWrap;
    ParagraphLayout dropped(StyledText::plain(text, font), options);
    // The second line matches the unlimited layout's, so dropping lines does not change how the
    // kept ones break.
    EXPECT_EQ(textOf(text, dropped.lines()[1]), textOf(text, all.lines()[1]));
    EXPECT_TRUE(dropped.isTruncated());

    // A height below one line still shows the first.
    options.height = 1;
    EXPECT_EQ(ParagraphLayout(StyledText::plain(text, font), options).lines().size(), 1u);
}

// The word has no space to break at, so a second line can only come from a break between its
// characters.
TEST(ParagraphLayout, CharacterWrapBreaksInsideWords) {
    Font font = FontFace::named("Helvetica", 17);
    LayoutOptions options;
    options.width = 60;
    options.lineBreakMode = LineBreakMode::CharacterWrap;
    ParagraphLayout layout(StyledText::plain(u"Incomprehensibilities", font), options);
    ASSERT_GT(layout.lines().size(), 1u);
    for (const LayoutLine& line : layout.lines())
        EXPECT_LE(line.width, 60);
}

// Each mode is judged by where the ellipsis glyph stands: text before it means the start was kept,
// text after it means the end was.
TEST(ParagraphLayout, OneLineTruncatesWhereTheModeSays) {
    Font font = FontFace::named("Helvetica", 17);
    std::u16string text = u"Alpha Beta Gamma Delta Epsilon";
    struct Case {
        LineBreakMode mode;
        bool keepsStart, keepsEnd;
    };
    const Case cases[] = {{LineBreakMode::TruncateTail, true, false},
                          {LineBreakMode::TruncateHead, false, true},
                          {LineBreakMode::TruncateMiddle, true, true},
                          {LineBreakMode::Clip, true, false}};
    // No width is set, so this gives natural measures: the ellipsis glyph just below and the
    // reference width at the end.
    LayoutOptions natural;
    natural.singleLine = true;
    // Glyph numbers differ from font to font, so the number is taken from this face by shaping a
    // lone ellipsis.
    uint32_t ellipsis = ParagraphLayout(StyledText::plain(u"\u2026", font), natural).glyphs(0)[0].glyph;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        LayoutOptions options;
        options.singleLine = true;
        options.width = 120;
        options.lineBreakMode = c.mode;
        ParagraphLayout layout(StyledText::plain(text, font), options);
        ASSERT_EQ(layout.lines().size(), 1u);
        // Holds for Clip as well: its glyphs are all kept, yet the reported width does not exceed
        // the limit.
        EXPECT_LE(layout.size().width, 120);
        std::vector<LayoutGlyph> glyphs = layout.glyphs(0);
        if (c.mode == LineBreakMode::Clip) {
            EXPECT_EQ(glyphs.size(), text.size());  // all there, cut at the edge when drawn
            continue;
        }
        EXPECT_TRUE(layout.isTruncated());
        auto at = std::find_if(glyphs.begin(), glyphs.end(), [&](const LayoutGlyph& g) { return g.glyph == ellipsis; });
        // Fatal, as the checks below step on from this position.
        ASSERT_NE(at, glyphs.end());
        EXPECT_EQ(at != glyphs.begin(), c.keepsStart);
        EXPECT_EQ(at != glyphs.end() - 1, c.keepsEnd);
        EXPECT_EQ(std::count_if(at + 1, glyphs.end(), [&](const LayoutGlyph& g) { return g.glyph == ellipsis; }), 0);
        // Clusters refer to the full text even after the middle or head was cut, so the last glyph
        // shows index 29 of the 30 units.
        if (c.keepsEnd)
            EXPECT_EQ(glyphs.back().cluster, text.size() - 1);
    }
    // Text that fits is left whole, and line breaks count as spaces.
    LayoutOptions wide;
    wide.singleLine = true;
    wide.width = 1000;
    wide.lineBreakMode = LineBreakMode::TruncateTail;
    ParagraphLayout whole(StyledText::plain(u"Alpha\nBeta", font), wide);
    EXPECT_FALSE(whole.isTruncated());
    EXPECT_EQ(whole.lines().size(), 1u);
    // The line break takes exactly the width of a space.
    EXPECT_NEAR(whole.size().width, ParagraphLayout(StyledText::plain(u"Alpha Beta", font), natural).size().width, 1e-9);
}

// Covers the placing of a line in a wider box, then the search for a font scale that makes a long
// heading fit.
TEST(ParagraphLayout, AlignsLinesInTheWidthAndShrinksToFit) {
    Font font = FontFace::named("Helvetica", 20);
    LayoutOptions options;
    options.width = 300;
    options.alignment = Alignment::Center;
    ParagraphLayout centred(StyledText::plain(u"Middle", font), options);
    const LayoutLine& line = centred.lines()[0];
    EXPECT_NEAR(line.x, (300 - line.width) / 2, 1e-9);
    options.alignment = Alignment::Right;
    EXPECT_NEAR(ParagraphLayout(StyledText::plain(u"Middle", font), options).lines()[0].x, 300 - line.width, 1e-9);

    StyledText text = StyledText::plain(u"A heading too wide for its place", font);
    CGFloat scale = fittingScale(text, 200, 0.25);
    EXPECT_LT(scale, 1);
    LayoutOptions oneLine;
    oneLine.singleLine = true;
    // The two checks bracket the answer: the text fits at the scale found and no longer fits when
    // 2% larger, so a scale that is needlessly small fails too. No width is set, so the natural
    // width is measured.
    EXPECT_LE(ParagraphLayout(text.scaled(scale), oneLine).size().width, 200);
    EXPECT_GT(ParagraphLayout(text.scaled(scale * 1.02), oneLine).size().width, 200);
    // Too narrow even at the minimum, so the minimum comes back although the text does not fit.
    EXPECT_EQ(fittingScale(text, 20, 0.5), 0.5);
    // Ample room gives 1: text is never enlarged to fill the width.
    EXPECT_EQ(fittingScale(text, 2000, 0.5), 1);
}

TEST(ParagraphLayout, ClustersCountUTF16UnitsAndEmptyTextTakesNoRoom) {
    Font font = FontFace::named("DejaVu Sans", 12);
    // The first character takes units 0 and 1, so the clusters are 0, 2 and 3 rather than 0, 1 and
    // 2.
    std::u16string text = u"\U0001F0A1x\u00e9";
    std::vector<LayoutGlyph> glyphs = ParagraphLayout(StyledText::plain(text, font), {}).glyphs(0);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].cluster, 0u);
    EXPECT_EQ(glyphs[1].cluster, 2u);
    EXPECT_EQ(glyphs[2].cluster, 3u);
    // A glyph's x is the sum of the advances before it.
    EXPECT_NEAR(glyphs[2].x, glyphs[0].advance + glyphs[1].advance, 1e-9);

    // The text still has one run of length zero, with a font, but that run produces no line.
    ParagraphLayout empty(StyledText::plain(u"", font), {});
    EXPECT_TRUE(empty.lines().empty());
    EXPECT_EQ(empty.size().height, 0);
}

}  // namespace
