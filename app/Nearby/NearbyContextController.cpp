/*
 * Turns device locations into the outline's sections. A location from the location manager is kept
 * in _searchLocation and starts a search by the contexts manager, whose later report replaces
 * _nearContextsList; currentTopLevelObjects then filters that list into sections. Distances,
 * failures and update() ask for a redraw through _updateOutlineAfterDistancesComputed, which
 * spaces the redraws of an outline that already has nodes. The placeholder text follows the same
 * path: searching, then a failure text or null, and null lets placeholderViewWillAppear put in the
 * "no actions" text.
 */
#include "app/Nearby/NearbyContextController.h"

#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/AppScreenAnswers.h"
#include "app/Nearby/NearbyAppDelegate.h"
#include "app/Nearby/NearbyPreferences.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMContext.h"
#include "platform/CoreLocation/CLError.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UINavigationController.h"

VORN_DEFINE_CLASS(NearbyContextController, OutlineController)

namespace {

// The "available" view style of the lists.
constexpr NSInteger AvailableViewStyle = 1;

}  // namespace

NearbyContextController::NearbyContextController() : _locationManager(LocationManager::sharedLocationManager()) {}

// Takes back what was registered with a bare pointer to this: the timer's block, the manager's
// delegate, the location request and the notification observer. One left behind would call into a
// destroyed controller.
NearbyContextController::~NearbyContextController() {
    if (_deferredRefreshTimer)
        _deferredRefreshTimer->invalidate();
    // The manager is reference counted and can outlive this controller with another delegate set
    // by then, so the delegate is cleared only while it is still this one.
    if (_nearbyContextsManager->delegate() == this)
        _nearbyContextsManager->setDelegate(nullptr);
    if (_locationManager)
        _locationManager->cancelFindLocationRequestForClient(this);
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Detaches from the old manager, but does not attach to the new one: _findContexts sets the
// delegate when a search starts.
void NearbyContextController::setNearbyContextsManager(NearbyContextsManager* manager) {
    if (_nearbyContextsManager && _nearbyContextsManager->delegate() == this)
        _nearbyContextsManager->setDelegate(nullptr);
    _nearbyContextsManager = manager;
}

void NearbyContextController::viewWillAppear(bool animated) {
    OutlineController::viewWillAppear(animated);
    // The flag keeps a second appearance without a disappearance between them from registering the
    // observer twice, which would ask for the location twice per activation.
    if (!_observingActivation) {
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this, [this](NSNotification* notice) { applicationDidBecomeActive(notice); },
            UIApplicationDidBecomeActiveNotification, nullptr);
        _observingActivation = true;
    }
    setPlaceholderText(AppLocalizedString(NearbySearchingText).get());
}

void NearbyContextController::viewDidDisappear(bool animated) {
    OutlineController::viewDidDisappear(animated);
    if (_observingActivation) {
        NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, UIApplicationDidBecomeActiveNotification,
                                                                          nullptr);
        _observingActivation = false;
    }
}

void NearbyContextController::applicationDidBecomeActive(NSNotification*) {
    // The answer comes back through the LocationManagerClient methods below; a new location
    // replaces _searchLocation and starts a new search.
    if (_locationManager)
        _locationManager->startFindLocationRequestForClient(this);
}

void NearbyContextController::placeholderViewWillAppear() {
    OutlineController::placeholderViewWillAppear();
    // A text already set, such as the one for denied access, explains the empty list better and is
    // kept. A search that starts well sets the text to null, so an empty result ends up here.
    if (!placeholderText())
        setPlaceholderText(AppLocalizedString(NearbyNoActionsText).get());
}

NSInteger NearbyContextController::viewStyle() { return AvailableViewStyle; }

void NearbyContextController::viewStylePicked(NSObject* sender) {
    OutlineController::viewStylePicked(sender);
    UINavigationController* navigation = navigationController();
    UIViewController* top = navigation ? navigation->topViewController() : nullptr;
    // The class is matched by name and then reached through the OutlineUpdating interface, so this
    // code does not depend on the map controller's own type.
    if (top && top->objectClass()->name() == std::string_view("NearbyMapController"))
        if (auto* updating = dynamic_cast<OutlineUpdating*>(top))
            updating->updateOutlineWithAnimation(false);
}

// Finding the contexts.

void NearbyContextController::update() {
    // Emptied first, so that a redraw before the next report does not show contexts of the
    // previous search.
    _nearContextsList->removeAllObjects();
    // A context shown alone needs neither a location nor a search: it becomes the whole list and
    // is drawn at once.
    if (auto* alone = cast<NearContext>(topLevelObject())) {
        _nearContextsList->addObject(alone);
        updateOutlineWithAnimation(true);
        return;
    }
    setTopLevelObject(nullptr);
    // With a location known the search starts right away. Otherwise it waits for
    // locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold, which calls _findContexts
    // itself.
    if (_searchLocation) {
        _findContexts();
    } else {
        _updateOutlineAfterDistancesComputed();
        if (_locationManager)
            _locationManager->startFindLocationRequestForClient_options(this, 0);
    }
    _updateOutlineAfterDistancesComputed();
}

void NearbyContextController::_findContexts() {
    // Set before every search, since the manager has one delegate and setNearbyContextsManager
    // leaves it unset.
    _nearbyContextsManager->setDelegate(this);
    _nearbyContextsManager->setRelativeToLocation(_searchLocation.get());
    // True means only that some context has a place, not that a distance is known. The contexts
    // arrive with the manager's delayed report, so no redraw is requested here; on false no new
    // report may come, so the redraw is asked for now.
    if (_nearbyContextsManager->findContexts()) {
        setPlaceholderText(nullptr);
    } else {
        setPlaceholderText(AppLocalizedString(NearbyNoLocationsText).get());
        _updateOutlineAfterDistancesComputed();
    }
}

void NearbyContextController::showWithTopLevelObject(NSObject* nearContext) {
    // This redraw still runs with the previous top-level object; update() reads the new one and
    // draws or searches again.
    updateOutlineWithAnimation(true);
    setTopLevelObject(nearContext);
    update();
}

void NearbyContextController::scrollToTop() {
    setEditing_animated(false, false);
    UITableView* table = tableView();
    // Scrolling to a row that does not exist is an error in UIKit, so both the section and its
    // first row are checked.
    if (table && table->numberOfSections() > 0 && table->numberOfRowsInSection(0) > 0)
        table->scrollToRowAtIndexPath_atScrollPosition_animated(indexPathForRow_inSection(0, 0).get(),
                                                                UITableViewScrollPositionTop, false);
}

void NearbyContextController::nearbyContextsManager_didFindNearbyContexts(NearbyContextsManager*, NSArray* nearContexts) {
    // The manager reports in no promised order. The report replaces the list as a whole, so
    // contexts missing from it disappear.
    _nearContextsList = NSMutableArray::arrayWithArray(NearContextsInDisplayOrder(nearContexts).get());
    _updateOutlineAfterDistancesComputed();
}

void NearbyContextController::locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold(LocationManager*,
                                                                                                CLLocation* location,
                                                                                                bool) {
    // Every update is used, whether or not it meets the desired accuracy: a rough location gives a
    // first list, and a better one searches again from the new place.
    _searchLocation = location;
    _findContexts();
}

void NearbyContextController::locationManager_didFailWithError(LocationManager*, NSError* error) {
    // A null error counts as a plain failure, not as a denial.
    const bool denied = error && error->code() == kCLErrorDenied;
    setPlaceholderText(AppLocalizedString(denied ? NearbyDeniedText : NearbyLocationFailedText).get());
    _updateOutlineAfterDistancesComputed();
}

// Refreshing.

void NearbyContextController::_updateOutlineAfterDistancesComputed() {
    // An empty outline is drawn at once, so the first results do not wait. Otherwise the first
    // request starts the timer and later ones return while it is pending without pushing it back:
    // requests at 0, 0.3 and 0.9 s make one redraw at 1 s.
    if (!outlineNodes() || outlineNodes()->count() == 0) {
        updateOutlineWithAnimation(true);
        return;
    }
    if (_deferredRefreshTimer)
        return;
    Ref<NearbyContextController> hold = this;
    _deferredRefreshTimer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(
        DeferredRefreshDelay, false, [this](NSTimer*) { _deferredUpdateOutline(); });
}

void NearbyContextController::_deferredUpdateOutline() {
    if (_deferredRefreshTimer)
        _deferredRefreshTimer->invalidate();
    // Cleared before the redraw, because a timer still stored here would make every later request
    // return early.
    _deferredRefreshTimer = nullptr;
    updateOutlineWithAnimation(true);
}

Ref<NSArray> NearbyContextController::currentTopLevelObjects() {
    Ref<NSMutableArray> contexts = NSMutableArray::array();
    // Null when every nearby context is shown; the comparison below then matches nothing, as
    // nearContext is not null at that point.
    NSObject* alone = topLevelObject();
    for (const id& object : *_nearContextsList) {
        auto* nearContext = cast<NearContext>(object.get());
        TQMContext* context = nearContext ? nearContext->context() : nullptr;
        if (!context || !NearContext::isLocationAwareContext(context))
            continue;
        const bool nearby = NearContextIsWithinDistanceLimit(nearContext);
        // The context shown alone skips both the distance limit and the action count. Its
        // subcontexts do not: if it lies beyond the limit, it is listed without them.
        if ((nearby && NearbyAvailableTaskCount(context) > 0) || nearContext == alone)
            contexts->addObject(context);
        // Called even when the context itself was left out, so a place with no actions of its own
        // can still contribute subcontexts that have some.
        addActionedEffectiveLocationSubcontexts_context_toArray(nearContext, context, contexts.get());
    }
    return contexts;
}

void NearbyContextController::addActionedEffectiveLocationSubcontexts_context_toArray(NearContext* nearContext,
                                                                                      TQMContext* context,
                                                                                      NSMutableArray* array) {
    // Stays the same through the recursion, while context moves down the tree; each descendant is
    // compared with the owner of the place, not with its direct parent.
    TQMContext* placeOwner = nearContext->context();
    const bool nearby = NearContextIsWithinDistanceLimit(nearContext);
    for (Ref<NSArray> all = NearbyChildContexts(context); const id& object : *all) {
        auto* child = cast<TQMContext>(object.get());
        // A child with a place of its own is left out here, since it is a location-aware context
        // with its own entry in the search.
        if (locationType(child) == TQMContextLocationTypeNone && effectiveLocationParent(child) == placeOwner &&
            nearby && NearbyAvailableTaskCount(child) > 0)
            array->addObject(child);
        // Goes down whether or not the child was added, so a grandchild with actions is found
        // below a child without any. Parents come before their children in the array.
        addActionedEffectiveLocationSubcontexts_context_toArray(nearContext, child, array);
    }
}
