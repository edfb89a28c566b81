/*
 * Tests the responder chain against a small application: a window, a root view controller, and two
 * sibling views, inner and outer, in the controller's view. The fixture builds that tree anew for
 * a test, while the first responder and the shared application are process-wide and are reset in
 * TearDown. Actions are found by name, so the test view's methods are registered before a test
 * runs. Each handled action adds a line to a shared trace, whose order and wording the last test
 * compares.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/UIKit/UIKit.h"

// Takes edit actions and records what reached it, with the sender and event it got.
class TestActionResponder : public UIView {
    VORN_DECLARE_CLASS(TestActionResponder)
public:
    using UIView::UIView;
    // Borrowed from the fixture, and to be set before an action arrives, since note writes through
    // it unchecked.
    std::vector<std::string>* trace = nullptr;
    std::string name;
    bool acceptsFirstResponder = true;
    bool refusesToResign = false;

    void copy_(NSObject* sender) { note("copy:", sender, nullptr); }
    void paste_forEvent(NSObject* sender, NSObject* event) { note("paste:forEvent:", sender, event); }
    void refresh() { note("refresh", nullptr, nullptr); }
    bool canBecomeFirstResponder() override { return acceptsFirstResponder; }
    bool canResignFirstResponder() override { return !refusesToResign; }

private:
    void note(const std::string& action, NSObject* sender, NSObject* event) {
        // The suffixes show which arguments arrived: copy: with a sender gives "outer copy: from
        // sender", and refresh, which takes none, gives "outer refresh".
        trace->push_back(name + " " + action + (sender ? " from sender" : "") + (event ? " with event" : ""));
    }
};

VORN_DEFINE_CLASS(TestActionResponder, UIView)

namespace {

// The initializer runs once at load time and puts the methods in the class's table, where
// canPerformAction_withSender looks them up.
bool responderMethodsRegistered = [] {
    Class* cls = TestActionResponder::classObject();
    registerMethod<&TestActionResponder::copy_>(cls, "copy:");
    registerMethod<&TestActionResponder::paste_forEvent>(cls, "paste:forEvent:");
    registerMethod<&TestActionResponder::refresh>(cls, "refresh");
    return true;
}();

// Being a responder as well as a delegate lets the application pass the chain on to it; it keeps
// the base's null nextResponder, so the chain ends here.
class TestDelegateResponder : public UIResponder, public UIApplicationDelegate {};

struct ResponderChain : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(responderMethodsRegistered);
        application = make<UIApplication>();
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(delegate.get());
        window = make<UIWindow>(CGRectMake(0, 0, 100, 100));
        window->makeKeyAndVisible();
        controller = make<UIViewController>();
        window->setRootViewController(controller.get());
        controller->view()->addSubview(inner.get());
        // Both views write into one trace, so the order of actions across them can be checked.
        inner->trace = outer->trace = &trace;
        inner->name = "inner";
        outer->name = "outer";
        controller->view()->addSubview(outer.get());
    }
    void TearDown() override {
        // Done while the views still exist, without asking them, so a view left refusing to resign
        // cannot carry its place into the next test.
        UIResponder::clearFirstResponder();
        UIApplication::setSharedApplication(nullptr);
    }

    std::vector<std::string> trace;
    Ref<TestDelegateResponder> delegate = make<TestDelegateResponder>();
    Ref<UIApplication> application;
    Ref<UIWindow> window;
    Ref<UIViewController> controller;
    Ref<TestActionResponder> inner = make<TestActionResponder>(CGRectMake(0, 0, 10, 10));
    Ref<TestActionResponder> outer = make<TestActionResponder>(CGRectMake(10, 0, 10, 10));
};

TEST_F(ResponderChain, RunsFromTheViewThroughItsControllerToTheApplicationAndItsDelegate) {
    auto leaf = make<UIView>(CGRectMake(0, 0, 1, 1));
    inner->addSubview(leaf.get());
    std::vector<NSObject*> chain;
    for (UIResponder* r = leaf.get(); r; r = r->nextResponder())
        chain.push_back(r);
    // Compared by identity and in order: a controller comes straight after its own view and before
    // the window that holds the view.
    EXPECT_EQ(chain, (std::vector<NSObject*>{leaf.get(), inner.get(), controller->view(), controller.get(), window.get(),
                                             application.get(), delegate.get()}));
}

TEST_F(ResponderChain, HasOneFirstResponderThatMayRefuseToGoOrToCome) {
    auto detached = make<TestActionResponder>();
    // The view accepts the role, so the refusal comes from mayBecomeFirstResponderNow.
    EXPECT_FALSE(detached->becomeFirstResponder()) << "outside a window";
    EXPECT_TRUE(inner->becomeFirstResponder());
    EXPECT_TRUE(inner->isFirstResponder());
    inner->refusesToResign = true;
    // outer is willing, but inner refuses to resign, so the place does not change hands.
    EXPECT_FALSE(outer->becomeFirstResponder());
    EXPECT_TRUE(inner->isFirstResponder());
    inner->refusesToResign = false;
    EXPECT_TRUE(outer->becomeFirstResponder());
    EXPECT_FALSE(inner->isFirstResponder());
    inner->acceptsFirstResponder = false;
    // inner turns itself down before outer is asked, so outer keeps the place.
    EXPECT_FALSE(inner->becomeFirstResponder());
    EXPECT_TRUE(outer->isFirstResponder());

    // Ending editing in a view resigns a first responder inside it, by force if need be.
    outer->refusesToResign = true;
    EXPECT_FALSE(controller->view()->endEditing(false));
    EXPECT_TRUE(controller->view()->endEditing(true));
    EXPECT_EQ(UIResponder::currentFirstResponder(), nullptr);
    // Leaving the window gives the place up.
    outer->refusesToResign = false;
    ASSERT_TRUE(outer->becomeFirstResponder());
    outer->removeFromSuperview();
    EXPECT_EQ(UIResponder::currentFirstResponder(), nullptr);
}

TEST_F(ResponderChain, SendsActionsToTheirTargetOrAlongTheChainFromTheFirstResponder) {
    auto event = make<UIEvent>();
    auto leaf = make<UIView>(CGRectMake(0, 0, 1, 1));
    inner->addSubview(leaf.get());
    // An explicit target takes it whatever the chain; one that lacks the action does not.
    EXPECT_TRUE(application->sendAction_to_from_forEvent("copy:", outer.get(), leaf.get(), event.get()));
    // The controller lacks copy:, and an explicit target is not replaced by a search up the chain.
    EXPECT_FALSE(application->sendAction_to_from_forEvent("copy:", controller.get(), leaf.get(), event.get()));
    // No target and no first responder: along the chain from the sender.
    EXPECT_TRUE(application->sendAction_to_from_forEvent("paste:forEvent:", nullptr, leaf.get(), event.get()));
    // From the first responder, which passes what it lacks up the chain.
    ASSERT_TRUE(outer->becomeFirstResponder());
    // The sender sits inside inner, yet outer handles the action, which shows that the search
    // starts at the first responder.
    EXPECT_TRUE(application->sendAction_to_from_forEvent("refresh", nullptr, leaf.get(), event.get()));
    // No responder from outer upwards has this action, so the call fails and the trace gains no
    // line.
    EXPECT_FALSE(application->sendAction_to_from_forEvent("selectAll:", nullptr, leaf.get(), event.get()));
    EXPECT_EQ(trace, (std::vector<std::string>{"outer copy: from sender", "inner paste:forEvent: from sender with event",
                                               "outer refresh"}));
    EXPECT_TRUE(outer->canPerformAction_withSender("copy:", nullptr));
    EXPECT_FALSE(controller->canPerformAction_withSender("copy:", nullptr));
}

}  // namespace
