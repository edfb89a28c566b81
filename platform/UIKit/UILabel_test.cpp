/*
 * Checks how a label measures its text: the rectangle for a number of lines, the size that fits,
 * and the font size it shrinks to. Expected values come mostly from the string-drawing functions
 * and the label's own font, so the tests hold the two ways of measuring together. The literal 17
 * is the size the label's font starts from.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UILabel.h"

namespace {

Ref<UILabel> label(const char* text, CGFloat width, NSInteger lines) {
    auto label = make<UILabel>(CGRectMake(0, 0, width, 200));
    label->setText(NSString::stringWithUTF8String(text).get());
    label->setNumberOfLines(lines);
    return label;
}

const char* const Long = "Pick up the dry cleaning, buy stamps, post the parcel and book the car for Friday";

TEST(UILabel, TextTakesTheRoomItsLinesAllow) {
    Ref<UILabel> plain = make<UILabel>();
    UIFont* font = plain->font();
    // Rounded up to a whole point; the comparison below allows a difference of 1.
    const CGFloat line = std::ceil(font->lineHeight());
    const struct {
        NSInteger lines;
        CGFloat expectedHeight;
    } cases[] = {
        {1, line},
        {2, 2 * line},
        {0, sizeWithFont_constrainedToSize(NSString::stringWithUTF8String(Long).get(), font, CGSizeMake(200, 1000)).height},
    };
    // The row with 0 lines expects the height of the whole text wrapped at 200, measured with 1000
    // of height to spare.
    for (const auto& c : cases) {
        auto l = label(Long, 200, c.lines);
        const CGRect text = l->textRectForBounds_limitedToNumberOfLines(l->bounds(), c.lines);
        EXPECT_NEAR(text.size.height, c.expectedHeight, 1) << c.lines;
        EXPECT_LE(text.size.width, 200) << c.lines;
    }
    // Zero lines: as many as the bounds hold, no more.
    auto l = label(Long, 200, 0);
    EXPECT_LE(l->textRectForBounds_limitedToNumberOfLines(CGRectMake(0, 0, 200, 45), 0).size.height, 45);
}

TEST(UILabel, SizeThatFitsIsTheWholeLineOrTheTextWrappedToTheWidth) {
    // The label is only 50 wide, yet one line is neither wrapped nor cut to that width when
    // measured.
    auto one = label("Call the plumber", 50, 1);
    const CGSize whole = sizeWithFont(one->text(), one->font());
    EXPECT_TRUE(CGSizeEqualToSize(one->sizeThatFits(CGSizeMake(50, 50)), whole));
    auto many = label(Long, 200, 0);
    // A height of 0 does not limit the answer: the text still comes out taller than two lines.
    const CGSize wrapped = many->sizeThatFits(CGSizeMake(200, 0));
    EXPECT_LE(wrapped.width, 200);
    EXPECT_GT(wrapped.height, 2 * many->font()->lineHeight());
    EXPECT_TRUE(CGSizeEqualToSize(label("", 100, 1)->sizeThatFits(CGSizeMake(100, 100)), CGSizeZero));
}

TEST(UILabel, ShrinksOneLineTowardsTheMinimumSizeBeforeTruncating) {
    auto l = label("Call the plumber about the tap", 120, 1);
    l->setAdjustsFontSizeToFitWidth(true);
    l->setMinimumFontSize(10);
    const CGFloat size = l->fittedFontSize(120);
    EXPECT_LT(size, 17);
    EXPECT_GE(size, 10);
    // What the string functions find for the same text and width.
    CGFloat actual = 0;
    sizeWithFont_minFontSize_actualFontSize_forWidth_lineBreakMode(l->text(), l->font(), 10, &actual, 120,
                                                                   NSLineBreakByTruncatingTail);
    EXPECT_DOUBLE_EQ(size, actual);
    // A width it cannot reach stops at the minimum.
    EXPECT_DOUBLE_EQ(l->fittedFontSize(20), 10);
    // More than one line never shrinks.
    l->setNumberOfLines(2);
    // The same width of 20 gave 10 with one line.
    EXPECT_DOUBLE_EQ(l->fittedFontSize(20), 17);
}

}  // namespace
