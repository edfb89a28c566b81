/*
 * Plays scripted touches into a single control through the headless host and checks which control
 * events come out, and in what order. The fixture places the control in a container view and
 * registers a separate target for the touch events; the target writes a line to its trace for each
 * action it receives. The container is of the same class as the target but only takes part when an
 * action has no target and has to travel up from the control. Tests call run with script lines,
 * then compare the trace and the control's state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/NSNull.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"

// Names the control events it receives; a second action records the sender and event.
class TestControlTarget : public UIView {
    VORN_DECLARE_CLASS(TestControlTarget)
public:
    using UIView::UIView;
    std::vector<std::string> trace;
    void down() { trace.push_back("down"); }
    void repeat() { trace.push_back("repeat"); }
    void dragInside() { trace.push_back("drag inside"); }
    void dragOutside() { trace.push_back("drag outside"); }
    void enter() { trace.push_back("enter"); }
    void exit() { trace.push_back("exit"); }
    // Takes both arguments and notes whether each has the expected type, so the trace shows that
    // the sender and the event arrive in the right places.
    void upInside_forEvent(NSObject* sender, NSObject* event) {
        trace.push_back(std::string("up inside") + (cast<UIControl>(sender) ? " from control" : "") +
                        (cast<UIEvent>(event) ? " with event" : ""));
    }
    void upOutside() { trace.push_back("up outside"); }
    void cancel() { trace.push_back("cancel"); }
    // Registered but left out of the fixture's table, so it is reached only by the action sent
    // without a target.
    void changed_(NSObject*) { trace.push_back("changed"); }
};

VORN_DEFINE_CLASS(TestControlTarget, UIView)

namespace {

bool trackingMethodsRegistered = [] {
    Class* cls = TestControlTarget::classObject();
    registerMethod<&TestControlTarget::down>(cls, "down");
    registerMethod<&TestControlTarget::repeat>(cls, "repeat");
    registerMethod<&TestControlTarget::dragInside>(cls, "dragInside");
    registerMethod<&TestControlTarget::dragOutside>(cls, "dragOutside");
    registerMethod<&TestControlTarget::enter>(cls, "enter");
    registerMethod<&TestControlTarget::exit>(cls, "exit");
    registerMethod<&TestControlTarget::upInside_forEvent>(cls, "upInside:forEvent:");
    registerMethod<&TestControlTarget::upOutside>(cls, "upOutside");
    registerMethod<&TestControlTarget::cancel>(cls, "cancel");
    registerMethod<&TestControlTarget::changed_>(cls, "changed:");
    return true;
}();

// The target is never added to a view, so an action that climbs from the control can reach the
// container but not the target.
struct ControlTracking : testing::Test {
    void SetUp() override {
        // A fatal failure here skips the test body, though TearDown still runs.
        ASSERT_TRUE(trackingMethodsRegistered);
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        window->addSubview(container.get());
        container->addSubview(control.get());
        const struct {
            const char* action;
            NSUInteger events;
        } actions[] = {
            {"down", UIControlEventTouchDown},
            {"repeat", UIControlEventTouchDownRepeat},
            {"dragInside", UIControlEventTouchDragInside},
            {"dragOutside", UIControlEventTouchDragOutside},
            {"enter", UIControlEventTouchDragEnter},
            {"exit", UIControlEventTouchDragExit},
            {"upInside:forEvent:", UIControlEventTouchUpInside},
            {"upOutside", UIControlEventTouchUpOutside},
            {"cancel", UIControlEventTouchCancel},
        };
        for (const auto& a : actions)
            control->addTarget_action_forControlEvents(target.get(), a.action, a.events);
    }
    void TearDown() override { UIApplication::setSharedApplication(nullptr); }
    // A failed assertion leaves only this helper, so the calling test goes on to its own checks.
    void run(const char* script) {
        Ref<NSError> error;
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), NS("/"), &error));
    }

    // Order matters here: the bridge takes the application and the host takes the bridge's
    // address.
    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    HeadlessHost host{&bridge, 1000};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<TestControlTarget> container = make<TestControlTarget>(CGRectMake(0, 0, 768, 1024));
    Ref<TestControlTarget> target = make<TestControlTarget>();
    Ref<UIControl> control = make<UIControl>(CGRectMake(200, 200, 100, 40));
};

TEST_F(ControlTracking, TurnsATouchIntoControlEventsWithinTheTrackingSlop) {
    // Split from the moves so that the highlight can be checked while the finger is still down.
    run("touch 1 began 210 210\n");
    EXPECT_TRUE(control->isHighlighted());
    EXPECT_TRUE(control->isTracking());
    run("touch 1 moved 360 210\n"   // 60 points out: still inside
        "touch 1 moved 380 210\n"   // 80 points out: outside
        "touch 1 moved 375 210\n"
        "touch 1 moved 250 220\n"
        "touch 1 ended 250 220\n");
    EXPECT_FALSE(control->isHighlighted());
    EXPECT_FALSE(control->isTracking());
    // The control's right edge is at x 300. At 360 the touch still counts as inside; at 380 it is
    // out, giving "drag outside" and then "exit"; at 375, 75 points out, it only drags outside.
    // The return gives "drag inside" before "enter".
    EXPECT_EQ(target->trace,
              (std::vector<std::string>{"down", "drag inside", "drag outside", "exit", "drag outside", "drag inside",
                                        "enter", "up inside from control with event"}));

    target->trace.clear();
    // The pause keeps the first press from counting as a repeat of the earlier touch. The second
    // press follows one let go at 500 500 and is a plain "down"; the third, one point from the
    // second and with no pause, adds "repeat".
    run("advance 1\ntouch 1 began 210 210\ntouch 1 moved 500 500\ntouch 1 ended 500 500\n"
        "touch 1 began 210 210\ntouch 1 ended 210 210\ntouch 1 began 211 210\ntouch 1 cancelled 211 210\n");
    EXPECT_EQ(target->trace, (std::vector<std::string>{"down", "drag outside", "exit", "up outside", "down",
                                                       "up inside from control with event", "down", "repeat", "cancel"}));
}

TEST_F(ControlTracking, IgnoresTouchesWhileDisabledAndSendsNullTargetActionsUpTheChain) {
    control->setEnabled(false);
    EXPECT_EQ(control->state(), NSUInteger(UIControlStateDisabled));
    run("touch 1 began 210 210\ntouch 1 ended 210 210\n");
    EXPECT_TRUE(target->trace.empty());

    control->addTarget_action_forControlEvents(nullptr, "changed:", UIControlEventValueChanged);
    // The control is still disabled: that stops touches, but not actions sent from code.
    control->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(container->trace, std::vector<std::string>{"changed"});
    // A set cannot hold a null pointer, so NSNull stands for the missing target.
    EXPECT_TRUE(control->allTargets()->containsObject(NSNull::null()));
    Ref<NSArray> actions = control->actionsForTarget_forControlEvent(target.get(), UIControlEventTouchUpInside);
    ASSERT_TRUE(actions);
    EXPECT_TRUE(cast<NSString>(actions->objectAtIndex(0))->isEqualToString(NS("upInside:forEvent:")));
    control->removeTarget_action_forControlEvents(target.get(), "", UIControlEventAllTouchEvents);
    // The touch events went with the target; the entry without a target is for another event and
    // stays.
    EXPECT_EQ(control->allControlEvents(), NSUInteger(UIControlEventValueChanged));
}

}  // namespace
