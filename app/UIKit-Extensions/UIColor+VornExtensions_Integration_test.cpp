// The named colours drawn as a swatch, written as PNG and read back by Python's imaging
// library, against the components the colours are defined by, worked into 8-bit values by
// Python (its own HSV conversion for the colours given by hue). The swatch is opaque black
// below the colours, so that a translucent colour is read as its components times its alpha
// rather than through the rounding of a premultiplied pixel.
#include <gtest/gtest.h>

#include <fstream>

#include "app/TestSupport/AppFixture.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIGraphics.h"

namespace {

using Named = Ref<UIColor> (*)();

// Each row pairs a colour function with its components as a Python expression, which the script
// evaluates, so the expected values do not pass through the code under test. The editor's pattern
// has no row, as an image has no single set of components.
const struct {
    const char* name;
    Named colour;
    const char* model;  // Python: "rgba(r, g, b, a)", "white(w, a)" or "hsba(h, s, b, a)"
} Colours[] = {
    {"normalBadgeColor", &UIColor_VornExtensions::normalBadgeColor, "rgba(0.41, 0.51, 0.63, 1)"},
    {"urgentBadgeColor", &UIColor_VornExtensions::urgentBadgeColor, "rgba(0.851, 0.471, 0.161, 1)"},
    {"overdueBadgeColor", &UIColor_VornExtensions::overdueBadgeColor, "rgba(0.718, 0.09, 0.122, 1)"},
    {"selectedOptionColor", &UIColor_VornExtensions::selectedOptionColor, "rgba(0.216, 0.314, 0.506, 1)"},
    {"grayPopoverBackgroundColor", &UIColor_VornExtensions::grayPopoverBackgroundColor, "rgba(0.851, 0.859, 0.882, 1)"},
    {"darkPopoverTextColor", &UIColor_VornExtensions::darkPopoverTextColor, "rgba(0.298, 0.337, 0.424, 1)"},
    {"darkPopoverTextColorShadow", &UIColor_VornExtensions::darkPopoverTextColorShadow, "rgba(1, 1, 1, 0.5)"},
    {"actionableTextLabelColor", &UIColor_VornExtensions::actionableTextLabelColor, "rgba(0.22, 0.329, 0.529, 1)"},
    {"actionableDetailTextLabelColor", &UIColor_VornExtensions::actionableDetailTextLabelColor, "rgba(0.5, 0.5, 0.5, 1)"},
    {"itemEditorBorderColor", &UIColor_VornExtensions::itemEditorBorderColor, "white(0.65, 1)"},
    {"shieldingViewBackgroundColor", &UIColor_VornExtensions::shieldingViewBackgroundColor, "hsba(0.583, 0.45, 0.06, 0.5)"},
    {"actionCellBackgroundColor", &UIColor_VornExtensions::actionCellBackgroundColor, "rgba(0.975, 0.975, 0.975, 1)"},
    {"shadowedLabelColor", &UIColor_VornExtensions::shadowedLabelColor, "hsba(219 / 360, 0.56, 0.54, 1)"},
    {"shadowedLabelShadowColor", &UIColor_VornExtensions::shadowedLabelShadowColor, "rgba(1, 1, 1, 1)"},
    {"warningColor", &UIColor_VornExtensions::warningColor, "hsba(0, 0.56, 0.54, 1)"},
};

// Side of a colour's square in pixels. The script samples one pixel in from the left and top, so
// the colour at index 2 is read at x = 2 * 4 + 1 = 9, inside its square of 8 to 11.
constexpr int Cell = 4;

// This is a printf format: %d takes the cell size, and each %% comes out as the single % of
// Python's own formatting. A channel may differ by one step from component * alpha * 255, rounded;
// white at alpha 0.5 is expected as 128. The last line printed gives the number of rows read.
const char* const Checker = R"(import colorsys, sys
from PIL import Image
def rgba(r, g, b, a): return (r, g, b, a)
def white(w, a): return (w, w, w, a)
def hsba(h, s, b, a): return colorsys.hsv_to_rgb(h, s, b) + (a,)
image = Image.open(sys.argv[1]).convert("RGBA")
for index, line in enumerate(open(sys.argv[2])):
    name, model = line.rstrip("\n").split("\t")
    *components, alpha = eval(model)
    expected = tuple(round(c * alpha * 255) for c in components) + (255,)
    found = image.getpixel((index * %d + 1, 1))
    if any(abs(a - b) > 1 for a, b in zip(found, expected)):
        print("%%s: found %%s, expected %%s" %% (name, found, expected))
print("checked", index + 1)
)";

using UIColorVornExtensions_Integration = vorn_test::AppFixture;

// One loop draws the squares and writes the models, so a row's position in the file is also its
// square's index in the swatch. The script finds its pixel by that position alone.
TEST_F(UIColorVornExtensions_Integration, PillowReadsTheNamedComponentsBack) {
    vorn_test::TemporaryFolder folder("colours");
    const size_t count = std::size(Colours);
    // Scale 1 makes a point one pixel, so the script can use the coordinates drawn here; 15
    // colours give an image of 60 by 4.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(CGFloat(count * Cell), Cell), false, 1);
    std::ofstream models(folder.path("models.tsv"));
    // The black has to go down before the squares, because a translucent fill blends with what is
    // already there.
    CGContextSetGrayFillColor(UIGraphicsGetCurrentContext(), 0, 1);
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, CGFloat(count * Cell), Cell));
    for (size_t i = 0; i < count; ++i) {
        Colours[i].colour()->setFill();
        CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(CGFloat(i * Cell), 0, Cell, Cell));
        models << Colours[i].name << '\t' << Colours[i].model << '\n';
    }
    // Closed before the script runs, or rows still in the stream's buffer could be missing from
    // the file.
    models.close();
    Ref<UIImage> swatch = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(UIImagePNGRepresentation(swatch.get())
                    ->writeToFile_options_error(NSString::stringWithUTF8String(folder.path("swatch.png")).get(), 0,
                                                nullptr));
    {
        // The stream lives in its own block so that the script is complete on disk before Python
        // starts.
        std::ofstream script(folder.path("check.py"));
        char text[2048];
        // snprintf cuts the text at 2047 characters, so a script that outgrows this needs a larger
        // buffer.
        std::snprintf(text, sizeof text, Checker, Cell);
        script << text;
    }
    const std::string report = vorn_test::commandOutput("/usr/bin/python3 " + folder.path("check.py") + " " +
                                                        folder.path("swatch.png") + " " + folder.path("models.tsv"));
    // A mismatch line ahead of the count, or a script that stopped before printing it, makes the
    // text differ.
    EXPECT_EQ(report, "checked " + std::to_string(count) + "\n");
}

TEST_F(UIColorVornExtensions_Integration, TheEditorPatternIsMadeOnceAndTheOthersOnEachCall) {
    EXPECT_EQ(UIColor_VornExtensions::itemEditorBackgroundColor().get(),
              UIColor_VornExtensions::itemEditorBackgroundColor().get());
    // Both temporary Refs live until the comparison is done, so the two colours exist together and
    // a reused address cannot make them look the same.
    EXPECT_NE(UIColor_VornExtensions::warningColor().get(), UIColor_VornExtensions::warningColor().get());
}

}  // namespace
