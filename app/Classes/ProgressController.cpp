/*
 * Shows a progress view over a container, with a shield beside it and a button for quick entry
 * that may appear after a delay. A show adds the view, notes the time and schedules the check for
 * the button; a hide cancels the checks and waits until the view has been up for MinimumShowTime
 * before it goes. Delayed calls drive the checks, the late hide and the simulated progress, and
 * two flags keep a check from being scheduled twice. FakeProgressOperation moves the progress of
 * its target step by step and stops once the view has left its superview.
 */
#include "app/Classes/ProgressController.h"

#include <algorithm>

#include "app/Classes/AppController.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "app/Views/ProgressIndicatorView.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINibRegistry.h"

VORN_DEFINE_CLASS(ProgressController, NSObject)
VORN_DEFINE_CLASS(FakeProgressOperation, NSObject)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool showQuickEntryRegistered =
    registerMethod<&ProgressController::showQuickEntry>(ProgressController::classObject(), "showQuickEntry:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The delayed checks run in the tracking mode too, so they fire inside nested loops.
Ref<NSArray> delayModes() {
    return NSArray::arrayWithObjects({NSDefaultRunLoopMode, NSRunLoopCommonModes, UITrackingRunLoopMode});
}

}  // namespace

// The views are loaded at once, because the other methods use them without checking for null.
ProgressController::ProgressController() { loadView(); }

// Cancels the calls that would reach a destroyed object. A pending step belongs to the fake
// operation and isn't cancelled here, so its target is cleared and the step then returns at its
// first check.
ProgressController::~ProgressController() {
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget(this);
    if (_fakeProgressOperation)
        _fakeProgressOperation->setTarget(nullptr);
}

void ProgressController::loadView() {
    // Must come first: everything below works on the views that loading connects to this owner.
    UINibRegistry::loadNibNamed_owner_options(NS("ProgressView"), this, nullptr);
    _activityIndicator->setHidden(_showsDeterminateProgress);
    _progressIndicator->setHidden(!_showsDeterminateProgress);

    Ref<UIColor> shield = UIColor_VornExtensions::shieldingViewBackgroundColor();
    _view->setBackgroundColor(shield.get());
    CGRect strip = _view->bounds();
    // The strip lies outside the view, against its left edge: with bounds starting at 0 it runs
    // from -SidebarShieldWidth to 0. It therefore shows only while the view doesn't clip its
    // subviews.
    strip.origin.x -= SidebarShieldWidth;
    strip.size.width = SidebarShieldWidth;
    _sidebarShieldingView = make<UIView>(strip);
    _sidebarShieldingView->setBackgroundColor(shield.get());
    _sidebarShieldingView->setAutoresizingMask(UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleRightMargin);
    _view->addSubview(_sidebarShieldingView.get());

    if (Ref<UIImage> bezel = UIImage::imageNamed(NS("ProgressBezel.png"))) {
        _bezelView->layer()->setContents(bezel->CGImage());
        _bezelView->layer()->setContentsScale(bezel->scale());
    }
    _bezelView->setBackgroundColor(UIColor::clearColor().get());
    _bezelView->setOpaque(false);
    _messageLabel->setText(NS(""));

    _quickEntryButton->setBackgroundColor(UIColor::clearColor().get());
    _quickEntryButton->setOpaque(false);
    Ref<NSString> title = NSBundle::mainBundle()->localizedStringForKey_value_table(NS("Quick Entry"), NS("Quick Entry"), nullptr);
    _quickEntryButton->setTitle_forState(title.get(), UIControlStateNormal);
    if (Ref<UIImage> background = UIImage::imageNamed(NS("QuickEntryBezelButtonBackground.png")))
        _quickEntryButton->setBackgroundImage_forState(
            background->stretchableImageWithLeftCapWidth_topCapHeight(46, 7).get(), UIControlStateNormal);
}

void ProgressController::setActivityIndicator(UIActivityIndicatorView* view) { _activityIndicator = view; }
void ProgressController::setProgressIndicator(ProgressIndicatorView* view) { _progressIndicator = view; }
void ProgressController::setMessageLabel(UILabel* label) { _messageLabel = label; }
void ProgressController::setQuickEntryButton(UIButton* button) { _quickEntryButton = button; }

// Values outside 0 to 1 are clamped, so 1.3 is stored as 1. An unchanged value returns early and
// spares the indicator an update.
void ProgressController::setProgress(float progress) {
    progress = std::clamp(progress, 0.0f, 1.0f);
    if (progress == _progress)
        return;
    _progress = progress;
    _progressIndicator->setProgress(progress);
}

Ref<NSString> ProgressController::message() const { return _messageLabel->text(); }
void ProgressController::setMessage(NSString* message) { _messageLabel->setText(message); }

// Exactly one of the two indicators is visible. The early return relies on loadView() having
// matched them to the starting flag.
void ProgressController::setShowsDeterminateProgress(bool determinate) {
    if (determinate == _showsDeterminateProgress)
        return;
    _showsDeterminateProgress = determinate;
    _activityIndicator->setHidden(determinate);
    _progressIndicator->setHidden(!determinate);
}

// Depends on the outer view alone, so it stays true while only the bezel is hidden and during the
// fade out.
bool ProgressController::isShowingProgress() const { return _view->superview() && !_view->isHidden(); }

void ProgressController::showProgressBezel() { _bezelContainerView->setHidden(false); }
void ProgressController::hideProgressBezel() { _bezelContainerView->setHidden(true); }

void ProgressController::showProgress(bool animated) {
    // A hide still waiting for the minimum time would take this show away while work runs.
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(
        this, Selector("_delayedHide:", {}), nullptr);
    // A repeated show only brings the bezel back. The timestamp isn't renewed, so the minimum time
    // still counts from the first show.
    if (isShowingProgress()) {
        showProgressBezel();
        return;
    }
    // Without a container the view is added nowhere, and isShowingProgress() stays false.
    _view->setFrame(_progressContainerView ? _progressContainerView->bounds() : CGRectZero);
    if (_progressContainerView) {
        _progressContainerView->addSubview(_view.get());
        _progressContainerView->bringSubviewToFront(_view.get());
    }
    _activityIndicator->startAnimating();
    _bezelContainerView->setHidden(false);
    _quickEntryButton->setHidden(true);
    if (animated) {
        _view->setAlpha(0);
        UIView::beginAnimations_context(NS("showProgressAnimation"), nullptr);
        _view->setAlpha(1);
        UIView::commitAnimations();
    }
    // The flag is set together with the request, so at most one check for the button is waiting.
    if (_allowQuickEntry && !_conditionalShowQuickEntryButtonSheduled) {
        _conditionalShowQuickEntryButtonSheduled = true;
        performSelector_withObject_afterDelay_inModes(
            this,
            Selector("_conditionalShowQuickEntryButton",
                     [](NSObject* target, NSObject*) {
                         static_cast<ProgressController*>(target)->_conditionalShowQuickEntryButton();
                     }),
            nullptr, QuickEntryButtonDelay, delayModes().get());
    }
    setShowsDeterminateProgress(true);
    // hideProgress() measures the minimum show time from here.
    _showTimestamp = Clock::now();
}

void ProgressController::_conditionalShowQuickEntryButton() {
    // At half way or more the check stays marked, so none is made again until the bezel hides.
    if (_progress < QuickEntryButtonProgressLimit) {
        _quickEntryButton->setHidden(false);
        _conditionalShowQuickEntryButtonSheduled = false;
    }
}

// Asks for one check a second from now; further calls are ignored until that check has run or a
// hide has cancelled it.
void ProgressController::scheduleConditionalDisplayModeChange() {
    if (_conditionalDisplayModeChangedSheduled)
        return;
    _conditionalDisplayModeChangedSheduled = true;
    performSelector_withObject_afterDelay_inModes(
        this,
        Selector("_conditionalDisplayModeChanged",
                 [](NSObject* target, NSObject*) { static_cast<ProgressController*>(target)->_conditionalDisplayModeChanged(); }),
        nullptr, 1.0, delayModes().get());
}

// Up to half way the determinate bar is chosen: at 0.4 the mode is set, at 0.6 it's left as it is.
// The flag is cleared in both cases, so another check can be scheduled.
void ProgressController::_conditionalDisplayModeChanged() {
    if (_progress <= 0.5f)
        setShowsDeterminateProgress(true);
    _conditionalDisplayModeChangedSheduled = false;
}

void ProgressController::hideProgress(bool animated) {
    if (!isShowingProgress())
        return;
    // Both checks are cancelled so that they can't change the view after it has gone.
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(
        this, Selector("_conditionalShowQuickEntryButton", {}), nullptr);
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(
        this, Selector("_conditionalDisplayModeChanged", {}), nullptr);
    // Cleared along with the requests; a flag left set would block scheduling at the next show.
    _conditionalShowQuickEntryButtonSheduled = false;
    _conditionalDisplayModeChangedSheduled = false;
    // Too short a show is extended by the missing time: after 0.2 seconds the hide waits for
    // MinimumShowTime minus 0.2.
    const NSTimeInterval shown = Clock::now() - _showTimestamp;
    if (shown >= MinimumShowTime) {
        _hideProgressNow(animated);
        return;
    }
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(
        this, Selector("_delayedHide:", {}), nullptr);
    performSelector_withObject_afterDelay_inModes(
        this,
        Selector("_delayedHide:",
                 [](NSObject* target, NSObject* argument) { static_cast<ProgressController*>(target)->_delayedHide(argument); }),
        NSNumber::numberWithBool(animated).get(), MinimumShowTime - shown, delayModes().get());
}

// A delayed call can carry only an object, so the flag arrives as a number; null or any other
// class means no animation.
void ProgressController::_delayedHide(NSObject* animated) {
    auto* flag = cast<NSNumber>(animated);
    _hideProgressNow(flag && flag->boolValue());
}

void ProgressController::_hideProgressNow(bool animated) {
    // Stops the simulated progress at its next step, so it can't move the bar during the fade.
    if (_fakeProgressOperation)
        _fakeProgressOperation->setTarget(nullptr);
    setShowsDeterminateProgress(true);
    if (!animated) {
        _finishHiding();
        return;
    }
    // Both blocks hold this reference, which keeps the controller alive until the fade has
    // completed.
    Ref<ProgressController> hold = this;
    UIView::animateWithDuration_animations_completion(
        0.2, [hold] { hold->_view->setAlpha(0); }, [hold](bool) { hold->_finishHiding(); });
}

// Ends both kinds of hide. The alpha goes back to 1 because a fade leaves it at 0, and a later
// show without animation doesn't set it.
void ProgressController::_finishHiding() {
    _activityIndicator->stopAnimating();
    _view->removeFromSuperview();
    _view->setAlpha(1);
    _messageLabel->setText(NS(""));
}

// One operation is kept and set up anew on each call. It starts from the current progress, so the
// bar moves on from where it stands. The target is set each time because a hide clears it.
void ProgressController::showFakeProgressToPercentage_expectedDuration_redrawInterval(float target,
                                                                                      NSTimeInterval duration,
                                                                                      NSTimeInterval interval) {
    if (!_fakeProgressOperation)
        _fakeProgressOperation = make<FakeProgressOperation>();
    _fakeProgressOperation->setTarget(this);
    _fakeProgressOperation->setStartDate(Clock::now());
    _fakeProgressOperation->setStartProgress(_progress);
    _fakeProgressOperation->setTargetDuration(float(duration));
    _fakeProgressOperation->setTargetProgress(target);
    _fakeProgressOperation->setRedrawInterval(float(interval));
    _fakeProgressOperation->start();
}

// Does nothing when there is no application object or when it can't show quick entry at the
// moment.
void ProgressController::showQuickEntry(NSObject*) {
    AppController* application = AppController_Common::appController();
    if (application && application->canShowQuickEntry())
        application->showQuickEntry();
}

// Schedules a single step; step() calls this again for as long as there is more to do.
void FakeProgressOperation::start() {
    performSelector_withObject_afterDelay_inModes(
        this, Selector("step", [](NSObject* target, NSObject*) { static_cast<FakeProgressOperation*>(target)->step(); }),
        nullptr, _redrawInterval, NSArray::arrayWithObject(NSRunLoopCommonModes).get());
}

void FakeProgressOperation::step() {
    // Ends the chain, since nothing is scheduled on this path: the target was cleared or its view
    // is no longer on screen.
    if (!_target || !_target->view() || !_target->view()->superview())
        return;
    // Progress follows elapsed time and not the number of steps, so late steps don't slow it. From
    // 0.2 to 0.8 over 10 seconds, 5 seconds give a fraction of 0.5 and a progress of 0.5. If the
    // duration is zero, the division gives infinity or not a number; both fail the test below and
    // lead straight to the target.
    const double fraction = (Clock::now() - _startDate) / double(_targetDuration);
    if (fraction < 1) {
        start();
        _target->setProgress(float(_startProgress + fraction * (_targetProgress - _startProgress)));
    } else {
        // Sets the exact end value, without rounding, and schedules no further step.
        _target->setProgress(_targetProgress);
    }
}
