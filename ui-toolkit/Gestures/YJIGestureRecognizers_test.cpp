/*
 * Drives the recognizers with scripted touches and compares the course of each gesture as text.
 * The fixture runs a script line, the watcher collects the actions and likelihoods sent meanwhile,
 * and trace() turns the outcome into one entry, so an expected trace has as many entries as its
 * script has lines. Further tests read coordinates, durations and velocity directly, and the last
 * one calls handlers without a view to check what destroying a recognizer leaves behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UITouch.h"
#include "ui-toolkit/Gestures/YJIDragGestureRecognizer.h"
#include "ui-toolkit/Gestures/YJILongPressGestureRecognizer.h"
#include "ui-toolkit/Gestures/YJIRotationGestureRecognizer.h"
#include "ui-toolkit/Gestures/YJITapGestureRecognizer.h"
#include "ui-toolkit/TestSupport/GeometryComparison.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

const char* stateName(UIGestureRecognizerState state) {
    // Indexed by the state's number, so the order must match UIGestureRecognizerState, from
    // possible at 0 to failed at 5.
    static const char* const names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
    return names[state];
}

std::string number(double value) {
    char text[32];
    // Six significant digits hide the rounding of floats: 0.1f widened to double still prints as
    // 0.1.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

// The recognizers' target and delegate: notes the actions it receives and the likelihoods it
// hears of.
class TestRecognizerWatcher : public NSObject, public UIGestureRecognizerDelegate, public YJIGestureRecognizerDelegate {
    VORN_DECLARE_CLASS(TestRecognizerWatcher)
public:
    std::vector<std::string> actions;
    std::vector<float> likelihoods;
    CGPoint tapLocation = CGPointZero;

    void handle(UIGestureRecognizer* recognizer) {
        std::string line = stateName(recognizer->state());
        // The tap mark has to be read here, during the action; the reset after the gesture clears
        // it.
        if (auto* drag = cast<YJIDragGestureRecognizer>(recognizer); drag && drag->wasATap())
            line += " tap";
        // Scripted coordinates carry four decimals, so the angle is slightly off; rounding to a
        // tenth of a degree makes it comparable as text.
        if (auto* rotation = cast<YJIRotationGestureRecognizer>(recognizer))
            line += " " + number(std::round(rotation->rotation() * 10) / 10);
        actions.push_back(line);
    }
    void gesture_likelihoodDidChange(YJIGestureRecognizer*, float likelihood) override {
        likelihoods.push_back(likelihood);
    }
};

VORN_DEFINE_CLASS(TestRecognizerWatcher, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool handleRegistered =
    registerMethod<&TestRecognizerWatcher::handle>(TestRecognizerWatcher::classObject(), "handle:");
VORN_LOAD_TIME_REGISTRATION_END

namespace vorn_test {
namespace {

// Runs a script line by line and notes, after each, the recognizer's state and likelihood and
// the actions it sent meanwhile: "began 1 <began>".
class YJIGestureRecognizerTest : public ToolkitFixture {
protected:
    template <class R>
    Ref<R> add() {
        Ref<R> recognizer = make<R>(watcher.get(), "handle:");
        recognizer->delegate = watcher.get();
        view->addGestureRecognizer(recognizer.get());
        return recognizer;
    }
    // The view sits at the window's origin, so script coordinates are also view coordinates until
    // a test moves it.
    void SetUp() override { window->addSubview(view.get()); }

    std::vector<std::string> trace(YJIGestureRecognizer* recognizer, const std::string& script) {
        std::vector<std::string> lines;
        std::istringstream in(script);
        for (std::string line; std::getline(in, line);) {
            // Cleared per line, so an entry shows the actions of its own line alone.
            watcher->actions.clear();
            run(line);
            // Read after the line has run. A gesture whose last touch has lifted is reset by then
            // and shows possible 0, so its final state appears in the action text alone.
            std::string entry = std::string(stateName(recognizer->state())) + " " + number(recognizer->likelihood());
            if (!watcher->actions.empty()) {
                entry += " <";
                for (size_t i = 0; i < watcher->actions.size(); ++i)
                    entry += (i ? ", " : "") + watcher->actions[i];
                entry += ">";
            }
            lines.push_back(entry);
        }
        return lines;
    }

    Ref<TestRecognizerWatcher> watcher = make<TestRecognizerWatcher>();
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, 600, 600));
};

using Trace = std::vector<std::string>;

TEST_F(YJIGestureRecognizerTest, LongPressTraces) {
    // A move from 100,100 to 106,108 is hypot(6, 8) = 10 points and is still accepted; 10.5 points
    // cancels. In the two-finger case the second touch exceeds the one required, and the
    // recognizer stays failed until both have lifted.
    const struct {
        const char* name;
        const char* script;
        Trace expected;
    } cases[] = {
        {"released before the hold",
         "touch 1 began 100 100\nadvance 0.1\ntouch 1 ended 100 100",
         {"possible 0.1", "possible 0.2", "possible 0 <cancelled>"}},
        {"held and released still",
         "touch 1 began 100 100\nadvance 0.6\ntouch 1 ended 100 100",
         {"possible 0.1", "began 1 <began>", "possible 0 <ended>"}},
        {"moved after the hold",
         "touch 1 began 100 100\nadvance 0.6\ntouch 1 moved 150 100\ntouch 1 moved 160 100\ntouch 1 ended 160 100",
         {"possible 0.1", "began 1 <began>", "changed 1 <changed>", "changed 1 <changed>", "possible 0 <cancelled>"}},
        {"moved exactly the allowance, then past it",
         "touch 1 began 100 100\ntouch 1 moved 106 108\ntouch 1 moved 110.5 100\ntouch 1 ended 110.5 100",
         {"possible 0.1", "possible 0.1", "cancelled 0.1 <cancelled>", "possible 0"}},
        {"a second finger",
         "touch 1 began 100 100\ntouch 2 began 200 100\nadvance 0.6\ntouch 1 ended 100 100\ntouch 2 ended 200 100",
         {"possible 0.1", "failed 0.1", "failed 0.2", "failed 0.2", "possible 0"}},
    };
    for (const auto& c : cases) {
        auto press = add<YJILongPressGestureRecognizer>();
        EXPECT_EQ(trace(press.get(), c.script), c.expected) << c.name;
        // Taken off the view so the next script drives its own recognizer alone; the watcher is
        // shared by the cases.
        view->removeGestureRecognizer(press.get());
    }
}

TEST_F(YJIGestureRecognizerTest, TapTraces) {
    // The same 10 points are allowed here, but going past them fails without an action, where the
    // long press sends cancelled. A cancelled touch likewise ends with no action.
    const struct {
        const char* name;
        const char* script;
        Trace expected;
    } cases[] = {
        {"a tap", "touch 1 began 100 100\ntouch 1 ended 100 100", {"possible 0.1", "possible 0 <ended>"}},
        {"a slow tap", "touch 1 began 100 100\nadvance 0.1\ntouch 1 ended 100 100",
         {"possible 0.1", "possible 0.2", "possible 0 <ended>"}},
        {"moved exactly the allowance", "touch 1 began 100 100\ntouch 1 moved 110 100\ntouch 1 ended 110 100",
         {"possible 0.1", "possible 0.1", "possible 0 <ended>"}},
        {"moved past the allowance",
         "touch 1 began 100 100\ntouch 1 moved 100 110.5\nadvance 0.1\ntouch 1 ended 100 110.5",
         {"possible 0.1", "failed 0", "failed 0", "possible 0"}},
        {"cancelled", "touch 1 began 100 100\ntouch 1 cancelled 100 100", {"possible 0.1", "possible 0"}},
    };
    for (const auto& c : cases) {
        auto tap = add<YJITapGestureRecognizer>();
        EXPECT_EQ(trace(tap.get(), c.script), c.expected) << c.name;
        view->removeGestureRecognizer(tap.get());
    }
}

TEST_F(YJIGestureRecognizerTest, DragTraces) {
    // With the default distance of 9, a move of 8.9 points stays a tap and one of 9 begins the
    // drag. The next move past the threshold reports changed twice, once from
    // touchesMoved_withEvent() and once from continueGesture(). After a hold, a move of 1 point
    // reports it once, because the hysteresis check returns first. With the hold required, 9
    // points before the 0.5 seconds are up fails the gesture, and the hold time passing later does
    // not revive it.
    const struct {
        const char* name;
        NSTimeInterval hold;
        bool requiresHold;
        const char* script;
        Trace expected;
    } cases[] = {
        {"within the hysteresis", 0, false, "touch 1 began 100 100\ntouch 1 moved 108.9 100\ntouch 1 ended 108.9 100",
         {"possible 0.1", "possible 0.1", "possible 0 <ended tap>"}},
        {"exactly the hysteresis", 0, false,
         "touch 1 began 100 100\ntouch 1 moved 100 109\ntouch 1 moved 100 140\ntouch 1 ended 100 140",
         {"possible 0.1", "began 1 <began>", "changed 1 <changed, changed>", "possible 0 <ended>"}},
        {"held without moving", 0.5, false, "touch 1 began 100 100\nadvance 0.6\ntouch 1 moved 101 100\ntouch 1 ended 101 100",
         {"possible 0.1", "began 1 <began>", "changed 1 <changed>", "possible 0 <ended tap>"}},
        {"hold required, moved early", 0.5, true, "touch 1 began 100 100\ntouch 1 moved 109 100\nadvance 0.6\ntouch 1 ended 109 100",
         {"possible 0.1", "failed 0", "failed 0", "possible 0"}},
        {"hold required, held then dragged", 0.5, true,
         "touch 1 began 100 100\nadvance 0.6\ntouch 1 moved 120 100\ntouch 1 ended 120 100",
         {"possible 0.1", "began 1 <began>", "changed 1 <changed, changed>", "possible 0 <ended>"}},
    };
    for (const auto& c : cases) {
        auto drag = add<YJIDragGestureRecognizer>();
        // Set before the script runs, since the duration is read when the touch arrives.
        drag->setHoldDuration(c.hold);
        drag->setRequiresHoldToComplete(c.requiresHold);
        EXPECT_EQ(trace(drag.get(), c.script), c.expected) << c.name;
        EXPECT_FALSE(drag->wasATap()) << c.name << ": cleared by the reset";
        view->removeGestureRecognizer(drag.get());
    }
}

TEST_F(YJIGestureRecognizerTest, DragOffsetsAreMeasuredInTheWindowAndConvertedOnRequest) {
    // Moves the view off the window's origin so that the two coordinate systems give different
    // numbers.
    view->setFrame(CGRectMake(50, 30, 400, 400));
    auto drag = add<YJIDragGestureRecognizer>();
    run("touch 1 began 150 130\ntouch 1 moved 190 100");
    EXPECT_TRUE(drag->touchIsDown());
    EXPECT_EQ(drag->firstTouchPoint(), CGPointMake(150, 130));
    // The window point less the view's origin: 150 - 50 and 130 - 30.
    EXPECT_EQ(drag->touchBeganPoint(), CGPointMake(100, 100));
    EXPECT_EQ(drag->cumulativeOffsetInView(view.get()), CGPointMake(40, -30));
    EXPECT_EQ(drag->cumulativeOffsetInView(nullptr), CGPointZero);
    // The latest point, 190,100, becomes the first, so the offset falls to zero without a touch
    // event.
    drag->resetHysteresis();
    EXPECT_FALSE(drag->overcameHysteresis());
    EXPECT_EQ(drag->cumulativeOffsetInView(view.get()), CGPointZero);
    run("touch 1 ended 190 100");
    EXPECT_FALSE(drag->touchIsDown());
}

// Two fingers 100 pt apart whose direction (first minus second) starts at the given angle.
std::string twoFingersAt(double degrees, const char* phase, int finger) {
    const double radians = degrees * 2 * M_PI / 360;
    // Both fingers lie on a circle of radius 50 round 300,300, the second mirrored through the
    // centre. At 0 degrees they are at 350,300 and 250,300.
    const double x = 300 + 50 * std::cos(radians), y = 300 + 50 * std::sin(radians);
    char line[96];
    if (finger == 1)
        std::snprintf(line, sizeof line, "touch 1 %s %.4f %.4f", phase, x, y);
    else
        std::snprintf(line, sizeof line, "touch 2 %s %.4f %.4f", phase, 600 - x, 600 - y);
    return line;
}

TEST_F(YJIGestureRecognizerTest, RotationTraces) {
    auto rotation = add<YJIRotationGestureRecognizer>();
    // The fingers move one at a time, so each step passes through the average of the old and new
    // angles: from 44 to 46 the first finger alone gives 45, which is 15 past the start at 30, and
    // the second completes the 16.
    auto both = [](double degrees, const char* phase) {
        return twoFingersAt(degrees, phase, 1) + "\n" + twoFingersAt(degrees, phase, 2);
    };
    // Within 15 degrees nothing begins; past them it does, and each move changes it.
    Trace turned = trace(rotation.get(), both(30, "began") + "\n" + both(44, "moved") + "\n" + both(46, "moved") +
                                             "\n" + both(60, "moved"));
    // The first finger's move to 46 degrees turns the direction exactly 15 degrees: enough.
    EXPECT_EQ(turned, (Trace{"possible 0.1", "possible 0.2", "possible 0.2", "possible 0.2", "began 1 <began 15>",
                             "changed 1 <changed 16>", "changed 1 <changed 23>", "changed 1 <changed 30>"}));
    // One finger lifting does not end it; the last one does.
    EXPECT_EQ(trace(rotation.get(), twoFingersAt(60, "ended", 1) + "\n" + twoFingersAt(60, "ended", 2)),
              (Trace{"changed 1", "possible 0 <ended 30>"}));

    // From 350 to 10 degrees is a difference of 340: overcome, and the rotation is -340.
    Trace across = trace(rotation.get(), both(350, "began") + "\n" + twoFingersAt(10, "moved", 1) + "\n" +
                                             twoFingersAt(10, "moved", 2));
    ASSERT_EQ(across.size(), 4u);
    // The difference is not folded into a half turn: 0 - 350 is -350 after the first finger, and
    // 10 - 350 is -340 after the second.
    EXPECT_EQ(across[2], "began 1 <began -350>") << "the first finger alone turned the direction to 0 degrees";
    EXPECT_EQ(across[3], "changed 1 <changed -340>");
    run(both(10, "ended"));
}

TEST_F(YJIGestureRecognizerTest, ATapsLocationOutlivesItsResetUntilTheNextTouch) {
    view->setFrame(CGRectMake(20, 40, 400, 400));
    auto tap = add<YJITapGestureRecognizer>();
    run("touch 1 began 120 140\ntouch 1 moved 125 140\ntouch 1 ended 125 140");
    EXPECT_EQ(tap->state(), UIGestureRecognizerStatePossible) << "reset";
    // The answer is where the finger came down, 120,140 less the view's origin of 20,40; the later
    // move to 125 does not count.
    EXPECT_EQ(tap->locationInView(view.get()), CGPointMake(100, 100));
    EXPECT_EQ(tap->locationInView(nullptr), CGPointMake(120, 140));
    run("touch 1 began 220 240");
    EXPECT_EQ(tap->locationInView(view.get()), CGPointMake(200, 200));
    run("touch 1 ended 220 240");
    EXPECT_EQ(make<YJITapGestureRecognizer>()->locationInView(view.get()), CGPointZero) << "no view";
}

TEST_F(YJIGestureRecognizerTest, TheDelegateHearsEachChangeOfLikelihoodOnce) {
    auto tap = add<YJITapGestureRecognizer>();
    tap->setLikelihood(0.5f);
    // Setting an equal value returns early, so the delegate is not called again.
    tap->setLikelihood(0.5f);
    EXPECT_EQ(watcher->likelihoods, (std::vector<float>{0.5f}));
    tap->setLikelihood(0);
    watcher->likelihoods.clear();
    run("touch 1 began 100 100\nadvance 0.1\ntouch 1 ended 100 100");
    // In order: the touch lands, time passes, the tap is recognized, and the reset clears the
    // value.
    EXPECT_EQ(watcher->likelihoods, (std::vector<float>{0.1f, 0.2f, 1, 0}));
    // A delegate that is not watching likelihoods is simply not told.
    struct Plain : UIGestureRecognizerDelegate {} plain;
    tap->delegate = &plain;
    // The cast to YJIGestureRecognizerDelegate gives null for this delegate; the value is stored
    // all the same.
    tap->setLikelihood(0.3f);
    EXPECT_EQ(tap->likelihood(), 0.3f);
}

TEST_F(YJIGestureRecognizerTest, DurationAndVelocityComeFromTheTouchTimestamps) {
    auto drag = add<YJIDragGestureRecognizer>();
    EXPECT_EQ(drag->velocity(), 0) << "no touch";
    run("touch 1 began 100 100\nadvance 0.5");
    EXPECT_DOUBLE_EQ(drag->gestureDuration(), 0.5) << "to now while the finger is down";
    EXPECT_DOUBLE_EQ(drag->durationSinceGestureBegan(), 0.5);
    run("touch 1 moved 130 140");
    EXPECT_FLOAT_EQ(drag->velocity(), 100) << "50 pt over the 0.5 s since the touch began";
    run("touch 1 moved 130 140");
    EXPECT_EQ(drag->velocity(), 0) << "no time passed since the previous event";
    run("advance 0.25\ntouch 1 ended 130 140");
    EXPECT_EQ(drag->state(), UIGestureRecognizerStatePossible) << "reset after the end";
    // Neither the end nor the reset writes this value, so it still holds the time of the last
    // move, 0.25 seconds before now.
    EXPECT_DOUBLE_EQ(drag->latestTimestamp(), host.clock().now() - 0.25);
}

TEST_F(YJIGestureRecognizerTest, ARecognizerGoneWithItsTimersPendingLeavesNothingToFire) {
    // The touch is built by hand and passed straight to the handlers, so the recognizers need no
    // view that would hold on to them.
    Ref<UITouch> touch = make<UITouch>();
    touch->setPhase_location_timestamp(UITouchPhaseBegan, CGPointMake(10, 10), 1);
    Ref<NSSet> touches = NSSet::setWithObject(touch.get());
    {
        Ref<YJILongPressGestureRecognizer> press = make<YJILongPressGestureRecognizer>();
        press->touchesBegan_withEvent(touches.get(), nullptr);
        // Proves there is a timer to leave behind before the recognizer goes at the end of the
        // block.
        EXPECT_TRUE(press->holdTimerIsPending());
    }
    {
        Ref<YJITapGestureRecognizer> tap = make<YJITapGestureRecognizer>();
        tap->touchesBegan_withEvent(touches.get(), nullptr);
    }
    // Time moves on so that a timer left running would fire and reach a destroyed recognizer.
    run("advance 1");
}

}  // namespace
}  // namespace vorn_test
