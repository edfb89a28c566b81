#pragma once
// Tests of URL commands: a launched AppController over a real store in the test's container,
// the alerts it shows read from the alerts' window, and the process's exit recorded instead of
// taken.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/Classes/QuitAlertDelegate.h"
#include "app/Sync/FirstRunController.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/AlertPresenter.h"
#include "platform/UIKit/UIAlertView.h"
#include "sync/XMLData/XMLDataStore.h"

namespace vorn_test {

// The value's description, or "(nil)".
inline std::string describe(NSObject* value) { return value ? value->description()->UTF8String() : "(nil)"; }

class URLCommandFixture : public AppControllerFixture {
protected:
    URLCommandFixture() {
        // Workers save while the main thread waits for them: time passes as the system's does.
        Clock::setSource(nullptr);
        TQMUseSourceTreeResources();
        QuitAlertDelegate::setExitFunction([this](int status) { exits.push_back(status); });
        dismissAlerts();
    }
    ~URLCommandFixture() override {
        // An editor on screen keeps itself until it is dismissed.
        if (ItemEditor* editor = ItemEditor::currentItemEditor()) {
            editor->done(nullptr);
            passTime(1);
        }
        dismissAlerts();
        // The screens presented over the split view (the first-run screen, a composer, the browser).
        if (VornSplitViewController* split = controller->splitViewController())
            if (split->modalViewController())
                split->dismissModalViewControllerAnimated(false);
        QuitAlertDelegate::setExitFunction(nullptr);
    }

    // Launches without a package and creates the database, as "Start without sync" does.
    void launchWithDatabase() {
        launch();
        if (UIViewController* firstRun = controller->splitViewController()->modalViewController())
            firstRun->dismissModalViewControllerAnimated(false);
        controller->createLocalDataStore();
        runUntil([&] { return controller->_mainThreadCanUseDatabase(); }, "the open");
    }

    // Runs the main loop, with what workers queue on it, until the condition holds.
    void runUntil(const std::function<bool()>& condition, const char* what) {
        Ref<NSTimer> keepAlive = NSTimer::timerWithTimeInterval_repeats_block(3600, true, [](NSTimer*) {});
        NSRunLoop::currentRunLoop()->addTimer_forMode(keepAlive, NSDefaultRunLoopMode);
        const bool held = NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
            NSDefaultRunLoopMode, condition, NSDate::dateWithTimeIntervalSinceNow(60));
        keepAlive->invalidate();
        ASSERT_TRUE(held || condition()) << "timed out waiting for " << what;
    }
    // Lets the system's time pass, drawing a frame after each pass of the main loop so that
    // animations (timed by the same clock) move and end. The host's own clock is not used: it
    // stays apart from the system's.
    void passTime(NSTimeInterval seconds) {
        const NSTimeInterval end = Clock::now() + seconds;
        do {
            endEvent();
            bridge.hostWillDrawFrame(Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        } while (Clock::now() < end);
        endEvent();
    }
    // One pass of the main loop: the end of an event.
    void endEvent() { NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast()); }

    // The last screen of the modal chain over the split view, or null.
    UIViewController* topModal() {
        UIViewController* top = controller->splitViewController()->modalViewController();
        while (top && top->modalViewController())
            top = top->modalViewController();
        return top;
    }

    static Ref<NSURL> url(const std::string& text) {
        Ref<NSURL> result = NSURL::URLWithString(NSString::stringWithUTF8String(text));
        EXPECT_TRUE(result) << text;
        return result;
    }

    // The alerts on screen, bottom first.
    static std::vector<UIAlertView*> alerts() {
        std::vector<UIAlertView*> shown;
        if (UIWindow* window = vorn_uikit::AlertPresenter::shared().window()) {
            Ref<NSArray> views = window->subviews();
            for (const auto& view : *views)
                if (auto* alert = cast<UIAlertView>(view.get()))
                    if (alert->isVisible())
                        shown.push_back(alert);
        }
        return shown;
    }
    // "title | message" of each alert on screen, bottom first.
    static std::vector<std::string> alertTexts() {
        std::vector<std::string> texts;
        for (UIAlertView* alert : alerts())
            texts.push_back(std::string(alert->title() ? alert->title()->UTF8String() : "") + " | " +
                            (alert->message() ? alert->message()->UTF8String() : ""));
        return texts;
    }
    // Taps the button of the top alert (by title), as the user would.
    static void tapAlertButton(const std::string& title) {
        std::vector<UIAlertView*> shown = alerts();
        ASSERT_FALSE(shown.empty()) << "no alert for " << title;
        UIAlertView* top = shown.back();
        for (NSInteger index = 0; index < top->numberOfButtons(); ++index)
            if (top->buttonTitleAtIndex(index)->UTF8String() == title) {
                top->dismissWithClickedButtonIndex_animated(index, false);
                return;
            }
        FAIL() << "no button " << title;
    }
    static void dismissAlerts() {
        for (std::vector<UIAlertView*> shown = alerts(); !shown.empty(); shown = alerts()) {
            shown.back()->setDelegate(nullptr);
            shown.back()->dismissWithClickedButtonIndex_animated(shown.back()->cancelButtonIndex(), false);
        }
    }

    std::vector<int> exits;
};

}  // namespace vorn_test
