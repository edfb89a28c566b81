/*
 * Feeds two sources into one vector of strings: the overridden delegate callbacks, and the
 * notifications the delegate subscribes to once observe is called. Because both append to the same
 * trace, their order relative to each other is part of what a test compares, and notices posted
 * before observe are absent. The fixture swaps process-wide state (main bundle, default time zone,
 * notification journal, other applications) for as long as it lives. Fixtures alive together must
 * therefore end in reverse order, since each puts back what it found.
 */
#pragma once
// A trace of the application's life as the platform's documents order it: each delegate call
// and each notification the application posts, in the order they happen, for comparing a
// script's run with a table (and the desktop host's run with the headless one). Also a main
// bundle whose information declares the application's URL schemes, and a clean system state
// (no scheduled or waiting notification, no badge, the default tables), both restored when the
// fixture goes away.
#include <string>
#include <vector>

#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSNotification.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSTimeZone.h"
#include "platform/Foundation/NSURL.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UILocalNotification.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"
#include "platform/UIKit/UIOtherApplications.h"

namespace vorn_test {

using LifecycleTrace = std::vector<std::string>;

class TracingApplicationDelegate : public UIResponder, public UIApplicationDelegate {
public:
    LifecycleTrace trace;
    bool acceptsLaunch = true;

    bool application_didFinishLaunchingWithOptions(UIApplication*, NSDictionary* options) override {
        std::string note = "didFinishLaunching";
        if (auto* url = options ? cast<NSURL>(options->objectForKey(UIApplicationLaunchOptionsURLKey)) : nullptr)
            note += " url " + url->absoluteString()->UTF8String();
        if (auto* source = options ? cast<NSString>(options->objectForKey(UIApplicationLaunchOptionsSourceApplicationKey))
                                   : nullptr)
            note += " from " + source->UTF8String();
        if (auto* notification =
                options ? cast<UILocalNotification>(options->objectForKey(UIApplicationLaunchOptionsLocalNotificationKey))
                        : nullptr)
            note += " notification " + bodyOf(notification);
        trace.push_back(note);
        // The line is already in the trace here, so a launch the test refuses is recorded just
        // like an accepted one.
        return acceptsLaunch;
    }
    void applicationDidBecomeActive(UIApplication*) override { trace.push_back("didBecomeActive"); }
    void applicationWillResignActive(UIApplication*) override { trace.push_back("willResignActive"); }
    void applicationDidEnterBackground(UIApplication*) override { trace.push_back("didEnterBackground"); }
    void applicationWillEnterForeground(UIApplication*) override { trace.push_back("willEnterForeground"); }
    void applicationWillTerminate(UIApplication*) override { trace.push_back("willTerminate"); }
    void applicationDidReceiveMemoryWarning(UIApplication*) override { trace.push_back("didReceiveMemoryWarning"); }
    void applicationSignificantTimeChange(UIApplication*) override { trace.push_back("significantTimeChange"); }
    bool application_openURL_sourceApplication_annotation(UIApplication*, NSURL* url, NSString* source,
                                                          NSObject*) override {
        // A null source leaves out the " from" part altogether, which keeps it distinct from an
        // empty source name.
        trace.push_back("openURL " + url->absoluteString()->UTF8String() +
                        (source ? " from " + source->UTF8String() : std::string()));
        return true;
    }
    void application_didReceiveLocalNotification(UIApplication* application, UILocalNotification* notification) override {
        // The state is read while the call is being delivered. Whatever is not active, the
        // background state included, reads " inactive".
        trace.push_back("didReceiveLocalNotification " + bodyOf(notification) +
                        (application->applicationState() == UIApplicationStateActive ? " active" : " inactive"));
    }
    void motionEnded_withEvent(NSInteger subtype, UIEvent*) override {
        trace.push_back("motionEnded " + std::to_string(subtype));
    }

    // The application's notifications join the trace as "notice NAME" (without the common prefix).
    void observe(UIApplication* application) {
        // Memory warnings are not in this list, so they show up only as the delegate's own line.
        for (NSString* name : {UIApplicationDidFinishLaunchingNotification, UIApplicationDidBecomeActiveNotification,
                               UIApplicationWillResignActiveNotification, UIApplicationDidEnterBackgroundNotification,
                               UIApplicationWillEnterForegroundNotification, UIApplicationWillTerminateNotification,
                               UIApplicationSignificantTimeChangeNotification}) {
            // Passing the application as the object limits the observer to what that application
            // posts. The block holds a plain pointer to this delegate, and registering under this
            // is what lets the destructor take all the blocks away with one call.
            NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
                this,
                [this](NSNotification* notice) {
                    std::string name = notice->name()->UTF8String();
                    // Cuts the first 13 characters but keeps the ending, so a line reads "notice
                    // DidBecomeActiveNotification". That also tells it apart from the delegate's
                    // "didBecomeActive".
                    trace.push_back("notice " + name.substr(std::string("UIApplication").size()));
                },
                name, application);
        }
    }
    // Runs before the trace member is destroyed, so no later notification can reach a block that
    // would write into a dead vector.
    ~TracingApplicationDelegate() override { NSNotificationCenter::defaultCenter()->removeObserver(this); }

    // The placeholder keeps a notification without a body visible in the trace and avoids reading
    // through a null string.
    static std::string bodyOf(UILocalNotification* notification) {
        return notification->alertBody() ? notification->alertBody()->UTF8String() : std::string("(none)");
    }
};

// The main bundle declares the schemes "vornix" and "x-vornix-settings" (and a principal class,
// when one is given); the system starts clean and in the zone given.
class ApplicationSystemFixture {
public:
    // The previous bundle and zone are captured in the initialiser list, before the body replaces
    // them; reading them any later would save the test's own values.
    explicit ApplicationSystemFixture(const char* timeZone = "UTC", const char* principalClass = nullptr)
        : _previousBundle(NSBundle::mainBundle()), _previousZone(NSTimeZone::defaultTimeZone()) {
        // The dictionary is left open here so that the principal class can still be added; the
        // closing tags follow afterwards. The class name goes in unescaped, so it must hold no XML
        // special characters.
        std::string info = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.lifecycle</string>
<key>CFBundleURLTypes</key><array><dict>
<key>CFBundleURLSchemes</key><array><string>vornix</string><string>x-vornix-settings</string></array>
</dict></array>)";
        if (principalClass)
            info += std::string("<key>NSPrincipalClass</key><string>") + principalClass + "</string>";
        info += "</dict></plist>";
        FILE* file = std::fopen(_bundle.path("Info.plist").c_str(), "w");
        std::fputs(info.c_str(), file);
        // Closing flushes the buffered text, so it has to come before the bundle is made from the
        // folder; otherwise the bundle could find an empty property list.
        std::fclose(file);
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(_bundle.root()).get()).get());
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NSString::stringWithUTF8String(timeZone)).get());
        clearSystem();
    }
    ~ApplicationSystemFixture() {
        // Clears while the test's bundle and zone are still in force, the same conditions under
        // which the constructor cleared, and only then puts the previous ones back.
        clearSystem();
        NSBundle::setMainBundle(_previousBundle.get());
        NSTimeZone::setDefaultTimeZone(_previousZone.get());
    }

    static void clearSystem() {
        // The journal goes first, so that the reload finds nothing to take up again. The null
        // error argument means a journal that does not exist yet passes unremarked.
        NSFileManager::defaultManager()->removeItemAtPath_error(UILocalNotificationScheduler::journalPath().get(), nullptr);
        UILocalNotificationScheduler::shared().reload();
        UIOtherApplications::shared().reset();
    }

private:
    // Declared first, so the folder exists before the constructor's body writes into it and is
    // destroyed last, after the main bundle has been switched away from it.
    TemporaryFolder _bundle{"lifecycle-bundle"};
    Ref<NSBundle> _previousBundle;
    Ref<NSTimeZone> _previousZone;
};

}  // namespace vorn_test
