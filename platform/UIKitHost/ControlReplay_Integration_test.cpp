// Taps and drags in and out of each control played by xdotool into the desktop window on a
// private Xvfb display; the touches the desktop host handed over are recorded with their times
// and played again by the headless host. Both runs give the same control events and end with
// the same values.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"

using Trace = std::vector<std::string>;

// Notes each control event with the name of the control it came from.
class ReplayEventRecorder : public NSObject {
    VORN_DECLARE_CLASS(ReplayEventRecorder)
public:
    // Must point somewhere before the first event, since note uses it unchecked;
    // ControlsApplication sets it before it adds the targets.
    Trace* trace = nullptr;
    // The kinds are tried in turn and the last name is the fallback, so another kind of control
    // would be noted as "segments" until it gets a branch here. The test looks for whole lines
    // such as "switch changed", so the wording matters.
    void note(UIControl* control, const char* event) {
        trace->push_back(std::string(control->isKindOfClass(UIButton::classObject())          ? "button"
                                     : control->isKindOfClass(UISwitch::classObject())         ? "switch"
                                     : control->isKindOfClass(UISlider::classObject())         ? "slider"
                                                                                               : "segments") +
                         " " + event);
    }
    void down_(NSObject* sender) { note(cast<UIControl>(sender), "down"); }
    void exit_(NSObject* sender) { note(cast<UIControl>(sender), "exit"); }
    void enter_(NSObject* sender) { note(cast<UIControl>(sender), "enter"); }
    void upInside_(NSObject* sender) { note(cast<UIControl>(sender), "up inside"); }
    void upOutside_(NSObject* sender) { note(cast<UIControl>(sender), "up outside"); }
    void changed_(NSObject* sender) { note(cast<UIControl>(sender), "changed"); }
};
VORN_DEFINE_CLASS(ReplayEventRecorder, NSObject)

namespace {

// Runs while globals are initialised, before main, so the selectors are known by the time a
// control sends one. Each string must match its entry in the actions table of ControlsApplication.
bool registered = [] {
    Class* cls = ReplayEventRecorder::classObject();
    registerMethod<&ReplayEventRecorder::down_>(cls, "down:");
    registerMethod<&ReplayEventRecorder::exit_>(cls, "exit:");
    registerMethod<&ReplayEventRecorder::enter_>(cls, "enter:");
    registerMethod<&ReplayEventRecorder::upInside_>(cls, "upInside:");
    registerMethod<&ReplayEventRecorder::upOutside_>(cls, "upOutside:");
    registerMethod<&ReplayEventRecorder::changed_>(cls, "changed:");
    return true;
}();

// The picker reports a choice through its delegate and not as a control event. Writing to the
// recorder's trace keeps the order between the wheel and the controls.
struct NumberWheel : UIPickerViewDataSource, UIPickerViewDelegate {
    Trace* trace = nullptr;
    NSInteger numberOfComponentsInPickerView(UIPickerView*) override { return 1; }
    NSInteger pickerView_numberOfRowsInComponent(UIPickerView*, NSInteger) override { return 100; }
    Ref<NSString> pickerView_titleForRow_forComponent(UIPickerView*, NSInteger row, NSInteger) override {
        return NSString::stringWithFormat(NS("%d"), row);
    }
    void pickerView_didSelectRow_inComponent(UIPickerView*, NSInteger row, NSInteger) override {
        trace->push_back("picker row " + std::to_string(row));
    }
};

// Both runs build this same screen, so they start from equal values and the recorded points land
// on the same controls. It sets and clears the one shared application, so two of these must not be
// alive at once.
struct ControlsApplication {
    ControlsApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        recorder->trace = &trace;
        wheel.trace = &trace;
        button->setFrame(CGRectMake(20, 100, 200, 44));
        button->setTitle_forState(NS("Press"), UIControlStateNormal);
        // Spans x 20 to 243, so the drag that ends at x 500 lets go 257 points past the right edge
        // and leaves the value at its maximum, 1.
        slider->setFrame(CGRectMake(20, 200, 223, 23));
        // Three segments over 300 points give 100 each; the tap at x 170 falls between 120 and
        // 220, in the segment with index 1.
        segments->setFrame(CGRectMake(20, 300, 300, 44));
        picker->dataSource = &wheel;
        picker->delegate = &wheel;
        // The casts give the list one element type. The picker is left out because it reports
        // through wheel.
        for (UIControl* control : {static_cast<UIControl*>(button.get()), static_cast<UIControl*>(toggle.get()),
                                   static_cast<UIControl*>(slider.get()), static_cast<UIControl*>(segments.get())}) {
            const struct {
                const char* action;
                NSUInteger events;
            } actions[] = {{"down:", UIControlEventTouchDown},          {"exit:", UIControlEventTouchDragExit},
                           {"enter:", UIControlEventTouchDragEnter},    {"upInside:", UIControlEventTouchUpInside},
                           {"upOutside:", UIControlEventTouchUpOutside}, {"changed:", UIControlEventValueChanged}};
            for (const auto& a : actions)
                control->addTarget_action_forControlEvents(recorder.get(), a.action, a.events);
            window->addSubview(control);
        }
        window->addSubview(picker.get());
    }
    // The body runs before the members are released, so the shared pointer is cleared while the
    // application still exists.
    ~ControlsApplication() { UIApplication::setSharedApplication(nullptr); }

    // The events, then each control's value.
    Trace result() const {
        // Works on a copy, so asking for the result adds nothing to the trace itself.
        Trace all = trace;
        all.push_back("switch " + std::string(toggle->isOn() ? "on" : "off"));
        // A stream prints the full value as "1", where std::to_string would give "1.000000" and
        // miss the "slider 1" the test looks for.
        std::ostringstream value;
        value << "slider " << slider->value();
        all.push_back(value.str());
        all.push_back("segment " + std::to_string(segments->selectedSegmentIndex()));
        // Stays the last line, because the test reads the picker's row from live.back().
        all.push_back("picker at " + std::to_string(picker->selectedRowInComponent(0)));
        return all;
    }

    // Declared first and so destroyed last, after the recorder and the wheel that hold pointers to
    // it.
    Trace trace;
    Ref<UIApplication> application = make<UIApplication>();
    // Takes the application when it is built, so it must be declared after it.
    vorn_test::TouchRecordingBridge bridge{application.get()};
    Ref<ReplayEventRecorder> recorder = make<ReplayEventRecorder>();
    NumberWheel wheel;
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    Ref<UISwitch> toggle = make<UISwitch>(CGRectMake(300, 100, 0, 0));
    Ref<UISlider> slider = make<UISlider>();
    Ref<UISegmentedControl> segments =
        UISegmentedControl::segmentedControlWithItems(NSArray::arrayWithObjects({NS("A"), NS("B"), NS("C")}).get());
    // Covers y 400 to 616, so the whole flick from 560 up to 470 stays on the wheel.
    Ref<UIPickerView> picker = make<UIPickerView>(CGRectMake(0, 400, 768, 216));
};

// xdotool words after the window's focus: presses, moves and releases in window points.
std::string commandsFor(const std::string& window) {
    // Each piece starts with a space so that the pieces can be joined as they are.
    auto at = [&](int x, int y) { return " mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y); };
    std::string c = "windowfocus --sync " + window;
    // The button: a tap, then a press dragged far away and let go there.
    c += at(120, 122) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4";
    // The button ends at y 144, so letting go at y 300 is 156 points below it, far enough to count
    // as outside.
    c += at(120, 122) + " mousedown 1 sleep 0.1" + at(120, 300) + " sleep 0.1 mouseup 1 sleep 0.4";
    // The switch: a tap, then its thumb dragged halfway and back.
    c += at(320, 113) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4";
    // The tap before has turned the switch on. This drag goes 30 points right and comes back to x
    // 310 before the release, so it must not change the value.
    c += at(310, 113) + " mousedown 1 sleep 0.1" + at(340, 113) + " sleep 0.1" + at(310, 113) +
         " sleep 0.1 mouseup 1 sleep 0.4";
    // The slider: the thumb taken and dragged past the end.
    c += at(31, 211) + " mousedown 1 sleep 0.1" + at(131, 211) + " sleep 0.1" + at(500, 211) + " sleep 0.1 mouseup 1 sleep 0.4";
    // The middle segment.
    c += at(170, 322) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4";
    // The picker, flicked up.
    c += at(100, 560) + " mousedown 1 sleep 0.05" + at(100, 520) + " sleep 0.05" + at(100, 470) + " mouseup 1 sleep 1";
    return c;
}

// The live application sits in its own block and is gone before the replay builds a second one;
// its touches and result are copied out first.
TEST(ControlReplay_Integration, ControlsDrivenByXdotoolAndTheirReplayEndAlike) {
    ASSERT_TRUE(registered);
    vorn_test::DesktopSession desktop("control-replay");
    ASSERT_TRUE(desktop.started()) << desktop.problem();

    std::vector<HostEvent> recorded;
    Trace live;
    {
        ControlsApplication app;
        // The callback empties the trace and the touches together, so that both cover the same
        // stretch of input and the replay can reproduce the whole trace.
        desktop.play(&app.bridge, commandsFor, [&] {
            app.trace.clear();
            app.bridge.touches.clear();
        });
        recorded = app.bridge.touches;
        live = app.result();
    }
    // Every control was reached: an up inside and outside, both switch cases, the slider at
    // its end, the segment and a settled wheel.
    for (const char* line : {"button up inside", "button up outside", "switch changed", "slider changed", "segments changed",
                             "switch on", "slider 1", "segment 1"})
        EXPECT_NE(std::find(live.begin(), live.end(), line), live.end()) << line;
    // The one change comes from the tap; a second would mean that the drag out and back had
    // switched it.
    EXPECT_EQ(std::count(live.begin(), live.end(), "switch changed"), 1) << "halfway and back changes nothing";
    EXPECT_NE(std::find_if(live.begin(), live.end(), [](const std::string& line) { return line.starts_with("picker row "); }),
              live.end());
    EXPECT_NE(live.back(), "picker at 0") << "the flick turned the wheel";

    ControlsApplication app;
    HeadlessHost host(&app.bridge, 1000);
    Ref<NSError> error;
    // The error is read only when the script fails, since the message after an assertion is
    // evaluated only then.
    ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(vorn_test::touchReplayScript(recorded)).get(), nullptr,
                                                &error))
        << error->description()->UTF8String();
    // Compares the lines in order, end values included, so a missing, extra or swapped event fails
    // even when the controls end alike.
    EXPECT_EQ(app.result(), live);
}

}  // namespace
