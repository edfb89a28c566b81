// The inspector's drawing checked by other programs: PIL reads the rendered backgrounds pixel by
// pixel against the gradient's formula, and poppler rasterises a well drawn into a PDF document
// for comparison with our own raster of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGPDFContext.h"
#include "platform/Foundation/NSURL.h"
#include "platform/ImageIO/CGImageDestination.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/TestSupport/PythonCheck.h"
#include "ui-library/iPad/Inspectors/YJIInspectorBackgroundView.h"
#include "ui-library/iPad/Inspectors/YJIInspectorWellDrawing.h"

using namespace inspector_test;

namespace {

// Runs the drawing check; its status and what it printed.
std::pair<int, std::string> check(const std::string& arguments) {
    return runPythonCheck("drawing_checks.py", arguments);
}

std::string scratch(const std::string& name) {
    return scratchPath("inspector-drawing-checks", name);
}

// An outer background with one nested in its middle, which must continue the outer gradient.
class BackgroundPicture : public InspectorStage {
protected:
    explicit BackgroundPicture(CGFloat scale) : InspectorStage(scale) {
        outer->addSubview(nested);
        window->addSubview(outer);
    }
    void expectTheGradient(const std::string& name) {
        render();
        const std::string path = scratch(name);
        Ref<NSError> error;
        ASSERT_TRUE(host.writeWindowPNG_error(NSString::stringWithUTF8String(path), &error));
        const CGFloat scale = UIScreen::mainScreen()->scale();
        const CGRect r = outer->frame();
        const auto [status, output] = check("gradient " + path + " " + std::to_string(int(r.origin.x * scale)) + " " +
                                            std::to_string(int(r.origin.y * scale)) + " " +
                                            std::to_string(int(r.size.width * scale)) + " " +
                                            std::to_string(int(r.size.height * scale)));
        EXPECT_EQ(status, 0) << output;
    }

    Ref<YJIInspectorBackgroundView> outer = make<YJIInspectorBackgroundView>(CGRectMake(40, 100, 320, 400));
    Ref<YJIInspectorBackgroundView> nested = make<YJIInspectorBackgroundView>(CGRectMake(30, 120, 200, 150));
};

class BackgroundAtScale1 : public BackgroundPicture {
protected:
    BackgroundAtScale1() : BackgroundPicture(1) {}
};
class BackgroundAtScale2 : public BackgroundPicture {
protected:
    BackgroundAtScale2() : BackgroundPicture(2) {}
};

}  // namespace

TEST_F(BackgroundAtScale1, EveryPixelIsTheGradientAtItsHeight) {
    expectTheGradient("background.png");
}

TEST_F(BackgroundAtScale2, EveryPixelIsTheGradientAtItsHeight) {
    expectTheGradient("background@2x.png");
}

namespace {

constexpr CGFloat PageWidth = 260, PageHeight = 60;

// Three wells of the three corner types, in a context whose y axis points down as a view's does.
void drawWells(CGContextRef context) {
    CGContextTranslateCTM(context, 0, PageHeight);
    CGContextScaleCTM(context, 1, -1);
    UIGraphicsPushContext(context);
    Ref<CGGradient> interior = YJIWellGradient(YJIWellColor(210, 0.08, 1), YJIWellColor(210, 0.02, 1));
    for (NSInteger corner : {0, 1, 2}) {
        YJIDrawInspectorWell(context, CGRectMake(10 + corner * 82, 10, 76, 40), corner, corner == 1, true,
                             [&](CGRect rect) { YJIWellDrawGradientVertically(context, interior, rect); });
    }
    UIGraphicsPopContext();
}

}  // namespace

TEST(YJIDrawInspectorWell, APDFOfWellsRasterisedByPopplerMatchesOurRaster) {
    vorn_test::YJIUseSourceTreeResources();
    const std::string document = scratch("wells.pdf"), raster = scratch("wells.png");
    const CGRect page = CGRectMake(0, 0, PageWidth, PageHeight);
    {
        Ref<CGContext> pdf = CGPDFContextCreateWithURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(document)),
                                                       &page, nullptr);
        ASSERT_TRUE(pdf);
        CGContextBeginPage(pdf, &page);
        drawWells(pdf);
        CGContextEndPage(pdf);
        CGPDFContextClose(pdf);
    }
    // At 144 dots an inch a point is two pixels, as on a screen of scale 2.
    Ref<CGContext> bitmap = CGBitmapContextCreate(nullptr, size_t(PageWidth * 2), size_t(PageHeight * 2), 8,
                                                  size_t(PageWidth * 2) * 4, CGColorSpaceCreateDeviceRGB().get(),
                                                  kCGImageAlphaPremultipliedLast);
    CGContextScaleCTM(bitmap, 2, 2);
    drawWells(bitmap);
    Ref<CGImage> image = CGBitmapContextCreateImage(bitmap);
    Ref<CGImageDestination> destination = CGImageDestinationCreateWithURL(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(raster)), NS("public.png"), 1, nullptr);
    CGImageDestinationAddImage(destination, image, nullptr);
    ASSERT_TRUE(CGImageDestinationFinalize(destination));

    const auto [status, output] = check("pdf " + document + " " + raster + " 144");
    EXPECT_EQ(status, 0) << output;
}
