// The inspector driven as a person would: the info item of a toolbar opens it, a well pushes a
// detail pane, a field in it brings the keyboard up, the first tap outside only puts the keyboard
// away and the second closes the inspector. The headless host plays the presses first; the same
// presses by xdotool in the desktop window under a private X display must leave the same trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "ui-library/iPad/Inspectors/YJIInspector.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorWell.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

using Trace = std::vector<std::string>;

// The info item's target and the slice's well's: each notes what came of it.
class TestInspectorActions : public NSObject {
    VORN_DECLARE_CLASS(TestInspectorActions)
public:
    // Both are empty until the stage fills them, and calling an empty std::function throws, so
    // they must be set before the first press.
    std::function<void()> info, details;
    void showInspector(NSObject*) { info(); }
    void showDetails(NSObject*) { details(); }
};
// Actions are given as text, so the names registered below, colon included, must stay the same as
// those the stage passes for the info item and the well.
VORN_DEFINE_CLASS(TestInspectorActions, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool testInspectorActionsRegistered =
    registerMethod<&TestInspectorActions::showInspector>(TestInspectorActions::classObject(), "showInspector:") &&
    registerMethod<&TestInspectorActions::showDetails>(TestInspectorActions::classObject(), "showDetails:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// A slice of one well that leads to the detail pane.
class DetailsSlice : public YJIInspectorSlice {
public:
    // Made together with the slice, so the stage can give the well its target before the slice's
    // view is loaded.
    Ref<YJIInspectorWell> well = make<YJIInspectorWell>(CGRectMake(0, 0, 302, 44));
    void loadView() override { setView(well); }
    // Accepts whatever is inspected, so the plain string that the stage passes is enough to bring
    // this slice up.
    bool isAppropriateForInspectedObject(NSObject*) override { return true; }
};

// The detail pane: a field to edit, and a note when it shows.
class DetailsPane : public YJIInspectorPane, public UITextFieldDelegate {
public:
    explicit DetailsPane(Trace* trace) : _trace(trace) {}
    // The field exists from the start but joins a view only in loadView. Its place in the window
    // therefore means something only once the pane has been pushed.
    Ref<UITextField> field = make<UITextField>(CGRectMake(20, 20, 280, 31));
    void loadView() override {
        Ref<UIView> view = make<UIView>(CGRectMake(0, 0, 320, 400));
        view->addSubview(field);
        field->setDelegate(this);
        setView(view);
    }
    // The stage sets the title to Details, which makes this note "Details shown".
    void inspectorWillShow(YJIInspector*) override { _trace->push_back(std::string(title()->UTF8String()) + " shown"); }
    void textFieldDidBeginEditing(UITextField*) override { _trace->push_back("editing began"); }

private:
    Trace* _trace;
};

class RecordingDelegate : public YJIInspectorDelegate {
public:
    explicit RecordingDelegate(Trace* trace) : _trace(trace) {}
    void inspectorDidDismiss(YJIInspector*) override { _trace->push_back("inspector dismissed"); }

private:
    Trace* _trace;
};

// The trace is declared first and so destroyed last: the pane and the delegate keep its address.
// The lambdas set in the constructor capture this, so a stage must stay where it was built and not
// be copied or moved.
struct DesktopInspectorStage {
    Trace trace;
    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    Ref<YJIAppControllerBase> appController = make<YJIAppControllerBase>();
    Ref<UIWindow> window;
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
    Ref<TestInspectorActions> actions = make<TestInspectorActions>();
    Ref<UIBarButtonItem> infoItem;
    Ref<DetailsSlice> slice = make<DetailsSlice>();
    Ref<DetailsPane> details = make<DetailsPane>(&trace);
    Ref<YJIInspector> inspector = make<YJIInspector>();
    // A plain member declared after the inspector, so it is destroyed before the stage lets go of
    // the inspector. The destructor clears the inspector's pointer to it first.
    RecordingDelegate delegate{&trace};
    Ref<NSObject> observer = make<NSObject>();

    DesktopInspectorStage() {
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(appController.get());
        window = make<UIWindow>(UIScreen::mainScreen()->bounds());
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
        window->addSubview(toolbar);
        infoItem = YJIInspector::inspectorBarButtonItemWithTarget_action(actions, "showInspector:");
        Ref<UIBarButtonItem> space =
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
        // The flexible space pushes the info item to the bar's right end, where infoItemCentre
        // expects it.
        toolbar->setItems(NSArray::arrayWithObjects({space, infoItem}));

        details->setTitle(NS("Details"));
        slice->setDetailPane(details);
        slice->well->setNavigationTarget_action(actions, "showDetails:");
        // The cast is unchecked and holds only while the inspector's main pane is a stacked slices
        // pane.
        static_cast<YJIStackedSlicesInspectorPane*>(inspector->mainPane())->setAvailableSlices(NSArray::arrayWithObjects({slice}));
        inspector->setDelegate(&delegate);
        // The note is added after the call returns, so anything noted while the inspector opens
        // would stand before it in the trace.
        actions->info = [this] {
            const bool shown = inspector->inspectObjects_fromBarButtonItem(NSArray::arrayWithObjects({NS("text")}), infoItem);
            trace.push_back(shown ? "inspector shown" : "inspector not shown");
        };
        // A tap on the well comes here through showDetails: and has the slice push its detail
        // pane, whose inspectorWillShow then adds the note.
        actions->details = [this] { slice->showDetails(nullptr); };
        // The observer object serves only as the handle for removal; the work is in the lambda. A
        // null object means that the notification is taken from any sender.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer, [this](NSNotification*) { trace.push_back("keyboard hidden"); }, UIKeyboardDidHideNotification,
            nullptr);
    }
    // The notification centre and the shared application outlive the stage, so what points into it
    // is withdrawn here. Otherwise a later keyboard notification would run a lambda on a destroyed
    // stage.
    ~DesktopInspectorStage() {
        NSNotificationCenter::defaultCenter()->removeObserver(observer);
        inspector->setDelegate(nullptr);
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }

    // The info item is drawn by the bar at its right end.
    CGPoint infoItemCentre() const {
        // A null view converts to window coordinates. With the bar at the window's origin, 768 by
        // 44, the point is (738, 22).
        const CGRect bar = toolbar->convertRect_toView(toolbar->bounds(), nullptr);
        return CGPointMake(CGRectGetMaxX(bar) - 30, CGRectGetMidY(bar));
    }
    static CGPoint centre(UIView* view) {
        const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }
};

// Above the keyboard, beside the popover.
constexpr CGPoint Outside = {150, 500};

TEST(InspectorDesktop_Integration, TheDesktopWindowLeavesTheHeadlessTrace) {
    vorn_test::YJIUseSourceTreeResources();
    std::vector<CGPoint> presses;
    Trace headlessTrace;
    {
        // The block destroys this stage before the desktop one is built. Its destructor sets the
        // shared application to null, which would undo the second stage's setup if it ran later.
        DesktopInspectorStage stage;
        HeadlessHost host(&stage.bridge, 1000);
        host.advance(0.5);
        // Keeps the point for the desktop run, then plays it here. Each centre below is worked out
        // just before its press, after the previous one has had time to settle, so the well and
        // the field are found where they then lie.
        auto press = [&](CGPoint at) {
            presses.push_back(at);
            char line[160];
            std::snprintf(line, sizeof line, "touch 1 began %g %g\nadvance 0.1\ntouch 1 ended %g %g\nadvance 1", at.x,
                          at.y, at.x, at.y);
            // The assertion returns from the lambda only, so the later presses are still played
            // after a failure.
            ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(line).get(), nullptr, nullptr));
        };
        press(stage.infoItemCentre());
        press(DesktopInspectorStage::centre(stage.slice->well));
        press(DesktopInspectorStage::centre(stage.details->field));
        press(Outside);
        press(Outside);
        headlessTrace = stage.trace;
    }
    // Five presses leave five notes, one each, in the order of the presses.
    EXPECT_EQ(headlessTrace, (Trace{"inspector shown", "Details shown", "editing began", "keyboard hidden",
                                    "inspector dismissed"}));

    vorn_test::DesktopSession session("inspector-desktop");
    // Without a session the test ends here, with the headless trace already checked.
    ASSERT_TRUE(session.started()) << session.problem();
    DesktopInspectorStage stage;
    session.playShell(
        &stage.bridge,
        [&](const std::string& window) {
            std::string script = "xdotool windowfocus --sync " + window;
            // The device does not turn in this test, so one size serves for all the presses.
            const CGSize size = UIScreen::mainScreen()->bounds().size;
            // The points are those recorded headless, not measured again on this stage, so both
            // runs must lay the controls out alike for the presses to land.
            for (const CGPoint& at : presses)
                script += vorn_test::DesktopSession::pressAt(window, at, size, 1.5);
            return script;
        },
        [] {});
    EXPECT_EQ(stage.trace, headlessTrace);
}

}  // namespace
