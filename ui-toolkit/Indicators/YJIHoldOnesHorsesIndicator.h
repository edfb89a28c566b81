#pragma once
// Covers a view while a piece of work runs: nothing shows for the first half second; then the
// cover dims over 0.25 s and a spinner turns on it, and once dimmed it stays at least a second.
// A deactivation within the first half second takes the cover down before anything was seen;
// one while the dimmed cover must still stay is put off until its second is up (unless asked to
// happen at once), then runs its handler. While active it can keep the whole application from
// taking touches.
//
// Times are on the platform's clock; the delay and the minimum display run in the default
// run-loop mode (they wait while a finger tracks), the deferred deactivation in the common modes.
// Only the first deactivation counts, so the application's ignoring of touches stays balanced.
// The caller keeps the indicator from activation to deactivation: its timers do not keep it, and
// an indicator that goes away stops them, takes its cover down and ends its ignoring of touches.
#include <functional>

#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIActivityIndicatorView.h"

class YJIHoldOnesHorsesIndicator : public NSObject {
    VORN_DECLARE_CLASS(YJIHoldOnesHorsesIndicator)
public:
    using Handler = std::function<void()>;

    static constexpr NSTimeInterval SilentDelay = 0.5;
    static constexpr NSTimeInterval DimmingDuration = 0.25;
    static constexpr NSTimeInterval MinimumDisplayTime = 1.0;
    // Black at alpha 0.5.
    static UIColor* dimmingColor();

    // Made and activated.
    static Ref<YJIHoldOnesHorsesIndicator> holdOnesHorsesIndicatorForView_shouldDisableAllInteraction(
        UIView* view, bool shouldDisableAllInteraction);

    YJIHoldOnesHorsesIndicator(UIView* view, bool shouldDisableAllInteraction);
    ~YJIHoldOnesHorsesIndicator() override;

    void activate();
    // Keeps the handler and takes the cover down now, or when the minimum display time is up.
    void deactivateImmediately_withCompletionHandler(bool immediately, Handler handler);

    UIView* parentView() const { return _parentView.get(); }
    bool shouldDisableAllInteraction() const { return _shouldDisableAllInteraction; }
    UIView* indicatorView() const { return _indicatorView.get(); }
    UIActivityIndicatorView* spinnerView() const { return _spinnerView.get(); }
    NSTimer* stateChangeTimer() const { return _stateChangeTimer.get(); }
    // A different timer invalidates the one held before.
    void setStateChangeTimer(NSTimer* timer);
    const Handler& delayedDeactivationHandler() const { return _delayedDeactivationHandler; }

private:
    void startSpinner();
    void dimmingDidFinish();
    void minimumDisplayTimeReached();
    // A deactivation waits for the fire date of the minimum display's timer, in the common modes.
    void deferDeactivation();
    void deactivateNow();
    // A one-shot timer in the current run loop's default mode that calls the step.
    Ref<NSTimer> scheduleStep(NSTimeInterval interval, void (YJIHoldOnesHorsesIndicator::*step)());

    Ref<UIView> _parentView;
    bool _shouldDisableAllInteraction = false;
    Ref<UIView> _indicatorView;
    Ref<UIActivityIndicatorView> _spinnerView;
    Ref<NSTimer> _stateChangeTimer;
    bool _okToDeactivate = false;
    Handler _delayedDeactivationHandler;
    // From activate to the first deactivation.
    bool _active = false;
    // A deactivation that came while the cover dimmed, when there was no timer to wait for.
    bool _deactivationPending = false;
};
