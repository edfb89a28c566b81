// The dormant check control: a short press toggles it and sends its action; a press held past a
// second tells the targets of the hold instead, whether the hold timer fired or the finger lifted
// late.
#include "app/Controllers/CheckButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TestSupport/AppFixture.h"
#include "platform/Foundation/MessageSend.h"

// Records the messages it gets in order, so a case can show that a press sent one kind and not the
// other.
class TestCheckButtonTarget : public NSObject {
    VORN_DECLARE_CLASS(TestCheckButtonTarget)
public:
    void pressed(NSObject*) { trace.push_back("pressed"); }
    void heldOnCheckButton(NSObject*) { trace.push_back("held"); }
    std::vector<std::string> trace;
};

VORN_DEFINE_CLASS(TestCheckButtonTarget, NSObject)

namespace {

// Runs during static initialization. The button asks respondsToSelector before telling of a hold,
// so the second name has to be registered for "held" to be recorded.
[[maybe_unused]] const bool targetRegistered =
    registerMethod<&TestCheckButtonTarget::pressed>(TestCheckButtonTarget::classObject(), "pressed:") &&
    registerMethod<&TestCheckButtonTarget::heldOnCheckButton>(TestCheckButtonTarget::classObject(),
                                                              "heldOnCheckButton:");

using Trace = std::vector<std::string>;

class CheckButtonTest : public vorn_test::AppFixture {};

TEST_F(CheckButtonTest, ShortPressTogglesAndHoldTellsTargets) {
    // A lift after 0.3 seconds is a press, one after 1.2 a hold. The third case moves the finger a
    // point and runs on 2 seconds past the lift, so the timer left pending by the press comes due
    // and must add nothing.
    const struct {
        const char* script;
        Trace expected;
        bool checked;
    } cases[] = {
        {"touch 1 began 40 40\nadvance 0.3\ntouch 1 ended 40 40\nadvance 0", {"pressed"}, true},
        {"touch 1 began 40 40\nadvance 1.2\ntouch 1 ended 40 40\nadvance 0", {"held"}, false},
        {"touch 1 began 40 40\ntouch 1 moved 41 40\nadvance 0.3\ntouch 1 ended 41 40\nadvance 2", {"pressed"}, true},
    };
    for (const auto& c : cases) {
        Ref<CheckButton> button = CheckButton::createCheckButtonWithLeftBorder_rightBorder_topBorder_bottomBorder(10, 10, 10, 10);
        // The touch at 40 40 lands 20 points in from the button's left and top edges, beyond the
        // 10-point borders.
        button->setFrame(CGRectMake(20, 20, button->frame().size.width, button->frame().size.height));
        Ref<TestCheckButtonTarget> target = make<TestCheckButtonTarget>();
        button->addTarget_action_forControlEvents(target.get(), "pressed:", UIControlEventTouchUpInside);
        window->addSubview(button.get());
        run(c.script);
        EXPECT_EQ(target->trace, c.expected) << c.script;
        EXPECT_EQ(button->checked(), c.checked) << c.script;
        EXPECT_FALSE(button->isChecking()) << c.script;
        // The next case puts its button in the same place, so this one is taken away first.
        button->removeFromSuperview();
    }
}

}  // namespace
