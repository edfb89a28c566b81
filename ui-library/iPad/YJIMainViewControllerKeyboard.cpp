// Keeping the main view's content clear of the keyboard.
#include "foundation/DataStructures/TQVersionNumber.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-library/iPad/YJIMainViewController.h"

namespace {

// Used together with curve 0 when a notification lacks its duration or its curve.
constexpr NSTimeInterval DefaultKeyboardDuration = 0.25;

// Before 5.1 the platform sent no frame changes while the keyboard was hidden.
bool systemBefore51() {
    static const bool before = !TQVersionNumber::isOperatingSystemiOS51OrLater();
    return before;
}

}  // namespace

// Setting the same value again returns early, so the observers are not registered twice.
void YJIMainViewController::setResizesToAvoidKeyboard(bool resizes) {
    if (resizes == _resizesToAvoidKeyboard)
        return;
    _resizesToAvoidKeyboard = resizes;
    observeKeyboard(resizes);
}

// Adds or removes the same list of observations. The answer of systemBefore51 is fixed for the
// whole run, so whatever was added is also what is removed. The handlers hold a bare this, so the
// observations must not outlive the controller.
void YJIMainViewController::observeKeyboard(bool observe) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    struct Observation {
        NSString* name;
        void (YJIMainViewController::*handler)(NSNotification*);
    };
    std::vector<Observation> observations = {
        {UIKeyboardWillChangeFrameNotification, &YJIMainViewController::keyboardWillChangeFrame},
        {UIKeyboardDidChangeFrameNotification, &YJIMainViewController::keyboardDidChangeFrame},
    };
    if (systemBefore51()) {
        observations.push_back({UIKeyboardWillShowNotification, &YJIMainViewController::keyboardWillShow});
        observations.push_back({UIKeyboardDidHideNotification, &YJIMainViewController::keyboardDidHide});
    }
    for (const Observation& observation : observations) {
        if (observe)
            center->addObserver_selector_name_object(
                this, [this, handler = observation.handler](NSNotification* n) { (this->*handler)(n); },
                observation.name, nullptr);
        else
            center->removeObserver_name_object(this, observation.name, nullptr);
    }
}

void YJIMainViewController::keyboardWillShow(NSNotification* notification) {
    // Set before the frame is handled: on these systems the handler counts the height as 0 while
    // the flag is false.
    _keyboardVisible = true;
    if (systemBefore51())
        handleKeyboardFrameChange_isDid(notification, false);
}

// Only clears the flag and resizes nothing; before 5.1, a frame change handled after this gives a
// height of 0.
void YJIMainViewController::keyboardDidHide(NSNotification*) { _keyboardVisible = false; }

void YJIMainViewController::keyboardWillChangeFrame(NSNotification* notification) {
    handleKeyboardFrameChange_isDid(notification, false);
}

void YJIMainViewController::keyboardDidChangeFrame(NSNotification* notification) {
    // False means that this call started no animation, so the finish is reported now. After true,
    // the animation's completion reports it, and doing so here as well would report it twice.
    if (!handleKeyboardFrameChange_isDid(notification, true))
        stopIgnoringForKeyboard(notification->userInfo());
}

// The platform's own info travels one level down, under "originalInfo". A dictionary cannot hold
// null, so missing info becomes an empty dictionary.
void YJIMainViewController::postKeyboardNotification(NSString* name, NSDictionary* userInfo) {
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
        name, this, NSDictionary::dictionaryWithObject_forKey(userInfo ? userInfo : NSDictionary::dictionary().get(),
                                                              NS("originalInfo"))
                        .get());
}

void YJIMainViewController::stopIgnoringForKeyboard(NSDictionary* userInfo) {
    // The flag pairs one end with the one begin made in handleKeyboardFrameChange_isDid, since the
    // application's count is shared with other callers. The notification below goes out even when
    // nothing was being ignored, as after a resize under a modal screen.
    if (_ignoringInteractionWhileAnimatingToAvoidKeyboard) {
        _ignoringInteractionWhileAnimatingToAvoidKeyboard = false;
        UIApplication::sharedApplication()->endIgnoringInteractionEvents();
    }
    postKeyboardNotification(YJIMainViewControllerDidFinishResizingForKeyboardNotification, userInfo);
}

// Returns true only if it started an animation. False covers missing info, a view outside a
// window, an unchanged height and a resize made without animation; keyboardDidChangeFrame relies
// on this to decide who reports the finish.
bool YJIMainViewController::handleKeyboardFrameChange_isDid(NSNotification* notification, bool isDid) {
    UIView* mainView = view();
    NSDictionary* info = notification->userInfo();
    auto* endValue = info ? cast<NSValue>(info->objectForKey(UIKeyboardFrameEndUserInfoKey)) : nullptr;
    if (!endValue || !mainView->window())
        return false;
    // 1. Both in the view's coordinates; the window covers the screen, so screen coordinates are
    // the window's.
    const CGRect application = mainView->convertRect_fromView(UIScreen::mainScreen()->applicationFrame(), nullptr);
    const CGRect keyboard = mainView->convertRect_fromView(endValue->CGRectValue(), nullptr);
    // 2. A keyboard that stops above the bottom (undocked or split) is not avoided.
    CGFloat height = 0;
    // If the view's bounds and the application frame both end at 1004 and the keyboard starts at
    // 740 and ends at 1004, the height is 1004 - 740 = 264. A keyboard from 300 to 564 ends too
    // early and leaves 0.
    if (CGRectGetMaxY(keyboard) >= CGRectGetMaxY(application) && CGRectIntersectsRect(keyboard, application))
        height = CGRectGetMaxY(mainView->bounds()) - CGRectGetMinY(keyboard);
    // 3.
    if (systemBefore51() && !_keyboardVisible)
        height = 0;
    // 4.
    if (height == _lastKeyboardHeight)
        return false;
    // Recorded before the animation starts, so the did-change that follows with the same frame
    // finds no difference and goes straight to ending the ignored interaction.
    _lastKeyboardHeight = height;
    YJIMainViewControllerBackgroundView* background = backgroundView();
    // 5. Under a modal screen nothing shows the change: no animation.
    if (modalViewController()) {
        background->setAvoidedBottomHeight(height);
        // The first layout puts the content in place before observers hear of it; the second
        // applies what they changed in response.
        background->layoutIfNeeded();
        postKeyboardNotification(YJIMainViewControllerDidBeginResizingForKeyboardNotification, info);
        background->layoutIfNeeded();
        return false;
    }
    // 6.
    auto* durationValue = cast<NSNumber>(info->objectForKey(UIKeyboardAnimationDurationUserInfoKey));
    auto* curveValue = cast<NSNumber>(info->objectForKey(UIKeyboardAnimationCurveUserInfoKey));
    Ref<NSDictionary> userInfo = info;
    NSTimeInterval duration = DefaultKeyboardDuration;
    NSInteger curve = 0;
    // Both values must be present, otherwise both defaults apply. They are then written into a
    // copy of the info, so observers of this controller's notifications read the timing that is
    // really used.
    if (durationValue && curveValue) {
        duration = durationValue->doubleValue();
        curve = curveValue->integerValue();
    } else {
        Ref<NSMutableDictionary> completed = cast<NSMutableDictionary>(info->mutableCopy().get());
        completed->setObject_forKey(NSNumber::numberWithDouble(duration).get(), UIKeyboardAnimationDurationUserInfoKey);
        completed->setObject_forKey(NSNumber::numberWithInteger(curve).get(), UIKeyboardAnimationCurveUserInfoKey);
        userInfo = completed.get();
    }
    // 7.
    if (!_ignoringInteractionWhileAnimatingToAvoidKeyboard) {
        // Several will-changes may arrive before a did-change; the flag lets only the first one
        // raise the application's count, because stopIgnoringForKeyboard lowers it once.
        _ignoringInteractionWhileAnimatingToAvoidKeyboard = true;
        UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
    }
    // 8. A did-change resize has no later notification to end it: its own completion does, once,
    // whether or not the notification carried its duration and curve.
    Ref<YJIMainViewController> keep = this;
    std::function<void(bool)> completion;
    // The block owns references to the controller and the info, so both last until the animation
    // ends. For a will-change the completion stays empty.
    if (isDid)
        completion = [keep, userInfo](bool) { keep->stopIgnoringForKeyboard(userInfo.get()); };
    // UIKit keeps the curve in the option bits from 16 up, so curve 7 becomes 7 * 65536 = 458752.
    // Beginning from the current state lets a new height take over smoothly from a resize still
    // running.
    UIView::animateWithDuration_delay_options_animations_completion(
        duration, 0, UIViewAnimationOptionBeginFromCurrentState | (NSUInteger(curve) << 16),
        [&] {
            // UIKit runs this block before the call returns, so capturing the locals by reference
            // holds. Both layouts must stay inside it: the first animates the content view, the
            // second animates what observers changed.
            background->setAvoidedBottomHeight(height);
            background->layoutIfNeeded();
            postKeyboardNotification(YJIMainViewControllerDidBeginResizingForKeyboardNotification, userInfo.get());
            background->layoutIfNeeded();
        },
        std::move(completion));
    return true;
}
