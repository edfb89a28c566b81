/*
 * Holds the process-wide state behind all managers: the permission and its question, the last fix,
 * the watched regions with their file, and a recorded track. Fixes, handed in or played from the
 * track, go through deliverLocation, which stores the fix, offers it to the managers and then
 * looks for region crossings, all within the call. Status changes, the answer to the question and
 * refusals of regions are queued on the main run loop instead. Region changes are also saved on a
 * later turn, unless synchronize or relaunch writes them earlier.
 */
#include "platform/CoreLocation/CLLocationService.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/NSRunLoop.h"

namespace {

constexpr NSString* RegionsFileName = NS("MonitoredLocationRegions.plist");
// Stored beside the entries of the region's own property list, so one dictionary per region
// carries both.
constexpr NSString* AccuracyKey = NS("DesiredAccuracy");

// Answers null, with the error filled in by the lookup, when the folder cannot be had; saving and
// loading both allow for that.
Ref<NSString> regionsFilePath(Ref<NSError>* outError) {
    Ref<NSString> folder = ApplicationContainerDirectory(ApplicationContainerFolder::Preferences, outError);
    return folder ? stringByAppendingPathComponent(folder.get(), RegionsFileName) : nullptr;
}

}  // namespace

// A refusal, a status change and another refusal thus make three blocks, and the second refusal is
// heard after the status.
void CLLocationService::later(std::function<void()> block) {
    // What comes after this goes after it: refusals of regions start a new batch.
    _refusalBatchOpen = false;
    NSRunLoop::mainRunLoop()->performBlock(std::move(block));
}

CLLocationService& CLLocationService::shared() {
    // Never destroyed: a manager that outlives the others at exit still finds it.
    static CLLocationService* const service = new CLLocationService;
    return *service;
}

// Runs while shared() is still initialising its static, so nothing reached from loadRegions may
// call shared().
CLLocationService::CLLocationService() { loadRegions(); }

// Sets the fields directly and so tells no manager, unlike the setters.
void CLLocationService::resetSettings() {
    _servicesEnabled = true;
    _status = kCLAuthorizationStatusNotDetermined;
    _promptAnswer = kCLAuthorizationStatusAuthorized;
    _regionMonitoringAvailable = true;
    _significantAvailable = true;
    _regionCapacity = DefaultRegionCapacity;
    _failsRegionMonitoring = false;
    _positionAvailable = true;
}

// Acts out a new launch within the process. Changed regions are written first because loadRegions
// reads them back from the file; managers stay registered.
void CLLocationService::relaunch(bool resetSettingsToo) {
    synchronize();
    stopPlayingTrack();
    // Has to come before loadRegions, which skips regions beyond the capacity set here.
    if (resetSettingsToo)
        resetSettings();
    // A question already queued on the loop finds this off in answerPrompt and does nothing.
    _promptPending = false;
    _pendingRegions.clear();
    // Without a last fix, the regions loaded next start on an unknown side, so the first new fix
    // places them without reporting a crossing.
    _lastLocation = nullptr;
    loadRegions();
}

// The status itself has not changed, but managers check on hearing it whether they may still
// locate, which the switch decides as well.
void CLLocationService::setLocationServicesEnabled(bool enabled) {
    if (_servicesEnabled == enabled)
        return;
    _servicesEnabled = enabled;
    tellManagersOfStatus();
}

void CLLocationService::setAuthorizationStatus(CLAuthorizationStatus status) {
    if (_status == status)
        return;
    _status = status;
    tellManagersOfStatus();
}

// Every manager hears the status; when the application may no longer locate, each one that
// asked for fixes fails as denied.
void CLLocationService::tellManagersOfStatus() {
    // Copied into each block, so two changes in quick succession are heard as two statuses in
    // order instead of the latter twice.
    const CLAuthorizationStatus status = _status;
    for (CLLocationManager* manager : _managers)
        later([manager = Ref<CLLocationManager>(manager), status] { manager->serviceDidChangeAuthorization(status); });
}

// True means the question is open and the caller should wait for the answer; false means it can
// decide at once through mayLocate.
bool CLLocationService::askForAuthorizationIfNeeded() {
    if (_status != kCLAuthorizationStatusNotDetermined || !_servicesEnabled)
        return false;
    // Requests made while the question is open join it, so many managers cause one prompt.
    if (!_promptPending) {
        _promptPending = true;
        later([this] { answerPrompt(); });
    }
    return true;
}

// Settles the status, tells the managers and only then deals with the waiting regions, so a
// delegate knows the answer before it hears of a region's refusal.
void CLLocationService::answerPrompt() {
    if (!_promptPending)
        return;
    _promptPending = false;
    // Taken out before any delegate runs, so regions asked for during the callbacks do not mix
    // with the ones handled here.
    std::vector<PendingRegion> pending = std::move(_pendingRegions);
    _pendingRegions.clear();
    // A status set while the question was open stands, and the prompt's answer is dropped.
    if (_status == kCLAuthorizationStatusNotDetermined)
        _status = _promptAnswer;
    for (CLLocationManager* manager : std::vector<CLLocationManager*>(_managers))
        manager->serviceDidChangeAuthorization(_status);
    // Allowed regions go through startMonitoring again, because their shape and the capacity have
    // not been checked yet.
    for (const PendingRegion& p : pending) {
        if (_status == kCLAuthorizationStatusAuthorized)
            startMonitoring(p.manager.get(), p.region.get(), p.accuracy);
        else
            failRegionLater(p.manager.get(), p.region.get(), kCLErrorRegionMonitoringDenied);
    }
}

// Refusals made in a row share one block: the first queues it, the others only join the list. The
// entries hold manager and region until they are told.
void CLLocationService::failRegionLater(CLLocationManager* manager, CLRegion* region, CLError code) {
    _refusals.push_back({manager, region, code});
    if (_refusalBatchOpen)
        return;
    later([this] {
        // Taken whole first: a delegate may ask for regions again, which are refused later.
        std::vector<Refusal> refusals = std::move(_refusals);
        _refusals.clear();
        _refusalBatchOpen = false;
        // Errors cannot change: refusals with one code share one.
        Ref<NSError> error;
        for (const Refusal& refusal : refusals) {
            if (!error || error->code() != refusal.code)
                error = CLErrorWithCode(refusal.code);
            if (CLLocationManagerDelegate* delegate = refusal.manager->delegate())
                delegate->locationManager_monitoringDidFailForRegion_withError(refusal.manager.get(),
                                                                             refusal.region.get(), error.get());
        }
    });
    // Set after the call to later, which closes the batch itself; set before, it would be lost and
    // each refusal would queue its own block.
    _refusalBatchOpen = true;
}

// Managers are told of things in the order they were made.
void CLLocationService::managerDidStart(CLLocationManager* manager) { _managers.push_back(manager); }

void CLLocationService::managerWillEnd(CLLocationManager* manager) {
    std::erase(_managers, manager);
}

// Regions.

void CLLocationService::startMonitoring(CLLocationManager* manager, CLRegion* region, CLLocationAccuracy accuracy) {
    if (!region)
        return;
    // The region waits for the answer; the checks below would refuse it now, since an application
    // not yet asked may not locate.
    if (askForAuthorizationIfNeeded()) {
        _pendingRegions.push_back({manager, region, accuracy});
        return;
    }
    if (!mayLocate()) {
        failRegionLater(manager, region, kCLErrorRegionMonitoringDenied);
        return;
    }
    // Replacing a watch does not lengthen the list, so it is allowed even when the capacity is
    // used up.
    const bool replaces = findWatch(region) != _watches.end();
    // A radius of 0 is usable: the region is entered when a fix lies exactly at its centre.
    const bool usable = CLLocationCoordinate2DIsValid(region->center()) && std::isfinite(region->radius()) &&
                        region->radius() >= 0;
    if (!_regionMonitoringAvailable || _failsRegionMonitoring || !usable ||
        (!replaces && _watches.size() >= _regionCapacity)) {
        failRegionLater(manager, region, kCLErrorRegionMonitoringFailure);
        return;
    }
    addWatch(region, accuracy);
    regionsChanged();
}

// Every region asked for is looked for among the watched ones: the identifiers' hashes, kept
// with the watches, turn most of them away without reaching the strings.
std::vector<CLLocationService::Watch>::iterator CLLocationService::findWatch(CLRegion* region) {
    NSString* identifier = region->identifier();
    const NSUInteger hash = identifier->hash();
    return std::find_if(_watches.begin(), _watches.end(), [&](const Watch& w) {
        return w.identifierHash == hash && w.region->identifier()->isEqualToString(identifier);
    });
}

void CLLocationService::addWatch(CLRegion* region, CLLocationAccuracy accuracy) {
    // An accuracy that is negative, infinite or NaN counts as 0, which makes the region end right
    // at its radius.
    Watch watch{region, region->identifier()->hash(), std::isfinite(accuracy) && accuracy > 0 ? accuracy : 0,
                Side::Unknown};
    // Placing the region by the last known fix keeps a device already inside from being reported
    // as entering.
    if (_lastLocation && mayLocate())
        watch.side = region->distanceFromCenter(_lastLocation->coordinate()) <= region->radius() ? Side::Inside
                                                                                                 : Side::Outside;
    // A replacement takes the old watch's place in the list, with its side and margin worked out
    // anew.
    auto same = findWatch(region);
    if (same != _watches.end())
        *same = std::move(watch);
    else
        _watches.push_back(std::move(watch));
}

void CLLocationService::stopMonitoring(CLRegion* region) {
    if (!region)
        return;
    // A region still waiting for the answer has to go as well, or permission would start a watch
    // that was already stopped.
    std::erase_if(_pendingRegions, [&](const PendingRegion& p) {
        return p.region->identifier()->isEqualToString(region->identifier());
    });
    // Stopping a region that is not watched leaves the file alone.
    auto watched = findWatch(region);
    if (watched == _watches.end())
        return;
    _watches.erase(watched);
    regionsChanged();
}

Ref<NSSet> CLLocationService::monitoredRegions() const {
    Ref<NSMutableSet> regions = NSMutableSet::set();
    for (const Watch& w : _watches)
        regions->addObject(w.region.get());
    return regions;
}

// Keeps the order of the watches, which the set above does not promise.
std::vector<Ref<CLRegion>> CLLocationService::monitoredRegionList() const {
    std::vector<Ref<CLRegion>> regions;
    for (const Watch& w : _watches)
        regions.push_back(w.region);
    return regions;
}

// Several changes before the loop turns again lead to one write.
void CLLocationService::regionsChanged() {
    if (_regionsChanged)
        return;
    _regionsChanged = true;
    later([this] { saveChangedRegions(); });
}

// Saving hands the list over and the flush waits for it, so the order matters.
void CLLocationService::synchronize() {
    saveChangedRegions();
    _regionsFile.flush();
}

void CLLocationService::saveChangedRegions() {
    // True when synchronize has saved ahead of the queued block, which then has nothing left to
    // do.
    if (!_regionsChanged)
        return;
    _regionsChanged = false;
    // The whole list is written each time, so stopping the last region replaces the file's content
    // with an empty list.
    Ref<NSMutableArray> list = NSMutableArray::array();
    for (const Watch& w : _watches) {
        // A mutable copy, so that the margin can be added without touching what the region handed
        // out.
        Ref<NSMutableDictionary> form = NSMutableDictionary::dictionaryWithDictionary(w.region->propertyList().get());
        form->setObject_forKey(NSNumber::numberWithDouble(w.exitMargin).get(), AccuracyKey);
        list->addObject(form.get());
    }
    Ref<NSError> error;
    if (Ref<NSString> path = regionsFilePath(&error)) {
        _regionsFile.write(path, list);
        // A process that ends through exit still waits for the regions it handed over. Set
        // up with the first write, so it runs before what was made until then goes away.
        [[maybe_unused]] static const bool flushesAtExit =
            std::atexit([] { CLLocationService::shared()._regionsFile.flush(); }) == 0;
    } else
        NSLog(NS("The watched location regions could not be kept: %@"), error.get());
}

void CLLocationService::loadRegions() {
    _watches.clear();
    Ref<NSError> error;
    Ref<NSString> path = regionsFilePath(&error);
    Ref<NSData> data = path ? NSData::dataWithContentsOfFile(path.get()) : nullptr;
    // Regions stopped and asked for again leave a file that already holds them as it is.
    _regionsFile.setKnownContents(path, data);
    // A file that is not there is the ordinary case of no regions and is not logged, unlike one
    // that cannot be read.
    if (!data)
        return;
    id plist = NSPropertyListSerialization::propertyListWithData_options_format_error(data.get(), 0, nullptr, &error);
    auto* list = cast<NSArray>(plist.get());
    if (!list) {
        NSLog(NS("The watched location regions could not be read and count as none: %@"), error.get());
        return;
    }
    // Entries are judged one by one: a bad one is logged and skipped while the rest still load. A
    // missing margin counts as 0.
    for (const id& item : *list) {
        Ref<CLRegion> region = CLRegion::regionWithPropertyList(item.get());
        auto* form = cast<NSDictionary>(item.get());
        auto* margin = form ? cast<NSNumber>(form->objectForKey(AccuracyKey)) : nullptr;
        if (!region || _watches.size() >= _regionCapacity) {
            NSLog(NS("A watched location region was skipped: %@"), item.get());
            continue;
        }
        // Goes past startMonitoring on purpose: loading must neither raise the question nor mark
        // the regions as changed.
        addWatch(region.get(), margin ? margin->doubleValue() : 0);
    }
}

// Fixes.

void CLLocationService::deliverLocation(CLLocation* fix) {
    if (!fix || fix->horizontalAccuracy() < 0 || !CLLocationCoordinate2DIsValid(fix->coordinate()) || !_servicesEnabled)
        return;
    // Callbacks may bring in another fix and so replace _lastLocation, perhaps the only other
    // holder of this one.
    Ref<CLLocation> hold = fix;
    // Stored before the status is checked, so a fix taken without permission is there once it is
    // given. One that arrives with services off is not stored.
    _lastLocation = fix;
    if (_status != kCLAuthorizationStatusAuthorized)
        return;
    // A manager's delegate may make or end managers; those made now hear the next fix.
    std::vector<Ref<CLLocationManager>> managers(_managers.begin(), _managers.end());
    for (const Ref<CLLocationManager>& manager : managers)
        manager->serviceDidTakeFix(fix);
    // After the managers, so a delegate hears the fix before the crossings it causes. A region
    // added during those calls was placed by this very fix and does not count as crossed.
    watchRegions(fix);
}

void CLLocationService::watchRegions(CLLocation* fix) {
    if (!_regionMonitoringAvailable)
        return;
    struct Crossing {
        Ref<CLRegion> region;
        bool entered;
    };
    // Sides are updated and crossings collected before any delegate runs, because a delegate may
    // start or stop regions and so change _watches under the loop.
    std::vector<Crossing> crossings;
    for (Watch& w : _watches) {
        const CLLocationDistance distance = w.region->distanceFromCenter(fix->coordinate());
        const CLLocationDistance radius = w.region->radius();
        // The first fix only places the region. After that, with a radius of 100 and a margin of
        // 20, a fix at 100 enters, one at 115 is still inside, and one at 121 leaves.
        if (w.side == Side::Unknown) {
            w.side = distance <= radius ? Side::Inside : Side::Outside;
        } else if (w.side == Side::Outside && distance <= radius) {
            w.side = Side::Inside;
            crossings.push_back({w.region, true});
        } else if (w.side == Side::Inside && distance > radius + w.exitMargin) {
            w.side = Side::Outside;
            crossings.push_back({w.region, false});
        }
    }
    if (crossings.empty())
        return;
    std::vector<Ref<CLLocationManager>> managers(_managers.begin(), _managers.end());
    // Each manager hears each crossing, not just the one that asked for the region, as the watches
    // belong to the application.
    for (const Crossing& crossing : crossings) {
        for (const Ref<CLLocationManager>& manager : managers) {
            // Read anew for each crossing, since an earlier callback may have cleared or replaced
            // it.
            CLLocationManagerDelegate* delegate = manager->delegate();
            if (!delegate)
                continue;
            if (crossing.entered)
                delegate->locationManager_didEnterRegion(manager.get(), crossing.region.get());
            else
                delegate->locationManager_didExitRegion(manager.get(), crossing.region.get());
        }
    }
}

// The recorded track.

void CLLocationService::playTrack(const CLLocationTrack& track) {
    // Ends the timer of an earlier track, which would otherwise keep firing beside the new one.
    stopPlayingTrack();
    _track = track;
    _nextFix = 0;
    _trackStart = Clock::now();
    // Fixes with an offset of 0 are delivered at once, before playTrack returns.
    playDueFixes();
}

void CLLocationService::stopPlayingTrack() {
    if (_playback)
        _playback->invalidate();
    _playback = nullptr;
}

void CLLocationService::playDueFixes() {
    // The timer that led here fires once and is spent; a new one is made below if fixes remain.
    _playback = nullptr;
    const std::vector<CLTrackFix>& fixes = _track.fixes();
    // Catches up on all that is due: with offsets 0, 1, 2 and 5 and the clock 2.5 seconds after
    // the start, three fixes go out and the timer waits another 2.5.
    while (_nextFix < fixes.size() && _trackStart + fixes[_nextFix].offset <= Clock::now()) {
        Ref<CLLocation> fix = fixes[_nextFix].locationStartingAt(_trackStart);
        // The index already points past this fix while the delegates run.
        ++_nextFix;
        deliverLocation(fix.get());
    }
    if (_nextFix >= fixes.size())
        return;
    // Counted from the start of the track instead of the last fix, so late timers do not add up to
    // a drift.
    const NSTimeInterval wait = _trackStart + fixes[_nextFix].offset - Clock::now();
    _playback = NSTimer::timerWithTimeInterval_repeats_block(wait, false, [this](NSTimer*) { playDueFixes(); });
    // The common modes keep the track playing while the loop runs in a tracking mode, as during
    // scrolling.
    NSRunLoop::currentRunLoop()->addTimer_forMode(_playback.get(), NSRunLoopCommonModes);
}
