#pragma once
// The system's side of location, which the platform keeps outside the application: the settings
// (location services on or off, the application's authorization and what the user answers when
// asked), the scripted provider of fixes (a recorded track played on the run loop's clock, or
// fixes a test hands in) and the regions the application watches, with where the device stood
// towards each.
//
// The watched regions are kept in the container's preferences folder, so they outlive the
// process as the platform keeps them across launches; a file that cannot be read is logged and
// counts as none. The file is replaced once per pass of the main run loop after a change (an
// application that re-registers its regions changes them many times in one pass), on a worker
// thread, so that forcing it to the disk does not hold up the loop; synchronize waits for it, as
// do a relaunch before it reads the file and a process that ends through exit. Where the device
// stood is not kept: after a launch the first fix decides it without reporting a crossing, as
// it does for a region that starts being watched.
//
// Fixes go to the managers at once, in the order the managers were made; decisions of the user
// or the system (the prompt's answer, a refusal, a region that cannot be watched) go out on the
// next turn of the main run loop. Main thread only.
#include <vector>

#include "platform/CoreLocation/CLError.h"
#include "platform/CoreLocation/CLLocationManager.h"
#include "platform/CoreLocation/CLLocationTrack.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/PropertyListFileWriter.h"

class CLLocationService {
public:
    // How many regions one application may watch at a time.
    static constexpr NSUInteger DefaultRegionCapacity = 20;

    static CLLocationService& shared();

    // Settings.
    bool locationServicesEnabled() const { return _servicesEnabled; }
    void setLocationServicesEnabled(bool enabled);
    CLAuthorizationStatus authorizationStatus() const { return _status; }
    // As the Settings application changes it: every manager hears of a change.
    void setAuthorizationStatus(CLAuthorizationStatus status);
    // What the user answers when asked (authorized unless a test says otherwise).
    CLAuthorizationStatus promptAnswer() const { return _promptAnswer; }
    void setPromptAnswer(CLAuthorizationStatus answer) { _promptAnswer = answer; }
    bool regionMonitoringAvailable() const { return _regionMonitoringAvailable; }
    void setRegionMonitoringAvailable(bool available) { _regionMonitoringAvailable = available; }
    bool significantChangeMonitoringAvailable() const { return _significantAvailable; }
    void setSignificantChangeMonitoringAvailable(bool available) { _significantAvailable = available; }
    NSUInteger regionCapacity() const { return _regionCapacity; }
    void setRegionCapacity(NSUInteger capacity) { _regionCapacity = capacity; }
    // While set, every region asked for fails with kCLErrorRegionMonitoringFailure.
    void setFailsRegionMonitoring(bool fails) { _failsRegionMonitoring = fails; }

    // Whether the application may have fixes now.
    bool mayLocate() const { return _servicesEnabled && _status == kCLAuthorizationStatusAuthorized; }
    // Whether the device has a way to find its position (a track to play, a test's fixes); a
    // desktop without one answers every request for updates with kCLErrorLocationUnknown.
    bool positionAvailable() const { return _positionAvailable; }
    void setPositionAvailable(bool available) { _positionAvailable = available; }

    // The provider: a fix taken now (invalid fixes, with a negative horizontal accuracy or a
    // coordinate off the globe, are dropped, as is everything while services are off).
    void deliverLocation(CLLocation* fix);
    // Plays the track on the current run loop, each fix at its offset from now; a track already
    // playing stops.
    void playTrack(const CLLocationTrack& track);
    void stopPlayingTrack();
    bool isPlayingTrack() const { return _playback != nullptr; }
    CLLocation* lastLocation() const { return _lastLocation.get(); }

    // The watched regions, in the order they were first asked for.
    Ref<NSSet> monitoredRegions() const;
    std::vector<Ref<CLRegion>> monitoredRegionList() const;

    // Forgets what a process holds (managers aside, which belong to their owners) and reads the
    // watched regions again, as a new launch of the application finds them; settings go back to
    // their defaults when asked.
    void relaunch(bool resetSettings);
    // Writes the watched regions when they changed since they were last written, and waits
    // until the file holds them.
    void synchronize();

    // From the managers.
    void managerDidStart(CLLocationManager* manager);
    void managerWillEnd(CLLocationManager* manager);
    // Asks the user when nothing is decided yet; answers whether a question is now pending.
    bool askForAuthorizationIfNeeded();
    void startMonitoring(CLLocationManager* manager, CLRegion* region, CLLocationAccuracy accuracy);
    void stopMonitoring(CLRegion* region);

private:
    enum class Side { Unknown, Inside, Outside };
    struct Watch {
        Ref<CLRegion> region;
        NSUInteger identifierHash = 0;
        CLLocationDistance exitMargin = 0;
        Side side = Side::Unknown;
    };
    struct Refusal {
        Ref<CLLocationManager> manager;
        Ref<CLRegion> region;
        CLError code;
    };
    struct PendingRegion {
        Ref<CLLocationManager> manager;
        Ref<CLRegion> region;
        CLLocationAccuracy accuracy;
    };

    CLLocationService();
    void resetSettings();
    void loadRegions();
    // Hands the regions to the file's writer when they changed since.
    void saveChangedRegions();
    // Marks the regions for the write of this pass of the main run loop.
    void regionsChanged();
    void addWatch(CLRegion* region, CLLocationAccuracy accuracy);
    // The watch of the region's identifier, or the end.
    std::vector<Watch>::iterator findWatch(CLRegion* region);
    void watchRegions(CLLocation* fix);
    void answerPrompt();
    void tellManagersOfStatus();
    // Refusals of regions asked for in one pass of the loop, with nothing queued between them,
    // are told in one turn of the main loop: an application that asks for many more regions
    // than the system takes would otherwise queue one turn for each.
    void failRegionLater(CLLocationManager* manager, CLRegion* region, CLError code);
    void later(std::function<void()> block);
    void playDueFixes();

    bool _servicesEnabled = true;
    CLAuthorizationStatus _status = kCLAuthorizationStatusNotDetermined;
    CLAuthorizationStatus _promptAnswer = kCLAuthorizationStatusAuthorized;
    bool _regionMonitoringAvailable = true;
    bool _significantAvailable = true;
    NSUInteger _regionCapacity = DefaultRegionCapacity;
    bool _failsRegionMonitoring = false;
    bool _positionAvailable = true;
    bool _promptPending = false;
    bool _regionsChanged = false;
    PropertyListFileWriter _regionsFile;
    std::vector<Refusal> _refusals;
    bool _refusalBatchOpen = false;

    std::vector<CLLocationManager*> _managers;
    std::vector<Watch> _watches;
    std::vector<PendingRegion> _pendingRegions;
    Ref<CLLocation> _lastLocation;

    CLLocationTrack _track;
    size_t _nextFix = 0;
    NSTimeInterval _trackStart = 0;
    Ref<NSTimer> _playback;
};
