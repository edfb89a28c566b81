// Typing into the desktop window on a private Xvfb display: xdotool taps a field and types
// accented letters, emoji and editing keys; the text, selection and delegate trace must come out
// the same when the input the desktop host handed over is played again by the headless host.
// The same window shares plain text with the X clipboard, read and written by xclip. An alert's
// login and password fields are reached the same way, by the pointer and the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIPasteboard.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TextEntryTrace.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"

namespace {

using Trace = std::vector<std::string>;

// Hands everything to the application, keeping the input with its times.
class RecordingBridge : public ApplicationHostBridge {
public:
    using ApplicationHostBridge::ApplicationHostBridge;
    std::vector<HostEvent> input;
    void hostDidReceiveEvent(const HostEvent& event) override {
        if (event.type == HostEventType::Touch || event.type == HostEventType::Key ||
            event.type == HostEventType::Text || event.type == HostEventType::MarkedText)
            input.push_back(event);
        ApplicationHostBridge::hostDidReceiveEvent(event);
    }
};

struct FieldApplication {
    FieldApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        field->setBorderStyle(UITextBorderStyleRoundedRect);
        window->addSubview(field.get());
        trace.watch(field.get());
    }
    ~FieldApplication() {
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
        UIApplication::setSharedApplication(nullptr);
    }
    // The trace, then the text and the selection.
    Trace result() {
        Trace all = trace.lines;
        all.push_back("text " + field->text()->UTF8String());
        const NSRange selection = field->selectedRange();
        all.push_back("selection " + std::to_string(selection.location) + "," + std::to_string(selection.length));
        return all;
    }

    Ref<UIApplication> application = make<UIApplication>();
    RecordingBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<UITextField> field = make<UITextField>(CGRectMake(100, 100, 500, 40));
    vorn_test::TextEntryTrace trace;
};

// A login alert over the window, its delegate's calls noted with what the fields held.
struct AlertApplication : UIAlertViewDelegate {
    AlertApplication() {
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        alert->setAlertViewStyle(UIAlertViewStyleLoginAndPasswordInput);
        alert->show();
    }
    ~AlertApplication() override {
        if (alert->isVisible())
            alert->dismissWithClickedButtonIndex_animated(0, false);
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
        UIApplication::setSharedApplication(nullptr);
    }
    bool alertViewShouldEnableFirstOtherButton(UIAlertView*) override {
        const bool filled = login()->text()->length() > 0 && password()->text()->length() > 0;
        trace.push_back(std::string("should enable ") + (filled ? "yes" : "no"));
        return filled;
    }
    void alertView_clickedButtonAtIndex(UIAlertView*, NSInteger index) override {
        trace.push_back("clicked " + std::to_string(index) + " as " + login()->text()->UTF8String() + " with " +
                        password()->text()->UTF8String());
    }
    UITextField* login() const { return alert->textFieldAtIndex(0); }
    UITextField* password() const { return alert->textFieldAtIndex(1); }
    static CGPoint centre(UIView* view) {
        const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }
    CGPoint okButton() const {
        Ref<NSArray> subviews = alert->subviews();
        for (NSObject* object : *subviews)
            if (auto* button = cast<UIButton>(object); button && button->tag() == 1)
                return centre(button);
        return CGPointZero;
    }

    Ref<UIApplication> application = make<UIApplication>();
    RecordingBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<UIAlertView> alert = make<UIAlertView>(NS("Sign in"), nullptr, this, NS("Cancel"),
                                               NSArray::arrayWithObjects({NS("OK")}).get());
    Trace trace;
};

std::string tapField(const std::string& window) {
    return "xdotool windowfocus --sync " + window + " mousemove --window " + window +
           " 300 120 mousedown 1 sleep 0.1 mouseup 1 sleep 0.5";
}

TEST(TextEntryReplay_Integration, TypingIntoTheWindowAndItsReplayGiveTheSameTextSelectionAndTrace) {
    vorn_test::DesktopSession desktop("text-entry-replay");
    ASSERT_TRUE(desktop.started()) << desktop.problem();

    std::vector<HostEvent> recorded;
    Trace live;
    {
        FieldApplication app;
        desktop.playShell(
            &app.bridge,
            [](const std::string& window) {
                // The letters beyond the keyboard's map get keys of their own first: xdotool would
                // otherwise map each for a moment only, and a loaded application could look the
                // key up after the moment had passed.
                return "xmodmap -e 'keycode 93 = eacute' -e 'keycode 97 = udiaeresis' -e 'keycode 103 = ntilde'"
                       " -e 'keycode 120 = U1F600' && sleep 0.5 && " +
                       tapField(window) + " && xdotool type --delay 100 'Caf\xc3\xa9 \xc3\xbc\xc3\xb1 \xf0\x9f\x98\x80 done'" +
                       " && xdotool key --delay 80 BackSpace BackSpace Left Left shift+Left shift+Left" +
                       " && xdotool type --delay 60 'X' && xdotool key --delay 80 Return && sleep 0.3";
            },
            [&] {
                app.trace.lines.clear();
                app.bridge.input.clear();
            });
        recorded = app.bridge.input;
        live = app.result();
    }
    // What was typed arrived whole: the accents and the emoji (two UTF-16 units), then the last
    // two letters taken back and the emoji and space before them selected and replaced.
    ASSERT_FALSE(live.empty());
    EXPECT_NE(std::find(live.begin(), live.end(), "should change 8,0 \"\xf0\x9f\x98\x80\""), live.end());
    EXPECT_EQ(live[live.size() - 2], "text Caf\xc3\xa9 \xc3\xbc\xc3\xb1 Xdo");
    EXPECT_EQ(live.back(), "selection 9,0");
    EXPECT_NE(std::find(live.begin(), live.end(), "should return"), live.end());

    FieldApplication app;
    HeadlessHost host(&app.bridge, 1000);
    Ref<NSError> error;
    ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(vorn_test::inputReplayScript(recorded, 1)).get(), nullptr,
                                                &error))
        << error->description()->UTF8String();
    EXPECT_EQ(app.result(), live);
}

TEST(TextEntryReplay_Integration, TextCopiedInTheWindowIsReadByXclipAndTextSetByXclipIsPasted) {
    vorn_test::DesktopSession desktop("text-entry-clipboard");
    ASSERT_TRUE(desktop.started()) << desktop.problem();
    vorn_test::TemporaryFolder folder("clipboard");
    const std::string copied = folder.path("copied.txt");

    FieldApplication app;
    app.field->setText(NSString::stringWithUTF8String("na\xc3\xafve copy").get());
    desktop.playShell(&app.bridge, [&](const std::string& window) {
        // The application answers xclip once it has handled the keys, which a loaded machine
        // may take a while to do: xclip asks again until it gets the text.
        return tapField(window) + " && sleep 0.5 && xdotool key --delay 80 ctrl+a ctrl+c" +
               " && for i in $(seq 50); do xclip -o -selection clipboard > " + copied + " 2>/dev/null && [ -s " +
               copied + " ] && break; sleep 0.2; done && [ -s " + copied + " ]" +
               " && printf 'from xclip \\303\\251' | xclip -i -selection clipboard && sleep 0.3" +
               " && xdotool key --delay 80 End ctrl+v && sleep 0.5";
    }, [] {});
    std::ifstream in(copied);
    std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, "na\xc3\xafve copy");
    EXPECT_EQ(app.field->text()->UTF8String(), "na\xc3\xafve copyfrom xclip \xc3\xa9");
}

TEST(TextEntryReplay_Integration, AnAlertsFieldsTypedIntoInTheWindowAndTheirReplayGiveTheSameCalls) {
    vorn_test::DesktopSession desktop("alert-fields-replay");
    ASSERT_TRUE(desktop.started()) << desktop.problem();

    std::vector<HostEvent> recorded;
    Trace live;
    {
        AlertApplication app;
        app.alert->layoutIfNeeded();
        const CGPoint password = AlertApplication::centre(app.password()), ok = app.okButton();
        desktop.playShell(
            &app.bridge,
            [&](const std::string& window) {
                // The login field has the keyboard from the start; the pointer moves to the
                // password field, the return key would have done the same.
                return "xdotool windowfocus --sync " + window + " && sleep 0.3 && xdotool type --delay 100 'ann'" +
                       " && xdotool" + vorn_test::xdotoolClick(window, password.x, password.y) +
                       " && xdotool type --delay 100 'pw1' && xdotool key --delay 80 BackSpace" + " && xdotool" +
                       vorn_test::xdotoolClick(window, ok.x, ok.y) + " && sleep 0.5";
            },
            [&] {
                app.trace.clear();
                app.bridge.input.clear();
            });
        recorded = app.bridge.input;
        live = app.trace;
    }
    // A letter at a time, then the letter taken back; the tap on OK once both fields held text.
    EXPECT_EQ(live, (Trace{"should enable no", "should enable no", "should enable no", "should enable yes",
                           "should enable yes", "should enable yes", "should enable yes", "clicked 1 as ann with pw"}));

    AlertApplication app;
    app.trace.clear();
    HeadlessHost host(&app.bridge, 1000);
    Ref<NSError> error;
    ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(vorn_test::inputReplayScript(recorded, 1)).get(), nullptr,
                                                &error))
        << error->description()->UTF8String();
    EXPECT_EQ(app.trace, live);
}

}  // namespace
