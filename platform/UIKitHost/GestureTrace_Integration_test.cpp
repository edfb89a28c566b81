// One script of presses, moves, releases, pauses and keys played twice: by the headless host on its
// virtual clock, and by xdotool into the desktop window on a private Xvfb display in real time.
// Either way the views see the same touches, the recognizers act alike and the same keys arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UILongPressGestureRecognizer.h"
#include "platform/UIKit/UIPanGestureRecognizer.h"
#include "platform/UIKit/UITapGestureRecognizer.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"

using Trace = std::vector<std::string>;

// Notes each action as the recognizer's name and state, a pan with its translation.
class GestureTraceTarget : public NSObject {
    VORN_DECLARE_CLASS(GestureTraceTarget)
public:
    Trace* trace = nullptr;
    std::map<const UIGestureRecognizer*, std::string> names;

    void handle(UIGestureRecognizer* recognizer) {
        std::string line = names[recognizer] + " " + std::to_string(recognizer->state());
        if (auto* pan = cast<UIPanGestureRecognizer>(recognizer)) {
            const CGPoint t = pan->translationInView(recognizer->view());
            line += " " + std::to_string(int(t.x)) + "," + std::to_string(int(t.y));
        }
        trace->push_back(line);
    }
};

VORN_DEFINE_CLASS(GestureTraceTarget, NSObject)

namespace {

bool registered = [] {
    registerMethod<&GestureTraceTarget::handle>(GestureTraceTarget::classObject(), "handle:");
    return true;
}();

// Notes the touches it receives, where in its own coordinates and with their tap counts.
class TouchTraceView : public UIView {
public:
    TouchTraceView(CGRect frame, std::string name, Trace* trace) : UIView(frame), _name(std::move(name)), _trace(trace) {}
    void touchesBegan_withEvent(NSSet* touches, UIEvent*) override { note("began", touches); }
    void touchesMoved_withEvent(NSSet* touches, UIEvent*) override { note("moved", touches); }
    void touchesEnded_withEvent(NSSet* touches, UIEvent*) override { note("ended", touches); }
    void touchesCancelled_withEvent(NSSet* touches, UIEvent*) override { note("cancelled", touches); }

private:
    void note(const char* phase, NSSet* touches) {
        for (NSObject* object : *touches) {
            auto* touch = static_cast<UITouch*>(object);
            const CGPoint p = touch->locationInView(this);
            _trace->push_back(_name + " " + phase + " x" + std::to_string(touch->tapCount()) + " " +
                              std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        }
    }
    std::string _name;
    Trace* _trace;
};

// Hands everything to the application, noting the keys and text on the way (nothing in the
// application takes them yet).
class KeyNotingBridge : public ApplicationHostBridge {
public:
    KeyNotingBridge(UIApplication* application, Trace* trace) : ApplicationHostBridge(application), _trace(trace) {}
    void hostDidReceiveEvent(const HostEvent& event) override {
        if (event.type == HostEventType::Key)
            _trace->push_back("key " + event.key + (event.keyDown ? " down" : " up"));
        else if (event.type == HostEventType::Text)
            _trace->push_back(std::string("text ") + event.text->UTF8String());
        ApplicationHostBridge::hostDidReceiveEvent(event);
    }

private:
    Trace* _trace;
};

// A window of three views: one taps once or twice, one long-presses, one pans.
struct TracedApplication {
    TracedApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        target->trace = &trace;
        auto single = add<UITapGestureRecognizer>(tapper.get(), "single");
        auto twice = add<UITapGestureRecognizer>(tapper.get(), "double");
        twice->numberOfTapsRequired = 2;
        single->requireGestureRecognizerToFail(twice.get());
        add<UILongPressGestureRecognizer>(holder.get(), "hold");
        add<UIPanGestureRecognizer>(panner.get(), "pan");
        for (UIView* view : {tapper.get(), holder.get(), panner.get()})
            window->addSubview(view);
    }
    ~TracedApplication() { UIApplication::setSharedApplication(nullptr); }

    template <class R>
    Ref<R> add(UIView* view, const std::string& name) {
        auto recognizer = make<R>(target.get(), "handle:");
        target->names[recognizer.get()] = name;
        view->addGestureRecognizer(recognizer.get());
        return recognizer;
    }

    Trace trace;
    Ref<UIApplication> application = make<UIApplication>();
    KeyNotingBridge bridge{application.get(), &trace};
    Ref<GestureTraceTarget> target = make<GestureTraceTarget>();
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<TouchTraceView> tapper = make<TouchTraceView>(CGRectMake(0, 100, 200, 200), "tapper", &trace);
    Ref<TouchTraceView> holder = make<TouchTraceView>(CGRectMake(250, 100, 200, 200), "holder", &trace);
    Ref<TouchTraceView> panner = make<TouchTraceView>(CGRectMake(500, 100, 200, 200), "panner", &trace);
};

enum class Do { Press, Move, Release, Wait, Key };
struct Step {
    Do what;
    double x = 0, y = 0;  // where to press or move; how long to wait
    const char* key = nullptr;
};

// A key by its window-system name, the host's name for it and the text it types.
struct KeyNames {
    const char* keysym;
    const char* host;
    const char* text;
};
const KeyNames Keys[] = {{"h", "H", "h"}, {"Return", "Return", nullptr}};

const KeyNames& keyNamed(const char* keysym) {
    for (const KeyNames& key : Keys)
        if (std::string(key.keysym) == keysym)
            return key;
    throw std::invalid_argument(keysym);
}

// Pauses leave the timers of the recognizers room either way: a tap interval is 0.35 s, a long
// press takes 0.5 s.
const std::vector<Step> Script = {
    // A single tap, recognized once the double tap gave up.
    {Do::Press, 100, 200}, {Do::Release}, {Do::Wait, 0.7},
    // A double tap.
    {Do::Press, 100, 200}, {Do::Release}, {Do::Wait, 0.1}, {Do::Press, 104, 202}, {Do::Release}, {Do::Wait, 0.7},
    // A tap that strays too far is none.
    {Do::Press, 60, 200}, {Do::Move, 90, 220}, {Do::Release}, {Do::Wait, 0.7},
    // A long press that moves once it began.
    {Do::Press, 350, 200}, {Do::Wait, 1.0}, {Do::Move, 370, 230}, {Do::Release}, {Do::Wait, 0.3},
    // A press let go too early.
    {Do::Press, 350, 200}, {Do::Wait, 0.1}, {Do::Release}, {Do::Wait, 0.3},
    // A pan, past its hysteresis and on.
    {Do::Press, 550, 150}, {Do::Move, 556, 150}, {Do::Move, 590, 170}, {Do::Move, 620, 230}, {Do::Release},
    {Do::Wait, 0.3},
    {Do::Key, 0, 0, "h"}, {Do::Key, 0, 0, "Return"}, {Do::Wait, 0.5},
};

std::string headlessScript(const std::vector<Step>& steps) {
    std::ostringstream out;
    double x = 0, y = 0;
    for (const Step& step : steps) {
        switch (step.what) {
        case Do::Press: out << "touch 1 began " << (x = step.x) << ' ' << (y = step.y) << '\n'; break;
        case Do::Move: out << "touch 1 moved " << (x = step.x) << ' ' << (y = step.y) << '\n'; break;
        case Do::Release: out << "touch 1 ended " << x << ' ' << y << '\n'; break;
        case Do::Wait: out << "advance " << step.x << '\n'; break;
        case Do::Key: {
            const KeyNames& key = keyNamed(step.key);
            out << "key " << key.host << " down\n";
            if (key.text)
                out << "text \"" << key.text << "\"\n";
            out << "key " << key.host << " up\n";
            break;
        }
        }
    }
    return out.str();
}

std::string xdotoolCommands(const std::vector<Step>& steps, const std::string& window) {
    std::ostringstream out;
    out << "windowfocus --sync " << window;
    for (const Step& step : steps) {
        switch (step.what) {
        case Do::Press: out << " mousemove --window " << window << ' ' << step.x << ' ' << step.y << " mousedown 1"; break;
        case Do::Move: out << " mousemove --window " << window << ' ' << step.x << ' ' << step.y; break;
        case Do::Release: out << " mouseup 1"; break;
        case Do::Wait: out << " sleep " << step.x; break;
        case Do::Key: out << " key " << step.key; break;
        }
    }
    return out.str();
}

class GestureTrace_Integration : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(registered);
        ASSERT_TRUE(_desktop.started()) << _desktop.problem();
    }

    Trace headlessTrace() {
        TracedApplication app;
        HeadlessHost host(&app.bridge, 1000);
        Ref<NSError> error;
        EXPECT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(headlessScript(Script)).get(), nullptr,
                                                    &error))
            << error->description()->UTF8String();
        return app.trace;
    }

    Trace desktopTrace() {
        TracedApplication app;
        _desktop.play(
            &app.bridge, [](const std::string& window) { return xdotoolCommands(Script, window); },
            [&] { app.trace.clear(); });
        return app.trace;
    }

    vorn_test::DesktopSession _desktop{"gesture-trace"};
};

TEST_F(GestureTrace_Integration, TheDesktopWindowDrivenByXdotoolTracesAsTheHeadlessHost) {
    const Trace headless = headlessTrace();
    // The script reaches every recognizer: a single and a double tap, a long press through its
    // states, a pan with its translation, and both keys.
    for (const char* line : {"single 3", "double 3", "hold 1", "hold 2", "hold 3", "pan 1 0,0", "pan 3 30,60",
                             "key H down", "text h", "key Return up"})
        EXPECT_NE(std::find(headless.begin(), headless.end(), line), headless.end()) << line;

    const Trace desktop = desktopTrace();
    EXPECT_EQ(desktop, headless);
}

}  // namespace
