/*
 * Runs a toolbar item as a small state machine over three views stacked in one container. The
 * constructor builds the views, subscribes to its event sources and picks the first mode; from
 * then on, mode changes go through _reconfigureDisplayForMode(), the one place that writes
 * _displayMode. Taps are handed to the application delegate and change nothing on screen
 * themselves: the spinner follows the sync manager's start notification. A finish that comes too
 * early is kept as pending and replayed later, and a new start or finish cancels it. The
 * destructor undoes the subscriptions.
 */
#include "app/Classes/SyncBarButtonItem.h"

#include "app/Classes/AppController.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/Clock.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/UIKit/UIImage.h"
#include "sync/Manager/SyncManager.h"

VORN_DEFINE_CLASS(SyncBarButtonItem, UIBarButtonItem)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool syncItemActionsRegistered =
    registerMethod<&SyncBarButtonItem::_startSyncing>(SyncBarButtonItem::classObject(), "_startSyncing:") &&
    registerMethod<&SyncBarButtonItem::_showLastSyncError>(SyncBarButtonItem::classObject(), "_showLastSyncError:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The address of this constant tells the item's own observation of "lastSyncError" apart.
constexpr char LastSyncErrorObservationContext[] = "SyncBarButtonItem.LastSyncErrorObservationContext";
// The cast only fits the void* type of an observation context; the pointer is compared, and its
// text is not read or written.
void* lastSyncErrorContext() { return const_cast<char*>(LastSyncErrorObservationContext); }

constexpr NSString* LastSyncErrorKey = NS("lastSyncError");

TQPreference* syncURIPreference() { return TQPreference::preferenceForKey(SyncManager::remoteDatabaseURIPreference()); }

// Uses the view's present size, so the view must be sized first. A 20 point view in a 40 point
// container lands at 10; one larger than the container gets a negative origin and overhangs
// equally on both sides.
void centre(UIView* view, UIView* in) {
    CGRect frame = view->frame();
    frame.origin.x = (in->bounds().size.width - frame.size.width) / 2;
    frame.origin.y = (in->bounds().size.height - frame.size.height) / 2;
    view->setFrame(frame);
}

// Scheduling and cancelling both take the selector from here, because a cancel finds its call only
// when target, selector and argument all match.
Selector reallyHandleFinishSelector() {
    return VORN_SELECTOR(SyncBarButtonItem, _reallyHandleSyncManagerDidFinishSync);
}

}  // namespace

SyncBarButtonItem::SyncBarButtonItem() {
    Ref<UIView> customView = make<UIView>(CGRectMake(0, 0, ViewSize, ViewSize));
    setCustomView(customView.get());
    _syncButton = makeButton(NS("LargeSyncDark.png"), "_startSyncing:");
    _syncErrorButton = makeButton(NS("LargeSyncErrorDark.png"), "_showLastSyncError:");
    _syncActivityIndicator = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    // The buttons come hidden from makeButton(), so with this all three views agree with the
    // initial mode, SyncBarButtonItemDisplayNone.
    _syncActivityIndicator->setHidden(true);
    for (UIView* view : {static_cast<UIView*>(_syncButton.get()), static_cast<UIView*>(_syncErrorButton.get()),
                         static_cast<UIView*>(_syncActivityIndicator.get())}) {
        customView->addSubview(view);
        centre(view, customView.get());
    }

    // If this yields null, the network counts as down and the sync button stays disabled.
    _reachability = NetReachability::initWithDefaultRoute(false);
    if (_reachability)
        _reachability->setDelegate(this);

    // The blocks capture a bare pointer to the item, so each registration made here needs its
    // removal in the destructor.
    TQPreference::addObserver_selector_forPreference(
        this, [this](NSNotification* notification) { _xmlSyncManagerSyncURIDidChange(notification); },
        syncURIPreference());
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _xmlSyncManagerDidStartSync(notification); },
        XMLSyncManagerStartedSyncNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _xmlSyncManagerDidFinishSync(notification); },
        XMLSyncManagerFinishedSyncNotification, nullptr);
    // The observed delegate is held, so the destructor removes the observation from the very
    // object it was added to, whatever appController() returns by then. No option is asked for:
    // the handler reads the current error itself.
    if (AppController* delegate = AppController_Common::appController()) {
        _observedAppController = delegate;
        delegate->addObserver_forKeyPath_options_context(this, LastSyncErrorKey, NSKeyValueObservingOptions(0), lastSyncErrorContext());
    }
    // Must stay last, as it uses the buttons, the spinner and the reachability object made above.
    _determineInitialDisplayModeAndReconfigure();
}

SyncBarButtonItem::~SyncBarButtonItem() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (_observedAppController)
        _observedAppController->removeObserver_forKeyPath_context(this, LastSyncErrorKey, lastSyncErrorContext());
    TQPreference::removeObserver_forPreference(this, syncURIPreference());
    // The reachability object may outlive this item if something else holds it, so it must not
    // keep a pointer here.
    if (_reachability)
        _reachability->setDelegate(nullptr);
    // No finish can be pending here: its delayed call holds the item.
}

// The action is found by name, so it must match one of the names registered at load time, colon
// included. The button is sized to its image here, which centre() relies on, and stays hidden
// until a mode shows it.
Ref<UIButton> SyncBarButtonItem::makeButton(NSString* imageName, const char* action) {
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setShowsTouchWhenHighlighted(true);
    button->setImage_forState(UIImage::imageNamed(imageName).get(), UIControlStateNormal);
    button->addTarget_action_forControlEvents(this, action, UIControlEventTouchUpInside);
    button->sizeToFit();
    button->setHidden(true);
    return button;
}

// A running sync wins over an earlier error, so an item made in the middle of a sync starts with
// the spinner.
void SyncBarButtonItem::_determineInitialDisplayModeAndReconfigure() {
    AppController* delegate = AppController_Common::appController();
    NSInteger mode = SyncBarButtonItemDisplaySyncButton;
    if (delegate && delegate->syncManager() && delegate->syncManager()->isSyncingNow())
        mode = SyncBarButtonItemDisplaySpinner;
    else if (delegate && delegate->lastSyncError())
        mode = SyncBarButtonItemDisplayErrorButton;
    _reconfigureDisplayForMode(mode);
}

void SyncBarButtonItem::_reconfigureDisplayForMode(NSInteger mode) {
    bool networkUp = _reachability && (_reachability->isReachable() || _reachability->isUsingCell());
    // Worked out before the early return below, because reachability changes arrive with the mode
    // unchanged and still have to enable or disable the button.
    _syncButton->setEnabled(XMLSyncManager::syncType() != XMLSyncTypeNone && networkUp);
    // Also keeps the spinner's start time when a second sync starts while it is up. Shown at 10.0
    // with a new start at 10.2, it still counts from 10.0, so a finish at 10.35 is handled at
    // once.
    if (mode == _displayMode)
        return;
    _displayMode = mode;
    // Everything is hidden and stopped first, so each case only has to show its own view and none
    // depends on the mode before.
    _syncButton->setHidden(true);
    _syncErrorButton->setHidden(true);
    _syncActivityIndicator->setHidden(true);
    _syncActivityIndicator->stopAnimating();
    switch (mode) {
    case SyncBarButtonItemDisplaySyncButton:
        _syncButton->setHidden(false);
        break;
    case SyncBarButtonItemDisplayErrorButton:
        _syncErrorButton->setHidden(false);
        break;
    case SyncBarButtonItemDisplaySpinner:
        _activityIndicatorShownTimestamp = Clock::now();
        _syncActivityIndicator->setHidden(false);
        _syncActivityIndicator->startAnimating();
        break;
    default:
        break;
    }
}

void SyncBarButtonItem::setSyncButtonStyle(NSInteger style) {
    if (style == _syncButtonStyle)
        return;
    _syncButtonStyle = style;
    if (style == SyncBarButtonItemStyleLight) {
        _syncButton->setImage_forState(UIImage::imageNamed(NS("LargeSync.png")).get(), UIControlStateNormal);
        _syncErrorButton->setImage_forState(UIImage::imageNamed(NS("LargeSyncError.png")).get(), UIControlStateNormal);
        // Fetched before the swap, since the old spinner has no superview once it is removed.
        UIView* container = _syncActivityIndicator->superview();
        if (_syncActivityIndicator->isAnimating() && container) {
            // A running spinner is swapped for a white one rather than restyled mid-turn.
            Ref<UIActivityIndicatorView> white = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhite);
            _syncActivityIndicator->stopAnimating();
            _syncActivityIndicator->removeFromSuperview();
            // The member must point to the new spinner, or later mode changes would stop and hide
            // the removed one while the white one kept turning.
            _syncActivityIndicator = white;
            container->addSubview(white.get());
            centre(white.get(), container);
            white->startAnimating();
        } else {
            _syncActivityIndicator->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyleWhite);
        }
    } else if (style == SyncBarButtonItemStyleDark) {
        _syncButton->setImage_forState(UIImage::imageNamed(NS("LargeSyncDark.png")).get(), UIControlStateNormal);
        _syncErrorButton->setImage_forState(UIImage::imageNamed(NS("LargeSyncErrorDark.png")).get(),
                                            UIControlStateNormal);
        _syncActivityIndicator->setActivityIndicatorViewStyle(UIActivityIndicatorViewStyleGray);
    }
}

void SyncBarButtonItem::reachabilityDidUpdate_reachable_usingCell(TQNetReachability*, bool, bool) {
    // Passing the present mode leaves the views as they are and only recomputes whether the sync
    // button is enabled.
    _reconfigureDisplayForMode(_displayMode);
}

void SyncBarButtonItem::observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object,
                                                                        NSDictionary* change, void* context) {
    if (context != lastSyncErrorContext()) {
        UIBarButtonItem::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
        return;
    }
    AppController* delegate = AppController_Common::appController();
    // Only the clearing of an error matters here, and only while the error button is up. A new
    // error is shown through the finish notification, so a spinner is not cut short by this
    // observation.
    if (_displayMode == SyncBarButtonItemDisplayErrorButton && (!delegate || !delegate->lastSyncError()))
        _reconfigureDisplayForMode(SyncBarButtonItemDisplaySyncButton);
}

void SyncBarButtonItem::_startSyncing(NSObject*) {
    if (AppController* delegate = AppController_Common::appController())
        delegate->synchronizeNow();
}

void SyncBarButtonItem::_showLastSyncError(NSObject*) {
    if (AppController* delegate = AppController_Common::appController())
        delegate->showLastSynchronizationError();
}

void SyncBarButtonItem::_xmlSyncManagerSyncURIDidChange(NSNotification*) {
    // Leaves the error button or spinner whatever the state, and rechecks whether syncing is
    // possible at all.
    _reconfigureDisplayForMode(SyncBarButtonItemDisplaySyncButton);
}

void SyncBarButtonItem::_xmlSyncManagerDidStartSync(NSNotification*) {
    Ref<SyncBarButtonItem> hold = this;
    _reconfigureDisplayForMode(SyncBarButtonItemDisplaySpinner);
    // Without this, the finish of the previous sync, still waiting out its delay, would take down
    // the spinner of the new one.
    _clearPendingSyncDidFinish();
}

void SyncBarButtonItem::_xmlSyncManagerDidFinishSync(NSNotification* notification) {
    Ref<SyncBarButtonItem> hold = this;
    // When two finishes come close together, only the later one may decide the final view.
    _clearPendingSyncDidFinish();
    // With the spinner shown at 5.0 and the finish at 5.1, it has been up for 0.1 seconds, so
    // handling waits another 0.2 to reach the minimum of 0.3.
    NSTimeInterval shownFor = Clock::now() - _activityIndicatorShownTimestamp;
    if (shownFor >= SpinnerMinimumTime) {
        _reallyHandleSyncManagerDidFinishSync(notification);
        return;
    }
    // Kept for two uses: being set marks a finish as waiting, and cancelling needs this same
    // object as the argument.
    _pendingSyncDidFinishNotification = notification;
    performSelector_withObject_afterDelay(this, reallyHandleFinishSelector(), notification,
                                          SpinnerMinimumTime - shownFor);
}

// Reached directly or after the delay. A missing notification, missing info or an "error" entry of
// another type counts as success, and a sync the user cancelled also returns to the plain sync
// button.
void SyncBarButtonItem::_reallyHandleSyncManagerDidFinishSync(NSNotification* notification) {
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    NSError* error = info ? cast<NSError>(info->objectForKey(NS("error"))) : nullptr;
    _reconfigureDisplayForMode(!error || causedByUserCancelling(error) ? SyncBarButtonItemDisplaySyncButton
                                                                       : SyncBarButtonItemDisplayErrorButton);
    _activityIndicatorShownTimestamp = 0;
    // The finish is now dealt with, so nothing is left for a later start to cancel.
    _pendingSyncDidFinishNotification = nullptr;
}

// The cancelled call may have been the item's last holder (a toolbar that dropped the item while
// its finish waited): callers hold the item across this.
void SyncBarButtonItem::_clearPendingSyncDidFinish() {
    if (!_pendingSyncDidFinishNotification)
        return;
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(
        this, reallyHandleFinishSelector(), _pendingSyncDidFinishNotification.get());
    _pendingSyncDidFinishNotification = nullptr;
}
