// The editors' controls in the real desktop window on a private Xvfb display, driven by xdotool:
// a tap on an option picker's row, a switch row flipped, a name typed into an editable row and
// ended with Return, and a stepper held for a second. What the desktop host handed over is
// played again by the headless host with the same times; both runs tell the screen the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/Classes/Editors/EditableLabeledValueCell.h"
#include "app/Classes/Editors/LabeledSwitchCell.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/RepeatInspectorStepperButton.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"

using Trace = std::vector<std::string>;

// Notes what the controls tell it.
class ReplayEditorScreen : public NSObject, public EditableLabeledValueCellDelegate {
    VORN_DECLARE_CLASS(ReplayEditorScreen)
public:
    // Borrowed from EditorsApplication, which must set it before a control reports anything, as
    // the methods below use it unchecked.
    Trace* trace = nullptr;
    void picked(NSObject* sender) {
        trace->push_back("picked " + std::to_string(cast<OptionPickerController>(sender)->selectedItemIndex()));
    }
    void switched(NSObject* sender) {
        trace->push_back(std::string("switch ") + (cast<LabeledSwitchCell>(sender)->switchValue() ? "on" : "off"));
    }
    void stepped(NSObject*) { trace->push_back("step"); }
    void edited(NSObject* sender) {
        trace->push_back("edited " + cast<EditableLabeledValueCell>(sender)->value()->UTF8String());
    }
    // Reports each change of the text while typing, whereas edited reports once when editing ends.
    void editableLabeledValueCell_textFieldDidChange(EditableLabeledValueCell*, UITextField* field) override {
        trace->push_back("changed " + field->text()->UTF8String());
    }
};
VORN_DEFINE_CLASS(ReplayEditorScreen, NSObject)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool replayScreenRegistered =
    registerMethod<&ReplayEditorScreen::picked>(ReplayEditorScreen::classObject(), "picked:") &&
    registerMethod<&ReplayEditorScreen::switched>(ReplayEditorScreen::classObject(), "switched:") &&
    registerMethod<&ReplayEditorScreen::stepped>(ReplayEditorScreen::classObject(), "stepped:") &&
    registerMethod<&ReplayEditorScreen::edited>(ReplayEditorScreen::classObject(), "edited:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Hands everything on and keeps the touches, keys and texts it handed, with their times.
class InputRecordingBridge : public ApplicationHostBridge {
public:
    using ApplicationHostBridge::ApplicationHostBridge;
    // Kept in order of arrival; replayScript turns this list into the headless run's script.
    std::vector<HostEvent> inputs;
    void hostDidReceiveEvent(const HostEvent& event) override {
        if (event.type == HostEventType::Touch || event.type == HostEventType::Key ||
            event.type == HostEventType::Text)
            inputs.push_back(event);
        // The event is passed on whether or not it was recorded, so recording does not alter the
        // live run.
        ApplicationHostBridge::hostDidReceiveEvent(event);
    }
};

// Writes the recorded events as script lines, with an advance line for each gap between them. The
// settle time at the end lets delayed work finish before the traces are compared.
std::string replayScript(const std::vector<HostEvent>& inputs, double settle) {
    // Indexed by the event's phase, so the order must match the values of that enumeration.
    static const char* const phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
    std::ostringstream out;
    // 17 significant digits bring a double back exactly; fewer could shift a touch in time or
    // place.
    out.precision(17);
    // Time starts at the first event, so the wait before it is not replayed.
    NSTimeInterval time = inputs.empty() ? 0 : inputs.front().timestamp;
    for (const HostEvent& e : inputs) {
        // Modifier keys ("Left Shift") have names of two words, which a script cannot spell; what
        // they change arrives as the typed text.
        if (e.type == HostEventType::Key && e.key.find(' ') != std::string::npos)
            continue;
        if (e.timestamp > time)
            out << "advance " << e.timestamp - time << '\n';
        // The maximum keeps the clock from running backwards when an event carries an earlier time
        // than the one before; such an event is written without an advance.
        time = std::max(time, e.timestamp);
        if (e.type == HostEventType::Touch)
            out << "touch " << e.touchID << ' ' << phases[e.phase] << ' ' << e.location.x << ' ' << e.location.y << '\n';
        else if (e.type == HostEventType::Key)
            out << "key " << e.key << (e.keyDown ? " down" : " up") << '\n';
        else
            out << "text \"" << e.text->UTF8String() << "\"\n";
    }
    out << "advance " << settle << '\n';
    return out.str();
}

// Builds the same screen for the live and the replayed run, so a difference in the traces comes
// from the input or its timing. Members are destroyed in reverse order, which lets the trace
// outlive the controls that write to it and the application outlive the bridge.
struct EditorsApplication {
    EditorsApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        // Set before any target or delegate is connected, since the screen writes through this
        // pointer.
        screen->trace = &trace;

        Ref<NSMutableArray> titles = NSMutableArray::array();
        for (const char* title : {"List", "Outline", "Flat"})
            titles->addObject(NSString::stringWithUTF8String(title).get());
        picker->setItems(OptionPickerItem::optionPickerItemsWithTitles(titles.get()).get());
        picker->setTarget(screen.get());
        picker->setAction("picked:");
        picker->tableView()->setFrame(CGRectMake(0, 0, 320, 200));
        // No navigation presents this controller, so the test calls its appearance step by hand
        // and puts the bare table into the window.
        picker->viewWillAppear(false);
        window->addSubview(picker->tableView());

        switchRow->setLabel(NS("Alerts"));
        switchRow->setTarget(screen.get());
        switchRow->setSwitchAction("switched:");
        window->addSubview(switchRow.get());

        nameRow->setLabel(NS("Name"));
        nameRow->setDelegate(screen.get());
        nameRow->setTarget(screen.get());
        nameRow->setAction("edited:");
        window->addSubview(nameRow.get());

        // Touch down is the only event connected, so the press and each repeat of a held stepper
        // must arrive as that event to be counted.
        stepper->addTarget_action_forControlEvents(screen.get(), "stepped:", UIControlEventTouchDown);
        window->addSubview(stepper.get());
        window->layoutIfNeeded();
    }
    ~EditorsApplication() {
        // The screen goes first: nothing may still point at it, nor hold the keyboard.
        window->endEditing(true);
        nameRow->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }

    static CGPoint centre(UIView* view) {
        // A null target view means window coordinates, which the mouse commands below need.
        const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }

    Trace trace;
    Ref<UIApplication> application = make<UIApplication>();
    InputRecordingBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<ReplayEditorScreen> screen = make<ReplayEditorScreen>();
    Ref<OptionPickerController> picker = make<OptionPickerController>();
    Ref<LabeledSwitchCell> switchRow = make<LabeledSwitchCell>(CGRectMake(0, 250, 320, 44));
    Ref<EditableLabeledValueCell> nameRow = make<EditableLabeledValueCell>(CGRectMake(0, 320, 320, 44));
    Ref<RepeatInspectorStepperButton> stepper = make<RepeatInspectorStepperButton>(CGRectMake(100, 420, 46, 34));
};

// Builds one chain of xdotool commands in the order the expected trace lists. Each press is
// followed by a pause of 0.4 s, giving the control time to react before the next action.
std::string commandsFor(EditorsApplication& app, const std::string& window) {
    auto at = [&](CGPoint p) {
        return " mousemove --window " + window + " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
    };
    // With rows 44 points high, y 66 is the middle of the second row, so the trace must say
    // "picked 1".
    const CGPoint row = CGPointMake(160, 44 + 22);  // the second option
    std::string c = "windowfocus --sync " + window;
    c += at(row) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4";
    c += at(EditorsApplication::centre(app.switchRow->switchView())) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4";
    c += at(EditorsApplication::centre(app.nameRow.get())) + " mousedown 1 sleep 0.1 mouseup 1 sleep 0.4";
    // Three typed letters give three changes, A, An and Ann; Return then ends the editing and
    // sends the action.
    c += " key --delay 80 shift+a n n sleep 0.3 key Return sleep 0.4";
    c += at(EditorsApplication::centre(app.stepper.get())) + " mousedown 1 sleep 1.1 mouseup 1 sleep 0.4";
    return c;
}

TEST(EditorsReplay_Integration, DesktopInputAndItsHeadlessReplayTellTheScreenTheSame) {
    vorn_test::DesktopSession desktop("editors-replay");
    ASSERT_TRUE(desktop.started()) << desktop.problem();

    std::vector<HostEvent> recorded;
    Trace live;
    {
        EditorsApplication app;
        desktop.play(&app.bridge, [&](const std::string& window) { return commandsFor(app, window); },
                     [&] {
                         // Trace and recording are emptied together, so both cover the same
                         // stretch of input.
                         app.trace.clear();
                         app.bridge.inputs.clear();
                     });
        // Copies are taken here because the application goes away at the end of this scope.
        recorded = app.bridge.inputs;
        live = app.trace;
    }
    const Trace expectedStart = {"picked 1", "switch on", "changed A", "changed An", "changed Ann", "edited Ann", "step"};
    // Must stop the test when the trace is too short, as the next line reads as many entries as
    // the expected list has.
    ASSERT_GE(live.size(), expectedStart.size());
    // Only the start is compared with fixed entries; the repeated steps of the hold are counted
    // below.
    EXPECT_EQ(Trace(live.begin(), live.begin() + long(expectedStart.size())), expectedStart);
    // A hold of 1.1 s steps at the press and after 0.5, 0.75 and 1.0 s.
    EXPECT_EQ(std::count(live.begin(), live.end(), "step"), 4);

    EditorsApplication app;
    HeadlessHost host(&app.bridge, 1000);
    Ref<NSError> error;
    // The extra second lies after the stepper's release, so it adds no step.
    Ref<NSString> script = NSString::stringWithUTF8String(replayScript(recorded, 1.0));
    ASSERT_TRUE(host.runScript_baseFolder_error(script.get(), nullptr, &error)) << error->description()->UTF8String();
    // Compares the whole traces, so the number of repeats has to match too, which depends on the
    // recorded times.
    EXPECT_EQ(app.trace, live);
}

}  // namespace
