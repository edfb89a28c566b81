// The completion label's underlines read back from its drawing, placed by HarfBuzz's own shaper
// (hb-shape on the same font file and text) rather than by our text interface: the characters
// found underlined are exactly the match's character positions.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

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

}  // namespace
