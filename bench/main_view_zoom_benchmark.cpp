// One frame of the main view controller's 0.3 s zoom from a library tile to a full 1024 by 748
// screen (MainViewZoomFrame/Vornix: the clock advanced by a frame and the window drawn, with the
// zoom and backdrop transition views cross-fading), beside Cairo compositing the same two snapshot
// images, scaled to the frame's rectangle and cross-faded, straight onto a surface of the screen's
// size (MainViewZoomFrame/Baseline). Both are timed in the same iterations.
#include <cairo.h>

#include "bench/PairedComparison.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-toolkit/Extensions/UIView+YJIExtensions.h"

namespace {

constexpr NSTimeInterval Frame = 1.0 / 60;
constexpr CGRect Tile = {{120, 160}, {180, 240}};
constexpr CGRect Screen = {{0, 0}, {1024, 748}};

Ref<UIViewController> screenOf(UIColor* colour) {
    Ref<UIViewController> controller = make<UIViewController>();
    Ref<UIView> view = make<UIView>(Screen);
    view->setBackgroundColor(colour);
    for (int row = 0; row < 12; ++row) {
        Ref<UIView> line = make<UIView>(CGRectMake(40, 40 + 50 * row, 600 - 30 * row, 20));
        line->setBackgroundColor(UIColor::whiteColor().get());
        view->addSubview(line.get());
    }
    controller->setView(view.get());
    return controller;
}

struct ZoomStage {
    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    HeadlessHost host{&bridge, 1000};
    Ref<UIWindow> window = make<UIWindow>(Screen);
    Ref<YJIMainViewController> main = make<YJIMainViewController>();
    Ref<UIViewController> library = screenOf(UIColor::colorWithRed_green_blue_alpha(0.2, 0.3, 0.6, 1).get());
    Ref<UIViewController> document = screenOf(UIColor::colorWithRed_green_blue_alpha(0.9, 0.6, 0.2, 1).get());
    Ref<UIView> tile = make<UIView>(Tile);
    bool zooming = false;
    NSTimeInterval elapsed = 0;

    ZoomStage() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        window->setRootViewController(main.get());
        main->setInnerViewController(library.get());
        tile->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.9, 0.6, 0.2, 1).get());
        library->view()->addSubview(tile.get());
        host.advance(0.1);
    }
    ~ZoomStage() { UIApplication::setSharedApplication(nullptr); }

    // Back to the library without animation, then the zoom from its tile to the document.
    void startZoom() {
        main->setInnerViewController(library.get());
        host.advance(Frame);
        zooming = true;
        elapsed = 0;
        main->setInnerViewController_animated_fromRegion_toRegion_transitionAction_completionAction(
            document.get(), true,
            [this](UIView** view, CGRect* rect) {
                *view = tile.get();
                *rect = CGRectZero;
            },
            nullptr, nullptr, [this] { zooming = false; });
    }
    double frame() {
        if (!zooming)
            startZoom();
        elapsed += Frame;
        return vorn_bench::secondsOf([&] {
            host.advance(Frame);
            benchmark::DoNotOptimize(host.renderWindow());
        });
    }
};

// The two snapshots composited by hand: the tile's picture and the document's, scaled to the
// rectangle the zoom has reached and cross-faded, over black.
struct CairoZoom {
    Ref<UIImage> from;
    Ref<UIImage> to;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 748);
    NSTimeInterval elapsed = 0;

    CairoZoom(UIView* fromView, UIView* toView) : from(snapshotImage(fromView)), to(snapshotImage(toView)) {}
    ~CairoZoom() { cairo_surface_destroy(target); }

    void paintScaled(cairo_t* cr, UIImage* image, CGRect rect, double alpha) {
        cairo_surface_t* source = image->CGImage()->surface();
        cairo_save(cr);
        cairo_translate(cr, rect.origin.x, rect.origin.y);
        cairo_scale(cr, rect.size.width / double(image->CGImage()->width()),
                    rect.size.height / double(image->CGImage()->height()));
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    double frame() {
        elapsed += Frame;
        if (elapsed > 0.3)
            elapsed = Frame;
        const double t = elapsed / 0.3;
        const CGRect rect = CGRectMake(Tile.origin.x * (1 - t), Tile.origin.y * (1 - t),
                                       Tile.size.width + (Screen.size.width - Tile.size.width) * t,
                                       Tile.size.height + (Screen.size.height - Tile.size.height) * t);
        return vorn_bench::secondsOf([&] {
            cairo_t* cr = cairo_create(target);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
            paintScaled(cr, from.get(), rect, 1);
            paintScaled(cr, to.get(), rect, t);
            cairo_destroy(cr);
            cairo_surface_flush(target);
        });
    }
};

void MainViewZoomFrame(benchmark::State& state) {
    ZoomStage stage;
    CairoZoom cairo(stage.tile.get(), stage.document->view());
    // The frame budget of a 60 Hz display: the mean is the benchmark's time; the frames over it
    // are counted, as a loaded machine stalls a few.
    constexpr double Budget = 0.016;
    double slowest = 0;
    int overBudget = 0;
    vorn_bench::comparePaired(
        state,
        [&] {
            const double seconds = stage.frame();
            slowest = std::max(slowest, seconds);
            overBudget += seconds > Budget;
            return seconds;
        },
        [&] { return cairo.frame(); });
    state.counters["slowest frame (ms)"] = slowest * 1000;
    state.counters["frames over 16 ms"] = overBudget;
}

BENCHMARK(MainViewZoomFrame)->Name("MainViewZoomFrame/Vornix")->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(
        argc, argv,
        {{"one frame of the 0.3 s zoom from a tile to a 1024 by 748 screen", "MainViewZoomFrame/Vornix", "",
          "MainViewZoomFrame/Baseline: Cairo compositing the two snapshots, scaled and cross-faded", 2.0}});
}
