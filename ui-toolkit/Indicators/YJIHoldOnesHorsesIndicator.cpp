/*
 * Takes a cover view through its stages with a single timer slot. activate puts up a clear cover
 * and schedules startSpinner; that dims the cover, and the end of the animation calls
 * dimmingDidFinish, which starts the spinner and schedules minimumDisplayTimeReached. A
 * deactivation may cut in at each stage: it runs deactivateNow at once, replaces the waiting timer
 * with one that deactivates, or sets _deactivationPending for dimmingDidFinish to act on.
 */
#include "ui-toolkit/Indicators/YJIHoldOnesHorsesIndicator.h"

#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKit/UIApplication.h"

VORN_DEFINE_CLASS(YJIHoldOnesHorsesIndicator, NSObject)

UIColor* YJIHoldOnesHorsesIndicator::dimmingColor() {
    static Ref<UIColor> color = UIColor::colorWithWhite_alpha(0, 0.5);
    return color.get();
}

Ref<YJIHoldOnesHorsesIndicator> YJIHoldOnesHorsesIndicator::holdOnesHorsesIndicatorForView_shouldDisableAllInteraction(
    UIView* view, bool shouldDisableAllInteraction) {
    Ref<YJIHoldOnesHorsesIndicator> indicator = make<YJIHoldOnesHorsesIndicator>(view, shouldDisableAllInteraction);
    indicator->activate();
    return indicator;
}

YJIHoldOnesHorsesIndicator::YJIHoldOnesHorsesIndicator(UIView* view, bool shouldDisableAllInteraction)
    : _parentView(view), _shouldDisableAllInteraction(shouldDisableAllInteraction) {}

YJIHoldOnesHorsesIndicator::~YJIHoldOnesHorsesIndicator() {
    // The timer blocks capture a plain this, so the timer must be stopped before the members go.
    setStateChangeTimer(nullptr);
    // Gone while active: the application takes touches again and the cover goes with it; the
    // handler of a deactivation still waiting is not run.
    if (!_active)
        return;
    if (_shouldDisableAllInteraction)
        if (UIApplication* application = UIApplication::existingApplication())
            application->endIgnoringInteractionEvents();
    if (_indicatorView)
        _indicatorView->removeFromSuperview();
}

void YJIHoldOnesHorsesIndicator::setStateChangeTimer(NSTimer* timer) {
    // Storing the timer already held must do nothing, or the invalidation below would kill the
    // very timer being kept.
    if (_stateChangeTimer.get() == timer)
        return;
    if (_stateChangeTimer)
        _stateChangeTimer->invalidate();
    _stateChangeTimer = timer;
}

Ref<NSTimer> YJIHoldOnesHorsesIndicator::scheduleStep(NSTimeInterval interval,
                                                      void (YJIHoldOnesHorsesIndicator::*step)()) {
    // The timer holds only a plain pointer: the indicator invalidates it before it goes.
    return NSTimer::scheduledTimerWithTimeInterval_repeats_block(interval, false, [this, step](NSTimer*) {
        // Keeps the indicator alive until the step returns, even if the last outside reference is
        // dropped meanwhile.
        Ref<YJIHoldOnesHorsesIndicator> hold = this;
        (this->*step)();
    });
}

void YJIHoldOnesHorsesIndicator::activate() {
    // Only the size is taken from the frame: the cover is a child of the view, so its origin is
    // zero.
    const CGRect frame = _parentView->frame();
    _indicatorView = make<UIView>(CGRectMake(0, 0, frame.size.width, frame.size.height));
    // Clear rather than none, so that the dimming fades in from it.
    _indicatorView->setBackgroundColor(UIColor::clearColor().get());
    _spinnerView = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhite);
    _indicatorView->addSubview(_spinnerView.get());
    const CGRect bounds = _indicatorView->bounds();
    _spinnerView->setCenter(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)));
    _parentView->addSubview(_indicatorView.get());
    if (_shouldDisableAllInteraction)
        UIApplication::sharedApplication()->beginIgnoringInteractionEvents();
    _active = true;
    // True during the silent delay, so a deactivation then goes straight to deactivateNow.
    _okToDeactivate = true;
    setStateChangeTimer(scheduleStep(SilentDelay, &YJIHoldOnesHorsesIndicator::startSpinner).get());
}

void YJIHoldOnesHorsesIndicator::startSpinner() {
    _okToDeactivate = false;
    // Emptying the slot is what tells a deactivation during the dimming that there is no fire date
    // to wait for yet.
    setStateChangeTimer(nullptr);
    Ref<UIView> cover = _indicatorView;
    // The completion block keeps the indicator alive while the cover dims: one released by its
    // caller at 0.6 s is destroyed only once the dimming has ended, at about 0.75 s.
    Ref<YJIHoldOnesHorsesIndicator> hold = this;
    UIView::animateWithDuration_animations_completion(
        DimmingDuration, [cover] { cover->setBackgroundColor(dimmingColor()); },
        [hold](bool) { hold->dimmingDidFinish(); });
}

void YJIHoldOnesHorsesIndicator::dimmingDidFinish() {
    // An immediate deactivation during the dimming has already set _spinnerView to null.
    if (!_active)
        return;
    _spinnerView->startAnimating();
    // Must come before deferDeactivation, which reads this timer's fire date.
    setStateChangeTimer(scheduleStep(MinimumDisplayTime, &YJIHoldOnesHorsesIndicator::minimumDisplayTimeReached).get());
    if (_deactivationPending)
        deferDeactivation();
}

void YJIHoldOnesHorsesIndicator::minimumDisplayTimeReached() {
    _okToDeactivate = true;
}

void YJIHoldOnesHorsesIndicator::deactivateImmediately_withCompletionHandler(bool immediately, Handler handler) {
    // A later call is dropped together with its handler, even an immediate one while an earlier
    // deactivation waits.
    if (!_active || _deactivationPending)
        return;
    _delayedDeactivationHandler = std::move(handler);
    if (_okToDeactivate || immediately)
        return deactivateNow();
    if (_stateChangeTimer)
        deferDeactivation();
    else
        _deactivationPending = true;
}

void YJIHoldOnesHorsesIndicator::deferDeactivation() {
    _deactivationPending = true;
    // Read before setStateChangeTimer invalidates the old timer. With the cover dimmed at 0.75 s,
    // a deactivation at 1.0 s takes over the date 1.75 s; minimumDisplayTimeReached then does not
    // run, and deactivateNow does not need its flag.
    Ref<NSDate> fireDate = _stateChangeTimer->fireDate();
    Ref<NSTimer> deferred = make<NSTimer>(fireDate.get(), 0, false, [this](NSTimer*) {
        Ref<YJIHoldOnesHorsesIndicator> hold = this;
        deactivateNow();
    });
    NSRunLoop::mainRunLoop()->addTimer_forMode(deferred.get(), NSRunLoopCommonModes);
    setStateChangeTimer(deferred.get());
}

void YJIHoldOnesHorsesIndicator::deactivateNow() {
    setStateChangeTimer(nullptr);
    _active = false;
    _deactivationPending = false;
    if (_shouldDisableAllInteraction)
        UIApplication::sharedApplication()->endIgnoringInteractionEvents();
    _indicatorView->removeFromSuperview();
    _indicatorView = nullptr;
    _spinnerView = nullptr;
    // Runs last and from a local copy, so the handler may release the indicator or replace the
    // member. _active is already false, so a deactivation called from inside it is ignored.
    if (Handler handler = _delayedDeactivationHandler)
        handler();
}
