// Pushing and popping controllers in a navigation controller.
//
// NavigationPush: 50 controllers pushed with animation onto a navigation controller in a window,
// then popped one by one, every frame of every slide laid out and rendered as it shows (the
// presentation values of the layers), as the display does at 60 frames a second on a stepped
// clock; beside rendering the same number of frames of the same views and bar with the two
// controllers' views moved by hand to where the slide puts them. The counter "max frame ms" is
// the slowest of our frames, in the thread's time.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/WindowBitmap.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/QuartzCore/CAMediaTimingFunction.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"

namespace {

constexpr int Width = 768, Height = 1024;
constexpr int Controllers = 50;
constexpr NSTimeInterval Frame = 1.0 / 60;
// Enough frames for a slide to end, and one to show it ended.
int framesPerSlide() { return int(std::ceil(UINavigationController::TransitionDuration / Frame)) + 1; }

std::string screenTitle(int i) {
    const char* const words[] = {"Errands", "Projects", "Inbox", "Review", "Flagged", "Forecast", "Contexts", "Home"};
    return std::string(words[i % 8]) + " " + std::to_string(i);
}

// A screen's view: a colour and its title in a label.
Ref<UIView> screenView(int i) {
    auto view = make<UIView>(CGRectMake(0, 0, Width, Height));
    view->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.85 + 0.02 * (i % 5), 0.9, 0.95 - 0.03 * (i % 4), 1).get());
    auto label = make<UILabel>(CGRectMake(20, 20, 400, 40));
    label->setText(NSString::stringWithUTF8String(screenTitle(i)).get());
    label->setFont(UIFont::boldSystemFontOfSize(28).get());
    view->addSubview(label.get());
    return view;
}

// What the bar shows for a screen: its title in the middle and, above the first, a back button
// titled after the screen below.
Ref<UIView> barTitleView(int i) {
    auto shown = make<UIView>(CGRectMake(0, 0, Width, UINavigationBar::Height));
    auto label = make<UILabel>(CGRectMake(Width / 2 - 150, 10, 300, 24));
    label->setText(NSString::stringWithUTF8String(screenTitle(i)).get());
    label->setFont(UIFont::boldSystemFontOfSize(20).get());
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setBackgroundColor(UIColor::clearColor().get());
    shown->addSubview(label.get());
    if (i > 0) {
        auto back = UIButton::buttonWithType(UIButtonTypeRoundedRect);
        back->setFrame(CGRectMake(5, 7, 110, 30));
        back->setTitle_forState(NSString::stringWithUTF8String(screenTitle(i - 1)).get(), UIControlStateNormal);
        shown->addSubview(back.get());
    }
    return shown;
}

class Screen : public UIViewController {
public:
    explicit Screen(int i) : _index(i) { setTitle(NSString::stringWithUTF8String(screenTitle(i)).get()); }
    void loadView() override { setView(screenView(_index).get()); }

private:
    int _index;
};

void renderFrame(CGContext* context, UIWindow* window, bool asShown) {
    CGContextClearRect(context, CGRectMake(0, 0, Width, Height));
    if (asShown)
        window->layer()->renderPresentationInContext(context);
    else
        window->layer()->renderInContext(context);
    CGContextFlush(context);
}

void NavigationPush(benchmark::State& state) {
    VirtualClock clock(1000);
    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application.get());
    Ref<CGContext> context = vorn_bench::windowBitmap(Width, Height);
    double slowestFrame = 0;

    // Ours: the navigation controller slides the views and the bar's items on the clock.
    auto window = make<UIWindow>(CGRectMake(0, 0, Width, Height));
    window->makeKeyAndVisible();
    auto ours = [&] {
        std::vector<Ref<Screen>> screens;
        for (int i = 0; i <= Controllers; ++i)
            screens.push_back(make<Screen>(i));
        auto navigation = make<UINavigationController>(screens[0].get());
        window->setRootViewController(navigation.get());
        window->layoutIfNeeded();
        auto frames = [&] {
            for (int f = 0; f < framesPerSlide(); ++f) {
                const double frame = vorn_bench::secondsOf([&] {
                    clock.advance(Frame);
                    application->layoutWindowsIfNeeded();
                    CATransaction::flush();
                    CALayer::tickAnimations(clock.now());
                    renderFrame(context.get(), window.get(), true);
                });
                slowestFrame = std::max(slowestFrame, frame);
            }
        };
        const double seconds = vorn_bench::secondsOf([&] {
            for (int i = 1; i <= Controllers; ++i) {
                navigation->pushViewController_animated(screens[size_t(i)].get(), true);
                frames();
            }
            for (int i = 1; i <= Controllers; ++i) {
                navigation->popViewControllerAnimated(true);
                frames();
            }
        });
        window->setRootViewController(nullptr);
        return seconds;
    };

    // The baseline: the same views under a bar, the two views of each slide and the bar's two
    // titles with their back buttons moved by hand along the same curve, the leaving title fading.
    auto handWindow = make<UIWindow>(CGRectMake(0, 0, Width, Height));
    handWindow->setHidden(false);
    auto bar = make<UINavigationBar>(CGRectMake(0, 0, Width, UINavigationBar::Height));
    handWindow->addSubview(bar.get());
    Ref<CAMediaTimingFunction> curve = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    const CGRect content = CGRectMake(0, UINavigationBar::Height, Width, Height - UINavigationBar::Height);
    auto baseline = [&] {
        std::vector<Ref<UIView>> views, titles;
        for (int i = 0; i <= Controllers; ++i) {
            views.push_back(screenView(i));
            titles.push_back(barTitleView(i));
        }
        views[0]->setFrame(content);
        handWindow->insertSubview_belowSubview(views[0].get(), bar.get());
        bar->addSubview(titles[0].get());
        auto slide = [&](size_t from, size_t to, CGFloat sign) {
            handWindow->insertSubview_belowSubview(views[to].get(), bar.get());
            bar->addSubview(titles[to].get());
            titles[to]->setAlpha(1);
            for (int f = 1; f <= framesPerSlide(); ++f) {
                const CGFloat t = std::min<CGFloat>(1, f * Frame / UINavigationController::TransitionDuration);
                const CGFloat progress = curve->valueAtTime(t), moved = Width * progress;
                views[to]->setFrame(CGRectOffset(content, sign * (Width - moved), 0));
                views[from]->setFrame(CGRectOffset(content, -sign * moved, 0));
                titles[to]->setFrame(CGRectOffset(bar->bounds(), sign * (Width - moved), 0));
                titles[from]->setFrame(CGRectOffset(bar->bounds(), -sign * moved, 0));
                titles[from]->setAlpha(1 - progress);
                handWindow->layoutIfNeeded();
                renderFrame(context.get(), handWindow.get(), false);
            }
            views[from]->removeFromSuperview();
            titles[from]->removeFromSuperview();
        };
        const double seconds = vorn_bench::secondsOf([&] {
            for (size_t i = 1; i <= Controllers; ++i)
                slide(i - 1, i, 1);
            for (size_t i = Controllers; i >= 1; --i)
                slide(i, i - 1, -1);
        });
        views[0]->removeFromSuperview();
        titles[0]->removeFromSuperview();
        return seconds;
    };
    vorn_bench::comparePaired(state, ours, baseline);
    state.counters["max frame ms"] = slowestFrame * 1e3;
    UIApplication::setSharedApplication(nullptr);
}

BENCHMARK(NavigationPush)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"pushing and popping 50 controllers with animation, every frame rendered", "NavigationPush", "",
         "the same frames from views moved by hand", 1.3},
    });
}
