/*
 * Each tick does its work in a fixed order: due notifications are fired, the clock is checked, the
 * stay in the background is judged and the scheduler is saved. The clock comes before the
 * background, so an application about to be suspended in this tick still hears of a time change.
 * Marks kept between ticks live in the members; the notifications live in the shared scheduler,
 * from which a launch or a choice takes one and whose counts the window title shows.
 */
#include "platform/UIKitHost/ApplicationSystem.h"

#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIApplication+BackgroundTasks.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"

namespace {

// The first midnight of the device's zone after the moment.
NSTimeInterval nextMidnightAfter(NSTimeInterval now) {
    Ref<NSCalendar> calendar = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    calendar->setTimeZone(NSTimeZone::defaultTimeZone().get());
    Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(now);
    Ref<NSDateComponents> day = calendar->components_fromDate(
        NSCalendarUnitEra | NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, date.get());
    // Stepping the day rather than adding 86400 seconds stays right on days of 23 or 25 hours. The
    // calendar carries the overflow: 31 January becomes day 32, which is 1 February, at 0:00
    // because no hour was asked for.
    day->setDay(day->day() + 1);
    Ref<NSDate> midnight = calendar->dateFromComponents(day.get());
    return midnight ? midnight->timeIntervalSinceReferenceDate() : now + 86400;
}

}  // namespace

Ref<NSDictionary> ApplicationSystem::launchOptions(NSString* url, NSString* sourceApplication,
                                                   NSInteger notificationIndex) {
    auto options = NSMutableDictionary::dictionary();
    if (url) {
        Ref<NSURL> parsed = NSURL::URLWithString(url);
        if (parsed && UIApplication::isBundleURLScheme(parsed->scheme())) {
            options->setObject_forKey(parsed.get(), UIApplicationLaunchOptionsURLKey);
            if (sourceApplication)
                options->setObject_forKey(sourceApplication, UIApplicationLaunchOptionsSourceApplicationKey);
        } else {
            // Only the scheme: the rest of a URL may carry a password or a token.
            NSLog(NS("Refused to launch for a URL of the scheme \"%@\": it is not one of the application's"),
                  parsed && parsed->scheme() ? parsed->scheme() : NS(""));
        }
    }
    // A negative index means no notification was chosen, so the waiting list is left alone.
    if (notificationIndex >= 0) {
        if (Ref<UILocalNotification> chosen =
                UILocalNotificationScheduler::shared().takeWaitingAtIndex(static_cast<NSUInteger>(notificationIndex)))
            options->setObject_forKey(chosen.get(), UIApplicationLaunchOptionsLocalNotificationKey);
    }
    return options->count() ? options : nullptr;
}

void ApplicationSystem::tick(NSTimeInterval now) {
    UILocalNotificationScheduler& scheduler = UILocalNotificationScheduler::shared();
    scheduler.fireDueNotifications(_application);
    watchTime(now);
    manageBackground(now);
    // The application may be suspended, its loop not running: the system writes its own.
    scheduler.synchronize();
}

void ApplicationSystem::watchTime(NSTimeInterval now) {
    Ref<NSString> zone = NSTimeZone::defaultTimeZone()->name();
    // The first tick has nothing to compare with: it sets the marks and reports no change.
    if (!_lastTime) {
        _lastTime = now;
        _zoneName = zone;
        _nextMidnight = nextMidnightAfter(now);
        return;
    }
    // Any step backwards counts, but forwards only one above the threshold: 60 seconds between
    // ticks is no jump, 61 is.
    const bool jumped = now < *_lastTime || now - *_lastTime > ClockJumpThreshold;
    const bool zoneChanged = !zone->isEqualToString(_zoneName.get());
    // A jump or a new zone moves the next midnight too, so all three cases work it out again.
    // Several changes during a suspension share one flag and are told once.
    if (jumped || zoneChanged || now >= _nextMidnight) {
        _timeChangePending = true;
        _zoneName = zone;
        _nextMidnight = nextMidnightAfter(now);
    }
    _lastTime = now;
    // A suspended application hears of it when it runs again.
    if (_timeChangePending && _application->life() == UIApplicationLife::Running) {
        _timeChangePending = false;
        _application->significantTimeChange();
    }
}

void ApplicationSystem::manageBackground(NSTimeInterval now) {
    // Clearing both marks gives the next stay in the background its full allowance and an expiry
    // of its own.
    if (_application->life() != UIApplicationLife::Running ||
        _application->applicationState() != UIApplicationStateBackground) {
        _backgroundSince.reset();
        _expired = false;
        return;
    }
    if (!_backgroundSince)
        _backgroundSince = now;
    if (UIApplication_BackgroundTasks::backgroundTaskCount(_application) == 0) {
        _application->suspend();
        return;
    }
    // For a stay begun at 1000, a tick at 1599 still waits and one at 1600 goes on to the expiry.
    if (now - *_backgroundSince < BackgroundTimeAllowance)
        return;
    // The flag spreads expiry and ending over two ticks. If the handlers end their tasks in
    // between, the count check above suspends the application instead.
    if (!_expired) {
        _expired = true;
        UIApplication_BackgroundTasks::expireBackgroundTasks(_application);
        return;
    }
    // The handlers had their frame to end their tasks; what is still open is ended with the
    // application, without a word to it.
    NSLog(NS("Background tasks outlived their time; the application is ended."));
    _application->suspend();
    _application->terminate();
}

bool ApplicationSystem::chooseNotification(NSInteger index) {
    // Checked before the take, so that a notification stays in the waiting list when the
    // application is not alive; a negative index would turn into a huge one in the unsigned cast.
    if (index < 0 || !_application->isAlive())
        return false;
    Ref<UILocalNotification> chosen =
        UILocalNotificationScheduler::shared().takeWaitingAtIndex(static_cast<NSUInteger>(index));
    if (chosen)
        _application->receiveLocalNotification(chosen.get());
    return chosen != nullptr;
}

std::string ApplicationSystem::windowTitle() const {
    UILocalNotificationScheduler& scheduler = UILocalNotificationScheduler::shared();
    std::string title = "Vornix";
    // A badge of 3 with two waiting appends " (3) — 2 notifications"; a zero leaves its part out.
    if (NSInteger badge = scheduler.badgeNumber())
        title += " (" + std::to_string(badge) + ")";
    if (NSUInteger waiting = scheduler.waiting()->count())
        title += " \u2014 " + std::to_string(waiting) + (waiting == 1 ? " notification" : " notifications");
    return title;
}
