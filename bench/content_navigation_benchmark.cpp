// The content area's cross-fades and the sidebar header's counter, in the launched application.
//
// RootCrossFades: 100 screens set in turn as the content's root with the 0.1 s cross-fade, the
// clock stepped frame by frame to the fade's end and the window drawn; beside the platform
// navigation controller's own animated setViewControllers with the same screens, stepped to its
// transition's end and drawn the same way.
//
// SidebarHeaderFrame: one frame of the landscape window after an inbox action changed: the
// sidebar header's counter updated from the inbox query, laid out and the window drawn. Its time
// (median, first and slowest, in the thread's time, and how many frames took longer than 16 ms) is
// the figure; a frame at 60 Hz has 16 ms.
#include <algorithm>
#include <string>
#include <vector>

#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "bench/LaunchedApplication.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/WindowBitmap.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKitHost/DisplayTick.h"

namespace {

constexpr int Fades = 100;

// A screen: a colour and its title in a label.
class Screen : public UIViewController {
public:
    explicit Screen(int index) : _index(index) {
        setTitle(NSString::stringWithUTF8String("Screen " + std::to_string(index)).get());
    }
    void loadView() override {
        auto view = make<UIView>(CGRectMake(0, 0, 768, 1024));
        view->setBackgroundColor(
            UIColor::colorWithRed_green_blue_alpha(0.85 + 0.02 * (_index % 5), 0.9, 0.95 - 0.03 * (_index % 4), 1).get());
        auto label = make<UILabel>(CGRectMake(20, 80, 400, 40));
        label->setText(title());
        label->setFont(UIFont::boldSystemFontOfSize(28).get());
        view->addSubview(label.get());
        setView(view.get());
    }

private:
    int _index;
};

std::vector<Ref<UIViewController>> screens() {
    std::vector<Ref<UIViewController>> made;
    for (int index = 0; index < Fades; ++index)
        made.push_back(make<Screen>(index));
    return made;
}

void drawWindow(UIWindow* window, CGContext* bitmap) {
    const CGRect bounds = window->bounds();
    CGContextClearRect(bitmap, bounds);
    window->layer()->renderPresentationInContext(bitmap);
    CGContextFlush(bitmap);
}

void RootCrossFades(benchmark::State& state) {
    vorn_bench::LaunchedApplication launched("cross-fade-bench");
    if (!launched.ready())
        return state.SkipWithError("no database");
    VornContentViewController* content = launched.controller->contentViewController();
    UIWindow* window = launched.controller->window();
    const CGRect frame = window->bounds();
    Ref<CGContext> bitmap = vorn_bench::windowBitmap(size_t(frame.size.width), size_t(frame.size.height));
    // The platform's controller alone in a window of the same size.
    Ref<UIWindow> plainWindow = make<UIWindow>(frame);
    Ref<UINavigationController> plain = make<UINavigationController>(make<Screen>(-1).get());
    plainWindow->setRootViewController(plain);
    plainWindow->setHidden(false);
    launched.host.advance(1);

    auto run = [&](UIWindow* shown, NSTimeInterval duration, auto&& transition) {
        std::vector<Ref<UIViewController>> made = screens();
        return vorn_bench::secondsOf([&] {
            for (const Ref<UIViewController>& screen : made) {
                transition(screen.get());
                launched.host.advance(duration + DisplayTick::FrameInterval);
                drawWindow(shown, bitmap);
            }
        });
    };
    auto ours = [&] {
        return run(window, VornContentViewController::FadeDuration,
                   [&](UIViewController* screen) { content->setRootViewController_animated(screen, true); });
    };
    auto baseline = [&] {
        return run(plainWindow, UINavigationController::TransitionDuration, [&](UIViewController* screen) {
            plain->setViewControllers_animated(NSArray::arrayWithObject(screen), true);
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    plainWindow->setHidden(true);
}

BENCHMARK(RootCrossFades)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void SidebarHeaderFrame(benchmark::State& state) {
    vorn_bench::LaunchedApplication launched("sidebar-header-bench");
    if (!launched.ready())
        return state.SkipWithError("no database");
    if (!launched.host.runScript_baseFolder_error(NS("rotate landscape-left"), NS("/"), nullptr))
        return state.SkipWithError("the host did not turn");
    launched.host.advance(1);
    SidebarContainerViewController* container = launched.controller->_sidebarContainerViewController();
    Ref<NSArray> inbox = launched.controller->inboxTasks();
    if (!container || !container->isViewLoaded() || !container->view()->window() || !inbox || inbox->count() == 0)
        return state.SkipWithError("no sidebar header with an inbox on screen");
    Ref<TQMTask> action = cast<TQMTask>(inbox->objectAtIndex(0));
    UIWindow* window = launched.controller->window();
    const CGRect bounds = window->bounds();
    Ref<CGContext> bitmap = vorn_bench::windowBitmap(size_t(bounds.size.width), size_t(bounds.size.height));
    NSUndoManager* undo = AppController::sharedUndoManager();
    std::vector<double> frames;
    std::string counts;
    for (auto _ : state) {
        // The change that moves the counter, made outside the frame.
        undo->disableUndoRegistration();
        action->setDateCompleted_updateProjectState(action->completed() ? nullptr : NSDate::date().get(), true);
        undo->enableUndoRegistration();
        const double seconds = vorn_bench::secondsOf([&] {
            container->_updateInboxCounter();
            launched.application->layoutWindowsIfNeeded();
            CATransaction::flush();
            drawWindow(window, bitmap);
        });
        if (counts.size() < 16)
            counts += container->inboxCountLabel()->text()->UTF8String() + " ";
        frames.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["median frame ms"] = vorn_bench::medianOf(frames) * 1e3;
    state.counters["max frame ms"] = *std::max_element(frames.begin(), frames.end()) * 1e3;
    state.counters["first frame ms"] = frames.front() * 1e3;
    state.counters["frames over 16 ms"] =
        double(std::count_if(frames.begin(), frames.end(), [](double seconds) { return seconds > 0.016; }));
    state.SetLabel("counter shown: " + counts);
}

BENCHMARK(SidebarHeaderFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"100 root cross-fades, each to its drawn frame", "RootCrossFades", "",
         "the platform navigation controller's animated setViewControllers", 1.5},
    });
}
