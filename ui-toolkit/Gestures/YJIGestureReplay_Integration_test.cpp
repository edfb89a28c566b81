// One finger's script played twice through the toolkit's recognizers: by the headless host on
// its virtual clock, and by xdotool into the desktop window on a private Xvfb display in real
// time. Either way the recognizers report the same states.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "ui-toolkit/Gestures/YJIDragGestureRecognizer.h"
#include "ui-toolkit/Gestures/YJILongPressGestureRecognizer.h"
#include "ui-toolkit/Gestures/YJITapGestureRecognizer.h"

using Trace = std::vector<std::string>;

// Notes each action as the recognizer's name and state, a drag with whether it was a tap.
class TestReplayTarget : public NSObject {
    VORN_DECLARE_CLASS(TestReplayTarget)
public:
    Trace trace;
    std::map<const UIGestureRecognizer*, std::string> names;
    void handle(UIGestureRecognizer* recognizer) {
        std::string line = names[recognizer] + " " + std::to_string(recognizer->state());
        if (auto* drag = cast<YJIDragGestureRecognizer>(recognizer); drag && drag->wasATap())
            line += " tap";
        trace.push_back(line);
    }
};
VORN_DEFINE_CLASS(TestReplayTarget, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool replayRegistered =
    registerMethod<&TestReplayTarget::handle>(TestReplayTarget::classObject(), "handle:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Four views side by side: a tap, a long press, a drag, and a drag that needs a hold first.
struct ReplayApplication {
    ReplayApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        add<YJITapGestureRecognizer>(0, "tap");
        add<YJILongPressGestureRecognizer>(1, "press");
        add<YJIDragGestureRecognizer>(2, "drag");
        auto held = add<YJIDragGestureRecognizer>(3, "held drag");
        held->setHoldDuration(0.5);
        held->setRequiresHoldToComplete(true);
    }
    ~ReplayApplication() { UIApplication::setSharedApplication(nullptr); }

    template <class R>
    Ref<R> add(int column, const std::string& name) {
        Ref<UIView> view = make<UIView>(CGRectMake(column * 190, 100, 180, 300));
        window->addSubview(view.get());
        Ref<R> recognizer = make<R>(target.get(), "handle:");
        target->names[recognizer.get()] = name;
        view->addGestureRecognizer(recognizer.get());
        return recognizer;
    }

    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    Ref<TestReplayTarget> target = make<TestReplayTarget>();
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
};

enum class Do { Press, Move, Release, Wait };
struct Step {
    Do what;
    double x = 0, y = 0;  // where to press or move; how long to wait
};

// Pauses leave the timers room either way: a hold takes 0.5 s.
const std::vector<Step> Script = {
    // A tap, and one that strays too far.
    {Do::Press, 90, 200}, {Do::Release}, {Do::Wait, 0.3},
    {Do::Press, 90, 200}, {Do::Move, 90, 240}, {Do::Release}, {Do::Wait, 0.3},
    // A long press held and released still, then one let go early.
    {Do::Press, 280, 200}, {Do::Wait, 1.0}, {Do::Release}, {Do::Wait, 0.3},
    {Do::Press, 280, 200}, {Do::Wait, 0.1}, {Do::Release}, {Do::Wait, 0.3},
    // A drag, then a touch that stays within the hysteresis.
    {Do::Press, 470, 200}, {Do::Move, 490, 200}, {Do::Move, 520, 260}, {Do::Release}, {Do::Wait, 0.3},
    {Do::Press, 470, 200}, {Do::Move, 474, 203}, {Do::Release}, {Do::Wait, 0.3},
    // A drag that needed a hold moving early, then one held first.
    {Do::Press, 660, 200}, {Do::Move, 700, 200}, {Do::Release}, {Do::Wait, 0.3},
    {Do::Press, 660, 200}, {Do::Wait, 1.0}, {Do::Move, 700, 230}, {Do::Release}, {Do::Wait, 0.3},
};

std::string headlessScript() {
    std::ostringstream out;
    double x = 0, y = 0;
    for (const Step& step : Script) {
        switch (step.what) {
        case Do::Press: out << "touch 1 began " << (x = step.x) << ' ' << (y = step.y) << '\n'; break;
        case Do::Move: out << "touch 1 moved " << (x = step.x) << ' ' << (y = step.y) << '\n'; break;
        case Do::Release: out << "touch 1 ended " << x << ' ' << y << '\n'; break;
        case Do::Wait: out << "advance " << step.x << '\n'; break;
        }
    }
    return out.str();
}

std::string xdotoolCommands(const std::string& window) {
    std::ostringstream out;
    out << "windowfocus --sync " << window;
    for (const Step& step : Script) {
        switch (step.what) {
        case Do::Press: out << " mousemove --window " << window << ' ' << step.x << ' ' << step.y << " mousedown 1"; break;
        case Do::Move: out << " mousemove --window " << window << ' ' << step.x << ' ' << step.y; break;
        case Do::Release: out << " mouseup 1"; break;
        case Do::Wait: out << " sleep " << step.x; break;
        }
    }
    return out.str();
}

TEST(YJIGestureReplay_Integration, TheDesktopWindowDrivenByXdotoolTracesAsTheHeadlessHost) {
    vorn_test::DesktopSession desktop("toolkit-gesture-replay");
    ASSERT_TRUE(desktop.started()) << desktop.problem();

    Trace headless;
    {
        ReplayApplication app;
        HeadlessHost host(&app.bridge, 1000);
        Ref<NSError> error;
        EXPECT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(headlessScript()).get(), nullptr, &error));
        headless = app.target->trace;
    }
    EXPECT_EQ(headless, (Trace{"tap 3", "press 1", "press 3", "press 4", "drag 1", "drag 2", "drag 2", "drag 3",
                               "drag 3 tap", "held drag 1", "held drag 2", "held drag 2", "held drag 3"}));

    Trace desktopTrace;
    {
        ReplayApplication app;
        desktop.play(&app.bridge, xdotoolCommands, [&] { app.target->trace.clear(); });
        desktopTrace = app.target->trace;
    }
    EXPECT_EQ(desktopTrace, headless);
}

}  // namespace
