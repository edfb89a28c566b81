/*
 * Drives switches, sliders, segmented controls, spinners and buttons and checks what they tell,
 * hold and show. For the touch tests a recorder is made the target of six control events, each
 * with an action of its own, and a script of touches is played; the names it gathered are then
 * compared in order with those expected. Tables of cases run against one control, so each case
 * starts from the state the one before it left, and their order matters. The spinner is judged by
 * its phase after advances of time, and the disabled button by a pixel of the rendered picture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSException.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

// Names the control events that reach it, in order.
class TestEventRecorder : public NSObject {
    VORN_DECLARE_CLASS(TestEventRecorder)
public:
    std::vector<std::string> trace;
    void down() { trace.push_back("down"); }
    void enter() { trace.push_back("enter"); }
    void exit() { trace.push_back("exit"); }
    void upInside() { trace.push_back("up inside"); }
    void upOutside() { trace.push_back("up outside"); }
    void changed() { trace.push_back("changed"); }
};
VORN_DEFINE_CLASS(TestEventRecorder, NSObject)

namespace {

// Actions are given to the controls as text, so each name has to be registered before a control
// can reach the recorder through it. The flag lets a test assert that this was done.
bool controlEventMethodsRegistered = [] {
    Class* cls = TestEventRecorder::classObject();
    registerMethod<&TestEventRecorder::down>(cls, "down");
    registerMethod<&TestEventRecorder::enter>(cls, "enter");
    registerMethod<&TestEventRecorder::exit>(cls, "exit");
    registerMethod<&TestEventRecorder::upInside>(cls, "upInside");
    registerMethod<&TestEventRecorder::upOutside>(cls, "upOutside");
    registerMethod<&TestEventRecorder::changed>(cls, "changed");
    return true;
}();

using Trace = std::vector<std::string>;

struct ControlEvents : vorn_test::ApplicationFixture {
    // Puts the control in the window, where touches can find it, and ties each event to its own
    // action, so that a name in the trace stands for exactly one event.
    void watch(UIControl* control) {
        ASSERT_TRUE(controlEventMethodsRegistered);
        window->addSubview(control);
        const struct {
            const char* action;
            NSUInteger events;
        } actions[] = {
            {"down", UIControlEventTouchDown},         {"enter", UIControlEventTouchDragEnter},
            {"exit", UIControlEventTouchDragExit},     {"upInside", UIControlEventTouchUpInside},
            {"upOutside", UIControlEventTouchUpOutside}, {"changed", UIControlEventValueChanged},
        };
        for (const auto& a : actions)
            control->addTarget_action_forControlEvents(recorder.get(), a.action, a.events);
    }
    // Runs the script and answers the events it brought, leaving time between touches.
    Trace play(const std::string& script) {
        // Cleared first, so the answer holds only this script's events, while the control keeps
        // its value from earlier ones.
        recorder->trace.clear();
        run(script + "advance 1\n");
        return recorder->trace;
    }
    Ref<TestEventRecorder> recorder = make<TestEventRecorder>();
};

TEST_F(ControlEvents, ASwitchTurnsOverOnATapAndSettlesWhereADragLeavesItsThumb) {
    // The size passed is zero; the switch takes its own, 79 by 27 points, which the touch
    // positions below rely on.
    auto toggle = make<UISwitch>(CGRectMake(100, 100, 0, 0));  // 100...179 x 100...127
    watch(toggle.get());
    // The state carries over: the first tap turns the switch on, the second turns it off, the
    // third case leaves it off and the last drags it on.
    const struct {
        const char* script;
        Trace expected;
        bool on;
    } cases[] = {
        {"touch 1 began 120 110\ntouch 1 ended 120 110\n", {"down", "up inside", "changed"}, true},
        {"touch 1 began 120 110\ntouch 1 ended 120 110\n", {"down", "up inside", "changed"}, false},
        // Halfway and back: no change, no value changed.
        {"touch 1 began 110 110\ntouch 1 moved 135 110\ntouch 1 moved 110 110\ntouch 1 ended 110 110\n",
         {"down", "up inside"}, false},
        // Past the middle, let go outside: on.
        {"touch 1 began 110 110\ntouch 1 moved 150 110\ntouch 1 moved 300 110\ntouch 1 ended 300 110\n",
         {"down", "exit", "up outside", "changed"}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(play(c.script), c.expected) << c.script;
        EXPECT_EQ(toggle->isOn(), c.on) << c.script;
    }
    // No script is played here, so the trace still holds the four names of the last case; a fifth
    // would mean that the setter had sent an event.
    toggle->setOn_animated(false, true);
    EXPECT_TRUE(recorder->trace.size() == 4) << "setting the value sends nothing";
}

TEST_F(ControlEvents, ASliderFollowsItsThumbWithinItsEndsAndTellsAsConfigured) {
    // The thumb takes 23 of the 223 points, which leaves 200 for the values 0 to 100: two points
    // of drag for each unit.
    auto slider = make<UISlider>(CGRectMake(100, 200, 223, 23));  // a travel of 200 points
    slider->setMaximumValue(100);
    watch(slider.get());
    // Taken at the thumb (x 111), dragged past the end.
    Trace trace = play("touch 1 began 111 211\ntouch 1 moved 211 211\ntouch 1 moved 500 211\ntouch 1 ended 500 211\n");
    // The value moves before the drag is told, as tracking runs first.
    EXPECT_EQ(trace, (Trace{"down", "changed", "changed", "exit", "up outside"}));
    EXPECT_EQ(slider->value(), 100);
    // Not on the thumb: nothing moves.
    EXPECT_EQ(play("touch 1 began 150 211\ntouch 1 moved 120 211\ntouch 1 ended 120 211\n"), (Trace{"down", "up inside"}));
    EXPECT_EQ(slider->value(), 100);
    // When not continuous, the slider tells of the change once, after the finger is up, although
    // the value moved twice. The drag from 311 to 212 is 99 points back, or 49.5 units, which
    // leaves 50.5.
    slider->setContinuous(false);
    EXPECT_EQ(play("touch 1 began 311 211\ntouch 1 moved 211 211\ntouch 1 moved 212 211\ntouch 1 ended 212 211\n"),
              (Trace{"down", "up inside", "changed"}));
    EXPECT_NEAR(slider->value(), 50.5, 0.01);
}

TEST_F(ControlEvents, ASegmentIsChosenWhereATouchBeginsAndEnds) {
    auto segments = UISegmentedControl::segmentedControlWithItems(
        NSArray::arrayWithObjects({NS("One"), NS("Two"), NS("Three")}).get());
    // Three segments share 300 points, 100 each, so the touches at x 50, 150 and 250 fall in
    // segments 0, 1 and 2.
    segments->setFrame(CGRectMake(0, 300, 300, 44));
    watch(segments.get());
    // The second case taps the segment chosen by the first, which is no change and is not told.
    // The third must leave that choice in place.
    const struct {
        const char* script;
        Trace expected;
        NSInteger selected;
    } cases[] = {
        {"touch 1 began 150 320\ntouch 1 ended 150 320\n", {"down", "up inside", "changed"}, 1},
        {"touch 1 began 150 320\ntouch 1 ended 150 320\n", {"down", "up inside"}, 1},
        // Begun on one segment, ended on another: nothing chosen.
        {"touch 1 began 50 320\ntouch 1 moved 250 320\ntouch 1 ended 250 320\n", {"down", "up inside"}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(play(c.script), c.expected) << c.script;
        EXPECT_EQ(segments->selectedSegmentIndex(), c.selected) << c.script;
    }
    // In momentary mode a tap on segment 1 is told again, though the same tap was silent above
    // while that segment stayed selected.
    segments->setMomentary(true);
    EXPECT_EQ(play("touch 1 began 150 320\ntouch 1 ended 150 320\n"), (Trace{"down", "up inside", "changed"}));
}

TEST(SegmentedControl, IndexesPastTheSegmentsRaiseTheRangeException) {
    auto segments =
        UISegmentedControl::segmentedControlWithItems(NSArray::arrayWithObjects({NS("One"), NS("Two")}).get());
    // True only for a range exception: an operation that throws nothing, or an NSException of
    // another name, answers false.
    auto raisesRange = [](auto operation) {
        try {
            operation();
        } catch (const NSException& exception) {
            return exception.name()->isEqualToString(NSRangeException);
        }
        return false;
    };
    EXPECT_TRUE(raisesRange([&] { segments->setSelectedSegmentIndex(2); }));
    // With two segments the valid indexes are 0 and 1. The value -1 means no segment and is
    // accepted below, so -2 is the first negative index to be refused.
    EXPECT_TRUE(raisesRange([&] { segments->setSelectedSegmentIndex(-2); }));
    EXPECT_TRUE(raisesRange([&] { segments->titleForSegmentAtIndex(2); }));
    EXPECT_TRUE(raisesRange([&] { segments->setWidth_forSegmentAtIndex(10, 7); }));
    EXPECT_TRUE(raisesRange([&] { segments->removeSegmentAtIndex_animated(2, false); }));
    segments->setSelectedSegmentIndex(UISegmentedControlNoSegment);
    EXPECT_EQ(segments->selectedSegmentIndex(), -1);
    // Inserting past the end adds at the end.
    segments->insertSegmentWithTitle_atIndex_animated(NS("Three"), 9, false);
    EXPECT_TRUE(segments->titleForSegmentAtIndex(2)->isEqualToString(NS("Three")));
}

TEST_F(ControlEvents, ASpinnerTurnsOnTheClockInEveryModeAndHidesWhenStopped) {
    auto spinner = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    window->addSubview(spinner.get());
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    // The phases expected here fit a step every twelfth of a second: 0.26 seconds is 3.12 steps,
    // and 0.51 in all is 6.12, which gives 3 and then 6.
    run("advance 0.26\n");
    EXPECT_EQ(spinner->phase(), 3);
    // While a finger is down the loop runs in the tracking mode; it keeps turning.
    run("touch 1 began 700 900\nadvance 0.25\ntouch 1 ended 700 900\n");
    EXPECT_EQ(spinner->phase(), 6);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    // Once stopped, a whole second passes without moving the phase.
    run("advance 1\n");
    EXPECT_EQ(spinner->phase(), 6);
}

}  // namespace

namespace {

// An opaque square of one colour at scale 1, so 20 points are 20 pixels. The image has to be
// fetched while its context is still current, before the context is ended.
Ref<UIImage> swatch(UIColor* colour) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(20, 20), true, 1);
    colour->setFill();
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 20, 20));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// A disabled button shows its image faded, so that a press that does nothing is not a surprise;
// an image of its own for the disabled state is shown as it is.
TEST_F(ControlEvents, ADisabledButtonFadesTheImageItHasNoneOfItsOwnFor) {
    // The faded value agrees with red at 35 percent over white: red stays at 255, while green and
    // blue become 255 × 0.65 = 165.75, rounded to 166, or 0xa6.
    const struct {
        const char* what;
        bool enabled, ownDisabledImage;
        uint32_t centre;
    } cases[] = {
        {"enabled", true, false, 0xff0000},
        {"disabled", false, false, 0xffa6a6},
        {"disabled with its own image", false, true, 0x0000ff},
    };
    for (const auto& c : cases) {
        // A new button for each case keeps an image set for the disabled state from reaching the
        // next one.
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(100, 100, 44, 44));
        button->setImage_forState(swatch(UIColor::redColor().get()).get(), UIControlStateNormal);
        if (c.ownDisabledImage)
            button->setImage_forState(swatch(UIColor::blueColor().get()).get(), UIControlStateDisabled);
        button->setEnabled(c.enabled);
        window->addSubview(button.get());
        Ref<CGImage> picture = render();
        // The middle of the button: 100 + 44 / 2 = 122 in both directions, well inside the
        // 20-point image centred there.
        const uint32_t centre = rgb(picture.get(), 122, 122);
        // Within a step of rounding on each channel.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(centre >> shift & 0xff), int(c.centre >> shift & 0xff), 1) << c.what << std::hex << " " << centre;
        // Taken out again so that the next case is rendered with its own button alone at this
        // place.
        button->removeFromSuperview();
    }
}

}  // namespace
