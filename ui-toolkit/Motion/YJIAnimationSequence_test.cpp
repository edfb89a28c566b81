/*
 * Runs sequences on the fixture's host clock and looks at which actions ran, when they ran, where
 * the box stands and whether touches are held. Each action made by step logs its name and time,
 * then moves the box, so one list of steps serves both the animated and the switched-off case. The
 * last test covers a throw from a step and a list that is refused.
 */
#include "ui-toolkit/Motion/YJIAnimationSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/NSException.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace vorn_test {
namespace {

class YJIAnimationSequenceTest : public ToolkitFixture {
protected:
    void SetUp() override { window->addSubview(box.get()); }
    // An action that notes its name and the time it ran, and moves the box.
    YJIAnimationSequence::Action step(const char* name, CGFloat x) {
        return [this, name, x] {
            ran.push_back(name);
            at.push_back(host.clock().now() - start);
            box->setFrame(CGRectMake(x, 0, 50, 50));
        };
    }
    Ref<UIView> box = make<UIView>(CGRectMake(0, 0, 50, 50));
    std::vector<std::string> ran;
    std::vector<NSTimeInterval> at;
    NSTimeInterval start = host.clock().now();
};

TEST_F(YJIAnimationSequenceTest, StepsRunOneAfterAnotherAndTouchesWaitForTheLast) {
    YJIAnimationSequence::runWithDuration_actions(0.3, {step("A", 100), 0.0, step("B", 200), 0.5, step("C", 300)});
    EXPECT_EQ(ran, (std::vector<std::string>{"A"}));
    EXPECT_TRUE(application->isIgnoringInteractionEvents());
    host.advance(0.15);
    // The box is 50 wide, so its centre goes from 25 to 125 as x goes from 0 to 100. Half of 0.3 s
    // puts it near 75, and the tolerance leaves room for the timing curve.
    EXPECT_NEAR(box->layer()->presentationLayer()->position().x, 75, 15) << "A on its way";
    host.advance(0.2);
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C"})) << "B at once as A ends, then C animates";
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0], 0);
    EXPECT_NEAR(at[1], 0.3, 1.0 / 60 + 1e-9) << "on the frame that ends A";
    // An action runs when its animation starts, not when it ends, and B takes no time, so C is
    // logged at the same moment as B.
    EXPECT_EQ(at[2], at[1]);
    EXPECT_TRUE(application->isIgnoringInteractionEvents());
    host.advance(0.5);
    // C sets x to 300, and half the width of 50 puts the centre at 325.
    EXPECT_EQ(box->layer()->presentationLayer()->position().x, 325);
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
}

TEST_F(YJIAnimationSequenceTest, WithoutAnimationsEveryStepRunsAtOnce) {
    UIView::setAnimationsEnabled(false);
    YJIAnimationSequence::runWithDuration_actions(0.3, {step("A", 100), 0.0, step("B", 200), 0.5, step("C", 300)});
    UIView::setAnimationsEnabled(true);
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(at, (std::vector<NSTimeInterval>{0, 0, 0}));
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
}

TEST_F(YJIAnimationSequenceTest, AStepThatThrowsLetsTouchesThroughAgain) {
    const auto raise = [] { NSException::raise(NSGenericException, NS("step failed")); };
    // With duration 0 both steps run inside the call itself, so the exception comes straight out
    // to the caller.
    EXPECT_EQ(raisedExceptionName([&] { YJIAnimationSequence::runWithDuration_actions(0, {step("A", 100), raise}); }),
              "NSGenericException");
    EXPECT_EQ(ran, (std::vector<std::string>{"A"}));
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
    EXPECT_TRUE(UIView::areAnimationsEnabled()) << "put back by the step's wrapper";

    EXPECT_EQ(raisedExceptionName([] { YJIAnimationSequence::runWithDuration_actions(0.3, {0.5}); }),
              "NSInvalidArgumentException")
        << "a sequence begins with an action";
}

}  // namespace
}  // namespace vorn_test
