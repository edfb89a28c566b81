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

// What a person does: a press on an item or outside the popovers, or a turn of the device
// (as the desktop host's rotation key does: to landscape, then back).
enum class Action { PressFirst, PressSecond, PressOutside, Turn };

constexpr CGPoint Outside = {600, 700};

struct Played {
    std::vector<Step> steps;
    Trace trace;
};

// The actions played headless, each press where its control lies at that moment.
Played playHeadless(const std::vector<Action>& actions) {
    Played played;
    PopoverStage stage;
    HeadlessHost host(&stage.bridge, 1000);
    host.advance(0.5);
    bool landscape = false;
    for (Action action : actions) {
        if (action == Action::Turn) {
            played.steps.push_back({Step::Turn, CGPointZero, CGSizeZero});
            landscape = !landscape;
            NSString* turn = landscape ? NS("rotate landscape-left\nadvance 1.5") : NS("rotate portrait\nadvance 1.5");
            EXPECT_TRUE(host.runScript_baseFolder_error(turn, nullptr, nullptr));
            continue;
        }
        const CGPoint at = action == Action::PressFirst    ? stage.firstItemCentre()
                           : action == Action::PressSecond ? stage.secondItemCentre()
                                                           : Outside;
        played.steps.push_back({Step::Press, at, stage.window->bounds().size});
        char line[160];
        std::snprintf(line, sizeof line, "touch 1 began %g %g\nadvance 0.1\ntouch 1 ended %g %g\nadvance 0.6", at.x,
                      at.y, at.x, at.y);
        EXPECT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(line).get(), nullptr, nullptr));
    }
    played.trace = stage.trace;
    return played;
}

// The same steps played by xdotool in the desktop window: each press is scaled to the window's
// size in pixels as it is then.
Trace playOnDesktop(const char* folder, const std::vector<Step>& steps) {
    vorn_test::DesktopSession session(folder);
    EXPECT_TRUE(session.started()) << session.problem();
    if (!session.started())
        return {};
    PopoverStage stage;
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
    return stage.trace;
}

TEST(FramePopoversDesktop_Integration, TheDesktopWindowLeavesTheHeadlessTrace) {
    vorn_test::YJIUseSourceTreeResources();
    using enum Action;
    const Played headless = playHeadless({
        PressFirst,    // the first popover shows at its button
        PressSecond,   // refused: the first one's delegate will not let it go
        PressOutside,  // a tap outside: asked again, it goes
        PressFirst,    // shown again
        Turn,          // placed again at its button
        Turn,          // and again, back in portrait
        PressSecond,   // the first goes, the second shows at its item
        Turn,          // a popover from a plain item is dismissed
    });
    const std::string atButton = "first placed at {{0, 0}, {90, 25}}";
    EXPECT_EQ(headless.trace,
              (Trace{atButton, "first shown", "first refuses to go", "second refused", "first lets go",
                     "first dismissed", atButton, "first shown", atButton, atButton, "first lets go",
                     "first dismissed", "second placed at its item", "second shown", "second dismissed"}));
    EXPECT_EQ(playOnDesktop("frame-popovers", headless.steps), headless.trace);
}

// The same presses once the device has turned: the landscape window is wider than it is high,
// and a press must land on the item there as it does in portrait.
TEST(FramePopoversDesktop_Integration, PressesInLandscapeLeaveTheHeadlessTrace) {
    vorn_test::YJIUseSourceTreeResources();
    using enum Action;
    const Played headless = playHeadless({
        Turn,          // to landscape
        PressFirst,    // the first popover shows at its button
        PressSecond,   // refused: the first one's delegate will not let it go
        PressOutside,  // a tap outside: asked again, it goes
        PressSecond,   // the second shows at its item
        Turn,          // back in portrait, a popover from a plain item is dismissed
    });
    const std::string atButton = "first placed at {{0, 0}, {90, 25}}";
    EXPECT_EQ(headless.trace,
              (Trace{atButton, "first shown", "first refuses to go", "second refused", "first lets go",
                     "first dismissed", "second placed at its item", "second shown", "second dismissed"}));
    EXPECT_EQ(playOnDesktop("frame-popovers-landscape", headless.steps), headless.trace);
}

}  // namespace
