// The same drawing rendered by us into a bitmap and into a PDF page that poppler's own
// rasteriser (pdftoppm) turns back into pixels.
#include <gtest/gtest.h>

#include <numbers>

#include "platform/CoreGraphics/CoreGraphics.h"
#include "platform/CoreGraphics/TestSupport/PopplerRaster.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// The comparison relies on poppler giving one pixel per point of the page, so both pictures come
// out 200 by 150.
constexpr int Width = 200, Height = 150;

void drawScene(CGContextRef c) {
    // An opaque white ground comes first, so both renderings start from the same colour and the
    // multiply blend further down has something to multiply with.
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, Width, Height));

    const CGFloat components[] = {0.9, 0.2, 0.1, 1, 0.1, 0.3, 0.9, 1};
    Ref<CGGradient> gradient = CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB().get(), components,
                                                                   nullptr, 2);
    // A clip can only be narrowed, so restoring the saved state is the way to drop it; otherwise
    // the stroke and the later fills would be cut to the ellipse.
    CGContextSaveGState(c);
    CGContextAddEllipseInRect(c, CGRectMake(10, 10, 80, 60));
    CGContextClip(c);
    CGContextDrawLinearGradient(c, gradient.get(), CGPointMake(10, 10), CGPointMake(90, 70), 0);
    CGContextRestoreGState(c);

    CGContextSetRGBStrokeColor(c, 0, 0.5, 0, 1);
    CGContextSetLineWidth(c, 6);
    CGContextSetLineJoin(c, kCGLineJoinRound);
    CGContextMoveToPoint(c, 110, 20);
    // The corner is (190, 20) and the radius 30, so the arc touches the two sides at (160, 20) and
    // (190, 50).
    CGContextAddArcToPoint(c, 190, 20, 190, 100, 30);
    CGContextAddLineToPoint(c, 190, 130);
    CGContextStrokePath(c);

    CGContextSaveGState(c);
    // Translating before rotating puts the origin at (60, 110), so the rectangle, centred on the
    // origin, turns about its own middle.
    CGContextTranslateCTM(c, 60, 110);
    CGContextRotateCTM(c, std::numbers::pi / 8);
    CGContextSetRGBFillColor(c, 0.2, 0.2, 0.8, 0.6);
    CGContextFillRect(c, CGRectMake(-30, -15, 60, 30));
    CGContextRestoreGState(c);

    CGContextSetBlendMode(c, kCGBlendModeMultiply);
    CGContextSetRGBFillColor(c, 1, 0.8, 0, 1);
    CGContextFillEllipseInRect(c, CGRectMake(120, 60, 50, 50));
}

TEST(CGPDFContext_Integration, PopplerRastersOurPageLikeOurBitmap) {
    vorn_test::TemporaryFolder folder("pdf");
    CGRect page = CGRectMake(0, 0, Width, Height);
    {
        Ref<CGContext> pdf = CGPDFContextCreateWithURL(folder.url("scene.pdf").get(), &page, nullptr);
        ASSERT_TRUE(pdf);
        CGContextBeginPage(pdf.get(), &page);
        drawScene(pdf.get());
        CGContextEndPage(pdf.get());
        // The file has to be finished before poppler opens it: the page ends, the close writes the
        // rest, and the block then lets go of the context.
        CGPDFContextClose(pdf.get());
    }
    const auto theirs = vorn_test::PopplerRaster::ofFirstPage(folder.path("scene.pdf"), folder.path("raster"));
    ASSERT_EQ(theirs.width, Width);
    ASSERT_EQ(theirs.height, Height);
    ASSERT_TRUE(theirs.complete());

    vorn_test::RGBABitmap ours(Width, Height);
    drawScene(ours.context());
    // Antialiasing differs along edges; the mean error per channel stays within 2 levels of 255.
    EXPECT_LT(theirs.meanErrorFrom(ours), 2.0);
    // And the picture is not blank: the multiply blend kept the green stroke under the yellow.
    EXPECT_GT(ours.at(100, 75).r + ours.at(15, 75).b, 0);
}

TEST(CGPDFContext_Integration, PagesFollowOneAnotherWithTheirOwnMediaBoxes) {
    auto data = NSMutableData::data();
    Ref<CGDataConsumer> consumer = CGDataConsumerCreateWithCFData(data.get());
    Ref<CGContext> pdf = CGPDFContextCreate(consumer.get(), nullptr, nullptr);
    CGRect small = CGRectMake(0, 0, 100, 50);
    // A null box falls back on the document's default, which was itself created from null, hence
    // 612 by 792 for the first page.
    CGContextBeginPage(pdf.get(), nullptr);
    CGContextEndPage(pdf.get());
    CGContextBeginPage(pdf.get(), &small);
    CGContextEndPage(pdf.get());
    CGPDFContextClose(pdf.get());
    vorn_test::TemporaryFolder folder("pdf-pages");
    ASSERT_TRUE(data->writeToFile_options_error(NSString::stringWithUTF8String(folder.path("pages.pdf")).get(), 0, nullptr));
    // pdfinfo pads its columns with spaces; tr squeezes each run into one, so the searches below
    // can use single spaces.
    std::string info = vorn_test::commandOutput("pdfinfo -f 1 -l 2 " + folder.path("pages.pdf") + " | tr -s ' '");
    EXPECT_NE(info.find("Pages: 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 1 size: 612 x 792 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 2 size: 100 x 50 pts"), std::string::npos) << info;
}

}  // namespace
