// The application's life driven by host scripts: the delegate's calls and the notifications,
// in the platform's documented order; launch options, URLs from other applications, local
// notifications, background time, suspension and significant changes of time.
#include <gtest/gtest.h>

#include "platform/UIKit/UIApplication+BackgroundTasks.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/TestSupport/LifecycleTrace.h"

namespace {

using vorn_test::LifecycleTrace;

// 2026-03-10 12:00:00 UTC.
constexpr NSTimeInterval Noon = 794836800;

const LifecycleTrace Launched = {"didFinishLaunching", "notice DidFinishLaunchingNotification"};
const LifecycleTrace Activated = {"didBecomeActive", "notice DidBecomeActiveNotification"};
const LifecycleTrace Resigned = {"willResignActive", "notice WillResignActiveNotification"};
const LifecycleTrace Backgrounded = {"didEnterBackground", "notice DidEnterBackgroundNotification"};
const LifecycleTrace Foregrounded = {"willEnterForeground", "notice WillEnterForegroundNotification"};
const LifecycleTrace Terminated = {"willTerminate", "notice WillTerminateNotification"};
const LifecycleTrace TimeChanged = {"significantTimeChange", "notice SignificantTimeChangeNotification"};

LifecycleTrace join(std::initializer_list<LifecycleTrace> parts) {
    LifecycleTrace all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A new application with a tracing delegate on a headless host of its own.
struct SeparateApplication {
    Ref<UIApplication> application = make<UIApplication>();
    Ref<vorn_test::TracingApplicationDelegate> delegate = make<vorn_test::TracingApplicationDelegate>();
    ApplicationHostBridge bridge{application.get()};
    HeadlessHost host{&bridge, Noon};

    explicit SeparateApplication(bool acceptsLaunch = true) {
        application->setDelegate(delegate.get());
        delegate->observe(application.get());
        delegate->acceptsLaunch = acceptsLaunch;
    }
    const LifecycleTrace& run(const char* script) {
        Ref<NSError> error;
        EXPECT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), nullptr, &error))
            << script;
        return delegate->trace;
    }
};

class ApplicationLifecycle : public testing::Test {
protected:
    explicit ApplicationLifecycle(const char* zone = "UTC") : _system(zone) {
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(delegate.get());
        delegate->observe(application.get());
    }
    ~ApplicationLifecycle() override { UIApplication::setSharedApplication(nullptr); }

    void run(const std::string& script) {
        Ref<NSError> error;
        ASSERT_TRUE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(script).get(), nullptr, &error))
            << error->localizedDescription()->UTF8String();
    }
    static Ref<UILocalNotification> notification(const char* body, NSTimeInterval fireTime, NSInteger badge = 0) {
        auto made = make<UILocalNotification>();
        made->setAlertBody(NSString::stringWithUTF8String(body).get());
        made->setFireDate(NSDate::dateWithTimeIntervalSinceReferenceDate(fireTime).get());
        made->setApplicationIconBadgeNumber(badge);
        return made;
    }

    vorn_test::ApplicationSystemFixture _system;
    Ref<UIApplication> application = make<UIApplication>();
    Ref<vorn_test::TracingApplicationDelegate> delegate = make<vorn_test::TracingApplicationDelegate>();
    ApplicationHostBridge bridge{application.get()};
    HeadlessHost host{&bridge, Noon};
};

TEST_F(ApplicationLifecycle, FollowsTheHostInThePlatformsOrder) {
    const struct {
        const char* script;
        LifecycleTrace expected;
        UIApplicationLife life;
    } cases[] = {
        {"launch\nactivate", join({Launched, Activated}), UIApplicationLife::Running},
        // The window loses the focus and gets it back.
        {"launch\nactivate\nresign-active\nactivate", join({Launched, Activated, Resigned, Activated}),
         UIApplicationLife::Running},
        // Minimised and shown again: leaving the screen resigns first, coming back passes the foreground.
        {"launch\nactivate\nbackground\nforeground\nactivate",
         join({Launched, Activated, Resigned, Backgrounded, Foregrounded, Activated}), UIApplicationLife::Running},
        {"launch\nactivate\nbackground\nactivate",
         join({Launched, Activated, Resigned, Backgrounded, Foregrounded, Activated}), UIApplicationLife::Running},
        // Closed while it runs: it resigns and hears that it ends.
        {"launch\nactivate\nterminate", join({Launched, Activated, Resigned, Terminated}), UIApplicationLife::Terminated},
        // In the background with no task it is suspended at the next frame; ended then, it hears nothing,
        // and a memory warning does not reach it.
        {"launch\nactivate\nbackground\nadvance 0.02\nmemory-warning\nterminate",
         join({Launched, Activated, Resigned, Backgrounded}), UIApplicationLife::Terminated},
        {"launch\nactivate\nbackground\nadvance 0.02\nforeground",
         join({Launched, Activated, Resigned, Backgrounded, Foregrounded}), UIApplicationLife::Running},
        // Nothing happens before the launch or after the end.
        {"activate\nbackground\nlaunch\nterminate\nactivate", join({Launched, Terminated}), UIApplicationLife::Terminated},
    };
    for (const auto& c : cases) {
        SeparateApplication separate;
        EXPECT_EQ(separate.run(c.script), c.expected) << c.script;
        EXPECT_EQ(separate.application->life(), c.life) << c.script;
        EXPECT_EQ(separate.bridge.hostShouldClose(), c.life == UIApplicationLife::Terminated) << c.script;
    }
}

TEST_F(ApplicationLifecycle, ASuspendedApplicationRunsNothingUntilItComesBack) {
    run("launch\nactivate\nbackground\nadvance 0.02");
    ASSERT_EQ(application->life(), UIApplicationLife::Suspended);
    bool fired = false;
    Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(1, false, [&](NSTimer*) { fired = true; });
    run("advance 5");
    EXPECT_FALSE(fired);
    run("foreground\nadvance 0.02");
    EXPECT_TRUE(fired);
}

TEST_F(ApplicationLifecycle, BackgroundTasksHaveTenMinutesThenTheirExpiry) {
    run("launch\nactivate");
    UIBackgroundTaskIdentifier task = UIBackgroundTaskInvalid;
    task = UIApplication_BackgroundTasks::beginBackgroundTaskWithExpirationHandler(application.get(), [&] {
        delegate->trace.push_back("expired");
        UIApplication_BackgroundTasks::endBackgroundTask(application.get(), task);
    });
    run("background\nadvance 599");
    EXPECT_EQ(application->life(), UIApplicationLife::Running);
    EXPECT_EQ(delegate->trace.back(), "notice DidEnterBackgroundNotification");
    run("advance 1.1");
    EXPECT_EQ(delegate->trace.back(), "expired");
    EXPECT_EQ(application->life(), UIApplicationLife::Suspended);

    // A task its handler does not end takes the application with it, without a word.
    run("foreground\nactivate");
    UIApplication_BackgroundTasks::beginBackgroundTaskWithExpirationHandler(application.get(),
                                                                             [&] { delegate->trace.push_back("expired"); });
    delegate->trace.clear();
    run("background\nadvance 600.1");
    EXPECT_EQ(delegate->trace, join({Resigned, Backgrounded, {"expired"}}));
    EXPECT_EQ(application->life(), UIApplicationLife::Terminated);
    EXPECT_TRUE(bridge.hostShouldClose());
    // Its tasks end with it: an application made later at the same address starts with none.
    EXPECT_EQ(UIApplication_BackgroundTasks::backgroundTaskCount(application.get()), 0u);
}

TEST_F(ApplicationLifecycle, TellsOfMidnightAZoneChangeAndAClockThatWasSet) {
    run("launch\nactivate\nadvance 1");
    delegate->trace.clear();
    run("advance 120");
    EXPECT_TRUE(delegate->trace.empty()) << "time passing as it should is no change";
    run("set-time " + std::to_string(Noon + 7200));
    EXPECT_EQ(delegate->trace, TimeChanged);
    run("set-time " + std::to_string(Noon + 7000));
    run("time-zone Europe/Berlin");
    EXPECT_EQ(delegate->trace, join({TimeChanged, TimeChanged, TimeChanged}));
    delegate->trace.clear();
    // 22:59:50 UTC is 23:59:50 in Berlin: midnight there comes ten seconds later.
    run("set-time " + std::to_string(Noon + 39590) + "\nadvance 1");
    delegate->trace.clear();
    run("advance 20");
    EXPECT_EQ(delegate->trace, TimeChanged);

    // A suspended application hears of it once it runs again.
    run("background\nadvance 0.02");
    delegate->trace.clear();
    run("time-zone America/New_York\nforeground\nadvance 0.02");
    EXPECT_EQ(delegate->trace, join({Foregrounded, TimeChanged}));
}

TEST_F(ApplicationLifecycle, LaunchesForAURLOfItsOwnSchemesAndRefusesOthers) {
    run("launch url vornix:///task/a1 from com.example.mail\nactivate");
    EXPECT_EQ(delegate->trace, join({{"didFinishLaunching url vornix:///task/a1 from com.example.mail"},
                                     {"notice DidFinishLaunchingNotification"},
                                     {"openURL vornix:///task/a1 from com.example.mail"},
                                     Activated}));

    // A URL sent while in the background brings the application forward; one of another
    // scheme is refused and changes nothing.
    run("background\nadvance 0.02");
    delegate->trace.clear();
    run("open-url javascript:alert(1) from com.example.web\nopen-url X-Vornix-Settings://sync?x=1");
    EXPECT_EQ(delegate->trace, join({Foregrounded, {"openURL X-Vornix-Settings://sync?x=1"}, Activated}));

    const struct {
        const char* script;
        LifecycleTrace expected;
    } launches[] = {
        {"launch url http://example.com/", Launched},
        {"launch url file:///etc/passwd from com.example.evil", Launched},
        {"launch url vornix:add?name=Milk", join({{"didFinishLaunching url vornix:add?name=Milk"},
                                                  {"notice DidFinishLaunchingNotification"},
                                                  {"openURL vornix:add?name=Milk"}})},
        // A URL sent to an application that does not run launches it, unless it is not its own.
        {"open-url http://example.com/ from com.example.web", {}},
        {"open-url vornix:///y from com.example.web", join({{"didFinishLaunching url vornix:///y from com.example.web"},
                                                            {"notice DidFinishLaunchingNotification"},
                                                            {"openURL vornix:///y from com.example.web"},
                                                            Activated})},
    };
    for (const auto& c : launches)
        EXPECT_EQ(SeparateApplication().run(c.script), c.expected) << c.script;

    // The refusal is logged by scheme alone: the rest may carry a password.
    testing::internal::CaptureStderr();
    SeparateApplication().run("launch url https://ann:secret@example.com/\nopen-url ftp://ann:secret@example.com/");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("\"https\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"ftp\""), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;

    // A delegate that does not take the launch does not hear the URL again.
    EXPECT_EQ(SeparateApplication(false).run("launch url vornix:///x"),
              join({{"didFinishLaunching url vornix:///x"}, {"notice DidFinishLaunchingNotification"}}));
}

TEST_F(ApplicationLifecycle, LocalNotificationsReachAnActiveApplicationOrWaitForTheUser) {
    run("launch\nactivate");
    application->scheduleLocalNotification(notification("Call Ann", Noon + 10).get());
    application->scheduleLocalNotification(notification("Buy milk", Noon + 100, 3).get());
    application->scheduleLocalNotification(notification("Pay rent", Noon + 110, 4).get());
    delegate->trace.clear();
    run("advance 9.9");
    EXPECT_TRUE(delegate->trace.empty());
    run("advance 0.2");
    EXPECT_EQ(delegate->trace, (LifecycleTrace{"didReceiveLocalNotification Call Ann active"}));
    EXPECT_EQ(application->scheduledLocalNotifications()->count(), 2u);

    // In the background they wait, setting the badge, and the title shows them.
    run("background\nadvance 120");
    EXPECT_EQ(application->applicationIconBadgeNumber(), 4);
    EXPECT_EQ(bridge.hostWindowTitle(), "Vornix (4) \u2014 2 notifications");
    delegate->trace.clear();
    run("choose-notification 1");
    EXPECT_EQ(delegate->trace, join({Foregrounded, {"didReceiveLocalNotification Pay rent inactive"}, Activated}));
    EXPECT_EQ(bridge.hostWindowTitle(), "Vornix (4) \u2014 1 notification");
    application->setApplicationIconBadgeNumber(0);
    delegate->trace.clear();
    run("background\nadvance 0.02\nchoose-notification 5");
    EXPECT_EQ(delegate->trace, join({Resigned, Backgrounded})) << "no such notification: nothing comes forward";

    // The one left waits in the journal for the next launch, which the user makes from it.
    run("terminate");
    UILocalNotificationScheduler::shared().reload();
    SeparateApplication next;
    EXPECT_EQ(next.bridge.hostWindowTitle(), "Vornix \u2014 1 notification");
    EXPECT_EQ(next.run("launch notification 0\nactivate"),
              join({{"didFinishLaunching notification Buy milk"}, {"notice DidFinishLaunchingNotification"}, Activated}));
    EXPECT_EQ(next.bridge.hostWindowTitle(), "Vornix");
}

TEST_F(ApplicationLifecycle, ShakingReachesTheResponderChainOfAnActiveApplication) {
    run("launch\nshake\nactivate\nshake");
    EXPECT_EQ(delegate->trace.back(), "motionEnded 1");
    EXPECT_EQ(std::count(delegate->trace.begin(), delegate->trace.end(), "motionEnded 1"), 1);
    EXPECT_TRUE(application->applicationSupportsShakeToEdit());
}

TEST_F(ApplicationLifecycle, ScriptCommandsCheckTheirWords) {
    for (const char* line : {"launch url", "launch from x", "launch notification -1", "open-url", "choose-notification",
                             "set-time soon", "time-zone Nowhere/Land", "shake twice"}) {
        Ref<NSError> error;
        EXPECT_FALSE(host.runScript_baseFolder_error(NSString::stringWithUTF8String(line).get(), nullptr, &error)) << line;
    }
}

}  // namespace
