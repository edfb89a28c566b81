// The cloud set-up sheet driven as a person would, in the desktop window under a private X
// display: "Use iCloud" is switched on (the second switch comes, on), the second switch off, "Use
// iCloud" off (it goes) and on again (it comes back on), then Done. The headless host plays the
// presses first, each where its control lies; xdotool then plays them in the SDL window. The trace
// is noted as the program handles each press and as the sheet ends; both runs must press the same
// points and leave the same trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UISwitch.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "platform/UIKitHost/TestSupport/PacedSignals.h"
#include "ui-library/iPad/TestSupport/FrameFixture.h"
#include "ui-library/iPad/YJIDocumentStoreSetupViewController.h"

namespace {

using Trace = std::vector<std::string>;

// Notes what the sheet shows each time the program has handled the end of a press.
class SheetTraceBridge : public vorn_test::PacedRecordingBridge {
public:
    using PacedRecordingBridge::PacedRecordingBridge;
    std::function<void()> pressEnded;
    void hostDidReceiveEvent(const HostEvent& event) override {
        PacedRecordingBridge::hostDidReceiveEvent(event);
        if (event.type == HostEventType::Touch && event.phase == UITouchPhaseEnded && pressEnded)
            pressEnded();
    }
};

// The frame's application showing the sheet as the first cloud question shows it: the cloud not
// in use at the start, its switch off.
struct SheetStage {
    Ref<UIApplication> application = make<UIApplication>();
    SheetTraceBridge bridge{application.get()};
    Ref<TestFrameAppController> appController = make<TestFrameAppController>();
    Ref<UIWindow> window;
    Ref<YJIDocumentStoreSetupViewController> sheet;
    Trace trace;
    bool ended = false;

    SheetStage() {
        window = vorn_test::showFrameApplication(application.get(), appController.get());
        sheet = make<YJIDocumentStoreSetupViewController>(false, [this](bool cancelled) {
            ended = true;
            trace.push_back(std::string(cancelled ? "cancelled: " : "done: ") + (sheet->useICloud() ? "cloud" : "local") +
                            (sheet->shouldMigrateExistingDocuments() ? ", migrate" : ", stay"));
            appController->mainViewController->dismissModalViewControllerAnimated(true);
        });
        sheet->setUseICloud(false);
        appController->mainViewController->presentModalViewController_animated(sheet.get(), false);
        bridge.pressEnded = [this] { note(); };
    }
    ~SheetStage() {
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }

    void note() {
        if (ended || !sheet->isViewLoaded())
            return;
        UITableView* table = sheet->tableView();
        std::string state = table->numberOfSections() > 1 ? "second switch " : "one switch";
        if (table->numberOfSections() > 1) {
            UITableViewCell* cell = table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 1).get());
            state += cell && static_cast<UISwitch*>(cell->accessoryView())->isOn() ? "on" : "off";
        }
        trace.push_back(state);
    }
};

CGPoint centreInWindow(UIView* view) {
    const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
    return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
}

UIView* switchOfSection(YJIDocumentStoreSetupViewController* sheet, NSInteger section) {
    UITableViewCell* cell = sheet->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(0, section).get());
    return cell ? cell->accessoryView() : nullptr;
}

std::string pointText(CGPoint point) { return std::to_string(int(point.x)) + "," + std::to_string(int(point.y)); }

std::vector<std::string> pressesOf(const vorn_test::TouchRecordingBridge& bridge) {
    std::vector<std::string> presses;
    for (const HostEvent& touch : bridge.touches)
        if (touch.phase == UITouchPhaseBegan)
            presses.push_back(pointText(touch.location));
    return presses;
}

// The seconds after a press for the rows' animation to end.
constexpr double Settle = 1;
constexpr double SignalLimit = 60;

TEST(YJIDocumentStoreSetupDesktop_Integration, FlippingTheSwitchesInTheWindowLeavesTheHeadlessTrace) {
    // The presses: "Use iCloud", the second switch, "Use iCloud" twice, Done.
    std::vector<CGPoint> presses;
    Trace headless;
    std::vector<std::string> headlessPresses;
    {
        SheetStage stage;
        HeadlessHost host(&stage.bridge, 1000);
        host.advance(0.5);
        auto press = [&](CGPoint point) {
            presses.push_back(point);
            const std::string at = std::to_string(point.x) + " " + std::to_string(point.y);
            Ref<NSError> error;
            ASSERT_TRUE(host.runScript_baseFolder_error(
                NSString::stringWithUTF8String("touch 1 began " + at + "\nadvance 0.1\ntouch 1 ended " + at + "\nadvance " +
                                               std::to_string(Settle))
                    .get(),
                nullptr, &error))
                << error->description()->UTF8String();
        };
        UIView* useICloud = switchOfSection(stage.sheet.get(), 0);
        ASSERT_TRUE(useICloud);
        const CGPoint first = centreInWindow(useICloud);
        press(first);
        UIView* second = switchOfSection(stage.sheet.get(), 1);
        ASSERT_TRUE(second) << "switching the cloud on offers the move";
        press(centreInWindow(second));
        press(first);
        press(first);
        UIBarButtonItem* done = stage.sheet->navigationBar()->topItem()->rightBarButtonItem();
        ASSERT_TRUE(done && done->barView());
        press(centreInWindow(done->barView()));
        headless = stage.trace;
        headlessPresses = pressesOf(stage.bridge);
    }
    std::vector<std::string> intended;
    for (CGPoint point : presses)
        intended.push_back(pointText(point));
    EXPECT_EQ(headlessPresses, intended);
    EXPECT_EQ(headless, (Trace{"second switch on", "second switch off", "one switch", "second switch on",
                               "done: cloud, migrate"}));

    Trace desktop;
    std::vector<std::string> desktopPresses;
    {
        vorn_test::DesktopSession session("setup-sheet-desktop");
        ASSERT_TRUE(session.started()) << session.problem();
        SheetStage stage;
        vorn_test::PacedSignals pace(session);
        stage.bridge.pace = &pace;
        int count = 0;
        auto click = [&](const std::string& window, CGPoint point) {
            const std::string name = "press-" + std::to_string(++count);
            pace.raiseAfter(name, vorn_test::PacedSignals::touches(UITouchPhaseEnded), 1, Settle);
            return " && xdotool mousemove --window " + window + " " + std::to_string(int(point.x)) + " " +
                   std::to_string(int(point.y)) + " mousedown 1 sleep 0.1 mouseup 1 && " + session.awaitSignal(name, SignalLimit);
        };
        session.playShell(
            &stage.bridge,
            [&](const std::string& window) {
                std::string script = "xdotool windowfocus --sync " + window;
                for (CGPoint point : presses)
                    script += click(window, point);
                return script;
            },
            [] {}, double(presses.size()) * SignalLimit);
        stage.bridge.pace = nullptr;
        desktop = stage.trace;
        desktopPresses = pressesOf(stage.bridge);
    }
    EXPECT_EQ(desktopPresses, headlessPresses) << "the presses the window handed over land where the headless ones did";
    EXPECT_EQ(desktop, headless);
}

}  // namespace
