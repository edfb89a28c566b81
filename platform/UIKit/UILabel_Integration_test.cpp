// Pango's own viewer (pango-view) on the same font configuration as an independent measure of
// what a label shows: the width of a line truncated at its head, middle or tail, and the size
// a shrinking label chooses.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UILabel.h"

namespace {

using vorn_test::commandOutput;

const std::string FontsConf = std::string(VORNIX_SOURCE_DIR) + "/platform/TextEngine/fonts.conf";
const char* const Sentence = "Call the plumber about the kitchen tap";

// The width of the first line pango-view lays out, in points.
double pangoWidth(const std::string& arguments, double size, vorn_test::TemporaryFolder& folder) {
    std::ostringstream font;
    font << "Nimbus Sans " << size << "px";
    commandOutput("FONTCONFIG_FILE='" + FontsConf + "' pango-view --pixels --subpixel-positions --hint-metrics=off" +
                  " --hinting=none -q --font='" + font.str() + "' " + arguments + " --serialize-to=" +
                  folder.path("layout.json") + " -o " + folder.path("layout.png") + " -t '" + Sentence + "'");
    return std::stod(commandOutput(
        "/usr/bin/python3 -c \"import json, sys; l = json.load(open(sys.argv[1]))['output']['lines'][0]; "
        "print(sum(g['width'] for r in l['runs'] for g in r['glyphs']) / 1024)\" " +
        folder.path("layout.json")));
}

TEST(UILabel_Integration, TruncatedLinesAreAsWideAsPangoViewMakesThem) {
    vorn_test::TemporaryFolder folder("label-pango");
    const struct {
        NSLineBreakMode mode;
        const char* ellipsize;
    } cases[] = {{NSLineBreakByTruncatingTail, "end"},
                 {NSLineBreakByTruncatingMiddle, "middle"},
                 {NSLineBreakByTruncatingHead, "start"}};
    for (const auto& c : cases) {
        auto label = make<UILabel>(CGRectMake(0, 0, 180, 30));
        label->setText(NSString::stringWithUTF8String(Sentence).get());
        label->setLineBreakMode(c.mode);
        const CGFloat ours = label->textRectForBounds_limitedToNumberOfLines(label->bounds(), 1).size.width;
        const double theirs = pangoWidth(std::string("--width=180 --ellipsize=") + c.ellipsize, 17, folder);
        EXPECT_EQ(ours, std::ceil(theirs - 1e-6)) << c.ellipsize;
        EXPECT_LE(theirs, 180) << c.ellipsize;
    }
}

TEST(UILabel_Integration, AShrinkingLabelChoosesTheLargestSizeThatPangoViewFitsInTheWidth) {
    vorn_test::TemporaryFolder folder("label-shrink");
    for (CGFloat width : {120.0, 200.0, 260.0}) {
        auto label = make<UILabel>(CGRectMake(0, 0, width, 30));
        label->setText(NSString::stringWithUTF8String(Sentence).get());
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(6);
        const CGFloat size = label->fittedFontSize(width);
        ASSERT_LT(size, 17) << width;
        EXPECT_LE(pangoWidth("", size, folder), width + 0.01) << width;
        // One step larger, as the label steps, no longer fits.
        EXPECT_GT(pangoWidth("", size / 0.99, folder), width - 0.01) << width;
    }
}

}  // namespace
