// Taps on a navigation stack and a form sheet played by xdotool into the desktop window on a
// private Xvfb display: the back button while a push still slides (ignored), then for real, and a
// form sheet's buttons, one of them while the sheet still rises. The touches the desktop host
// handed over are played again by the headless host; both runs tell the controllers and the
// buttons' targets the same things in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"

using Trace = std::vector<std::string>;

// A screen with one button, which notes what it hears and sends its button's taps to itself.
class ReplayScreen : public UIViewController {
    VORN_DECLARE_CLASS(ReplayScreen)
public:
    ReplayScreen(const char* name, const char* button, Trace* trace) : _name(name), _button(button), _trace(trace) {
        setTitle(NSString::stringWithUTF8String(name).get());
    }
    void viewDidLoad() override {
        button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
        button->setFrame(ButtonFrame);
        button->setTitle_forState(NSString::stringWithUTF8String(_button).get(), UIControlStateNormal);
        button->addTarget_action_forControlEvents(this, "tapped:", UIControlEventTouchUpInside);
        view()->addSubview(button.get());
    }
    void viewWillAppear(bool animated) override {
        note("willAppear");
        UIViewController::viewWillAppear(animated);
    }
    void viewDidAppear(bool animated) override {
        note("didAppear");
        UIViewController::viewDidAppear(animated);
    }
    void viewWillDisappear(bool animated) override {
        note("willDisappear");
        UIViewController::viewWillDisappear(animated);
    }
    void viewDidDisappear(bool animated) override {
        note("didDisappear");
        UIViewController::viewDidDisappear(animated);
    }
    void tapped_(NSObject*) {
        note("tapped " + std::string(_button));
        if (onTap)
            onTap();
    }
    void done_(NSObject*) {
        note("done");
        dismissModalViewControllerAnimated(true);
    }
    static constexpr CGRect ButtonFrame = {{20, 100}, {200, 44}};
    std::function<void()> onTap;
    Ref<UIButton> button;

private:
    void note(const std::string& what) { _trace->push_back(std::string(_name) + " " + what); }
    const char* _name;
    const char* _button;
    Trace* _trace;
};
VORN_DEFINE_CLASS(ReplayScreen, UIViewController)

namespace {

bool replayMethodsRegistered = [] {
    registerMethod<&ReplayScreen::tapped_>(ReplayScreen::classObject(), "tapped:");
    registerMethod<&ReplayScreen::done_>(ReplayScreen::classObject(), "done:");
    return true;
}();

// Inbox pushes Errands; Errands presents Settings in a form sheet, whose Done item dismisses it.
struct StackApplication {
    StackApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        window->setRootViewController(navigation.get());
        inbox->onTap = [this] { navigation->pushViewController_animated(errands.get(), true); };
        errands->onTap = [this] { errands->presentModalViewController_animated(sheet.get(), true); };
        sheet->setModalPresentationStyle(UIModalPresentationFormSheet);
        settings->navigationItem()->setLeftBarButtonItem(
            UIBarButtonItem::itemWithTitle_style_target_action(NS("Done"), UIBarButtonItemStyleDone, settings.get(), "done:").get());
        // Laid out once away from the window, to know where its buttons will show.
        sheet->view()->setFrame(CGRectMake(0, 0, UIViewController::FormSheetSize.width, UIViewController::FormSheetSize.height));
        sheet->view()->layoutIfNeeded();
        navigation->view()->layoutIfNeeded();
    }
    ~StackApplication() { UIApplication::setSharedApplication(nullptr); }

    // The centre of a view in the window, or in the form sheet once it shows.
    static CGPoint centre(UIView* view, CGPoint offset) {
        const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
        return CGPointMake(offset.x + CGRectGetMidX(frame), offset.y + CGRectGetMidY(frame));
    }
    CGPoint sheetOrigin() const {
        const CGSize size = UIViewController::FormSheetSize;
        return CGPointMake(std::floor((768 - size.width) / 2), std::floor((1024 - size.height) / 2));
    }

    Trace trace;
    Ref<UIApplication> application = make<UIApplication>();
    vorn_test::TouchRecordingBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<ReplayScreen> inbox = make<ReplayScreen>("inbox", "Details", &trace);
    Ref<ReplayScreen> errands = make<ReplayScreen>("errands", "Settings", &trace);
    Ref<ReplayScreen> settings = make<ReplayScreen>("settings", "Save", &trace);
    Ref<UINavigationController> navigation = make<UINavigationController>(inbox.get());
    Ref<UINavigationController> sheet = make<UINavigationController>(settings.get());
};

// xdotool words: each tap a press and release at a point of the window.
std::string commandsFor(StackApplication& app, const std::string& window) {
    auto tap = [&](CGPoint p, const char* after) {
        return " mousemove --window " + window + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) +
               " mousedown 1 sleep 0.05 mouseup 1 sleep " + after;
    };
    // Inbox's and Errands' buttons lie at the same place.
    const CGPoint button = StackApplication::centre(app.inbox->button.get(), CGPointZero);
    const CGPoint back = CGPointMake(40, 22);
    const CGPoint origin = app.sheetOrigin();
    const CGPoint save = StackApplication::centre(app.settings->button.get(), origin);
    const CGPoint done = StackApplication::centre(app.sheet->navigationBar()->leftButtonView(), origin);
    std::string c = "windowfocus --sync " + window;
    c += tap(button, "0.02");  // Inbox pushes Errands,
    c += tap(back, "0.6");     // whose back button, still sliding in, takes no touch;
    c += tap(back, "0.6");     // once it is in place, it pops.
    c += tap(button, "0.6");   // Inbox pushes Errands again,
    c += tap(button, "0.02");  // whose button presents the sheet;
    c += tap(save, "0.6");     // its Save button, still rising, takes nothing;
    c += tap(save, "0.3");     // in place, it does.
    c += tap(CGPointMake(20, 600), "0.3");  // The dimmed window behind takes nothing either.
    c += tap(done, "0.8");                  // Done dismisses the sheet.
    return c;
}

TEST(ControllerReplay_Integration, TapsOnAStackAndAFormSheetAndTheirReplayTellTheSame) {
    ASSERT_TRUE(replayMethodsRegistered);
    vorn_test::DesktopSession desktop("controller-replay");
    ASSERT_TRUE(desktop.started()) << desktop.problem();

    std::vector<HostEvent> recorded;
    Trace live;
    {
        StackApplication app;
        desktop.play(&app.bridge, [&](const std::string& window) { return commandsFor(app, window); },
                     [&] {
                         app.trace.clear();
                         app.bridge.touches.clear();
                     });
        recorded = app.bridge.touches;
        live = app.trace;
        EXPECT_EQ(app.sheet->presentingViewController(), nullptr);
        EXPECT_EQ(app.navigation->topViewController(), app.errands.get());
    }
    // The taps mid-push and mid-rise take nothing when they arrive in time, which a loaded machine
    // may not grant; either way the sheet was reached and dismissed, and the replay agrees.
    const Trace ending = {"errands tapped Settings", "settings willAppear", "settings didAppear", "settings tapped Save"};
    EXPECT_NE(std::search(live.begin(), live.end(), ending.begin(), ending.end()), live.end());
    EXPECT_EQ(Trace(live.end() - std::min<size_t>(3, live.size()), live.end()),
              (Trace{"settings done", "settings willDisappear", "settings didDisappear"}));

    StackApplication app;
    HeadlessHost host(&app.bridge, 1000);
    Ref<NSError> error;
    Ref<NSString> script = NSString::stringWithUTF8String(vorn_test::touchReplayScript(recorded, 1.5));
    ASSERT_TRUE(host.runScript_baseFolder_error(script.get(), nullptr,
                                                &error))
        << error->description()->UTF8String();
    EXPECT_EQ(app.trace, live);
}

}  // namespace
