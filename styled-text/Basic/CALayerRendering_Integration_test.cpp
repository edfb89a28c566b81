// A layer tree drawn by hand into a bitmap and into a PDF page, compared with poppler's raster of
// the page and with the compositor's own rendering by ImageMagick; the shared timing curve
// checked against an independent solve of the cubic.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/CoreGraphics/CGPDFContext.h"
#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/QuartzCore/CAShapeLayer.h"
#include "styled-text/Basic/CALayer+HVExtensions.h"
#include "styled-text/Basic/CAMediaTimingFunction+HVExtensions.h"

namespace {

constexpr int Width = 160, Height = 120;

Ref<CGColor> rgb(CGFloat r, CGFloat g, CGFloat b) {
    const CGFloat components[] = {r, g, b, 1};
    return CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), components);
}

Ref<CALayer> sublayer(CALayer* superlayer, CGRect frame, CGColorRef background) {
    Ref<CALayer> layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(background);
    superlayer->addSublayer(layer.get());
    return layer;
}

// Backgrounds, rounded corners, a faded group, a shape, depth order and a scaled sublayer.
Ref<CALayer> scene() {
    Ref<CALayer> root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, Width, Height));
    root->setBackgroundColor(rgb(1, 1, 1).get());
    sublayer(root.get(), CGRectMake(10, 10, 60, 40), rgb(0.9, 0.2, 0.1).get())->setCornerRadius(10);
    Ref<CALayer> faded = sublayer(root.get(), CGRectMake(40, 30, 60, 60), rgb(0.1, 0.3, 0.9).get());
    faded->setOpacity(0.5f);
    sublayer(faded.get(), CGRectMake(20, 20, 30, 30), rgb(0.1, 0.7, 0.2).get());
    Ref<CAShapeLayer> shape = make<CAShapeLayer>();
    shape->setFrame(CGRectMake(100, 10, 50, 50));
    Ref<CGMutablePath> triangle = CGPathCreateMutable();
    CGPathMoveToPoint(triangle.get(), nullptr, 0, 50);
    CGPathAddLineToPoint(triangle.get(), nullptr, 25, 0);
    CGPathAddLineToPoint(triangle.get(), nullptr, 50, 50);
    CGPathCloseSubpath(triangle.get());
    shape->setPath(triangle.get());
    shape->setFillColor(rgb(0.9, 0.7, 0).get());
    root->addSublayer(shape.get());
    // Added first but deeper: drawn over the red one.
    Ref<CALayer> front = sublayer(root.get(), CGRectMake(5, 60, 40, 40), rgb(0.5, 0, 0.5).get());
    front->setZPosition(5);
    sublayer(root.get(), CGRectMake(0, 55, 60, 20), rgb(0.2, 0.8, 0.8).get());
    Ref<CALayer> scaled = sublayer(root.get(), CGRectMake(0, 0, 20, 20), rgb(0.3, 0.3, 0.3).get());
    scaled->setAffineTransform(CGAffineTransformMakeScale(2, 1));
    scaled->setPosition(CGPointMake(120, 95));
    return root;
}

// The bitmap as a PPM file, which ImageMagick reads.
void writePPM(const vorn_test::RGBABitmap& bitmap, const std::string& path, int scale = 1) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << Width * scale << ' ' << Height * scale << "\n255\n";
    for (int y = 0; y < Height * scale; ++y)
        for (int x = 0; x < Width * scale; ++x) {
            const vorn_test::RGBA p = bitmap.at(size_t(x), size_t(y));
            file.put(char(p.r)).put(char(p.g)).put(char(p.b));
        }
}

void flipToLayerSpace(CGContextRef c, CGFloat scale = 1) {
    CGContextTranslateCTM(c, 0, Height * scale);
    CGContextScaleCTM(c, scale, -scale);
}

// Poppler and Cairo antialias edges each their own way; drawn four times larger and reduced by
// averaging, both come to the shapes' exact coverage.
constexpr int Supersampling = 4;

std::string reduced(const std::string& path) {
    const std::string out = path + ".reduced.ppm";
    vorn_test::commandOutput("convert " + path + " -filter box -resize " + std::to_string(100 / Supersampling) + "% " + out);
    return out;
}

// Pixels that differ by more than the golden tolerance (16 of 255 in a channel).
long mismatchedPixels(const std::string& a, const std::string& b) {
    const std::string out = vorn_test::commandOutput("compare -metric AE -fuzz 6.3% " + a + " " + b + " null: 2>&1; true");
    return std::stol(out);
}

TEST(CALayerRendering_Integration, HandRenderingMatchesPopplerAndTheCompositor) {
    vorn_test::TemporaryFolder folder("layers");
    Ref<CALayer> root = scene();

    vorn_test::RGBABitmap byHand(Width, Height), composited(Width, Height);
    vorn_test::RGBABitmap largeByHand(Width * Supersampling, Height * Supersampling);
    flipToLayerSpace(byHand.context());
    renderInContextIgnoringCache(root.get(), byHand.context());
    writePPM(byHand, folder.path("hand.ppm"));
    flipToLayerSpace(largeByHand.context(), Supersampling);
    renderInContextIgnoringCache(root.get(), largeByHand.context());
    writePPM(largeByHand, folder.path("large-hand.ppm"), Supersampling);
    flipToLayerSpace(composited.context());
    root->renderInContext(composited.context());
    writePPM(composited, folder.path("composited.ppm"));

    CGRect page = CGRectMake(0, 0, Width, Height);
    {
        Ref<CGContext> pdf = CGPDFContextCreateWithURL(folder.url("layers.pdf").get(), &page, nullptr);
        ASSERT_TRUE(pdf);
        CGContextBeginPage(pdf.get(), &page);
        flipToLayerSpace(pdf.get());
        renderInContextIgnoringCache(root.get(), pdf.get());
        CGContextEndPage(pdf.get());
        CGPDFContextClose(pdf.get());
    }
    vorn_test::commandOutput("pdftoppm -r " + std::to_string(72 * Supersampling) + " -singlefile " +
                             folder.path("layers.pdf") + " " + folder.path("poppler"));

    // The golden share: 0.2 % of the pixels.
    const long allowed = Width * Height / 500;
    EXPECT_LE(mismatchedPixels(folder.path("hand.ppm"), folder.path("composited.ppm")), allowed);
    EXPECT_LE(mismatchedPixels(reduced(folder.path("large-hand.ppm")), reduced(folder.path("poppler.ppm"))), allowed);
    // The scene is not blank: the comparison would pass for two empty pictures.
    EXPECT_GT(mismatchedPixels(folder.path("hand.ppm"), "xc:white[" + std::to_string(Width) + "x" +
                                                            std::to_string(Height) + "!]"),
              Width * Height / 4);
}

// Solves x(t) = x by bisection in exact fractions, then prints y(t).
constexpr const char* DefaultCurveScript = R"(import sys
from fractions import Fraction as F
def coord(p1, p2, t):
    u = 1 - t
    return 3*u*u*t*p1 + 3*u*t*t*p2 + t*t*t
for line in sys.stdin:
    x = F(line.strip())
    lo, hi = F(0), F(1)
    for _ in range(50):
        mid = (lo + hi) / 2
        if coord(F("0.25"), F("0.25"), mid) < x: lo = mid
        else: hi = mid
    print(float(coord(F("0.1"), F("1.0"), (lo + hi) / 2)))
)";

TEST(CALayerRendering_Integration, SharedDefaultCurveMatchesAnIndependentSolve) {
    vorn_test::TemporaryFolder folder("curve");
    std::ofstream(folder.path("curve.py")) << DefaultCurveScript;
    const double samples[] = {0, 0.05, 0.2, 0.33, 0.5, 0.66, 0.8, 0.95, 1};
    std::ostringstream input;
    for (double x : samples)
        input << x << '\n';
    std::ofstream(folder.path("input.txt")) << input.str();
    std::istringstream expected(
        vorn_test::commandOutput("/usr/bin/python3 " + folder.path("curve.py") + " < " + folder.path("input.txt")));
    for (double x : samples) {
        double y;
        ASSERT_TRUE(expected >> y);
        EXPECT_NEAR(functionCompatibleWithDefault()->valueAtTime(x), y, 1e-6) << x;
    }
}

}  // namespace
