/*
 * Keeps alerts as a stack in one window of its own, with only the top one visible. The first
 * `show` builds the window and its observers; each further one hides the alert below. `remove`
 * takes an alert off the stack at once but may leave its view fading, and whichever removal
 * finishes with an empty stack puts the window away. So the stack says what counts as shown, while
 * the window can outlive it by one fade.
 */
#include "platform/UIKit/AlertPresenter.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIViewController.h"

namespace vorn_uikit {

AlertPresenter& AlertPresenter::shared() {
    // Never deleted, so the presenter is still there for code that runs while the process exits.
    static AlertPresenter* presenter = new AlertPresenter;
    return *presenter;
}

bool AlertPresenter::isShown(const UIAlertView* alert) const {
    return std::any_of(_stack.begin(), _stack.end(), [alert](const Ref<UIAlertView>& shown) { return shown.get() == alert; });
}

void AlertPresenter::makeWindow() {
    UIApplication* application = UIApplication::sharedApplication();
    const CGSize size = UIDeviceProfile::shared().windowSize(application->statusBarOrientation());
    _window = make<UIWindow>(CGRectMake(0, 0, size.width, size.height));
    _window->setBackgroundColor(uiColor(NeutralPalette::Dimming).get());
    _window->setOpaque(false);
    // Read before the new window becomes key; afterwards this would return the alert window
    // itself.
    _previousKeyWindow = application->keyWindow();
    _window->makeKeyAndVisible();
    // The window is the observer for both notifications, so a single removeObserver in
    // putWindowAway ends both.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        _window.get(), [this](NSNotification*) { cancelAll(); }, UIApplicationDidEnterBackgroundNotification, nullptr);
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        _window.get(),
        [this](NSNotification*) {
            UIView::animateWithDuration_animations(UIKeyboard::AnimationDuration, [this] {
                // Hidden alerts are placed too, so each is already in position when it is
                // uncovered.
                for (const Ref<UIAlertView>& alert : _stack)
                    place(alert.get());
            });
        },
        UIKeyboardWillChangeFrameNotification, nullptr);
}

void AlertPresenter::place(UIAlertView* alert) {
    const CGRect bounds = _window->bounds();
    const CGSize size = alert->sizeThatFits(bounds.size);
    // Rounded down to whole points: a 141-point alert in a 480-point window starts at 169, not
    // 169.5.
    const CGRect centred = CGRectMake(std::floor((bounds.size.width - size.width) / 2),
                                      std::floor((bounds.size.height - size.height) / 2), size.width, size.height);
    alert->setFrame(UIKeyboard::shared().frameAvoiding(centred, _window.get()));
}

void AlertPresenter::putWindowAway() {
    NSNotificationCenter::defaultCenter()->removeObserver(_window.get());
    _window->setHidden(true);
    Ref<NSArray> windows = UIApplication::sharedApplication()->windows();
    // The earlier key window may have left the application meanwhile; it becomes key again only if
    // still listed.
    if (_previousKeyWindow && windows->containsObject(_previousKeyWindow.get()))
        _previousKeyWindow->makeKeyWindow();
    _previousKeyWindow = nullptr;
    _window = nullptr;
}

void AlertPresenter::show(UIAlertView* alert) {
    // Refusing an alert already on the stack keeps each one there at most once, which `remove`
    // relies on.
    if (!alert || isShown(alert))
        return;
    if (!_window)
        makeWindow();
    if (!_stack.empty())
        _stack.back()->setHidden(true);
    _stack.push_back(alert);
    place(alert);
    alert->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                               UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    // An alert shown again may still be hidden or part-way through a fade.
    alert->setHidden(false);
    alert->setAlpha(1);
    _window->addSubview(alert);
    alert->becameTopAlert();
}

void AlertPresenter::remove(UIAlertView* alert, bool animated, std::function<void()> gone) {
    auto shown = std::find_if(_stack.begin(), _stack.end(), [alert](const Ref<UIAlertView>& a) { return a.get() == alert; });
    if (shown == _stack.end())
        return;
    Ref<UIAlertView> leaving = *shown;
    // Worked out before the erase, which invalidates the iterator.
    const bool wasTop = shown + 1 == _stack.end();
    _stack.erase(shown);
    if (wasTop && !_stack.empty()) {
        _stack.back()->setHidden(false);
        _stack.back()->becameTopAlert();
    }
    auto finish = [this, leaving, gone](bool) {
        // The alert may have been shown again during its fade; then its view must stay.
        if (!isShown(leaving.get()))
            leaving->removeFromSuperview();
        leaving->setAlpha(1);
        // A new alert shown during the fade keeps the window in use.
        if (_stack.empty() && _window)
            putWindowAway();
        if (gone)
            gone();
    };
    // A covered alert is hidden, so there is nothing to fade.
    if (!animated || !wasTop)
        return finish(true);
    UIView::animateWithDuration_animations_completion(UIAlertView::FadeDuration, [&] { leaving->setAlpha(0); }, finish);
}

void AlertPresenter::cancelAll() {
    // A copy, top alert first, since cancelling may change the stack during the loop.
    std::vector<Ref<UIAlertView>> shown(_stack.rbegin(), _stack.rend());
    for (auto& alert : shown)
        alert->cancelBySystem();
}

}  // namespace vorn_uikit
