// The per-corner rounded rectangle against two outside checks: a Python model of the walk
// written from its description, for every mask; and poppler's rasteriser, which turns the same
// paths written to a PDF page back into pixels to compare with our bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/CoreGraphics/CGPDFContext.h"
#include "platform/CoreGraphics/TestSupport/PopplerRaster.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-toolkit/Drawing/HVRoundedRect.h"

namespace {

constexpr CGRect Shape = {{10, 20}, {100, 60}};
constexpr CGFloat Radius = 12;

std::string spellNumber(CGFloat value) {
    // As Python's %g: whole numbers without a point, six significant digits.
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::abs(value) < 1e-9 ? 0.0 : value);
    return text;
}

// The path's elements in the model's spelling: the kind and the end point. A line to where the
// path already is draws nothing; a path keeps it and a context's path drops it, so it is left out.
std::string spellPath(CGPathRef path) {
    std::string spelled;
    CGPoint current = CGPointMake(NAN, NAN);
    for (const CGPath::Element& element : path->elements()) {
        if (element.type == kCGPathElementAddLineToPoint && CGPointEqualToPoint(element.points[0], current))
            continue;
        if (!spelled.empty())
            spelled += ' ';
        const char* kinds = "MLQCZ";
        spelled += kinds[element.type];
        if (element.type == kCGPathElementCloseSubpath)
            continue;
        const int last = element.type == kCGPathElementAddCurveToPoint ? 2
                         : element.type == kCGPathElementAddQuadCurveToPoint ? 1 : 0;
        current = element.points[last];
        spelled += ' ' + spellNumber(current.x) + ',' + spellNumber(current.y);
    }
    return spelled;
}

TEST(HVRoundedRect_Integration, EveryMaskWalksAsTheModelSays) {
    const std::string script = std::string(VORNIX_SOURCE_DIR) + "/ui-toolkit/Drawing/TestSupport/rounded_rect_model.py";
    std::istringstream model(vorn_test::commandOutput("/usr/bin/python3 " + script + " 10 20 100 60 12"));
    int masks = 0;
    for (std::string line; std::getline(model, line); ++masks) {
        const size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        const int mask = std::stoi(line.substr(0, colon));
        const std::string expected = line.substr(colon + 2);

        Ref<CGMutablePath> path = CGPathCreateMutable();
        HVAddRoundedRectWithCorners(path.get(), Shape, Radius, uint8_t(mask));
        EXPECT_EQ(spellPath(path.get()), expected) << "mask " << mask;

        // The context's current path takes the same elements.
        vorn_test::RGBABitmap bitmap(1, 1);
        CGContextBeginPath(bitmap.context());
        HVAddRoundedRectWithCorners(bitmap.context(), Shape, Radius, uint8_t(mask));
        EXPECT_EQ(spellPath(CGContextCopyPath(bitmap.context()).get()), expected) << "mask " << mask << " in a context";
    }
    EXPECT_EQ(masks, 256) << "the model stopped early";
}

constexpr int PageWidth = 480, PageHeight = 200;

// A sheet of shapes: closed masks filled, open ones stroked.
void drawMasks(CGContextRef c) {
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, PageWidth, PageHeight));
    const uint8_t masks[] = {0xFF, 0xF3, 0xFC, 0xF9, 0xF6, 0xF8, 0x23, 0x50, 0x7F, 0xB5};
    CGContextSetLineWidth(c, 4);
    CGContextSetRGBStrokeColor(c, 0.1, 0.2, 0.7, 1);
    CGContextSetRGBFillColor(c, 0.8, 0.3, 0.1, 1);
    for (size_t i = 0; i < std::size(masks); ++i) {
        const CGRect cell = CGRectMake(10 + CGFloat(i % 5) * 94, 10 + CGFloat(i / 5) * 95, 80, 80);
        CGContextBeginPath(c);
        HVAddRoundedRectWithCorners(c, cell, 18, masks[i]);
        if ((masks[i] & HVRoundedRectAllEdges) == HVRoundedRectAllEdges)
            CGContextFillPath(c);
        else
            CGContextStrokePath(c);
    }
}

TEST(HVRoundedRect_Integration, PopplerRastersTheShapesLikeOurBitmap) {
    vorn_test::TemporaryFolder folder("rounded-rect");
    CGRect page = CGRectMake(0, 0, PageWidth, PageHeight);
    {
        Ref<CGContext> pdf = CGPDFContextCreateWithURL(folder.url("masks.pdf").get(), &page, nullptr);
        ASSERT_TRUE(pdf);
        CGContextBeginPage(pdf.get(), &page);
        drawMasks(pdf.get());
        CGContextEndPage(pdf.get());
        CGPDFContextClose(pdf.get());
    }
    const auto theirs = vorn_test::PopplerRaster::ofFirstPage(folder.path("masks.pdf"), folder.path("raster"));
    ASSERT_EQ(theirs.width, PageWidth);
    ASSERT_EQ(theirs.height, PageHeight);
    ASSERT_TRUE(theirs.complete());

    vorn_test::RGBABitmap ours(PageWidth, PageHeight);
    drawMasks(ours.context());
    // Antialiasing differs along the edges only.
    EXPECT_LT(theirs.meanErrorFrom(ours), 2.0);
    size_t inked = 0;
    for (size_t y = 0; y < size_t(PageHeight); ++y)
        for (size_t x = 0; x < size_t(PageWidth); ++x)
            inked += ours.at(x, y).g < 250;
    EXPECT_GT(inked, size_t(PageWidth * PageHeight / 5)) << "the sheet is nearly blank";
}

}  // namespace
