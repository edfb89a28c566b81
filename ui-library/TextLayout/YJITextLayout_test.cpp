/*
 * Exercises the static text layout from its constraints to its pixels. The tests build attributed
 * strings with the helpers of yji_test, lay them out, and then read the frame's lines and origins
 * or the used size. The drawing tests render into small bitmaps and look at what a recording cell
 * was asked to draw or at the colours that came out. Where an attachment is drawn, the string is
 * transformed first and the result of that is laid out.
 */
#include "ui-library/TextLayout/YJITextLayout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "styled-text/Text/Attachments/WJTextAttachment.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/TextLayout/YJICreateTransformedAttributedString.h"
#include "ui-library/TextLayout/YJITextLayoutFunctions.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"

namespace {

using namespace yji_test;

CTLine* lineAt(YJITextLayout* layout, NSUInteger index) {
    return static_cast<CTLine*>(CTFrameGetLines(layout->frame())->objectAtIndex(index));
}

// A null string gives no layout at all, while an empty one gives a line to measure, so a caller
// can rely on a height for empty text.
TEST(YJITextLayout, AnEmptyTextIsLaidOutAsANewlineInTheDefaultFont) {
    EXPECT_FALSE(YJITextLayout::initWithAttributedString_constraints(nullptr, CGSizeMake(100, 100)));
    Ref<YJITextLayout> layout =
        YJITextLayout::initWithAttributedString_constraints(make<NSAttributedString>(), CGSizeMake(100, 100));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->attributedString()->length(), 0u);
    ASSERT_EQ(CTFrameGetLines(layout->frame())->count(), 1u);
    // The added newline is absent from attributedString(), which stays empty, so its attributes
    // are read from the text the line was made from.
    NSDictionary* newline = lineAt(layout.get(), 0)->contents().source->attributesAtIndex_effectiveRange(0, nullptr);
    EXPECT_EQ(newline->count(), 1u);
    auto* font = cast<CTFont>(newline->objectForKey(kCTFontAttributeName));
    ASSERT_TRUE(font);
    EXPECT_EQ(font, YJIGlobalDefaultFont());
    EXPECT_EQ(CTFontCopyFamilyName(font)->UTF8String(), CTFontCopyFamilyName(helvetica().get())->UTF8String());
    EXPECT_EQ(CTFontGetSize(font), 12);
    EXPECT_NEAR(layout->usedSize().width, 0, 1e-30);
    EXPECT_NEAR(layout->usedSize().height, CTFontGetAscent(font) + CTFontGetDescent(font), 1e-9);
}

TEST(YJITextLayout, TheAddedNewlineTakesTheLastAttributesWithoutAttachmentOrLink) {
    auto attachment = make<WJTextAttachment>();
    // The text is two units long, x and the attachment character, so the added newline is at index
    // 2.
    Ref<NSMutableAttributedString> string = text({{u"x\uFFFC", attributes({{kCTFontAttributeName, helvetica(30).get()},
                                                                          {WJAttachmentAttributeName, attachment.get()},
                                                                          {WJLinkAttributeName, NS("http://x.test")}})}});
    // Of the font, attachment and link keys only the font is left, and the newline must carry that
    // same set.
    Ref<NSDictionary> filtered = YJIAttributesWithoutAttachmentOrLink(string->attributesAtIndex_effectiveRange(1, nullptr));
    EXPECT_EQ(filtered->count(), 1u);
    Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(string.get(), CGSizeZero);
    CTLine* line = lineAt(layout.get(), 0);
    NSDictionary* newline = line->contents().source->attributesAtIndex_effectiveRange(2, nullptr);
    EXPECT_TRUE(newline->isEqual(filtered.get()));
}

TEST(YJITextLayout, UnboundedConstraintsAreLaidOutAgainAtTheUsedWidth) {
    // A width of 0 and a height of -5 both count as unbounded. Right alignment shows the second
    // layout: at the unbounded width the lines would start far to the right, at the used width
    // they end at its edge.
    Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(
        plain(u"a right-aligned line\nshort", 12, kCTTextAlignmentRight).get(), CGSizeMake(0, -5));
    EXPECT_EQ(layout->layoutSize().width, YJITextLayoutUnboundedDimension);
    EXPECT_EQ(layout->layoutSize().height, YJITextLayoutUnboundedDimension);
    const CGFloat used = layout->usedSize().width;
    EXPECT_GT(used, 50);
    std::vector<CGPoint> origins(2);
    CTFrameGetLineOrigins(layout->frame(), CFRangeMake(0, 0), origins.data());
    for (NSUInteger i = 0; i < 2; ++i) {
        CGFloat width = CTLineGetTypographicBounds(lineAt(layout.get(), i), nullptr, nullptr, nullptr) -
                        CTLineGetTrailingWhitespaceWidth(lineAt(layout.get(), i));
        // The second layout's width is the used width rounded up: for 101.3 the lines end at 102.
        EXPECT_NEAR(origins[i].x + width, std::ceil(used), 0.01) << "line " << i << " ends at the used width";
    }
}

TEST(YJITextLayout, TrailingSpacesDoNotWidenTheUsedSizeButCountWhereAsked) {
    Ref<YJITextLayout> bare = YJITextLayout::initWithAttributedString_constraints(plain(u"word").get(), CGSizeZero);
    Ref<YJITextLayout> spaced = YJITextLayout::initWithAttributedString_constraints(plain(u"word    ").get(), CGSizeZero);
    EXPECT_EQ(spaced->usedSize().width, bare->usedSize().width);
    // Four Helvetica spaces at 12 points are about 13 wide, a little over the 10 asked for here.
    EXPECT_GT(YJITextLayoutMeasureFrame(spaced->frame(), true, false).size.width, bare->usedSize().width + 10);
    EXPECT_EQ(CTFrameGetLines(spaced->frame())->count(), 1u) << "the spaces stay on their line";
    EXPECT_EQ(spaced->usedSize().height, bare->usedSize().height);
    EXPECT_TRUE(CGRectIsNull(YJITextLayoutMeasureFrame(nullptr, false, false)));
}

TEST(YJITextLayout, BoundedConstraintsWrapAndMeasureFromTheLineOrigins) {
    Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(
        plain(u"one two three four five six seven eight nine ten", 12, kCTTextAlignmentCenter).get(),
        CGSizeMake(80, 0));
    EXPECT_GT(CTFrameGetLines(layout->frame())->count(), 3u);
    EXPECT_LE(layout->usedSize().width, 80);
    EXPECT_GT(YJITextLayoutMeasureFrame(layout->frame(), false, true).origin.x, 1) << "centred lines start past 0";
    EXPECT_EQ(YJITextLayoutMeasureFrame(layout->frame(), false, false).origin.x, 0);
}

TEST(YJITextLayout, ImagesAreLaidOutWithin300PointsAtTheScreensScale) {
    std::u16string lots;
    // 400 times 11 characters is 4400, far more than a square of 300 points takes at 12 points, so
    // the height limit is what ends the image.
    for (int i = 0; i < 400; ++i)
        lots += u"many words ";
    Ref<UIImage> image = YJITextLayout::imageFromAttributedString(plain(lots).get());
    ASSERT_TRUE(image);
    EXPECT_LE(image->size().width, 300);
    EXPECT_LE(image->size().height, 300);
    EXPECT_GT(image->size().height, 250);
}

TEST(YJITextLayout, TheFirstLineIsCentredWithoutComingCloserThanTheInsetOrTheLeading) {
    Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(plain(u"Ag", 20).get(), CGSizeZero);
    CGFloat ascent = 0, descent = 0, leading = 0;
    CTLineGetTypographicBounds(lineAt(layout.get(), 0), &ascent, &descent, &leading);
    EXPECT_EQ(layout->firstLineAscent(), ascent);
    // The first case has room to centre. In the second, 5 less half the line height is negative,
    // so the larger of the inset and the leading holds; in the third, centring would give roughly
    // 40, which the inset of 45 overrides.
    const struct {
        CGFloat y, top, expected;
    } cases[] = {
        {50, 2, 50 - (ascent + descent) / 2},
        {5, 2, std::max<CGFloat>(2, leading)},
        {50, 45, 45},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(layout->topTextInsetToCenterFirstLineAtY_forEdgeInsets(c.y, UIEdgeInsetsMake(c.top, 0, 0, 0)),
                    c.expected, 1e-9)
            << c.y << " " << c.top;
    EXPECT_EQ(YJITopTextInsetToCenterFirstLine(nullptr, 50, 7), 7);
    EXPECT_EQ(YJITextLayoutFirstLineAscent(nullptr), 0);
    const CGPoint origin =
        YJITextLayoutOrigin(CGRectMake(0, 10, 50, 30), UIEdgeInsetsMake(4, 6, 0, 0), CGRectMake(0, 0, 100, 200), 2);
    EXPECT_EQ(origin.x, 6);
    EXPECT_EQ(origin.y, 200 / 2 - 40 - 4);
}

// A cell that keeps where it was asked to draw, and in which context.
class RecordingCell : public WJTextAttachmentCell {
public:
    CGSize cellSize() override { return CGSizeMake(10, 10); }
    // The fraction puts the cell off the pixel grid, so that whole device coordinates come from
    // rounding and not by chance.
    CGPoint cellBaselineOffset() override { return CGPointMake(0, -2.3); }
    void drawWithFrame_inView(CGRect frame, UIView*) override {
        frames.push_back(frame);
        // Converted while drawing, when the context's transform is the one in force; this relies
        // on the caller having made the context UIKit's current one.
        deviceFrames.push_back(CGContextConvertRectToDeviceSpace(UIGraphicsGetCurrentContext(), frame));
    }
    std::vector<CGRect> frames, deviceFrames;
};

Ref<CGContext> bitmap(int width, int height) {
    // A null buffer leaves the memory to the context; rows are exactly width * 4 bytes, which
    // pixelsOf() counts on.
    return CGBitmapContextCreate(nullptr, width, height, 8, width * 4, CGColorSpaceCreateDeviceRGB().get(),
                                 kCGImageAlphaPremultipliedLast);
}

TEST(YJITextLayout, AttachmentCellsDrawOnWholeDevicePixels) {
    auto attachment = make<WJTextAttachment>();
    auto cell = make<RecordingCell>();
    attachment->setAttachmentCell(cell.get());
    Ref<NSMutableAttributedString> string =
        text({{u"ab", attributes({{kCTFontAttributeName, helvetica(13.3).get()}})},
              {u"\uFFFC", attributes({{kCTFontAttributeName, helvetica(13.3).get()},
                                      {WJAttachmentAttributeName, attachment.get()}})}});
    Ref<NSAttributedString> display = YJICreateTransformedAttributedString(string.get(), nullptr);
    Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(display.get(), CGSizeZero);
    for (CGFloat scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Ref<CGContext> context = bitmap(200, 100);
        CGContextScaleCTM(context.get(), scale, scale);
        // The bounds add fractions of their own, and 3.3 becomes 6.6 device pixels at scale 2, so
        // the rounding has to happen in device space.
        layout->drawFlippedInContext_bounds(context.get(), CGRectMake(3.3, 7.7, 80, 40));
        ASSERT_FALSE(cell->deviceFrames.empty());
        const CGRect device = cell->deviceFrames.back();
        EXPECT_EQ(device.origin.x, std::floor(device.origin.x));
        EXPECT_EQ(device.origin.y, std::floor(device.origin.y));
        // The size stays 10 points at either scale; only the origin moves to the grid.
        EXPECT_NEAR(cell->frames.back().size.width, 10, 1e-9);
        EXPECT_NEAR(cell->frames.back().size.height, 10, 1e-9);
    }
}

// How many pixels of the bitmap are mostly of the colour's red and blue.
int pixelsOf(CGContext* context, int width, int height, bool red) {
    auto* data = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
    int count = 0;
    for (int i = 0; i < width * height; ++i) {
        const uint8_t* p = data + 4 * i;
        // The thresholds leave out faint edge pixels, and black text or an untouched pixel has 0
        // in both channels, so neither is counted.
        if (red ? (p[0] > 200 && p[2] < 50) : (p[2] > 200 && p[0] < 50))
            ++count;
    }
    return count;
}

TEST(YJITextLayout, RunBackgroundsFillWhenVisibleAndAccepted) {
    Ref<UIColor> red = UIColor::colorWithRed_green_blue_alpha(1, 0, 0, 1);
    Ref<UIColor> clear = UIColor::colorWithRed_green_blue_alpha(1, 0, 0, 0);
    // Draws the same text with an optional background on "marked" (6 units from index 6) and
    // returns the red and the blue pixel counts.
    auto draw = [&](UIColor* background, unsigned options, const YJIRunBackgroundFilter& filter,
                    const YJIExtraRunBackgrounds& extra) {
        Ref<NSMutableAttributedString> string = plain(u"plain marked plain", 20);
        // Setting attributes replaces what was there, so the font has to be given again next to
        // the background.
        if (background)
            string->setAttributes_range(attributes({{kCTFontAttributeName, helvetica(20).get()},
                                                    {WJBackgroundColorAttributeName, background->CGColor()}})
                                            .get(),
                                        NSMakeRange(6, 6));
        Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(string.get(), CGSizeZero);
        Ref<CGContext> context = bitmap(300, 60);
        layout->drawInContext_bounds_options_filter_extraBackgroundRangesAndColors(
            context.get(), CGRectMake(0, 0, 300, 60), options, filter, extra);
        return std::pair{pixelsOf(context.get(), 300, 60, true), pixelsOf(context.get(), 300, 60, false)};
    };
    EXPECT_GT(draw(red.get(), 0, nullptr, nullptr).first, 300);
    EXPECT_EQ(draw(red.get(), YJITextLayoutDrawNoBackgrounds, nullptr, nullptr).first, 0);
    EXPECT_EQ(draw(clear.get(), 0, nullptr, nullptr).first, 0);
    NSRange asked{};
    // The filter notes the range it is asked about and refuses it, so no red appears and the range
    // can be checked after.
    EXPECT_EQ(draw(red.get(), 0, [&](NSRange range, CGColorRef) { asked = range; return false; }, nullptr).first, 0);
    EXPECT_EQ(asked.location, 6u);
    EXPECT_EQ(asked.length, 6u);
    Ref<UIColor> blue = UIColor::colorWithRed_green_blue_alpha(0, 0, 1, 1);
    // The text has no background of its own here; the blue comes from the extra callback, which
    // fills the first five characters.
    EXPECT_GT(draw(nullptr, 0, nullptr,
                   [&](CGContextRef, const YJIRunBackgroundFill& fill) { fill(0, 5, blue->CGColor()); })
                  .second,
              200);

    Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(plain(u"none").get(), CGSizeZero);
    Ref<CGContext> context = bitmap(10, 10);
    // With no background in the text nothing is filled, and the function says so by returning
    // false.
    EXPECT_FALSE(YJITextLayoutDrawRunBackgrounds(context.get(), layout->frame(), layout->attributedString(), 0, 0, 0,
                                                 10, nullptr));
}

}  // namespace
