/*
 * Alerts the user on entering or leaving the place of a context that has available actions. A live
 * fetch feeds matching contexts through a set binding into the watched set, and changes to that
 * set or to a place start, replace or stop regions named by the context's persistent identifier.
 * Crossings arrive as delegate calls, are resolved through that identifier and become a local
 * notification or an alert view. When the platform refuses a region, significant location changes
 * take over: each usable fix registers the regions again, nearest first, and checks contexts
 * without a region for arrival.
 */
#include "app/Nearby/NearbyRegionMonitoringCoordinator.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

#include "app/Forecast/ForecastLocalizedString.h"
#include "app/Nearby/LocationManager.h"
#include "app/Nearby/NearbyAppDelegate.h"
#include "app/Settings/PlaySystemSoundAtURL.h"
#include "foundation/Bindings/TQBinding.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMContext+LocationAwareness.h"
#include "model/TQMContext.h"
#include "model/TQMDataStore.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "model/TQMObject+Names.h"
#include "model/TQMQualifiedRelationshipCacheManager.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/CoreLocation/CLError.h"
#include "platform/CoreLocation/CLGeodesy.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSKeyValueObserving.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSortDescriptor.h"
#include "platform/UIKit/UILocalNotification.h"

VORN_DEFINE_CLASS(NearbyRegionMonitoringCoordinator, NSObject)

VORN_PROPERTIES(NearbyRegionMonitoringCoordinator,
                VORN_PROPERTY(availableTaskContexts, &NearbyRegionMonitoringCoordinator::availableTaskContexts,
                              &NearbyRegionMonitoringCoordinator::setAvailableTaskContexts))

VORN_LOAD_TIME_REGISTRATION_BEGIN
// The set binding changes "availableTaskContexts" through these, so that each watched context's
// place is observed and its region kept in step.
[[maybe_unused]] const bool availableTaskContextAccessorsRegistered = [] {
    registerMethod<&NearbyRegionMonitoringCoordinator::addAvailableTaskContexts>(
        NearbyRegionMonitoringCoordinator::classObject(), "addAvailableTaskContexts:");
    registerMethod<&NearbyRegionMonitoringCoordinator::removeAvailableTaskContexts>(
        NearbyRegionMonitoringCoordinator::classObject(), "removeAvailableTaskContexts:");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

NSString* const AvailableTaskContextsKey = NS("availableTaskContexts");
// A region whose centre lies farther than this from its context's place is replaced.
constexpr CLLocationDistance StaleCentreDistance = 10;
// Tells the coordinator's own observations of "latitude" and "radius" from its base class's.
int placeObservationContext;

// Adding and removing observers both loop over this list, so each registration has its matching
// removal. A key added here is picked up by both.
NSString* const ObservedPlaceKeys[] = {TQMLatitudeKey, TQMRadiusKey};

// Null while there is no delegate. Callers take that as having no database to work with and
// return.
TQMEditingContext* delegateEditingContext() {
    NearbyAppDelegate* delegate = NearbyAppDelegate::current();
    return delegate ? delegate->editingContext() : nullptr;
}

// A gap anywhere between delegate, editing context and data store gives null, so callers have one
// pointer to test.
TQMDataStoreCaches* delegateCaches() {
    TQMEditingContext* context = delegateEditingContext();
    TQMDataStore* store = context ? TQMDataStore::dataStoreForEditingContext(context) : nullptr;
    return store ? store->caches() : nullptr;
}

// Doubles as the region's identifier, and is the only link from a region back to its context.
Ref<NSString> contextIdentifier(NSObject* context) { return cast<NSString>(context->valueForKey(TQMPersistentIdentifierKey)); }

// The region watching a place whose alert reaches alertRadius metres around it.
Ref<CLRegion> regionAround(CLLocationCoordinate2D place, NSString* identifier, double alertRadius) {
    // The registered radius is derived from alertRadius and need not equal it, so a monitored
    // region has to be compared with another region built here, not with the raw alert radius.
    return CLRegion::circularRegionWithCenter_radius_identifier(
        place, LocationManager::monitoredRegionRadiusFromRegionRadius(alertRadius), identifier);
}

// The result is in metres, the unit of the alert radii it is compared with.
CLLocationDistance distanceBetween(CLLocation* fix, CLLocationCoordinate2D place) {
    const CLLocationCoordinate2D from = fix->coordinate();
    return vorn_location::ellipsoidalDistance(from.latitude, from.longitude, place.latitude, place.longitude);
}

bool nearbyAlertsEnabled() { return TQPreference::preferenceForKey(NS("EnableNearbyAlerts"))->boolValue(); }

// Equal values of the first key are settled by the date added, oldest first.
Ref<NSArray> sortDescriptors(NSString* first) {
    return NSArray::arrayWithObjects({NSSortDescriptor::sortDescriptorWithKey_ascending(first, true),
                                      NSSortDescriptor::sortDescriptorWithKey_ascending(TQMDateAddedKey, true)});
}

// The order matters to the alert text, which takes its name from the first action.
Ref<NSArray> availableActionsOfContext(TQMDataStoreCaches* caches, TQMContext* context) {
    return caches->contextToAvailableTasksInActiveProjectsCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(
        context, sortDescriptors(TQMRankKey));
}

Ref<NSString> nameOf(NSObject* object) { return object ? cast<NSString>(object->valueForKey(TQMNameKey)) : nullptr; }

// The handle is reset even when there is no application to tell, so a second call with the same
// handle does nothing.
void endBackgroundTask(UIBackgroundTaskIdentifier* task) {
    if (*task == UIBackgroundTaskInvalid)
        return;
    if (UIApplication* application = UIApplication::existingApplication())
        UIApplication_BackgroundTasks::endBackgroundTask(application, *task);
    *task = UIBackgroundTaskInvalid;
}

UIBackgroundTaskIdentifier beginBackgroundTask() {
    UIApplication* application = UIApplication::existingApplication();
    // The invalid identifier is a valid answer here, since endBackgroundTask ignores it.
    if (!application)
        return UIBackgroundTaskInvalid;
    return UIApplication_BackgroundTasks::beginBackgroundTaskWithExpirationHandler(
        application, [] { NSLog(NS("Background task expired; about to be terminated.")); });
}

// Ends the task however the scope is left, an exception included.
class ScopedBackgroundTask {
public:
    // The scope begins a task of its own and only points at the held one, which may be invalid at
    // this moment.
    explicit ScopedBackgroundTask(UIBackgroundTaskIdentifier* held) : _held(held), _task(beginBackgroundTask()) {}
    ~ScopedBackgroundTask() {
        endBackgroundTask(&_task);
        // The held task was begun to bridge the wait for a fix. Once a fix has been dealt with,
        // that wait is over.
        endBackgroundTask(_held);
    }
    // A copy would end the same task a second time.
    ScopedBackgroundTask(const ScopedBackgroundTask&) = delete;
    ScopedBackgroundTask& operator=(const ScopedBackgroundTask&) = delete;

private:
    UIBackgroundTaskIdentifier* _held;
    UIBackgroundTaskIdentifier _task;
};

}  // namespace

// Null where location reminders are not supported, so the caller has to test the result.
Ref<NearbyRegionMonitoringCoordinator> NearbyRegionMonitoringCoordinator::coordinator() {
    if (!LocationManager::hasLocationReminderSupport())
        return nullptr;
    return make<NearbyRegionMonitoringCoordinator>();
}

// Only wires things up. Observation and monitoring start later, through dataStoreDidOpen,
// setEnabled or an authorization callback.
NearbyRegionMonitoringCoordinator::NearbyRegionMonitoringCoordinator() {
    _locationManager = make<CLLocationManager>();
    _locationManager->setDelegate(this);
    LocationManager::setPurposeStringForCLLocationManagerInstance(_locationManager);
    LocationManager::setActivityTypeForCLLocationManagerInstance(_locationManager);
    _nearbyAlertDistancePreference = TQPreference::preferenceForKey(NS("NearbyAlertDistance"));
    _enableNearbyAlertsPreference = TQPreference::preferenceForKey(NS("EnableNearbyAlerts"));
}

// Undoes each registration that points back at this object: the observers on contexts and on the
// preference, the manager's delegate and the delegates of alerts still on screen. Monitored
// regions are not stopped here.
NearbyRegionMonitoringCoordinator::~NearbyRegionMonitoringCoordinator() {
    _stopObserveringAvailableTaskContexts();
    stopObservingPreferences();
    _location = nullptr;
    endBackgroundTask(&_significationLocationChangedBackgroundTask);
    if (_locationManager)
        _locationManager->setDelegate(nullptr);
    for (auto& [alert, identifier] : _alertContextIdentifiers)
        alert->setDelegate(nullptr);
}

// The old manager is detached first, so that only one manager reports here. Regions already
// registered and the fallback flag are left as they are.
void NearbyRegionMonitoringCoordinator::setLocationManager(CLLocationManager* manager) {
    if (_locationManager)
        _locationManager->setDelegate(nullptr);
    _locationManager = manager;
    if (_locationManager)
        _locationManager->setDelegate(this);
}

// The database and the switches.

void NearbyRegionMonitoringCoordinator::dataStoreDidOpen() { _setUpRegionMonitoring(); }

// Regions stay registered, unlike in dataStoreWasRemoved. A crossing reported while there is no
// editing context is dropped in _handleRegionMonitoring_transition.
void NearbyRegionMonitoringCoordinator::dataStoreWillClose() {
    _stopObserveringAvailableTaskContexts();
    stopObservingPreferences();
}

// Goes further than closing: regions and significant location changes stop too, so nothing stays
// registered on behalf of contexts from the removed store.
void NearbyRegionMonitoringCoordinator::dataStoreWasRemoved() {
    _stopMonitoringRegions();
    _stopObserveringAvailableTaskContexts();
    stopObservingPreferences();
    _stopMonitoringSignificantLocationChanges();
}

void NearbyRegionMonitoringCoordinator::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    // Set before the calls below, because _startObservingAvailableTaskContexts reads it and
    // returns early while it is false. Disabling ends the observation but leaves monitored regions
    // and the preference observer in place.
    _enabled = enabled;
    if (enabled)
        _startObservingAvailableTaskContexts();
    else
        _stopObserveringAvailableTaskContexts();
}

// Runs on each _setUpRegionMonitoring, which the opening of the database, the preference and the
// authorization status can all trigger. The flag keeps it to one registration.
void NearbyRegionMonitoringCoordinator::startObservingPreferences() {
    if (_hasAddedObservers)
        return;
    _hasAddedObservers = true;
    TQPreference::addObserver_selector_forPreference(
        this, [this](NSNotification* notification) { _nearbyAlertsPreferenceDidChange(notification); },
        _enableNearbyAlertsPreference);
}

// The flag pairs the removal with an earlier registration, so this may be called in any state,
// from the destructor too.
void NearbyRegionMonitoringCoordinator::stopObservingPreferences() {
    if (!_hasAddedObservers)
        return;
    _hasAddedObservers = false;
    TQPreference::removeObserver_forPreference(this, _enableNearbyAlertsPreference);
}

void NearbyRegionMonitoringCoordinator::_setUpRegionMonitoring() {
    // Comes first and without conditions: the next call returns early while alerts are off, and
    // this observer is what notices them being switched on later.
    startObservingPreferences();
    _startObservingAvailableTaskContexts();
}

void NearbyRegionMonitoringCoordinator::_nearbyAlertsPreferenceDidChange(NSNotification*) {
    // Regions are cleared whichever way the switch went, so that switching on builds from an empty
    // set. The preference observer is kept when alerts go off, or switching them on again would go
    // unnoticed.
    _stopMonitoringRegions();
    if (nearbyAlertsEnabled()) {
        _setUpRegionMonitoring();
        return;
    }
    _stopObserveringAvailableTaskContexts();
    _stopMonitoringSignificantLocationChanges();
}

// The watched contexts.

void NearbyRegionMonitoringCoordinator::_startObservingAvailableTaskContexts() {
    // A set that is not null marks the observation as running, so a repeated call does not create
    // a second fetch and binding.
    if (!CLLocationManager::regionMonitoringAvailable() || !nearbyAlertsEnabled() || !_enabled ||
        _availableTaskContexts)
        return;
    TQMEditingContext* editingContext = delegateEditingContext();
    if (!editingContext)
        return;
    // Starts in region mode. With the fallback flag cleared, the first contexts added take the
    // plain region path, and only a refusal by the platform brings the fallback back.
    _stopMonitoringSignificantLocationChanges();
    // The flags are tested against both null and 0, so a context without flags is left out however
    // null compares with 0. The latitude and longitude tests leave out contexts without a place.
    Ref<NSPredicate> predicate = VYVAndPredicates(
        VYVKeyPathIsTrue(TQMActiveKey),
        VYVKeyPathCompareToValue(TQMAvailableTaskCountKey, NSNotEqualToPredicateOperatorType,
                                 NSNumber::numberWithInt(0)),
        VYVAndPredicates(VYVKeyPathCompareToValue(TQMNotificationFlagsKey, NSNotEqualToPredicateOperatorType, nullptr),
                         VYVKeyPathCompareToValue(TQMNotificationFlagsKey, NSNotEqualToPredicateOperatorType,
                                                  NSNumber::numberWithInt(0))),
        VYVKeyPathCompareToValue(TQMLatitudeKey, NSNotEqualToPredicateOperatorType, nullptr),
        VYVKeyPathCompareToValue(TQMLongitudeKey, NSNotEqualToPredicateOperatorType, nullptr));
    Ref<TQMLiveFetch> fetch = make<TQMLiveFetch>()->initWithEditingContext_entityName_predicate_persistentIdentifier(
        editingContext, TQMContextEntityName, predicate,
        NS("com.tarvelworks.vornix.live_fetch.NearbyRegionMonitoringCoordinator"));
    // Tested before any member is set, so that a failed fetch leaves the object in its idle state
    // and a later call can try again.
    if (!fetch)
        return;
    // The set has to exist before the binding delivers anything, because addAvailableTaskContexts
    // ignores calls while it is null.
    _availableTaskContexts = NSMutableSet::set();
    _availableTaskContextsFetch = fetch;
    _availableTaskContextsBinding = make<TQSetBinding>(fetch.get(), NS("objects"), this, AvailableTaskContextsKey);
    // Brings in the contexts already fetched, by way of the accessors, which also start their
    // regions.
    _availableTaskContextsBinding->propagateCurrentValue();
    // With nothing fetched the accessors may not run at all, and regions from an earlier run could
    // remain. With no watched contexts _updateMonitoringRegions matches no region and so stops
    // each one.
    if (_availableTaskContexts->count() == 0) {
        _updateMonitoringRegions();
        _stopMonitoringSignificantLocationChanges();
    }
}

void NearbyRegionMonitoringCoordinator::_stopObserveringAvailableTaskContexts() {
    // The binding goes before the fetch, so that nothing the fetch does while being invalidated
    // can reach the watched set.
    if (_availableTaskContextsBinding) {
        _availableTaskContextsBinding->invalidate();
        _availableTaskContextsBinding = nullptr;
    }
    if (_availableTaskContextsFetch) {
        _availableTaskContextsFetch->invalidate();
        _availableTaskContextsFetch = nullptr;
    }
    if (_availableTaskContexts) {
        // The set is the only record of which contexts carry observers, so it is released after
        // they are removed. The context pointer has to be the one used when adding.
        for (const id& context : *_availableTaskContexts)
            for (NSString* key : ObservedPlaceKeys)
                context->removeObserver_forKeyPath_context(this, key, &placeObservationContext);
        _availableTaskContexts = nullptr;
    }
}

// Works out the difference and applies it through the two mutators. With A and B watched and B and
// C given, C is added, then A is removed, and B keeps its observers and region. Null removes all.
void NearbyRegionMonitoringCoordinator::setAvailableTaskContexts(NSSet* contexts) {
    Ref<NSMutableSet> added = NSMutableSet::set();
    Ref<NSMutableSet> departed = NSMutableSet::set();
    if (contexts)
        for (const id& context : *contexts)
            if (!_availableTaskContexts || !_availableTaskContexts->containsObject(context))
                added->addObject(context);
    if (_availableTaskContexts)
        for (const id& context : *_availableTaskContexts)
            if (!contexts || !contexts->containsObject(context))
                departed->addObject(context);
    // Both differences are complete before this point, since the mutators change the set they were
    // computed from. Adding first means that a full replacement does not pass through an empty
    // set, which would end the fallback.
    if (added->count())
        addAvailableTaskContexts(added);
    if (departed->count())
        removeAvailableTaskContexts(departed);
}

// Ignored while nothing is observed, that is, before _startObservingAvailableTaskContexts has made
// the set or after it has been released.
void NearbyRegionMonitoringCoordinator::addAvailableTaskContexts(NSSet* contexts) {
    if (!_availableTaskContexts || !contexts)
        return;
    // This call and its didChange counterpart must enclose the mutation and name the same set, so
    // that observers of the key see one union.
    willChangeValueForKey_withSetMutation_usingObjects(AvailableTaskContextsKey, NSKeyValueUnionSetMutation, contexts);
    for (const id& context : *contexts) {
        // A context already present is skipped, or it would carry a second set of observers while
        // being removed only once.
        if (_availableTaskContexts->containsObject(context))
            continue;
        _availableTaskContexts->addObject(context);
        // No options: the notification carries no values, and the handler reads the place from the
        // context itself.
        for (NSString* key : ObservedPlaceKeys)
            context->addObserver_forKeyPath_options_context(this, key, NSKeyValueObservingOptions(0),
                                                            &placeObservationContext);
    }
    didChangeValueForKey_withSetMutation_usingObjects(AvailableTaskContextsKey, NSKeyValueUnionSetMutation, contexts);
    // In the fallback the order of registration counts, so all regions are rebuilt. Otherwise only
    // the differences are applied.
    if (_monitoringSignificantLocationChanges)
        _updateMonitoringRegionsRelativeToCurrentLocation();
    else
        _updateMonitoringRegions();
}

void NearbyRegionMonitoringCoordinator::removeAvailableTaskContexts(NSSet* contexts) {
    if (!_availableTaskContexts || !contexts)
        return;
    willChangeValueForKey_withSetMutation_usingObjects(AvailableTaskContextsKey, NSKeyValueMinusSetMutation, contexts);
    for (const id& context : *contexts) {
        // Removing an observer that was never added is an error in key-value observing, so
        // contexts that are not watched are skipped.
        if (!_availableTaskContexts->containsObject(context))
            continue;
        for (NSString* key : ObservedPlaceKeys)
            context->removeObserver_forKeyPath_context(this, key, &placeObservationContext);
        _availableTaskContexts->removeObject(context);
    }
    didChangeValueForKey_withSetMutation_usingObjects(AvailableTaskContextsKey, NSKeyValueMinusSetMutation, contexts);
    // Finds the regions by identifier, so it works although the contexts have already left the
    // watched set.
    _stopMonitoringRegionsForContexts(contexts);
    // With nothing left to watch, location fixes serve no purpose.
    if (_availableTaskContexts->count() == 0) {
        _stopMonitoringSignificantLocationChanges();
    } else if (_monitoringSignificantLocationChanges) {
        // A fresh try with regions alone: the platform may take them all now.
        _stopMonitoringSignificantLocationChanges();
        // The fallback flag is already cleared here. If the platform refuses a region again, the
        // failure callback therefore starts the fallback afresh, dropping the regions once more.
        _stopMonitoringRegions();
        _startMonitoringRegionsForContexts(_availableTaskContexts->allObjects());
    }
}

void NearbyRegionMonitoringCoordinator::observeValueForKeyPath_ofObject_change_context(NSString* keyPath,
                                                                                       NSObject* object,
                                                                                       NSDictionary* change,
                                                                                       void* context) {
    if (context != &placeObservationContext) {
        NSObject::observeValueForKeyPath_ofObject_change_context(keyPath, object, change, context);
        return;
    }
    auto* watched = cast<TQMContext>(object);
    if (!watched)
        return;
    // A change can take away what monitoring needs, such as a fixed place. The region goes at
    // once, while the context stays watched until the fetch drops it.
    if (!_shouldMonitorRegionForContext(watched)) {
        _stopMonitoringRegionForContext(watched);
        return;
    }
    // An existing region is replaced only when stale, so a small shift of the place does not
    // register it again. A context that has just become fit for monitoring gets its first region.
    if (CLRegion* region = _monitoredRegionForContext(watched))
        _updateMonitoredRegionIfStale_context(region, watched);
    else
        _startMonitoringRegionForContext(watched);
}

// Regions.

bool NearbyRegionMonitoringCoordinator::_shouldMonitorRegionForContext(TQMContext* context) {
    // The fetch tests coordinates and flags but not the kind of location, so that is checked here
    // before a region is registered.
    return isFixedLocationType(context) && locationNotificationTrigger(context) != TQMContextLocationNotificationTriggerNone;
}

// Null without a place or an identifier. Starting then registers nothing, and an existing region
// counts as stale.
Ref<CLRegion> NearbyRegionMonitoringCoordinator::_regionForContextMonitoring(TQMContext* context) {
    Ref<CLLocation> place = ::location(context);
    Ref<NSString> identifier = contextIdentifier(context);
    return place && identifier ? regionAround(place->coordinate(), identifier, ContextNotificationRadiusInMeters(context))
                               : nullptr;
}

// The location manager's own set is the record of what is monitored, and no copy is kept here. The
// pointer returned is borrowed from that set.
CLRegion* NearbyRegionMonitoringCoordinator::_monitoredRegionForContext(TQMContext* context) {
    Ref<NSString> identifier = contextIdentifier(context);
    if (!identifier)
        return nullptr;
    Ref<NSSet> regions = _locationManager->monitoredRegions();
    for (const id& object : *regions)
        if (auto* region = cast<CLRegion>(object.get()); region && region->identifier()->isEqual(identifier))
            return region;
    return nullptr;
}

bool NearbyRegionMonitoringCoordinator::_isStaleMonitoredRegion_context(CLRegion* region, TQMContext* context) {
    Ref<CLRegion> wanted = _regionForContextMonitoring(context);
    // Nothing is wanted any more, so the region counts as stale: the update stops it and then has
    // no new one to start.
    if (!wanted)
        return true;
    // Radii are compared in whole metres: 150.2 and 150.9 count as equal, 149.9 and 150.1 do not.
    // Both sides have gone through the same conversion in regionAround.
    if (std::floor(region->radius()) != std::floor(wanted->radius()))
        return true;
    // A place moved by 8 metres keeps its region, one moved by 12 gets a new one.
    return region->distanceFromCenter(wanted->center()) > StaleCentreDistance;
}

void NearbyRegionMonitoringCoordinator::_updateMonitoredRegionIfStale_context(CLRegion* region, TQMContext* context) {
    if (!_isStaleMonitoredRegion_context(region, context))
        return;
    // The old and new region share an identifier, so the old one is stopped first. Stopping it
    // afterwards could take away the new one.
    _locationManager->stopMonitoringForRegion(region);
    _startMonitoringRegionForContext(context);
}

// Brings the monitored regions into line with the watched contexts while leaving alone what
// already fits. With regions for A and X and with A and B watched, X is stopped, A is replaced
// only if stale, and B is started.
void NearbyRegionMonitoringCoordinator::_updateMonitoringRegions() {
    Ref<NSMutableDictionary> watchedByIdentifier = NSMutableDictionary::dictionary();
    if (_availableTaskContexts)
        for (const id& context : *_availableTaskContexts)
            if (Ref<NSString> identifier = contextIdentifier(context))
                watchedByIdentifier->setObject_forKey(context, identifier);
    Ref<NSMutableSet> done = NSMutableSet::set();
    Ref<NSSet> regions = _locationManager->monitoredRegions();
    for (const id& object : *regions) {
        auto* region = cast<CLRegion>(object.get());
        auto* context = cast<TQMContext>(watchedByIdentifier->objectForKey(region->identifier()));
        // The region belongs to no watched context, for instance one left from an earlier run.
        if (!context) {
            _locationManager->stopMonitoringForRegion(region);
            continue;
        }
        _updateMonitoredRegionIfStale_context(region, context);
        // Covers contexts whose stale region has just been restarted too, so that the last step
        // does not start them twice.
        done->addObject(context);
    }
    Ref<NSMutableArray> rest = NSMutableArray::array();
    if (_availableTaskContexts)
        for (const id& context : *_availableTaskContexts)
            if (!done->containsObject(context))
                rest->addObject(context);
    _startMonitoringRegionsForContexts(rest);
}

// Clears everything first so that registration runs from the nearest outwards: if the platform
// stops accepting regions partway, the nearest ones are already in.
void NearbyRegionMonitoringCoordinator::_updateMonitoringRegionsRelativeToCurrentLocation() {
    _stopMonitoringRegions();
    _startMonitoringRegionsForContexts(_availableTaskContextsSortedByDistance());
}

std::vector<NearbyRegionMonitoringCoordinator::MeasuredContext>
NearbyRegionMonitoringCoordinator::_availableTaskContextsMeasuredFrom(CLLocation* location) {
    std::vector<MeasuredContext> measured;
    if (!_availableTaskContexts)
        return measured;
    measured.reserve(_availableTaskContexts->count());
    // ContextNotificationRadiusInMeters, with the preference read once for all.
    const double defaultRadius = _nearbyAlertDistancePreference->doubleValue() * 1000;
    for (const id& object : *_availableTaskContexts) {
        auto* context = cast<TQMContext>(object.get());
        // Starts as not monitored and infinitely far. A context without a place, or measured
        // without a location, therefore sorts last and is never inside a radius.
        MeasuredContext entry{object, false, {}, context->persistentIdentifier(), false, 0, HUGE_VAL};
        entry.hasPlace = locationCoordinate(context, &entry.place);
        // _shouldMonitorRegionForContext, with the place already read.
        entry.monitored = entry.hasPlace && TQMContext_LocationAwareness::isFixedLocationType(locationType(context)) &&
                          locationNotificationTrigger(context) != TQMContextLocationNotificationTriggerNone;
        if (entry.monitored) {
            // A radius of its own wins over the preference. With a preference of 0.5 the default
            // is 500 metres: a context with 200 keeps 200, one with 0 gets 500.
            const double own = ContextOwnNotificationRadiusInMeters(context);
            entry.radius = own > 0 ? own : defaultRadius;
        }
        if (entry.hasPlace && location)
            entry.distance = distanceBetween(location, entry.place);
        measured.push_back(std::move(entry));
    }
    return measured;
}

// Sorts positions and leaves the entries where they are. Distances 900, 100 and HUGE_VAL give the
// order 1, 0, 2, and equal distances keep their order.
std::vector<size_t> NearbyRegionMonitoringCoordinator::_nearestFirst(const std::vector<MeasuredContext>& measured) {
    std::vector<size_t> order(measured.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return measured[a].distance < measured[b].distance; });
    return order;
}

Ref<NSArray> NearbyRegionMonitoringCoordinator::_availableTaskContextsSortedByDistance() {
    if (!_availableTaskContexts)
        return NSArray::array();
    // Without the fallback, or before its first fix, there is nothing to measure from, and the
    // contexts come in whatever order the set gives.
    if (!_monitoringSignificantLocationChanges || !_location)
        return _availableTaskContexts->allObjects();
    const std::vector<MeasuredContext> measured = _availableTaskContextsMeasuredFrom(_location);
    Ref<NSMutableArray> sorted = NSMutableArray::array();
    for (size_t position : _nearestFirst(measured))
        sorted->addObject(measured[position].context.get());
    return sorted;
}

// Registers from values already read, without asking the contexts again. The positions index into
// measured, so both arguments have to describe the same measurement.
void NearbyRegionMonitoringCoordinator::_startMonitoringRegionsForMeasuredContexts(
    const std::vector<MeasuredContext>& measured, const std::vector<size_t>& order) {
    for (size_t position : order) {
        const MeasuredContext& entry = measured[position];
        if (entry.monitored && entry.identifier)
            _locationManager->startMonitoringForRegion(regionAround(entry.place, entry.identifier, entry.radius));
    }
}

// Stops each region the manager has, whether or not its context is still watched.
void NearbyRegionMonitoringCoordinator::_stopMonitoringRegions() {
    Ref<NSSet> regions = _locationManager->monitoredRegions();
    for (const id& object : *regions)
        _locationManager->stopMonitoringForRegion(cast<CLRegion>(object.get()));
}

void NearbyRegionMonitoringCoordinator::_stopMonitoringRegionsForContexts(NSSet* contexts) {
    for (const id& context : *contexts)
        _stopMonitoringRegionForContext(cast<TQMContext>(context.get()));
}

void NearbyRegionMonitoringCoordinator::_stopMonitoringRegionForContext(TQMContext* context) {
    if (CLRegion* region = _monitoredRegionForContext(context)) {
        // Keeps the region alive during the call, since stopping it can drop the manager's own
        // reference.
        Ref<CLRegion> held = region;
        _locationManager->stopMonitoringForRegion(held);
    }
}

// Keeps the order of the array, which callers in the fallback rely on for nearest first.
void NearbyRegionMonitoringCoordinator::_startMonitoringRegionsForContexts(NSArray* contexts) {
    for (const id& context : *contexts)
        if (_shouldMonitorRegionForContext(cast<TQMContext>(context.get())))
            _startMonitoringRegionForContext(cast<TQMContext>(context.get()));
}

void NearbyRegionMonitoringCoordinator::_startMonitoringRegionForContext(TQMContext* context) {
    if (Ref<CLRegion> region = _regionForContextMonitoring(context))
        _locationManager->startMonitoringForRegion(region);
}

// Crossings and alerts.

Ref<TQMContext> NearbyRegionMonitoringCoordinator::_contextWithPersistentIdentifier(NSString* identifier) {
    // Null when the identifier no longer resolves, as with a region that has outlived its context.
    // Callers then do nothing, so the lookup error is not asked for.
    TQMEditingContext* editingContext = delegateEditingContext();
    if (!editingContext || !identifier)
        return nullptr;
    Ref<VYVObject> object = lookupObjectWithPersistentIdentifier_entityName_inContext_error(
        identifier, TQMContextEntityName, editingContext, nullptr);
    return cast<TQMContext>(object);
}

void NearbyRegionMonitoringCoordinator::locationManager_didEnterRegion(CLLocationManager*, CLRegion* region) {
    _handleRegionMonitoring_transition(region, NearbyRegionTransitionEntering);
}

void NearbyRegionMonitoringCoordinator::locationManager_didExitRegion(CLLocationManager*, CLRegion* region) {
    _handleRegionMonitoring_transition(region, NearbyRegionTransitionLeaving);
}

// Regions can outlast the observation that started them, so the database and the switch are
// checked again when a crossing arrives.
void NearbyRegionMonitoringCoordinator::_handleRegionMonitoring_transition(CLRegion* region, NSInteger transition) {
    if (!region || !delegateEditingContext() || !nearbyAlertsEnabled())
        return;
    if (Ref<TQMContext> context = _contextWithPersistentIdentifier(region->identifier()))
        _handleContextMonitoring_transition(context, transition);
}

// Builds the text, and null means no alert. Three actions in a context named Shop, the first named
// Buy milk, give "Shop: Buy milk (and 2 more)" before localization.
Ref<NSString> NearbyRegionMonitoringCoordinator::_alertMessageForContext(TQMContext* context) {
    TQMDataStoreCaches* caches = delegateCaches();
    if (!caches || !context)
        return nullptr;
    Ref<NSString> detail;
    Ref<NSArray> actions = availableActionsOfContext(caches, context);
    if (actions->count() == 1) {
        detail = nameOf(actions->firstObject());
    } else if (actions->count() > 1) {
        detail = NSString::stringWithFormat(ForecastLocalizedString(NS("%@ (and %u more)")),
                                            nameOf(actions->firstObject()), actions->count() - 1);
    } else {
        // Subcontexts that share this place, breadth first: the first one with an available
        // action names it.
        std::deque<Ref<TQMContext>> queue{context};
        // The search also ends as soon as a name is found. The break below leaves only the inner
        // loop.
        while (!queue.empty() && !detail) {
            Ref<NSArray> children =
                caches->activeContextCacheManager()->allObjectsForSourceObject_sortedUsingDescriptors(
                    queue.front(), sortDescriptors(TQMRankPathKey));
            for (const id& object : *children) {
                auto* child = cast<TQMContext>(object.get());
                // A child whose effective location comes from another context is not at this
                // place, so it is skipped together with everything below it.
                if (!child || effectiveLocationParent(child) != context)
                    continue;
                Ref<NSArray> childActions = availableActionsOfContext(caches, child);
                if (childActions->count() > 0) {
                    detail = nameOf(childActions->firstObject());
                    // An action without a name ends the search with no alert, rather than moving
                    // on to the next subcontext.
                    if (!detail)
                        return nullptr;
                    break;
                }
                // The child has no available action of its own. It is searched further only if its
                // count is not zero, which prunes empty branches.
                Ref<NSNumber> count = cast<NSNumber>(child->valueForKey(TQMAvailableTaskCountKey));
                if (count && count->unsignedIntValue() != 0)
                    queue.push_back(child);
            }
            queue.pop_front();
        }
    }
    if (!detail)
        return nullptr;
    return NSString::stringWithFormat(ForecastLocalizedString(NS("%@: %@")), nameOf(context), detail);
}

void NearbyRegionMonitoringCoordinator::_handleContextMonitoring_transition(TQMContext* context, NSInteger transition) {
    // A context asks for one kind of crossing. The direct comparison relies on triggers and
    // transitions using the same numbers.
    if (locationNotificationTrigger(context) != transition)
        return;
    // A place with no action to name stays quiet, whatever its trigger.
    Ref<NSString> message = _alertMessageForContext(context);
    if (!message)
        return;
    Ref<NSString> identifier = contextIdentifier(context);
    UIApplication* application = UIApplication::existingApplication();
    if (!application)
        return;
    // Unless the application is active, the alert goes out as a local notification. An active one
    // shows an alert view instead.
    if (application->applicationState() != UIApplicationStateActive) {
        Ref<UILocalNotification> notification = make<UILocalNotification>();
        notification->setAlertBody(message);
        Ref<NSString> sound = TQPreference::preferenceForKey(NS("NearbyAlertSound"))->stringValue();
        // "Default" stands for a sound chosen by the kind of crossing. With a null or empty
        // preference no sound name is set.
        if (sound && sound->isEqual(NS("Default")))
            sound = transition == NearbyRegionTransitionEntering ? NS("LocationAlert-Entering.caf")
                  : transition == NearbyRegionTransitionLeaving  ? NS("LocationAlert-Leaving.caf")
                                                                 : nullptr;
        if (sound && sound->length() > 0)
            notification->setSoundName(sound);
        // The identifier travels with the notification, so that whoever handles it can find the
        // context again.
        notification->setUserInfo(
            NSDictionary::dictionaryWithObject_forKey(identifier, NearbyRegionTransitionedForContextIdentifier));
        application->presentLocalNotificationNow(notification);
        return;
    }
    // Close is the cancel button and has index 0, so View, added next, gets index 1. The dismissal
    // handler depends on that order.
    Ref<UIAlertView> alert = make<UIAlertView>(NS("Vornix"), message, this, ForecastLocalizedString(NS("Close")),
                                               nullptr);
    alert->addButtonWithTitle(ForecastLocalizedString(NS("View")));
    // Several alerts can be open at once, so each is recorded with its own identifier, and before
    // it is shown, so that the dismissal finds its entry.
    _alertContextIdentifiers.emplace_back(alert.get(), cast<NSString>(identifier->copy()));
    alert->show();
    _playNearbyAlertSoundForTransition(transition);
}

void NearbyRegionMonitoringCoordinator::alertView_didDismissWithButtonIndex(UIAlertView* alertView,
                                                                            NSInteger buttonIndex) {
    auto found = std::find_if(_alertContextIdentifiers.begin(), _alertContextIdentifiers.end(),
                              [alertView](const auto& entry) { return entry.first == alertView; });
    if (found == _alertContextIdentifiers.end())
        return;
    // Taken out before the erase, which destroys the entry it is read from.
    Ref<NSString> identifier = found->second;
    // Removed whichever button was pressed, or the destructor would later reach for an alert that
    // has been dismissed.
    _alertContextIdentifiers.erase(found);
    if (buttonIndex != 1)
        return;
    // Looked up afresh, because the context may have been deleted while the alert was open.
    Ref<TQMContext> context = _contextWithPersistentIdentifier(identifier);
    NearbyAppDelegate* delegate = NearbyAppDelegate::current();
    if (context && delegate)
        delegate->displayMapControllerAndSelectPinForContext(context);
}

void NearbyRegionMonitoringCoordinator::_playNearbyAlertSoundForTransition(NSInteger transition) {
    Ref<NSString> sound = TQPreference::preferenceForKey(NS("NearbyAlertSound"))->stringValue();
    if (!sound || sound->length() == 0)
        return;
    // A resource name without its extension, which is passed separately below. Any preference
    // value other than "Default" is used as the name itself.
    NSString* resource = sound;
    if (sound->isEqual(NS("Default"))) {
        if (transition == NearbyRegionTransitionEntering)
            resource = NS("LocationAlert-Entering");
        else if (transition == NearbyRegionTransitionLeaving)
            resource = NS("LocationAlert-Leaving");
        else
            return;
    }
    // A name with no matching file in the bundle plays nothing.
    if (Ref<NSString> path = NSBundle::mainBundle()->pathForResource_ofType(resource, NS("caf")))
        PlaySystemSoundAtURL(NSURL::fileURLWithPath(path));
}

// The fallback.

void NearbyRegionMonitoringCoordinator::locationManager_monitoringDidFailForRegion_withError(CLLocationManager*,
                                                                                           CLRegion*, NSError* error) {
    // Only a failure to monitor a region brings in the fallback. Other errors are ignored.
    if (!error || error->code() != kCLErrorRegionMonitoringFailure || !error->domain()->isEqual(kCLErrorDomain))
        return;
    // The first refusal clears all regions, to be registered nearest first at the next fix. In the
    // fallback further refusals are expected, and clearing then would lose the nearest regions
    // already accepted.
    if (!_monitoringSignificantLocationChanges)
        _stopMonitoringRegions();
    if (_availableTaskContexts && _availableTaskContexts->count() > 0)
        _startMonitoringSignificantLocationChanges();
    else
        _stopMonitoringSignificantLocationChanges();
}

void NearbyRegionMonitoringCoordinator::_startMonitoringSignificantLocationChanges() {
    if (!CLLocationManager::locationServicesEnabled())
        return;
    // Asks for running time until a fix or an error arrives. A task already held is kept, since
    // overwriting its handle would leave it with nothing to end it.
    if (_significationLocationChangedBackgroundTask == UIBackgroundTaskInvalid)
        _significationLocationChangedBackgroundTask = beginBackgroundTask();
    _monitoringSignificantLocationChanges = true;
    _locationManager->startMonitoringSignificantLocationChanges();
}

void NearbyRegionMonitoringCoordinator::_stopMonitoringSignificantLocationChanges() {
    // Forgetting the last fix means that a later fallback does not compare its first fix with an
    // old position.
    _location = nullptr;
    _monitoringSignificantLocationChanges = false;
    _locationManager->stopMonitoringSignificantLocationChanges();
}

void NearbyRegionMonitoringCoordinator::locationManager_didUpdateLocations(CLLocationManager*, NSArray* locations) {
    // Declared before the early return, so that an unusable fix ends the held task as well.
    ScopedBackgroundTask task(&_significationLocationChangedBackgroundTask);
    // The newest fix comes last in the array.
    CLLocation* fix = locations ? cast<CLLocation>(locations->lastObject()) : nullptr;
    // Core Location marks invalid coordinates with a negative accuracy.
    if (!fix || fix->horizontalAccuracy() < 0)
        return;
    Ref<CLLocation> held = fix;
    // Each watched context is read and measured from the fix once: the checks and the
    // nearest-first regions both use what was read.
    const bool reorders = _monitoringSignificantLocationChanges;
    std::vector<MeasuredContext> measured;
    // Skipped when there is neither an earlier fix to compare with nor a registration to order.
    if (_location || reorders)
        measured = _availableTaskContextsMeasuredFrom(held);
    // The first fix of the fallback has no predecessor, so it raises no alert and only becomes the
    // position to compare with.
    if (_location && _availableTaskContexts) {
        // The platform itself reports crossings for contexts that have a region. Checking those as
        // well could alert twice for one arrival.
        Ref<NSMutableSet> regionIdentifiers = NSMutableSet::set();
        Ref<NSSet> regions = _locationManager->monitoredRegions();
        for (const id& region : *regions)
            regionIdentifiers->addObject(cast<CLRegion>(region.get())->identifier());
        // Held separately, so that it stays valid throughout the loop even if handling an alert
        // clears _location.
        Ref<CLLocation> previous = _location;
        for (const MeasuredContext& entry : measured)
            if (!entry.identifier || !regionIdentifiers->containsObject(entry.identifier))
                _triggerEntranceIfInRadiusForMeasuredContext(entry, previous);
    }
    // Replaced only after the loop, which needs the fix before this one.
    _location = held;
    // The flag is read again, because handling the alerts above may have changed it.
    if (_monitoringSignificantLocationChanges && _location) {
        // The regions again, nearest first (_updateMonitoringRegionsRelativeToCurrentLocation
        // with the contexts as read for this fix).
        _stopMonitoringRegions();
        // The measurements were taken for ordering only if the fallback was already on at the
        // start. Otherwise the contexts are read and sorted now.
        if (reorders) {
            _startMonitoringRegionsForMeasuredContexts(measured, _nearestFirst(measured));
        } else {
            _startMonitoringRegionsForContexts(_availableTaskContextsSortedByDistance());
        }
    }
}

void NearbyRegionMonitoringCoordinator::_triggerEntranceIfInRadiusForMeasuredContext(const MeasuredContext& entry,
                                                                                     CLLocation* previous) {
    if (!_monitoringSignificantLocationChanges || !entry.monitored)
        return;
    // Exactly on the radius counts as outside, and so does the infinite distance of a context
    // without a place.
    if (!(entry.distance < entry.radius))
        return;
    // An arrival: outside before, inside now. Staying inside does not alert again.
    auto* context = cast<TQMContext>(entry.context.get());
    // With a radius of 500, going from 800 to 300 metres alerts, and from 300 to 200 does not. The
    // alert takes the same path as a real crossing, with its checks of database, switch and
    // trigger.
    if (!(distanceBetween(previous, entry.place) < entry.radius))
        _handleRegionMonitoring_transition(_regionForContextMonitoring(context), NearbyRegionTransitionEntering);
}

// The older form of the callback, led into the newer one. The previous location passed in is not
// needed, since _location remembers it.
void NearbyRegionMonitoringCoordinator::locationManager_didUpdateToLocation_fromLocation(CLLocationManager* manager,
                                                                                       CLLocation* location,
                                                                                       CLLocation*) {
    locationManager_didUpdateLocations(manager, location ? NSArray::arrayWithObject(location).get() : nullptr);
}

void NearbyRegionMonitoringCoordinator::locationManager_didFailWithError(CLLocationManager*, NSError* error) {
    // Only a denial stops the updates. After other errors they go on, and a later fix is still
    // handled.
    if (error && error->code() == kCLErrorDenied)
        _locationManager->stopMonitoringSignificantLocationChanges();
    // No fix will arrive to end the held task, so it ends here whatever the error was.
    endBackgroundTask(&_significationLocationChangedBackgroundTask);
}

void NearbyRegionMonitoringCoordinator::locationManager_didChangeAuthorizationStatus(CLLocationManager*,
                                                                                   CLAuthorizationStatus status) {
    switch (status) {
    case kCLAuthorizationStatusRestricted:
    case kCLAuthorizationStatusDenied:
        // Without permission everything is taken down except the preference observer. A later
        // change back to authorized sets it all up again.
        _stopMonitoringSignificantLocationChanges();
        _stopMonitoringRegions();
        _stopObserveringAvailableTaskContexts();
        break;
    case kCLAuthorizationStatusNotDetermined:
    case kCLAuthorizationStatusAuthorized:
        // The status can arrive before the database is open, in which case dataStoreDidOpen does
        // the setup. When monitoring is already set up, both steps return without effect.
        if (delegateEditingContext())
            _setUpRegionMonitoring();
        break;
    }
}
