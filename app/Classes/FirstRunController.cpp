/*
 * Builds and presents the first-run screen, and ends it when the user chooses to start without
 * sync. Presenting records the controller in one process-wide pointer, which the static queries
 * read to tell whether first-run setup is under way. A tap on the button clears that pointer,
 * dismisses the screen and then asks the application for a local data store. The pointer owns
 * nothing, so the tap, the disappearance and the destructor each clear it.
 */
#include "app/Classes/FirstRunController.h"

#include "app/Classes/AppController.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(FirstRunController, UIViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool startWithoutSyncRegistered =
    registerMethod<&FirstRunController::startWithoutSync>(FirstRunController::classObject(), "startWithoutSync:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Returned by reference so that callers can both read and set the slot; null means that no
// first-run screen is up.
FirstRunController*& currentController() {
    static FirstRunController* current = nullptr;
    return current;
}

// The key is also passed as the fallback value, so a string without a translation shows its
// English text.
Ref<NSString> localized(NSString* key) { return NSBundle::mainBundle()->localizedStringForKey_value_table(key, key, nullptr); }

constexpr CGFloat ButtonWidth = 280;
constexpr CGFloat ButtonHeight = 44;

}  // namespace

FirstRunController::~FirstRunController() {
    // Compared first, because a newer screen may have taken the slot and must stay recorded.
    if (currentController() == this)
        currentController() = nullptr;
}

void FirstRunController::presentFirstRunControllerModalForViewController(UIViewController* controller) {
    Ref<FirstRunController> firstRun = make<FirstRunController>();
    firstRun->setModalPresentationStyle(UIModalPresentationFullScreen);
    currentController() = firstRun.get();
    controller->presentModalViewController_animated(firstRun.get(), false);
}

FirstRunController* FirstRunController::currentFirstRunController() { return currentController(); }

void FirstRunController::loadView() {
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, 768, 1004));
    view->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(0.93, 0.94, 0.95, 1).get());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

    const CGRect bounds = view->bounds();
    // In a height of 1004 the label spans 412 to 452, and the button starts at 480, so that its
    // middle falls on 502.
    Ref<UILabel> welcome = make<UILabel>(CGRectMake(0, bounds.size.height / 2 - 90, bounds.size.width, 40));
    welcome->setText(localized(NS("Welcome to Vornix")).get());
    welcome->setFont(UIFont::boldSystemFontOfSize(28).get());
    welcome->setTextAlignment(UITextAlignmentCenter);
    welcome->setBackgroundColor(UIColor::clearColor().get());
    welcome->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin |
                                 UIViewAutoresizingFlexibleBottomMargin);
    view->addSubview(welcome.get());

    _startButton = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    _startButton->setFrame(CGRectMake((bounds.size.width - ButtonWidth) / 2, bounds.size.height / 2 - ButtonHeight / 2,
                                      ButtonWidth, ButtonHeight));
    _startButton->setTitle_forState(localized(NS("Start without sync")).get(), UIControlStateNormal);
    _startButton->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                      UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    // The action is looked up by name, so this string must match the one registered at the top.
    _startButton->addTarget_action_forControlEvents(this, "startWithoutSync:", UIControlEventTouchUpInside);
    view->addSubview(_startButton.get());
    setView(view.get());
}

void FirstRunController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    if (currentController() == this)
        currentController() = nullptr;
}

void FirstRunController::startWithoutSync(NSObject*) {
    // Dismissing may drop the last other reference to this controller; this one keeps it alive
    // until the method returns.
    Ref<FirstRunController> hold = this;
    if (currentController() == this)
        currentController() = nullptr;
    if (UIViewController* presenter = presentingViewController())
        presenter->dismissModalViewControllerAnimated(false);
    if (AppController* application = AppController_Common::appController())
        application->createLocalDataStore();
}
