/*
 * Tests that a held stepper repeats on time, that its face is rendered again on changes, and how
 * an inspector button and a selection value behave. The stepper tests run on HeldStepper, whose
 * hold method presses the stepper with a scripted touch, moves the host's time on and returns the
 * times noted by TestStepTarget. stepsAt then compares those times with the expected ones, leaving
 * room for timers that fire late.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorStepperButton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSMutableArray.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/YJIInspectorButton.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSelectionValue.h"

using namespace inspector_test;

// Notes when it was sent its action, in tenths of a second since the press.
class TestStepTarget : public NSObject {
    VORN_DECLARE_CLASS(TestStepTarget)
public:
    NSTimeInterval pressedAt = 0;
    std::vector<int> steps;
    std::function<void()> onStep;
    void step(NSObject*) {
        // Rounded to whole hundredths: a step 0.5 s after the press is noted as 50.
        steps.push_back(static_cast<int>(std::lround((NSDate::date()->timeIntervalSinceReferenceDate() - pressedAt) * 100)));
        // Called after the step is noted, so a test can act on the count from inside the button's
        // own action.
        if (onStep)
            onStep();
    }
};
VORN_DEFINE_CLASS(TestStepTarget, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool testStepTargetRegistered =
    registerMethod<&TestStepTarget::step>(TestStepTarget::classObject(), "step:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// A stepper in the window whose touch-down action the target notes, held for a while.
class HeldStepper : public InspectorStage {
protected:
    // The members' initialisers run before this body, so the stepper and its target exist here.
    HeldStepper() {
        window->addSubview(stepper);
        stepper->addTarget_action_forControlEvents(target, "step:", UIControlEventTouchDown);
        render();
    }
    // Presses, holds for the time given (ending the touch, or cancelling it), in hundredths.
    std::vector<int> hold(NSTimeInterval seconds, const char* end = "ended") {
        target->steps.clear();
        target->pressedAt = NSDate::date()->timeIntervalSinceReferenceDate();
        run("touch 1 began 120 120");
        host.advance(seconds);
        run(std::string("touch 1 ") + end + " 120 120");
        // Two more seconds after the touch would bring out steps from a timer left running.
        host.advance(2);
        return target->steps;
    }

    // The touch at 120, 120 falls inside this frame, which spans 100 to 145 across and 100 to 131
    // down.
    Ref<YJIInspectorStepperButton> stepper = make<YJIInspectorStepperButton>(CGRectMake(100, 100, 45, 31));
    Ref<TestStepTarget> target = make<TestStepTarget>();
};

}  // namespace

// Timers fire at the first frame after they are due, and each repeat is timed from the one
// before: every step may come up to a frame late for each step before it.
testing::AssertionResult stepsAt(const std::vector<int>& steps, const std::vector<int>& expected) {
    constexpr int FrameInHundredths = 2;
    // The sizes are compared first and the loop stops at a mismatch, so expected is not read past
    // its end. A fourth step expected at 100 passes from 100 to 106, since three steps came before
    // it.
    bool matches = steps.size() == expected.size();
    for (size_t i = 0; matches && i < steps.size(); ++i)
        matches = steps[i] >= expected[i] && steps[i] <= expected[i] + FrameInHundredths * static_cast<int>(i);
    if (matches)
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure() << "steps at";
    for (int step : steps)
        failure << " " << step;
    return failure;
}

TEST_F(HeldStepper, AHeldStepperRepeatsAfterHalfASecondThenEveryQuarter) {
    EXPECT_TRUE(stepsAt(hold(0.1), {0}));
    // The fourth step may come as late as 106, and a fifth is not due before 125.
    EXPECT_TRUE(stepsAt(hold(1.06), {0, 50, 75, 100}));
    // Cancelling must stop the timer as ending does; the next step would be due at 100.
    EXPECT_TRUE(stepsAt(hold(0.8, "cancelled"), {0, 50, 75}));
    EXPECT_FALSE(stepper->isRepeatPending());

    stepper->setRepeats(false);
    EXPECT_TRUE(stepsAt(hold(1.06), {0}));
}

TEST_F(HeldStepper, TurningRepeatsOffWhileHeldStopsAtOnce) {
    target->onStep = [&] {
        // The second step is the one-shot timer's: the action clears that timer, so the repeating
        // one is not started although the touch goes on for 2 s.
        if (target->steps.size() == 2)
            stepper->setRepeats(false);
    };
    EXPECT_TRUE(stepsAt(hold(2), {0, 50}));
}

TEST_F(HeldStepper, TheFaceIsRenderedAgainForEachChange) {
    EXPECT_TRUE(CGSizeEqualToSize(YJIInspectorStepperButton::stepperButtonSize(), CGSizeMake(45, 31)));
    UIImage* face = stepper->cachedImage();
    ASSERT_TRUE(face);
    EXPECT_TRUE(CGSizeEqualToSize(face->size(), CGSizeMake(45, 31)));
    EXPECT_FALSE(stepper->title());
    stepper->setTitle(NS("A"));
    EXPECT_NE(stepper->cachedImage(), face);
    EXPECT_EQ(std::string(stepper->title()->UTF8String()), "A");
    EXPECT_TRUE(stepper->titleColor()->isEqual(UIColor::colorWithWhite_alpha(0.3, 1)));
    UIImage* titled = stepper->cachedImage();
    stepper->setFlipped(true);
    EXPECT_NE(stepper->cachedImage(), titled);
    // The normal state shows the very image that was cached, not a copy.
    EXPECT_EQ(stepper->imageForState(UIControlStateNormal).get(), stepper->cachedImage());
}

TEST(YJIInspectorButton, ShowsItsPictureEmbossedAndIsOneHeight) {
    vorn_test::YJIUseSourceTreeResources();
    Ref<YJIInspectorButton> button = make<YJIInspectorButton>(CGRectMake(0, 0, 100, 46));
    EXPECT_TRUE(button->backgroundImageForState(UIControlStateNormal));
    EXPECT_TRUE(button->backgroundImageForState(UIControlStateHighlighted));
    EXPECT_TRUE(button->titleColorForState(UIControlStateDisabled)->isEqual(YJIInspector::disabledLabelTextColor()));
    EXPECT_TRUE(CGSizeEqualToSize(button->sizeThatFits(CGSizeMake(180, 10)), CGSizeMake(180, 46)));
    EXPECT_EQ(button->borderEdgeInsets().bottom, 2);

    Ref<UIImage> picture = UIImage::imageNamed(NS("YJIToolbarInfo.png"));
    button->setImage(picture);
    EXPECT_EQ(button->image(), picture.get());
    EXPECT_TRUE(CGSizeEqualToSize(button->imageForState(UIControlStateNormal)->size(), CGSizeMake(20, 22)));
    button->setImage(nullptr);
    EXPECT_FALSE(button->imageForState(UIControlStateNormal));
}

TEST(YJIInspectorSelectionValue, HoldsOneValueSeveralOrNone) {
    // A null value gives an empty list, not a list holding null.
    EXPECT_FALSE(YJIInspectorSelectionValue::selectionValueWithValue(nullptr)->firstValue());
    EXPECT_EQ(YJIInspectorSelectionValue::selectionValueWithValue(nullptr)->values()->count(), 0u);
    EXPECT_FALSE(YJIInspectorSelectionValue::selectionValueWithValues(arrayOf({}))->firstValue());
    EXPECT_EQ(YJIInspectorSelectionValue::selectionValueWithValue(NS("red"))->firstValue(), NS("red"));

    Ref<NSMutableArray> values = NSMutableArray::arrayWithArray(arrayOf({NS("red"), NS("blue")}));
    Ref<YJIInspectorSelectionValue> mixed = YJIInspectorSelectionValue::selectionValueWithValues(values);
    // Emptying the caller's array afterwards shows that the selection value keeps a list of its
    // own.
    values->removeAllObjects();
    EXPECT_EQ(mixed->values()->count(), 2u);
    EXPECT_EQ(mixed->firstValue(), NS("red"));
}
