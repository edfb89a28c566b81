/*
 * Checks fonts, string measuring and string drawing by comparing reported sizes with each other
 * and with the pixels that land in a bitmap. The drawing tests build a Canvas, which makes its
 * bitmap the current context for as long as it lives, draw through the UIKit string functions,
 * then read back the inked box or single pixels. Most expectations are bounds or relations, such
 * as a height being a whole number of lines, so they don't depend on exact glyph widths.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/UIKit/UIKit.h"

namespace {

using vorn_test::RGBABitmap;

// A bitmap pushed as the current context with the flipped space UIKit draws in.
class Canvas {
public:
    // The translation and the negative scale together map y to height - y, so on a canvas 60 high
    // a point at y = 5 lands at 55 in the bitmap context's own space, five below the top edge.
    Canvas(size_t width, size_t height) : _bitmap(width, height), _height(height) {
        CGContextTranslateCTM(_bitmap.context(), 0, CGFloat(height));
        CGContextScaleCTM(_bitmap.context(), 1, -1);
        UIGraphicsPushContext(_bitmap.context());
    }
    // Pops what the constructor pushed, so canvases must end in the reverse order of their
    // creation; scoping them to a test or a loop body ensures that.
    ~Canvas() { UIGraphicsPopContext(); }

    vorn_test::RGBA at(size_t x, size_t y) const { return _bitmap.at(x, y); }
    // The smallest rectangle holding every pixel with any ink.
    CGRect inked() const {
        // The null rectangle is neutral in a union. Starting from a zero rectangle would pull the
        // box to the origin. A blank canvas returns null, which callers can test for.
        CGRect box = CGRectNull;
        for (size_t y = 0; y < _height; ++y)
            for (size_t x = 0; x < width(); ++x)
                if (_bitmap.at(x, y).a > 0)
                    box = CGRectUnion(box, CGRectMake(CGFloat(x), CGFloat(y), 1, 1));
        return box;
    }
    size_t width() const { return size_t(CGBitmapContextGetWidth(_bitmap.context())); }

private:
    RGBABitmap _bitmap;
    size_t _height;
};

TEST(UIFont, SystemAndNamedFontsCarryTheirNamesSizesAndMetrics) {
    Ref<UIFont> system = UIFont::systemFontOfSize(17);
    EXPECT_TRUE(system->fontName()->isEqualToString(NS("Helvetica")));
    EXPECT_TRUE(UIFont::boldSystemFontOfSize(17)->fontName()->isEqualToString(NS("Helvetica-Bold")));
    EXPECT_EQ(system->pointSize(), 17);
    // The descender is negative, so subtracting it adds the depth below the baseline. The small
    // slack allows for floating-point rounding when the two sides are equal.
    EXPECT_GT(system->lineHeight(), system->ascender() - system->descender() - 1e-9);

    Ref<UIFont> named = UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), 20);
    ASSERT_TRUE(named);
    EXPECT_TRUE(named->familyName()->isEqualToString(NS("Helvetica Neue")));
    EXPECT_TRUE(named->fontWithSize(10)->fontName()->isEqualToString(NS("HelveticaNeue-Bold")));
    // Metrics scale in proportion to size: the cap height at 10 points, doubled, must match the
    // one at 20.
    EXPECT_NEAR(named->fontWithSize(10)->capHeight() * 2, named->capHeight(), 1e-9);
    // An unknown name gives null, not a substitute font.
    EXPECT_FALSE(UIFont::fontWithName_size(NS("Papyrus"), 12));
    // Fonts obtained by different routes compare equal when name and size agree.
    EXPECT_TRUE(UIFont::fontWithName_size(NS("Helvetica"), 12)->isEqual(UIFont::systemFontOfSize(12).get()));
    EXPECT_TRUE(UIFont::familyNames()->containsObject(NS("Hoefler Text")));
    EXPECT_TRUE(UIFont::fontNamesForFamilyName(NS("Helvetica"))->containsObject(NS("Helvetica-Bold")));
}

TEST(UIStringDrawing, OneLineSizesRoundUpAndStayWithinTheWidth) {
    Ref<UIFont> font = UIFont::systemFontOfSize(17);
    NSString* text = NS("Call the plumber about the kitchen tap");
    CGSize natural = sizeWithFont(text, font.get());
    // A width equal to its own ceiling is a whole number of points.
    EXPECT_EQ(natural.width, std::ceil(natural.width));
    EXPECT_EQ(natural.height, std::ceil(font->lineHeight()));
    EXPECT_GT(natural.width, 200);

    for (NSLineBreakMode mode : {NSLineBreakByTruncatingTail, NSLineBreakByTruncatingMiddle, NSLineBreakByTruncatingHead,
                                 NSLineBreakByClipping, NSLineBreakByWordWrapping, NSLineBreakByCharWrapping}) {
        SCOPED_TRACE(mode);
        CGSize limited = sizeWithFont_forWidth_lineBreakMode(text, font.get(), 150, mode);
        EXPECT_LE(limited.width, 150);
        // The lower bound catches a mode that stays within 150 by dropping far too much text.
        EXPECT_GT(limited.width, 100);
        EXPECT_EQ(limited.height, natural.height);
    }
    // Whole words only: "Call the plumber" and no part of "about".
    CGSize words = sizeWithFont_forWidth_lineBreakMode(text, font.get(), 150, NSLineBreakByWordWrapping);
    EXPECT_EQ(words.width, sizeWithFont(NS("Call the plumber"), font.get()).width);

    // At 250 points the text fits at some size between 9 and 17, so the reported size must lie
    // strictly between them. At 50 points it doesn't fit even at 12, so shrinking stops at the
    // minimum and reports exactly 12.
    CGFloat actual = 0;
    CGSize shrunk = sizeWithFont_minFontSize_actualFontSize_forWidth_lineBreakMode(text, font.get(), 9, &actual, 250,
                                                                                   NSLineBreakByTruncatingTail);
    EXPECT_LT(actual, 17);
    EXPECT_GT(actual, 9);
    EXPECT_LE(shrunk.width, 250);
    sizeWithFont_minFontSize_actualFontSize_forWidth_lineBreakMode(text, font.get(), 12, &actual, 50,
                                                                   NSLineBreakByTruncatingTail);
    EXPECT_EQ(actual, 12);
}

TEST(UIStringDrawing, ConstrainedSizesCountTheLinesThatFit) {
    Ref<UIFont> font = UIFont::systemFontOfSize(15);
    NSString* text = NS("Pick up the dry cleaning, buy stamps, and post the parcel to the office in town");
    CGSize all = sizeWithFont_constrainedToSize(text, font.get(), CGSizeMake(120, 10000));
    // The height was rounded up by less than a point, so dividing and rounding to nearest recovers
    // the count. With a line height of 17.25, six lines make 103.5, reported as 104, and 104 /
    // 17.25 is about 6.03, giving 6.
    auto lines = static_cast<int>(std::lround(all.height / font->lineHeight()));
    EXPECT_GT(lines, 3);
    // The tiny subtraction keeps floating-point noise just above a whole number from being rounded
    // up to an extra point.
    EXPECT_EQ(all.height, std::ceil(lines * font->lineHeight() - 1e-6));
    EXPECT_LE(all.width, 120);
    // Room for two and a half lines must count as two, since a partial line doesn't fit.
    CGSize two = sizeWithFont_constrainedToSize_lineBreakMode(text, font.get(), CGSizeMake(120, 2.5 * font->lineHeight()),
                                                              NSLineBreakByTruncatingTail);
    EXPECT_EQ(two.height, std::ceil(2 * font->lineHeight() - 1e-6));
    EXPECT_EQ(sizeWithFont(nullptr, font.get()).width, 0);
}

TEST(UIStringDrawing, DrawsInTheFillColourInsideWhatItReports) {
    Canvas canvas(300, 60);
    // Set after the canvas is made, because the fill colour belongs to the context that is current
    // at the time.
    UIColor::colorWithRed_green_blue_alpha(0, 0, 1, 1)->setFill();
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(20);
    CGSize drawn = drawAtPoint_withFont(NS("Weekly review"), CGPointMake(10, 5), font.get());
    CGRect ink = canvas.inked();
    ASSERT_FALSE(CGRectIsNull(ink));
    EXPECT_GE(ink.origin.x, 10);
    EXPECT_LE(CGRectGetMaxX(ink), 10 + drawn.width);
    EXPECT_GE(ink.origin.y, 5);
    EXPECT_LE(CGRectGetMaxY(ink), 5 + drawn.height);
    // The capitals stand on the baseline: their tops a cap height above it.
    EXPECT_NEAR(ink.origin.y, 5 + font->ascender() - font->capHeight(), 1.5);
    bool blue = false;
    // Scans the middle row of the ink for one solid blue pixel. One is enough, since antialiased
    // edges are only partly opaque and gaps between letters are empty.
    for (size_t x = size_t(ink.origin.x); x < size_t(CGRectGetMaxX(ink)); ++x) {
        vorn_test::RGBA pixel = canvas.at(x, size_t(CGRectGetMidY(ink)));
        blue = blue || (pixel.a == 255 && pixel.b == 255 && pixel.r == 0);
    }
    EXPECT_TRUE(blue);
}

TEST(UIStringDrawing, RectanglesAlignTheLinesAndClippingStopsAtTheEdge) {
    Ref<UIFont> font = UIFont::systemFontOfSize(16);
    struct Case {
        NSTextAlignment alignment;
        double expectedMidX;
    };
    // Only the centred case uses expectedMidX, half of the 300 point width; the -1 values are
    // never read. The other two check that the ink comes within 3 points of their edge.
    for (const Case& c : {Case{NSTextAlignmentLeft, -1}, Case{NSTextAlignmentCenter, 150}, Case{NSTextAlignmentRight, -1}}) {
        SCOPED_TRACE(c.alignment);
        Canvas canvas(300, 40);
        drawInRect_withFont_lineBreakMode_alignment(NS("Errands"), CGRectMake(0, 0, 300, 40), font.get(),
                                                   NSLineBreakByWordWrapping, c.alignment);
        CGRect ink = canvas.inked();
        if (c.alignment == NSTextAlignmentCenter)
            EXPECT_NEAR(CGRectGetMidX(ink), c.expectedMidX, 2);
        else if (c.alignment == NSTextAlignmentLeft)
            EXPECT_LT(ink.origin.x, 3);
        else
            EXPECT_GT(CGRectGetMaxX(ink), 297);
    }
    // A single word has no space to wrap at, so only clipping can keep its ink within the 60
    // points.
    Canvas clipped(300, 40);
    drawInRect_withFont_lineBreakMode(NS("Supercalifragilistic"), CGRectMake(0, 0, 60, 40), font.get(),
                                      NSLineBreakByClipping);
    EXPECT_LE(CGRectGetMaxX(clipped.inked()), 60);
}

TEST(UIStringDrawing, AttributedTextDrawsItsRunsBackgroundsAndMiddleTruncation) {
    auto text = make<NSMutableAttributedString>(NS("Home Office Errands Calls Agenda Waiting"));
    auto red = NSMutableDictionary::dictionary();
    red->setObject_forKey(UIColor::redColor().get(), NSForegroundColorAttributeName);
    red->setObject_forKey(UIColor::colorWithRed_green_blue_alpha(1, 1, 0, 1).get(), NSBackgroundColorAttributeName);
    red->setObject_forKey(UIFont::systemFontOfSize(18).get(), NSFontAttributeName);
    // The first four characters, "Home", get the colours. The rest gets the paragraph style with
    // middle truncation, so the two ranges meet at index 4 without overlapping.
    text->setAttributes_range(red.get(), NSMakeRange(0, 4));
    auto paragraph = make<NSMutableParagraphStyle>();
    paragraph->setLineBreakMode(NSLineBreakByTruncatingMiddle);
    auto styled = NSMutableDictionary::dictionary();
    styled->setObject_forKey(paragraph.get(), NSParagraphStyleAttributeName);
    styled->setObject_forKey(UIFont::systemFontOfSize(18).get(), NSFontAttributeName);
    text->setAttributes_range(styled.get(), NSMakeRange(4, text->length() - 4));

    Canvas canvas(200, 30);
    CGSize drawn = drawInRect(text.get(), CGRectMake(0, 0, 200, 25));
    EXPECT_LE(drawn.width, 200);
    EXPECT_LE(drawn.height, 25);
    CGRect ink = canvas.inked();
    // "Home" on yellow from the left edge; the middle left out, "Waiting" kept at the end.
    vorn_test::RGBA corner = canvas.at(5, 1);  // inside the H
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.g, 255);
    EXPECT_EQ(corner.b, 0);
    // The text needs over 300 points and has 200, so something must be left out; ink past 150
    // shows that the end was still drawn.
    EXPECT_GT(CGRectGetMaxX(ink), 150);
    EXPECT_GT(size(text.get()).width, 300);
}

}  // namespace
