#pragma once
// What the device's system does for the application around its events, once a display frame:
// fires the local notifications that are due; tells of a significant change of time (midnight
// of the device's zone, a change of zone, the clock set more than a minute away from where it
// ran); grants background tasks ten minutes on the clock after the application leaves the
// screen, then fires their expiry; suspends the application in the background once no task is
// left, and ends it when a task outlives its expiry. It also builds the launch's options and
// names the window after the icon's badge and the notifications waiting.
#include <optional>
#include <string>

#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSTimeZone.h"

class UIApplication;

class ApplicationSystem {
public:
    static constexpr NSTimeInterval BackgroundTimeAllowance = 600;
    // How far the clock may move between two frames before it counts as set.
    static constexpr NSTimeInterval ClockJumpThreshold = 60;

    explicit ApplicationSystem(UIApplication* application) : _application(application) {}

    // The options of a launch for a URL (text, which must parse and be of one of the bundle's
    // schemes, else it is refused and logged) opened by the source application, or for the
    // waiting notification at the index (taken out of the waiting list). Null when there is
    // nothing to launch for.
    static Ref<NSDictionary> launchOptions(NSString* url, NSString* sourceApplication, NSInteger notificationIndex);

    void tick(NSTimeInterval now);
    // The waiting notification at the index reaches the application, which comes forward;
    // false when there is no such notification or the application does not run.
    bool chooseNotification(NSInteger index);
    std::string windowTitle() const;

private:
    void watchTime(NSTimeInterval now);
    void manageBackground(NSTimeInterval now);

    UIApplication* _application;
    std::optional<NSTimeInterval> _lastTime;
    NSTimeInterval _nextMidnight = 0;
    Ref<NSString> _zoneName;
    bool _timeChangePending = false;
    std::optional<NSTimeInterval> _backgroundSince;
    bool _expired = false;
};
