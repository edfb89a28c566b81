// Pango's own viewer (pango-view) on the same font configuration as an independent measure of
// the labeled cell's columns: the label's one-line width in the style's bold font, and the
// width of a value truncated at its tail in the value rectangle.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Classes/Editors/LabeledValueCell.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/TextEngine/TestSupport/PangoViewWidth.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"

namespace {

TEST(LabeledCells_Integration, LabelColumnsAreAsWideAsPangoViewSetsTheLabel) {
    vorn_test::TemporaryFolder folder("labeled-cells");
    const struct {
        NSInteger style;
        const char* font;
        const char* label;
    } cases[] = {
        {0, "Nimbus Sans Bold 14px", "Due"},
        {0, "Nimbus Sans Bold 14px", "Notification Trigger"},
        {2, "Nimbus Sans Bold 12px", "Status"},
    };
    for (const auto& c : cases) {
        const CGFloat ours =
            LabeledValueCell::labelWidthForString_style(NSString::stringWithUTF8String(c.label).get(), c.style);
        EXPECT_NEAR(ours, vorn_test::pangoViewWidth(c.font, c.label, "", folder), 1.0) << c.label;
    }
}

TEST(LabeledCells_Integration, ATruncatedValueIsAsWideAsPangoViewEllipsizesIt) {
    vorn_test::TemporaryFolder folder("labeled-values");
    const char* value = "Call the plumber about the kitchen tap before the weekend";
    Ref<LabeledValueCell> cell = make<LabeledValueCell>(CGRectMake(0, 0, 300, 44), 0);
    cell->setLabel(NS("Name"));
    Ref<NSString> text = NSString::stringWithUTF8String(value);
    const CGRect rect = cell->valueRectForString_labelRect(text.get(), cell->labelRect());
    ASSERT_EQ(rect.size.width, 300 - 80 - 10);
    const CGFloat ours = sizeWithFont_forWidth_lineBreakMode(text.get(), LabeledValueCell::valueFontForStyle(0).get(),
                                                             rect.size.width, NSLineBreakByTruncatingTail)
                             .width;
    std::ostringstream width;
    width << "--width=" << rect.size.width << " --ellipsize=end";
    const double theirs = vorn_test::pangoViewWidth("Nimbus Sans 14px", value, width.str(), folder);
    EXPECT_NEAR(ours, theirs, 1.0);
    EXPECT_LE(theirs, rect.size.width);
}

}  // namespace
