#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/NSNotification.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"

namespace {

// Records the touches it receives: phase, tap count and location in its own coordinates.
class TouchTraceView : public UIView {
public:
    TouchTraceView(CGRect frame, std::string name, std::vector<std::string>* trace)
        : UIView(frame), _name(std::move(name)), _trace(trace) {}
    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override { note("began", touches, event); }
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override { note("moved", touches, event); }
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override { note("ended", touches, event); }
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override { note("cancelled", touches, event); }

private:
    void note(const std::string& phase, NSSet* touches, UIEvent* event) {
        for (NSObject* object : *touches) {
            auto* touch = static_cast<UITouch*>(object);
            const CGPoint p = touch->locationInView(this);
            _trace->push_back(_name + " " + phase + " x" + std::to_string(touch->tapCount()) + " " +
                              std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " of " +
                              std::to_string(event->allTouches()->count()));
        }
    }
    std::string _name;
    std::vector<std::string>* _trace;
};

class TestStateDelegate : public UIResponder, public UIApplicationDelegate {
public:
    std::vector<std::string> events;
    bool application_didFinishLaunchingWithOptions(UIApplication*, NSDictionary*) override {
        events.push_back("launched");
        return true;
    }
    void applicationDidBecomeActive(UIApplication*) override { events.push_back("active"); }
    void applicationWillResignActive(UIApplication*) override { events.push_back("resign"); }
    void applicationDidEnterBackground(UIApplication*) override { events.push_back("background"); }
    void applicationWillEnterForeground(UIApplication*) override { events.push_back("foreground"); }
    void applicationDidReceiveMemoryWarning(UIApplication*) override { events.push_back("memory"); }
};

struct ApplicationOnAHost : testing::Test {
    void SetUp() override {
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(delegate.get());
        window->makeKeyAndVisible();
        window->addSubview(left.get());
        window->addSubview(right.get());
    }
    void TearDown() override { UIApplication::setSharedApplication(nullptr); }
    void run(const char* script) {
        Ref<NSError> error;
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), NS("/"), &error)) << error->description()->UTF8String();
    }

    std::vector<std::string> trace;
    Ref<UIApplication> application = make<UIApplication>();
    Ref<TestStateDelegate> delegate = make<TestStateDelegate>();
    ApplicationHostBridge bridge{application.get()};
    HeadlessHost host{&bridge, 1000};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<TouchTraceView> left = make<TouchTraceView>(CGRectMake(0, 0, 100, 100), "left", &trace);
    Ref<TouchTraceView> right = make<TouchTraceView>(CGRectMake(100, 0, 100, 100), "right", &trace);
};

TEST_F(ApplicationOnAHost, DeliversEachTouchToTheViewItBeganInWithItsTapCount) {
    run("touch 1 began 10 20\n"
        "advance 0.05\n"
        "touch 1 moved 150 30\n"
        "touch 2 began 120 40\n"
        "touch 2 moved 120 40\n"
        "touch 1 ended 160 30\n"
        "touch 2 cancelled 120 40\n"
        // Two quick taps in one place count up; a tap far away or late starts again.
        "touch 3 began 50 50\n"
        "touch 3 ended 50 50\n"
        "advance 0.2\n"
        "touch 3 began 52 50\n"
        "touch 3 ended 52 50\n"
        "advance 0.5\n"
        "touch 3 began 52 50\n"
        "touch 3 ended 52 50\n");
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "left began x1 10,20 of 1",
                         "left moved x1 150,30 of 1",
                         "right began x1 20,40 of 2",
                         "left ended x1 160,30 of 2",
                         "right cancelled x1 20,40 of 1",
                         "left began x1 50,50 of 1",
                         "left ended x1 50,50 of 1",
                         "left began x2 52,50 of 1",
                         "left ended x2 52,50 of 1",
                         "left began x1 52,50 of 1",
                         "left ended x1 52,50 of 1",
                     }));
}

TEST_F(ApplicationOnAHost, DropsTouchesThatBeginWhileInteractionIsIgnored) {
    application->beginIgnoringInteractionEvents();
    run("touch 1 began 10 10\n");
    application->endIgnoringInteractionEvents();
    run("touch 1 moved 20 20\n"
        "touch 1 ended 20 20\n"
        "touch 2 began 110 10\n"
        "touch 2 ended 110 10\n");
    EXPECT_EQ(trace, (std::vector<std::string>{"right began x1 10,10 of 1", "right ended x1 10,10 of 1"}));
}

// A touch that comes after a transition's end, before any frame since, finds the transition
// ended: a late pass of the loop may hand over input before the display's tick.
TEST_F(ApplicationOnAHost, ATouchFindsTheTransitionsThatEndedByItsTimeEnded) {
    application->beginIgnoringInteractionEvents();
    UIView::animateWithDuration_animations_completion(
        0.3, [&] { left->setAlpha(0.5); }, [this](bool) { application->endIgnoringInteractionEvents(); });
    host.clock().advance(0.4);
    run("touch 1 began 10 10\n"
        "touch 1 ended 10 10\n");
    EXPECT_EQ(trace, (std::vector<std::string>{"left began x1 10,10 of 1", "left ended x1 10,10 of 1"}));
}

TEST_F(ApplicationOnAHost, TracksTouchesInTheTrackingModeWhereDefaultModeTimersWait) {
    bool fired = false;
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(0.1, false, [&](NSTimer*) { fired = true; });
    run("touch 1 began 10 10\n"
        "advance 0.5\n");
    EXPECT_FALSE(fired);
    run("touch 1 ended 10 10\n"
        "advance 0.05\n");
    EXPECT_TRUE(fired);
}

TEST_F(ApplicationOnAHost, FollowsTheHostsStateChangesAndTellsTheDelegateAndObservers) {
    std::vector<std::string> notices;
    auto observer = make<NSObject>();
    for (NSString* name : {UIApplicationDidBecomeActiveNotification, UIApplicationDidEnterBackgroundNotification,
                           UIApplicationWillEnterForegroundNotification}) {
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer.get(),
            [&notices](NSNotification* n) { notices.push_back(n->name()->UTF8String()); },
            name, application.get());
    }
    application->finishLaunchingWithOptions(nullptr);
    EXPECT_EQ(application->applicationState(), UIApplicationStateInactive);
    run("activate\n"
        "background\n"
        "memory-warning\n");
    EXPECT_EQ(application->applicationState(), UIApplicationStateBackground);
    // Coming back from the background passes through the foreground.
    run("activate\n");
    EXPECT_EQ(application->applicationState(), UIApplicationStateActive);
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"launched", "active", "resign", "background", "memory",
                                                          "foreground", "active"}));
    EXPECT_EQ(notices, (std::vector<std::string>{"UIApplicationDidBecomeActiveNotification",
                                                 "UIApplicationDidEnterBackgroundNotification",
                                                 "UIApplicationWillEnterForegroundNotification",
                                                 "UIApplicationDidBecomeActiveNotification"}));
}

TEST_F(ApplicationOnAHost, TurnsItsWindowsWithTheHostAndTheirViewsFollow) {
    auto filling = make<TouchTraceView>(window->bounds(), "filling", &trace);
    filling->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    window->addSubview(filling.get());
    left->removeFromSuperview();
    right->removeFromSuperview();
    run("rotate landscape-left\ntouch 1 began 1000 700\ntouch 1 ended 1000 700\n");
    EXPECT_EQ(application->statusBarOrientation(), UIInterfaceOrientationLandscapeLeft);
    EXPECT_TRUE(CGRectEqualToRect(window->frame(), CGRectMake(0, 0, 1024, 768)));
    EXPECT_TRUE(CGRectEqualToRect(filling->frame(), CGRectMake(0, 0, 1024, 768)));
    EXPECT_EQ(trace, (std::vector<std::string>{"filling began x1 1000,700 of 1", "filling ended x1 1000,700 of 1"}))
        << "a touch past the portrait width lands";
    run("rotate portrait\n");
    EXPECT_TRUE(CGRectEqualToRect(filling->frame(), CGRectMake(0, 0, 768, 1024)));
}

TEST_F(ApplicationOnAHost, AsksForAPictureWhenAViewChangedWithoutInputOrAnimation) {
    Ref<UILabel> label = make<UILabel>(CGRectMake(0, 200, 300, 40));
    label->setText(NS("before"));
    window->addSubview(label.get());
    // What earlier tests left moving ends first.
    host.advance(5);
    ASSERT_FALSE(CALayer::hasAnimations() || CADisplayLink::hasActiveLinks());
    auto drawn = [&] {
        host.renderWindow();
        return bridge.hostWillDrawFrame(host.clock().now());
    };
    EXPECT_FALSE(drawn()) << "nothing changed since the picture";
    // A change a timer makes, as a save or a list's reload does: no touch, no animation.
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(
        0.5, false, [&](NSTimer*) { label->setText(NS("after")); });
    host.advance(1);
    EXPECT_TRUE(bridge.hostWillDrawFrame(host.clock().now())) << "the label's new text must be drawn";
    EXPECT_FALSE(drawn());
}

}  // namespace
