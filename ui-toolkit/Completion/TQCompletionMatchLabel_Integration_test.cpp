// The completion label's underlines read back from its drawing, placed by HarfBuzz's own shaper
// (hb-shape on the same font file and text) rather than by our text interface: the characters
// found underlined are exactly the match's character positions. And a string too wide for the
// label is cut with "…" to the ink that Pango's own viewer (pango-view) draws for the same
// text, font and width.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-toolkit/Completion/TestSupport/UnderlineReading.h"

namespace {

// The middle of each glyph's advance, in points from the line's start; the texts are ASCII
// without ligatures in this font, so glyphs and characters go one to one.
std::vector<CGFloat> shapedMiddles(const std::string& text, vorn_test::TemporaryFolder& folder) {
    Ref<CTFont> font = TQCompletionMatchLabel::newCTFontWithUIFont(nullptr);
    std::ofstream(folder.path("text.txt")) << text;
    const std::string shaped = vorn_test::commandOutput("hb-shape --no-glyph-names --utf8-clusters --text-file=" +
                                                        folder.path("text.txt") + " " + font->face()->filePath());
    const std::regex glyph(R"((\d+)=(\d+)(@-?\d+,-?\d+)?\+(-?\d+))");
    const CGFloat scale = CTFontGetSize(font.get()) / CTFontGetUnitsPerEm(font.get());
    std::vector<CGFloat> middles;
    CGFloat pen = 0;
    for (auto it = std::sregex_iterator(shaped.begin(), shaped.end(), glyph); it != std::sregex_iterator(); ++it) {
        const CGFloat advance = std::stod((*it)[4]) * scale;
        middles.push_back(pen + advance / 2);
        pen += advance;
    }
    EXPECT_EQ(middles.size(), text.size()) << shaped;
    return middles;
}

TEST(TQCompletionMatchLabel_Integration, UnderlinesLieUnderTheMatchedGlyphsHarfBuzzPlaces) {
    vorn_test::TemporaryFolder folder("completion-hb");
    const struct {
        const char* string;
        const char* filter;
    } cases[] = {{"Home", "hm"}, {"Call the plumber", "cap"}, {"Weekly review of errands", "wre"}, {"Inbox", "x"}};
    for (const auto& c : cases) {
        Ref<NSArray> matches = TQCompletionMatch::matchesForFilter_inString(NSString::stringWithUTF8String(c.filter).get(),
                                                                            NSString::stringWithUTF8String(c.string).get());
        ASSERT_GT(matches->count(), 0u) << c.string;
        auto* match = cast<TQCompletionMatch>(matches->objectAtIndex(0));
        std::string expected(strlen(c.string), '.');
        for (NSUInteger i = 0; i < match->characterIndexPath()->length(); ++i)
            expected[match->characterIndexPath()->indexAtPosition(i)] = '_';
        EXPECT_EQ(vorn_test::underlinedCharacters(match, 400, shapedMiddles(c.string, folder)), expected) << c.string;
    }
}

// The left and right ink columns of the drawing pango-view makes of the text ellipsized at its
// end to the width, on the font configuration our text engine uses.
std::pair<int, int> pangoInk(const std::string& text, int width, vorn_test::TemporaryFolder& folder) {
    const std::string fontsConf = std::string(VORNIX_SOURCE_DIR) + "/platform/TextEngine/fonts.conf";
    vorn_test::commandOutput("FONTCONFIG_FILE='" + fontsConf + "' pango-view --pixels --subpixel-positions" +
                             " --hint-metrics=off --hinting=none -q --margin=0 --font='Nimbus Sans 17px' --width=" +
                             std::to_string(width) + " --ellipsize=end -o " + folder.path("pango.png") + " -t '" +
                             text + "'");
    std::istringstream columns(vorn_test::commandOutput(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('L'); "
        "w, h = im.size; xs = [x for x in range(w) for y in range(h) if im.getpixel((x, y)) < 200]; "
        "print(min(xs), max(xs))\" " + folder.path("pango.png")));
    std::pair<int, int> ink;
    columns >> ink.first >> ink.second;
    return ink;
}

TEST(TQCompletionMatchLabel_Integration, TruncatesToTheInkPangoViewDraws) {
    vorn_test::TemporaryFolder folder("completion-pango");
    for (const char* text : {"Call the plumber about the kitchen tap", "Weekly review of errands and waiting items"}) {
        constexpr int Width = 180, Height = 30;
        Ref<TQCompletionMatchLabel> label = make<TQCompletionMatchLabel>(CGRectMake(0, 0, Width, Height));
        label->setAttributedString(make<NSAttributedString>(NSString::stringWithUTF8String(text).get()).get());
        auto bitmap = vorn_test::drawnBitmap(label.get());
        int left = Width, right = -1;
        for (int x = 0; x < Width; ++x)
            for (int y = 0; y < Height; ++y)
                if (vorn_test::isInk(bitmap->at(size_t(x), size_t(y)))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        const auto [theirLeft, theirRight] = pangoInk(text, Width, folder);
        // The same glyphs up to the same ellipsis: the same extent of ink, give or take a pixel of
        // antialiasing at either end.
        EXPECT_NEAR(right - left, theirRight - theirLeft, 2) << text;
        EXPECT_LT(right, Width) << text;
    }
}

}  // namespace
