// Presses on the icon menu played by xdotool into the desktop window on a private Xvfb display:
// one slid exactly the hysteresis distance and one slid a point further. The delegate hears the
// same phases, with the hysteresis overcome only on the second, live and when the headless host
// replays the touches the desktop host handed over.
#include <gtest/gtest.h>

#include <functional>

#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"
#include "ui-toolkit/IconMenu/YJIIconMenuController.h"
#include "ui-toolkit/IconMenu/YJIIconMenuItemView.h"
#include "ui-toolkit/IconMenu/YJIIconMenuView.h"
#include "ui-toolkit/Overlay/YJIOverlayView.h"
#include "ui-toolkit/TestSupport/SolidImage.h"

namespace {

using Trace = std::vector<std::string>;

struct IconMenuApplication : YJIIconMenuItemDelegate {
    IconMenuApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        window->addSubview(target.get());
        Ref<NSMutableArray> items = make<NSMutableArray>();
        for (UIColor* colour : {red.get(), green.get()}) {
            Ref<YJIIconMenuItem> item = make<YJIIconMenuItem>(vorn_test::solidImage(CGSizeMake(32, 32), colour).get());
            item->setTooltip(NS("Tip"));
            item->setDelegate(this);
            items->addObject(item.get());
        }
        controller->setMenuItems(items.get());
        // The strip stands at 163,160: its first item's centre is 179,176 in the window.
        controller->setTargetRect_inView(CGRectMake(100, 100, 200, 50), target.get());
        controller->setMenuVisible(true);
    }
    ~IconMenuApplication() override { UIApplication::setSharedApplication(nullptr); }

    void handleGesture_forIconMenuItem(UIGestureRecognizer* recognizer, YJIIconMenuItem*) override {
        const char* phases[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
        // Moves within the hysteresis may come as several changes; only what they decide counts.
        std::string line = std::string(phases[recognizer->state()]) + (controller->overcameHysteresis() ? " overcame" : "");
        if (trace.empty() || trace.back() != line) {
            trace.push_back(line);
            if (traced)
                traced(trace.size());
        }
    }

    // Whether an item's tooltip stands over the target: it leaves when its fade ends.
    bool showsTooltip() const {
        Ref<NSArray> views = target->subviews();
        for (const id& view : *views)
            if (cast<YJIOverlayView>(view.get()))
                return true;
        return false;
    }

    Trace trace;
    // Told the trace's length each time a line joins it.
    std::function<void(size_t lines)> traced;
    Ref<UIApplication> application = make<UIApplication>();
    vorn_test::TouchRecordingBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<UIView> target = make<UIView>(CGRectMake(0, 0, 700, 700));
    Ref<UIColor> red = UIColor::redColor(), green = UIColor::greenColor();
    Ref<YJIIconMenuController> controller = make<YJIIconMenuController>();
};

// Each press, slide and release waits until the program has traced it before the next is sent:
// the press is recognised only after its short duration, and a slide that reached a program
// running behind (both read at once) would be a slide of a press not yet begun. The script ends
// once the program has settled.
std::string iconMenuScript(const vorn_test::DesktopSession& desktop, const std::string& window) {
    auto at = [&](int x, int y) { return " mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y); };
    std::string script = "xdotool windowfocus --sync " + window;
    int lines = 0;
    auto traced = [&] { return " && " + desktop.awaitSignal("line-" + std::to_string(++lines)); };
    for (int slide : {10, 11}) {
        script += " && xdotool" + at(179, 176) + " mousedown 1" + traced();
        script += " && xdotool" + at(179 + slide, 176) + traced();
        script += " && xdotool mouseup 1" + traced();
    }
    return script + " && " + desktop.awaitSignal("settled");
}

TEST(YJIIconMenu_Integration, PressesPastTheHysteresisLiveAndReplayed) {
    vorn_test::DesktopSession desktop("icon-menu-replay");
    ASSERT_TRUE(desktop.started()) << desktop.problem();
    const Trace expected = {"began", "changed", "ended", "began", "changed overcame", "ended overcame"};

    std::vector<HostEvent> recorded;
    {
        IconMenuApplication app;
        // Settled once the last release is traced and its tooltip has faded: a window closed
        // mid-fade would leave the fade holding the tooltip.
        Ref<NSTimer> settled = NSTimer::timerWithTimeInterval_repeats_block(0.05, true, [&](NSTimer*) {
            if (app.trace.size() == expected.size() && !app.showsTooltip())
                desktop.raiseSignal("settled");
        });
        NSRunLoop::currentRunLoop()->addTimer_forMode(settled.get(), NSRunLoopCommonModes);
        desktop.playShell(
            &app.bridge, [&](const std::string& window) { return iconMenuScript(desktop, window); },
            [&] {
                app.trace.clear();
                app.bridge.touches.clear();
                app.traced = [&](size_t lines) { desktop.raiseSignal("line-" + std::to_string(lines)); };
            });
        settled->invalidate();
        recorded = app.bridge.touches;
        ASSERT_FALSE(recorded.empty()) << "no touches reached the window";
        EXPECT_EQ(app.trace, expected);
        EXPECT_FALSE(app.controller->isTracking());
    }
    IconMenuApplication app;
    HeadlessHost host(&app.bridge, 1000);
    host.advance(0.5);
    Ref<NSError> error;
    ASSERT_TRUE(host.runScript_baseFolder_error(
        NSString::stringWithUTF8String(vorn_test::touchReplayScript(recorded, 1)).get(), nullptr, &error))
        << error->description()->UTF8String();
    EXPECT_EQ(app.trace, expected);
}

}  // namespace
