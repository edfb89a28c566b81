// Scrolling a tiled scaling view of a 4,000 by 4,000-point canvas down by one screen in 100
// steps. TiledScroll/Tiles tiles each step and draws the tiles that it newly shows or moves;
// TiledScroll/Direct draws each step's whole visible area in one pass into a bitmap of the
// screen's size, what an untiled view would redraw. Each reports its slowest step beside the
// 16 ms a frame has.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench/RatioReporter.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/Scaling/TestSupport/ScalingScene.h"

namespace {

constexpr CGFloat CanvasSide = 4000;
constexpr CGFloat ScreenWidth = 768, ScreenHeight = 960;
// One screen of 960 points in 100 steps moves the page 9.6 points at a time.
constexpr int Steps = 100;
constexpr double FrameBudgetMilliseconds = 16;

// A page of 32-point checks with a disc in each: drawing whose cost grows with the area drawn.
class PageView : public YJITiledScalingView {
public:
    using YJITiledScalingView::YJITiledScalingView;
    // Draws only the checks that touch the area. For one reaching from y 9.6 to 969.6 and x 0 to
    // 768, rows run from 0 to 30 and columns from 0 to 23, 744 checks in all. The lower bound of 0
    // keeps an area that starts above or left of the canvas from drawing checks outside it.
    void drawScaledContent(CGRect rect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        const CGRect area = convertRectFromRenderingSpace(rect);
        for (int row = std::max(0, int(area.origin.y / 32)); row * 32 < CGRectGetMaxY(area); ++row)
            for (int column = std::max(0, int(area.origin.x / 32)); column * 32 < CGRectGetMaxX(area); ++column) {
                const bool dark = (row + column) % 2;
                CGContextSetRGBFillColor(c, dark ? 0.3 : 0.9, 0.8, dark ? 0.7 : 0.4, 1);
                CGContextFillRect(c, CGRectMake(column * 32, row * 32, 32, 32));
                CGContextSetRGBFillColor(c, 0.8, 0.2, 0.1, 1);
                // An inset of 6 on each side of a 20-point disc fills the 32-point check exactly,
                // so the disc sits in its middle.
                CGContextFillEllipseInRect(c, CGRectMake(column * 32 + 6, row * 32 + 6, 20, 20));
            }
    }
};

// The application and the view are made by their initializers before the constructor's body runs,
// so the shared application is already set when the scene is built around the view.
struct Page {
    Page() {
        UIApplication::setSharedApplication(application.get());
        scene = std::make_unique<vorn_test::ScalingScene>(CGRectMake(0, 0, 768, 1004),
                                                          CGRectMake(0, 0, ScreenWidth, ScreenHeight), view,
                                                          CGSizeMake(CanvasSide, CanvasSide));
        scene->scrollView->setCenterContent(false);
        // At a scale of 1 the canvas keeps its 4,000-point side, and scrolling by 960 points moves
        // it by exactly one screen.
        scene->controller->adjustScaleToExactly(1);
    }
    // The scene goes first, while the shared application is still set. The shared pointer is then
    // cleared before the members are destroyed, so it never points at a freed application.
    ~Page() {
        scene = nullptr;
        UIApplication::setSharedApplication(nullptr);
    }
    Ref<UIApplication> application = make<UIApplication>();
    Ref<PageView> view = make<PageView>();
    std::unique_ptr<vorn_test::ScalingScene> scene;
};

// The steady clock isn't moved by changes to the system time, so a step can't come out negative.
// The result keeps its fractions of a millisecond.
double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void tiledBenchmark(benchmark::State& state) {
    Page page;
    double slowest = 0;
    for (auto _ : state) {
        // The last iteration ended one screen down. Going back to the top and drawing the tiles
        // there is left out of the timing, so step 1 isn't charged for the jump.
        state.PauseTiming();
        page.scene->scrollView->setContentOffset(CGPointZero);
        for (const id& tile : page.view->tiles()->objects())
            static_cast<UIView*>(tile.get())->layer()->displayIfNeeded();
        state.ResumeTiming();
        for (int step = 1; step <= Steps; ++step) {
            const auto start = std::chrono::steady_clock::now();
            // The height is floating point, so the division keeps its fraction: step 1 scrolls to
            // 9.6 and step 100 to 960.
            page.scene->scrollView->setContentOffset(CGPointMake(0, ScreenHeight * step / Steps));
            // displayIfNeeded draws only layers marked as needing it, so tiles that are already
            // drawn cost little more than the visit. Hidden tiles are passed over.
            for (const id& tile : page.view->tiles()->objects())
                if (!static_cast<UIView*>(tile.get())->isHidden())
                    static_cast<UIView*>(tile.get())->layer()->displayIfNeeded();
            slowest = std::max(slowest, millisecondsSince(start));
        }
    }
    state.counters["slowest step (ms)"] = slowest;
    state.counters["frame budget (ms)"] = FrameBudgetMilliseconds;
}

void directBenchmark(benchmark::State& state) {
    Page page;
    // Made once, before the loop, so that allocation isn't timed. Four 8-bit components to a pixel
    // give rows of 768 * 4 = 3,072 bytes.
    Ref<CGContext> bitmap = CGBitmapContextCreate(nullptr, size_t(ScreenWidth), size_t(ScreenHeight), 8,
                                                  size_t(ScreenWidth) * 4, CGColorSpaceCreateDeviceRGB().get(),
                                                  kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    double slowest = 0;
    for (auto _ : state)
        for (int step = 1; step <= Steps; ++step) {
            const auto start = std::chrono::steady_clock::now();
            const CGRect visible = CGRectMake(0, ScreenHeight * step / Steps, ScreenWidth, ScreenHeight);
            // Each step adds its own transforms to the bitmap's context; without the save and
            // restore they would pile up from step to step.
            CGContextSaveGState(bitmap.get());
            // A bitmap context has its origin at the bottom left, with y going up, so the page is
            // flipped and then shifted. At step 50 the visible area starts at y 480: that edge
            // lands on 960, the top of the bitmap, and y 1440 lands on 0.
            CGContextTranslateCTM(bitmap.get(), 0, ScreenHeight);
            CGContextScaleCTM(bitmap.get(), 1, -1);
            CGContextTranslateCTM(bitmap.get(), -visible.origin.x, -visible.origin.y);
            // drawScaledContent draws into UIKit's current context, so the bitmap has to be pushed
            // before the call and popped after it.
            UIGraphicsPushContext(bitmap.get());
            page.view->establishTransformToRenderingSpace(bitmap.get());
            page.view->drawScaledContent(visible);
            UIGraphicsPopContext();
            CGContextRestoreGState(bitmap.get());
            slowest = std::max(slowest, millisecondsSince(start));
        }
    state.counters["slowest step (ms)"] = slowest;
    state.counters["frame budget (ms)"] = FrameBudgetMilliseconds;
}

}  // namespace

int main(int argc, char** argv) {
    using Function = void (*)(benchmark::State&);
    // Both benchmarks must be registered before the run starts, under the names that the
    // reporter's row uses to pair them.
    for (auto [name, function] : {std::pair<const char*, Function>{"TiledScroll/Tiles", tiledBenchmark},
                                  {"TiledScroll/Direct", directBenchmark}})
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->Repetitions(5);
    vorn_bench::initializeInterleaved(argc, argv);
    vorn_bench::RatioReporter reporter({{"scroll a tiled page by one screen", "TiledScroll/Tiles", "TiledScroll/Direct",
                                         "drawing each step's visible area", 1.3}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
