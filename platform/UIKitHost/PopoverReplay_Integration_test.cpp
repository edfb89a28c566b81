// Taps played by xdotool into the desktop window on a private Xvfb display: the split view's
// master button, outside its popover, a popover with a passthrough view, and an alert's button.
// The touches the desktop host handed over are played again by the headless host, and both runs
// tell the same story.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/TestSupport/ObservedController.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UISplitViewController.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"
#include "platform/UIKitHost/TestSupport/PopoverTrace.h"

using vorn_test::Trace;

// The detail's buttons: one shows a popover, one an alert.
class ReplayDetailController : public ObservedController,
                               public UIPopoverControllerDelegate,
                               public UIAlertViewDelegate,
                               public UISplitViewControllerDelegate {
    VORN_DECLARE_CLASS(ReplayDetailController)
public:
    // The trace is borrowed and shared: the base class notes appearances in it and this class
    // notes the delegate calls, so one list holds both in the order they happened. It must outlive
    // the controller.
    explicit ReplayDetailController(Trace* trace) : ObservedController("detail", trace), _trace(trace) {}
    // The test taps fixed points, so these frames and its coordinates have to change together. The
    // buttons are 160 by 44 with their left edge at 100: the one at y 200 has its centre at (180,
    // 222), the one at y 300 at (180, 322).
    void loadView() override {
        auto page = make<UIView>(CGRectMake(0, 0, 768, 1024));
        page->setBackgroundColor(UIColor::whiteColor().get());
        toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
        toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        page->addSubview(toolbar.get());
        // The action strings have to match the names registered below under `registered`, since
        // the button finds its method by that text.
        for (auto [title, action, y] : {std::tuple{"Popover", "showPopover:", 200}, std::tuple{"Alert", "showAlert:", 300}}) {
            Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
            button->setFrame(CGRectMake(100, y, 160, 44));
            button->setTitle_forState(NSString::stringWithUTF8String(title).get(), UIControlStateNormal);
            button->addTarget_action_forControlEvents(this, action, UIControlEventTouchUpInside);
            page->addSubview(button.get());
        }
        // Covers x 500 to 700 and y 800 to 900. The tap at (600, 850) falls inside it, and the one
        // at (600, 600) falls on the bare page.
        passthrough = Ref<UIView>(make<vorn_test::TouchNotingView>(CGRectMake(500, 800, 200, 100), "passthrough", _trace).get());
        passthrough->setBackgroundColor(UIColor::lightGrayColor().get());
        page->addSubview(passthrough.get());
        setView(page.get());
    }
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

    // Delegate and passthrough views are set before the popover is presented, so they already hold
    // for the first tap that follows. The member keeps the popover alive after this call returns.
    void showPopover_(NSObject*) {
        popover = make<UIPopoverController>(make<UIViewController>().get());
        popover->setPopoverContentSize(CGSizeMake(240, 160));
        popover->setDelegate(this);
        popover->setPassthroughViews(NSArray::arrayWithObjects({passthrough}).get());
        // The rectangle repeats the Popover button's frame in the page's coordinates, so the arrow
        // points at the button that was tapped.
        popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
            CGRectMake(100, 200, 160, 44), view(), UIPopoverArrowDirectionUp, true);
        // Noted as soon as the call returns, without waiting for the animation to end.
        _trace->push_back("popover shown");
    }
    void showAlert_(NSObject*) { makeAlert()->show(); }
    // Used both to show the alert and to measure it in alertButtonCentre. The two must have the
    // same texts and buttons, or the measured place of a button would not be where the shown one
    // stands.
    Ref<UIAlertView> makeAlert() {
        return make<UIAlertView>(NS("Sync failed"), NS("Try again?"), this, NS("Cancel"),
                                 NSArray::arrayWithObjects({NS("Retry")}).get());
    }

    // Returning true lets the tap outside close the popover, and the didDismiss note then follows
    // this one.
    bool popoverControllerShouldDismissPopover(UIPopoverController*) override {
        _trace->push_back("popover should dismiss");
        return true;
    }
    void popoverControllerDidDismissPopover(UIPopoverController*) override { _trace->push_back("popover did dismiss"); }
    void alertView_clickedButtonAtIndex(UIAlertView*, NSInteger index) override {
        _trace->push_back("alert clicked " + std::to_string(index));
    }
    void alertView_didDismissWithButtonIndex(UIAlertView*, NSInteger index) override {
        _trace->push_back("alert did dismiss " + std::to_string(index));
    }
    void splitViewController_willHideViewController_withBarButtonItem_forPopoverController(
        UISplitViewController*, UIViewController*, UIBarButtonItem* item, UIPopoverController*) override {
        // Asking for the view runs loadView if it has not run yet. The toolbar is made there, so
        // without this line the next one could meet a null toolbar.
        view();
        // Puts the split view's button on screen, where the first tap of the test finds it.
        toolbar->setItems(NSArray::arrayWithObjects({item}).get());
    }
    void splitViewController_popoverController_willPresentViewController(UISplitViewController*, UIPopoverController*,
                                                                        UIViewController*) override {
        _trace->push_back("master will present");
    }

    // These three are null until loadView has run, and the popover until its button is first
    // tapped.
    Ref<UIToolbar> toolbar;
    Ref<UIView> passthrough;
    Ref<UIPopoverController> popover;

private:
    Trace* _trace;
};
VORN_DEFINE_CLASS(ReplayDetailController, UIViewController)

namespace {

// Runs while the program's statics are set up, before a test can tap a button, and ties the action
// strings to their methods.
bool registered = [] {
    registerMethod<&ReplayDetailController::showPopover_>(ReplayDetailController::classObject(), "showPopover:");
    registerMethod<&ReplayDetailController::showAlert_>(ReplayDetailController::classObject(), "showAlert:");
    return true;
}();

// Member order matters here: the trace comes first because both controllers point to it, and the
// application comes before the bridge that is given its pointer. Destruction runs the other way
// round, so the trace goes last.
struct SplitApplication {
    SplitApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        // The delegate is in place before the controllers and the root are set, so it can receive
        // the master's bar button when the split view hides the master.
        split->setDelegate(detail.get());
        split->setViewControllers(NSArray::arrayWithObjects({master, detail}).get());
        window->setRootViewController(split.get());
        // Settles the frames now, because the test measures the master button right after
        // construction.
        window->layoutIfNeeded();
    }
    // Takes the split view out of the window and clears the shared application while the members
    // still exist. The next SplitApplication then starts from nothing left behind.
    ~SplitApplication() {
        window->setRootViewController(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }
    Trace trace;
    Ref<UIApplication> application = make<UIApplication>();
    vorn_test::TouchRecordingBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<ObservedController> master = make<ObservedController>("master", &trace);
    Ref<ReplayDetailController> detail = make<ReplayDetailController>(&trace);
    Ref<UISplitViewController> split = make<UISplitViewController>();
};

// Where the alert's buttons stand once it is centred in the window.
CGPoint alertButtonCentre(SplitApplication& app, NSInteger index) {
    // A second alert that is measured and never shown, so finding the button leaves no note in the
    // trace.
    Ref<UIAlertView> alert = app.detail->makeAlert();
    const CGSize window = app.window->bounds().size, size = alert->sizeThatFits(window);
    // Rounded down to whole points: an alert 285 wide in a window 768 wide would stand at
    // floor(241.5) = 241.
    alert->setFrame(CGRectMake(std::floor((window.width - size.width) / 2), std::floor((window.height - size.height) / 2),
                               size.width, size.height));
    alert->layoutIfNeeded();
    Ref<NSArray> subviews = alert->subviews();
    for (NSObject* object : *subviews)
        if (auto* button = cast<UIButton>(object); button && button->tag() == index) {
            // The alert is in no window, so the button's place is taken relative to the alert and
            // the alert's own origin is added by hand.
            const CGRect f = button->convertRect_toView(button->bounds(), alert.get());
            return CGPointMake(alert->frame().origin.x + CGRectGetMidX(f), alert->frame().origin.y + CGRectGetMidY(f));
        }
    return CGPointZero;
}

// Runs the taps live, then plays the recorded touches into a fresh application. The live one sits
// in a block of its own so that its destructor, which clears the shared application, has run
// before the second one sets it.
TEST(PopoverReplay_Integration, TapsOnPopoversTheMasterButtonAndAnAlertReplayAlike) {
    ASSERT_TRUE(registered);
    vorn_test::DesktopSession desktop("popover-replay");
    ASSERT_TRUE(desktop.started()) << desktop.problem();

    std::vector<HostEvent> recorded;
    Trace live;
    {
        SplitApplication app;
        const CGPoint masterButton = vorn_test::PopoverFixture::centreInWindow(app.split->masterBarButtonItem()->barView());
        const CGPoint retry = alertButtonCentre(app, 1);
        auto commands = [&](const std::string& window) {
            // Coordinates are cut to whole pixels. The button stays down for 0.1 s, and the 0.7 s
            // after it leave time for an animation to finish before the next tap.
            auto tap = [&](CGPoint p) {
                return " mousemove --window " + window + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) +
                       " mousedown 1 sleep 0.1 mouseup 1 sleep 0.7";
            };
            // In order: open the master, close it by a tap outside, open the popover, tap the
            // passthrough view, close the popover by a tap outside, open the alert, tap Retry.
            return "windowfocus --sync " + window + tap(masterButton) + tap({600, 600}) + tap({180, 222}) +
                   tap({600, 850}) + tap({600, 600}) + tap({180, 322}) + tap(retry);
        };
        // The callback empties the trace and the touches together, so both records begin at the
        // same moment and notes from setting up do not count.
        desktop.play(&app.bridge, commands, [&] {
            app.trace.clear();
            app.bridge.touches.clear();
        });
        recorded = app.bridge.touches;
        live = app.trace;
    }
    // The passthrough note stands between "popover shown" and "popover should dismiss", which
    // shows that the tap reached the view without closing the popover. Closing the master shows up
    // as its own disappearance, since the detail is the delegate of its own popover alone.
    const Trace expected{"master will present", "master willAppear animated", "master didAppear animated",
                         "master willDisappear animated", "master didDisappear animated", "popover shown",
                         "passthrough touched", "popover should dismiss", "popover did dismiss", "alert clicked 1",
                         "alert did dismiss 1"};
    EXPECT_EQ(live, expected);

    SplitApplication app;
    // Drops the notes from setting up, as the live run did, so that the two traces can be compared
    // whole.
    app.trace.clear();
    HeadlessHost host(&app.bridge, 1000);
    Ref<NSError> error;
    ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(vorn_test::touchReplayScript(recorded)).get(), nullptr,
                                                &error))
        << error->description()->UTF8String();
    EXPECT_EQ(app.trace, live);
}

}  // namespace
