// The text inspector used as a person would in the desktop window on a private Xvfb display:
// xdotool double-clicks a word of an editable frame, presses the toolbar's inspector item and
// types a letter. The inspector shows over the word's span while the frame keeps the keyboard,
// ImageMagick's import of the window then shows what the headless host draws from the same input,
// and the typed letter replaces the word and closes the inspector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIMenuController.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/CapturedPicture.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/TouchRecording.h"
#include "ui-library/EditableFrame/TestSupport/EditableFrameTrace.h"
#include "ui-library/EditableFrame/YJEFTextSpan.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/Inspectors/YJITextInspector.h"
#include "ui-library/iPad/Inspectors/YJIInspectorPane.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

// A toolbar whose item inspects the frame's selection, over a frame editing three words.
struct InspectingApplication {
    InspectingApplication() {
        vorn_test::YJIUseSourceTreeResources();
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(appController.get());
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
        window->addSubview(toolbar);
        item = YJIInspector::inspectorBarButtonItemWithTarget_action(frame.get(), "inspectSelectedTextFromBarButtonItem:");
        toolbar->setItems(NSArray::arrayWithObjects(
            {UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, ""),
             item}));
        frame->setBackgroundColor(UIColor::whiteColor().get());
        window->addSubview(frame.get());
        frame->setAttributedText(yji_test::plain(u"plain bold plain", 24).get());
        frame->becomeFirstResponder();
        frame->layoutIfNeeded();
    }
    ~InspectingApplication() {
        if (YJIEditableFrameTextInspector* inspector = frame->textInspector())
            inspector->dismissAnimated(false);
        UIResponder::clearFirstResponder();
        UIKeyboard::shared().reset();
        UIMenuController::sharedMenuController()->reset();
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }
    // A quarter into the character at the index, in the window.
    CGPoint pointInCharacter(NSUInteger index) {
        const auto caret = [&](NSUInteger at) {
            Ref<YJEFTextPosition> position = YJEFTextPosition::initWithIndex(uint32_t(at));
            position->setGeneration(frame->generation());
            return frame->caretRectForPosition(position.get());
        };
        const CGRect here = caret(index), next = caret(index + 1);
        return frame->convertPoint_toView(
            CGPointMake(here.origin.x + 0.25 * (next.origin.x - here.origin.x), CGRectGetMidY(here)), nullptr);
    }
    // The item is drawn by the bar at its right end.
    CGPoint itemCentre() const {
        const CGRect bar = toolbar->convertRect_toView(toolbar->bounds(), nullptr);
        return CGPointMake(CGRectGetMaxX(bar) - 30, CGRectGetMidY(bar));
    }
    bool inspectorShows() {
        YJIEditableFrameTextInspector* inspector = frame->textInspector();
        return inspector && inspector->isVisible();
    }
    // The ranges of the spans the inspector's pane inspects.
    std::vector<NSRange> inspectedRanges() {
        std::vector<NSRange> ranges;
        auto* inspector = cast<YJITextInspector>(frame->textInspector());
        NSArray* objects = inspector ? inspector->inspector()->mainPane()->inspectedObjects() : nullptr;
        for (NSUInteger i = 0; objects && i < objects->count(); ++i)
            ranges.push_back(cast<YJEFTextSpan>(objects->objectAtIndex(i))->range());
        return ranges;
    }

    Ref<UIApplication> application = make<UIApplication>();
    vorn_test::TouchRecordingBridge bridge{application.get()};
    Ref<YJIAppControllerBase> appController = make<YJIAppControllerBase>();
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
    Ref<UIBarButtonItem> item;
    Ref<YJIEditableFrame> frame = make<YJIEditableFrame>(CGRectMake(100, 120, 500, 200));
};

TEST(TextInspectorDesktop_Integration, AWordInspectedFromTheToolbarThenTypedOver) {
    vorn_test::DesktopSession desktop("text-inspector");
    ASSERT_TRUE(desktop.started()) << desktop.problem();
    vorn_test::TemporaryFolder folder("text-inspector-capture");
    const std::string capture = folder.path("window.png");

    std::vector<HostEvent> touches;
    {
        InspectingApplication app;
        const CGPoint inBold = app.pointInCharacter(7);
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        desktop.playShell(
            &app.bridge,
            [&](const std::string& window) {
                return "xdotool windowfocus --sync " + window + " mousemove --window " + window + " " +
                       std::to_string(int(inBold.x)) + " " + std::to_string(int(inBold.y)) +
                       " sleep 0.3 click --repeat 2 --delay 80 1 sleep 1" +
                       vorn_test::DesktopSession::pressAt(window, app.itemCentre(), screen, 1.5) +
                       " && import -window " + window + " png24:" + capture + " && xdotool type --delay 100 'X' && sleep 1";
            },
            [&] { app.bridge.touches.clear(); });
        touches = app.bridge.touches;
        EXPECT_EQ(vorn_test::utf8(app.frame->textStorage()->string().get()), "plain X plain");
        EXPECT_FALSE(app.inspectorShows()) << "the typed letter closed the inspector";
        EXPECT_TRUE(app.frame->isFirstResponder());
    }

    // The same clicks played by the headless host: the state and the picture the window was
    // captured in, then the letter typed.
    InspectingApplication app;
    HeadlessHost host(&app.bridge, 1000);
    const auto play = [&](const std::string& script) {
        Ref<NSError> error;
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), nullptr, &error))
            << error->description()->UTF8String();
    };
    play(vorn_test::inputReplayScript(touches, 1.5));
    EXPECT_EQ(app.frame->selectedRange(), NSMakeRange(6, 4)) << "the double click took the word";
    EXPECT_TRUE(app.inspectorShows());
    EXPECT_EQ(app.inspectedRanges(), std::vector<NSRange>{NSMakeRange(6, 4)});
    EXPECT_TRUE(app.frame->isFirstResponder()) << "the frame keeps the keyboard";
    Ref<CGImage> screen = vorn_test::readCapturedPicture(capture);
    ASSERT_TRUE(screen) << "no capture of the window";
    vorn_host::GoldenResult result = vorn_host::comparePictures(screen.get(), host.renderWindow().get(),
                                                                "the headless picture", folder.path("diff.png"));
    EXPECT_TRUE(result.matches) << result.message;

    play("text \"X\"\nadvance 1\n");
    EXPECT_EQ(vorn_test::utf8(app.frame->textStorage()->string().get()), "plain X plain");
    EXPECT_FALSE(app.inspectorShows());
}

}  // namespace
