// Typing a size into the font slice's size well in the desktop window on a private X display:
// xdotool clicks the well, types "1/4" and presses Return. The control events the well sends and
// the size written must be those the headless host's script gives; the number pad takes no "/"
// and the Return ends the edit without reaching the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"
#include "ui-library/iPad/Inspectors/TestSupport/FontInspectionObjects.h"
#include "ui-library/iPad/Inspectors/YJIFontInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

using Trace = std::vector<std::string>;

// Notes the size well's control events by name.
class SizeWellEvents : public NSObject {
    VORN_DECLARE_CLASS(SizeWellEvents)
public:
    // Borrowed and not checked by the handlers, so it must point at a live trace before the first
    // event arrives.
    Trace* trace = nullptr;
    void began(NSObject*) { trace->push_back("did begin"); }
    void changed(NSObject*) { trace->push_back("changed"); }
    void valueChanged(NSObject*) { trace->push_back("value changed"); }
    void endedOnExit(NSObject*) { trace->push_back("did end on exit"); }
};
VORN_DEFINE_CLASS(SizeWellEvents, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool sizeWellEventsRegistered = [] {
    // The selector strings here must match those passed to addTarget_action_forControlEvents
    // below, since the well reaches each handler by that name.
    Class* cls = SizeWellEvents::classObject();
    return registerMethod<&SizeWellEvents::began>(cls, "began:") &&
           registerMethod<&SizeWellEvents::changed>(cls, "changed:") &&
           registerMethod<&SizeWellEvents::valueChanged>(cls, "valueChanged:") &&
           registerMethod<&SizeWellEvents::endedOnExit>(cls, "endedOnExit:");
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// A font slice in its pane, laid straight into the window, inspecting one object without a font,
// so that the size well starts empty.
struct SizeWellApplication {
    // The pane gets its slice and object before its view goes into the window, and the event
    // targets are added last, so the trace holds only what happens after the set-up.
    SizeWellApplication() {
        vorn_test::YJIUseSourceTreeResources();
        UIApplication::setSharedApplication(application.get());
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
        pane->setAvailableSlices(NSArray::arrayWithObjects({slice}));
        pane->setInspectedObjects(NSArray::arrayWithObjects({object}));
        pane->view()->setFrame(CGRectMake(100, 100, YJIInspectorContentWidth, 300));
        window->addSubview(pane->view());
        inspector->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
        // Gives the well its final frame, which wellCentre reads later.
        window->layoutIfNeeded();
        events->trace = &trace;
        YJIInspectorTextWell* well = slice->fontSizeTextWell();
        well->addTarget_action_forControlEvents(events, "began:", UIControlEventEditingDidBegin);
        well->addTarget_action_forControlEvents(events, "changed:", UIControlEventEditingChanged);
        well->addTarget_action_forControlEvents(events, "valueChanged:", UIControlEventValueChanged);
        well->addTarget_action_forControlEvents(events, "endedOnExit:", UIControlEventEditingDidEndOnExit);
    }
    ~SizeWellApplication() {
        // Runs while the well and window still exist, since members go only after this body. The
        // keyboard, first responder and shared application are global, and the test makes a second
        // application after the first.
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
        UIApplication::setSharedApplication(nullptr);
    }
    CGPoint wellCentre() {
        YJIInspectorTextWell* well = slice->fontSizeTextWell();
        // A null view converts to window coordinates, and the window is made as large as the
        // screen, so the point can be used as a touch position.
        const CGRect frame = well->convertRect_toView(well->bounds(), nullptr);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }
    Trace result() {
        // Works on a copy, so the recorded events stay without the two summary lines.
        Trace all = trace;
        // std::to_string writes six decimals, so a size of 14 gives "size 14.000000".
        all.push_back("size " + std::to_string(object->size()));
        NSString* text = slice->fontSizeTextWell()->text();
        all.push_back(std::string("text ") + (text ? text->UTF8String() : "none"));
        return all;
    }

    // Declared first and so destroyed last: events keeps a plain pointer to it.
    Trace trace;
    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<YJIFontInspectorSlice> slice = YJIInspectorSlice::slice<YJIFontInspectorSlice>();
    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    Ref<YJIInspector> inspector = make<YJIInspector>(pane.get(), YJIInspector::DefaultHeight);
    Ref<inspector_test::FontObject> object = make<inspector_test::FontObject>();
    Ref<SizeWellEvents> events = make<SizeWellEvents>();
};

TEST(FontSizeWellDesktop_Integration, TypingASizeInTheWindowGivesTheHeadlessTraceAndSize) {
    Trace headless;
    // Measured in the headless run and used again for the desktop click, which works because both
    // runs build the same layout.
    CGPoint at;
    {
        // The braces end this application before the desktop one is made, as both set the shared
        // application.
        SizeWellApplication app;
        HeadlessHost host(&app.bridge, 1000);
        host.advance(0.5);
        at = app.wellCentre();
        char tap[160];
        std::snprintf(tap, sizeof tap, "touch 1 began %g %g\nadvance 0.1\ntouch 1 ended %g %g\nadvance 1\n", at.x, at.y,
                      at.x, at.y);
        std::string script = tap;
        // Each character is its own command, so each one the well accepts gives its own "changed".
        for (const char* typed : {"1", "/", "4"})
            script += "text " + vorn_test::scriptQuoted(typed) + "\nadvance 0.1\n";
        script += "key Return down\nkey Return up\nadvance 1\n";
        Ref<NSError> error;
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script), nullptr, &error))
            << error->description()->UTF8String();
        headless = app.result();
    }
    // Checked against literal values first, so two runs that go wrong in the same way can't pass
    // by matching. Three characters give two "changed" events because "/" is refused, which leaves
    // 1 and 4 to read as 14.
    EXPECT_EQ(headless, (Trace{"did begin", "changed", "changed", "value changed", "did end on exit", "size 14.000000",
                               "text 14"}));

    vorn_test::DesktopSession session("font-size-well");
    ASSERT_TRUE(session.started()) << session.problem();
    SizeWellApplication app;
    session.playShell(
        &app.bridge,
        [&](const std::string& window) {
            const CGSize size = UIScreen::mainScreen()->bounds().size;
            // The steps are joined with &&, so a failed step stops the ones after it. The final
            // sleep leaves a second for the window to handle Return before the shell ends.
            return "xdotool windowfocus --sync " + window +
                   vorn_test::DesktopSession::pressAt(window, at, size, 1.0) +
                   " && xdotool type --delay 100 '1/4' && xdotool key --delay 80 Return && sleep 1";
        },
        [] {});
    EXPECT_EQ(app.result(), headless);
}

}  // namespace
