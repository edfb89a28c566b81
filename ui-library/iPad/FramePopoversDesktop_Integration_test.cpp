// The application controller's popovers driven in the desktop window under a private X display,
// as a person would: a popover shown from a bar item, a second one refused while the first one's
// delegate refuses to let it go, a tap outside, and turns of the device that place the popover at
// its item again or dismiss it. The headless host plays the same presses first; both runs must
// leave the same trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using Trace = std::vector<std::string>;

// Notes where it was asked to show.
class TracedPopover : public UIPopoverController {
public:
    TracedPopover(const char* name, Trace* trace, UIViewController* content)
        : UIPopoverController(content), _name(name), _trace(trace) {}
    void presentPopoverFromRect_inView_permittedArrowDirections_animated(CGRect rect, UIView* view, NSUInteger directions,
                                                                         bool animated) override {
        _trace->push_back(_name + " placed at " + NSStringFromCGRect(rect)->UTF8String());
        UIPopoverController::presentPopoverFromRect_inView_permittedArrowDirections_animated(rect, view, directions,
                                                                                             animated);
    }
    void presentPopoverFromBarButtonItem_permittedArrowDirections_animated(UIBarButtonItem* item, NSUInteger directions,
                                                                           bool animated) override {
        _trace->push_back(_name + " placed at its item");
        UIPopoverController::presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item, directions,
                                                                                               animated);
    }

private:
    std::string _name;
    Trace* _trace;
};

// Refuses to let its popover go the first time it is asked.
class RefusingOnce : public UIPopoverControllerDelegate {
public:
    RefusingOnce(const char* name, Trace* trace) : _name(name), _trace(trace) {}
    bool popoverControllerShouldDismissPopover(UIPopoverController*) override {
        const bool letsGo = _asked++ > 0;
        _trace->push_back(_name + (letsGo ? " lets go" : " refuses to go"));
        return letsGo;
    }
    void popoverControllerDidDismissPopover(UIPopoverController*) override { _trace->push_back(_name + " dismissed"); }

private:
    std::string _name;
    Trace* _trace;
    int _asked = 0;
};

// The items' target: each shows its popover through the application controller.
class PopoverButtons : public NSObject {
    VORN_DECLARE_CLASS(PopoverButtons)
public:
    std::function<void()> first, second;
    void showFirst(NSObject*) { first(); }
    void showSecond(NSObject*) { second(); }
};

// An application controller with a main view controller, a toolbar with an item made of a button
// (the first popover's) and a plain item (the second's).
struct PopoverStage {
    Trace trace;
    Ref<UIApplication> application = make<UIApplication>();
    ApplicationHostBridge bridge{application.get()};
    Ref<YJIAppController> appController = make<YJIAppController>();
    Ref<UIWindow> window;
    Ref<YJIMainViewController> main = make<YJIMainViewController>();
    Ref<PopoverButtons> buttons = make<PopoverButtons>();
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    Ref<UIBarButtonItem> customItem = make<UIBarButtonItem>();
    Ref<UIBarButtonItem> plainItem;
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
    RefusingOnce firstDelegate{"first", &trace}, secondDelegate{"second", &trace};
    Ref<TracedPopover> first, second;

    PopoverStage() {
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(appController.get());
        window = make<UIWindow>(UIScreen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        window->setRootViewController(main.get());
        main->view()->setFrame(UIScreen::mainScreen()->applicationFrame());
        Ref<UIViewController> inner = make<UIViewController>();
        main->setInnerViewController(inner.get());

        button->setFrame(CGRectMake(0, 0, 90, 30));
        button->setTitle_forState(NS("First"), UIControlStateNormal);
        button->addTarget_action_forControlEvents(buttons.get(), "showFirst:", UIControlEventTouchUpInside);
        customItem->setCustomView(button.get());
        plainItem = UIBarButtonItem::itemWithTitle_style_target_action(NS("Second"), UIBarButtonItemStyleBordered,
                                                                       buttons.get(), "showSecond:");
        Ref<UIBarButtonItem> space =
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
        toolbar->setItems(NSArray::arrayWithObjects({customItem, space, plainItem}).get());
        main->backgroundView()->setToolbar(toolbar.get());

        first = popover("first", &firstDelegate);
        second = popover("second", &secondDelegate);
        // The bar stays live under a popover, so that its other item can ask for room.
        for (UIPopoverController* shown : {static_cast<UIPopoverController*>(first.get()), static_cast<UIPopoverController*>(second.get())})
            shown->setPassthroughViews(NSArray::arrayWithObject(toolbar.get()).get());
        buttons->first = [this] { present(first.get(), customItem.get(), "first"); };
        buttons->second = [this] { present(second.get(), plainItem.get(), "second"); };
    }
    ~PopoverStage() {
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    }
    Ref<TracedPopover> popover(const char* name, UIPopoverControllerDelegate* delegate) {
        Ref<UIViewController> content = make<UIViewController>();
        content->setContentSizeForViewInPopover(CGSizeMake(240, 160));
        Ref<TracedPopover> made = make<TracedPopover>(name, &trace, content.get());
        made->setDelegate(delegate);
        return made;
    }
    void present(UIPopoverController* popover, UIBarButtonItem* item, const char* name) {
        const bool shown = appController->presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
            popover, item, UIPopoverArrowDirectionAny, false);
        trace.push_back(std::string(name) + (shown ? " shown" : " refused"));
    }
    // Where the items are now, in the window.
    CGPoint firstItemCentre() const { return centre(button.get()); }
    CGPoint secondItemCentre() const {
        // The plain item is drawn by the bar at its right end.
        const CGRect bar = toolbar->convertRect_toView(toolbar->bounds(), nullptr);
        return CGPointMake(CGRectGetMaxX(bar) - 45, CGRectGetMidY(bar));
    }
    static CGPoint centre(UIView* view) {
        const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
        return CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
    }
};

VORN_DEFINE_CLASS(PopoverButtons, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool popoverButtonsRegistered =
    registerMethod<&PopoverButtons::showFirst>(PopoverButtons::classObject(), "showFirst:") &&
    registerMethod<&PopoverButtons::showSecond>(PopoverButtons::classObject(), "showSecond:");
VORN_LOAD_TIME_REGISTRATION_END

// A press at a point of a window of the size (in points), or a turn of the device.
struct Step {
    enum Kind { Press, Turn } kind;
    CGPoint at;
    CGSize window;
};

constexpr CGPoint Outside = {600, 700};

TEST(FramePopoversDesktop_Integration, TheDesktopWindowLeavesTheHeadlessTrace) {
    vorn_test::YJIUseSourceTreeResources();
    // Headless first: each press where its control lies at that moment.
    std::vector<Step> steps;
    Trace headlessTrace;
    {
        PopoverStage stage;
        HeadlessHost host(&stage.bridge, 1000);
        host.advance(0.5);
        auto press = [&](CGPoint at) {
            steps.push_back({Step::Press, at, stage.window->bounds().size});
            char line[160];
            std::snprintf(line, sizeof line, "touch 1 began %g %g\nadvance 0.1\ntouch 1 ended %g %g\nadvance 0.6", at.x,
                          at.y, at.x, at.y);
            ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(line).get(), nullptr, nullptr));
        };
        // As the desktop host's rotation key does: to landscape, then back.
        bool landscape = false;
        auto turn = [&] {
            steps.push_back({Step::Turn, CGPointZero, CGSizeZero});
            landscape = !landscape;
            ASSERT_TRUE(host.runScript_baseFolder_error(
                landscape ? NS("rotate landscape-left\nadvance 1.5") : NS("rotate portrait\nadvance 1.5"), nullptr, nullptr));
        };
        press(stage.firstItemCentre());   // the first popover shows at its button
        press(stage.secondItemCentre());  // refused: the first one's delegate will not let it go
        press(Outside);                   // a tap outside: asked again, it goes
        press(stage.firstItemCentre());   // shown again
        turn();                           // placed again at its button
        turn();                           // and again, back in portrait
        press(stage.secondItemCentre());  // the first goes, the second shows at its item
        turn();                           // a popover from a plain item is dismissed
        headlessTrace = stage.trace;
    }
    const std::string atButton = "first placed at {{0, 0}, {90, 25}}";
    EXPECT_EQ(headlessTrace, (Trace{atButton, "first shown", "first refuses to go", "second refused", "first lets go",
                                    "first dismissed", atButton, "first shown", atButton, atButton, "first lets go",
                                    "first dismissed", "second placed at its item", "second shown", "second dismissed"}));

    vorn_test::DesktopSession session("frame-popovers");
    ASSERT_TRUE(session.started()) << session.problem();
    PopoverStage stage;
    // The presses all fall in portrait, where the window's pixels are its points; each is still
    // scaled to the window's size in pixels as it is then.
    session.playShell(
        &stage.bridge,
        [&](const std::string& window) {
            std::string script = "xdotool windowfocus --sync " + window;
            for (const Step& step : steps) {
                if (step.kind == Step::Press)
                    script += vorn_test::DesktopSession::pressAt(window, step.at, step.window, 1);
                else
                    script += " && xdotool key --window " + window + " F6 sleep 3";
            }
            return script;
        },
        [] {});
    EXPECT_EQ(stage.trace, headlessTrace);
}

}  // namespace
