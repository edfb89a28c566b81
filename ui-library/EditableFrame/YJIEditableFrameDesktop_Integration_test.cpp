// Typing into an editable frame in the desktop window on a private Xvfb display: xdotool types
// letters and presses Backspace, the arrows and Return. The input the desktop host handed over,
// played again by the headless host, must give the same text, selection and trace, and
// ImageMagick's import of the window must show what the headless host draws.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/CapturedPicture.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"
#include "ui-library/EditableFrame/TestSupport/EditableFrameTrace.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using Trace = std::vector<std::string>;

// Hands everything to the application, keeping the input with its times.
class RecordingBridge : public ApplicationHostBridge {
public:
    using ApplicationHostBridge::ApplicationHostBridge;
    std::vector<HostEvent> input;
    void hostDidReceiveEvent(const HostEvent& event) override {
        if (event.type == HostEventType::Key || event.type == HostEventType::Text)
            input.push_back(event);
        ApplicationHostBridge::hostDidReceiveEvent(event);
    }
};

// A frame of two lines, editing, whose Return key ends the editing.
struct FrameApplication {
    FrameApplication() {
        vorn_test::YJIUseSourceTreeResources();
        UIApplication::setSharedApplication(application.get());
        window->makeKeyAndVisible();
        frame->setBackgroundColor(UIColor::whiteColor().get());
        frame->setTextInset(UIEdgeInsetsMake(8, 8, 8, 8));
        frame->setReturnKeyType(UIReturnKeyDone);
        window->addSubview(frame.get());
        frame->setAttributedText(yji_test::plain(u"first line\nsecond line", 20).get());
        frame->becomeFirstResponder();
        trace = std::make_unique<vorn_test::EditableFrameTrace>(frame.get());
    }
    ~FrameApplication() {
        trace = nullptr;
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
        UIApplication::setSharedApplication(nullptr);
    }
    Trace result() {
        Trace all = trace->events;
        all.push_back("text " + vorn_test::utf8(frame->textStorage()->string().get()));
        const NSRange selection = frame->selectedRange();
        all.push_back("selection " + std::to_string(selection.location) + "," + std::to_string(selection.length));
        return all;
    }

    Ref<UIApplication> application = make<UIApplication>();
    RecordingBridge bridge{application.get()};
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<YJIEditableFrame> frame = make<YJIEditableFrame>(CGRectMake(100, 100, 500, 200));
    std::unique_ptr<vorn_test::EditableFrameTrace> trace;
};

TEST(EditableFrameDesktop_Integration, TypingAndKeysInTheWindowAndTheirReplayGiveTheSameTextTraceAndPicture) {
    vorn_test::DesktopSession desktop("editable-frame-typing");
    ASSERT_TRUE(desktop.started()) << desktop.problem();
    vorn_test::TemporaryFolder folder("editable-frame-capture");
    const std::string capture = folder.path("window.png");

    std::vector<HostEvent> recorded;
    Trace live;
    {
        FrameApplication app;
        desktop.playShell(
            &app.bridge,
            [&](const std::string& window) {
                return "xdotool windowfocus --sync " + window + " && sleep 0.3 && xdotool type --delay 100 ' ok'" +
                       " && xdotool key --delay 80 BackSpace Up Left Left" + " && xdotool type --delay 100 'X'" +
                       " && xdotool key --delay 80 Down Right && xdotool type --delay 100 'Y'" +
                       " && xdotool key --delay 80 Return && sleep 1 && import -window " + window + " png24:" + capture;
            },
            [&] {
                app.trace->events.clear();
                app.bridge.input.clear();
            });
        recorded = app.bridge.input;
        live = app.result();
    }
    // Typed at the end, a letter taken back, a letter put in on each line, and Return ends editing.
    ASSERT_GE(live.size(), 2u);
    const std::string text = live[live.size() - 2];
    EXPECT_EQ(text.rfind("text first liXne\nsecond ", 0), 0u) << text;
    EXPECT_NE(text.find('Y', 20), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), " o") << text;
    EXPECT_NE(std::find(live.begin(), live.end(), "didEndEditing"), live.end());

    FrameApplication app;
    HeadlessHost host(&app.bridge, 1000);
    Ref<NSError> error;
    ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(vorn_test::inputReplayScript(recorded, 1)).get(), nullptr,
                                                &error))
        << error->description()->UTF8String();
    EXPECT_EQ(app.result(), live);

    Ref<CGImage> screen = vorn_test::readCapturedPicture(capture);
    ASSERT_TRUE(screen) << "no capture of the window";
    vorn_host::GoldenResult result = vorn_host::comparePictures(screen.get(), host.renderWindow().get(),
                                                                "the headless picture", folder.path("diff.png"));
    EXPECT_TRUE(result.matches) << result.message;
}

}  // namespace
