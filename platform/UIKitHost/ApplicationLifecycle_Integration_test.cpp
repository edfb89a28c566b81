// The application's life on the desktop: under a private Xvfb, xdotool hides the real SDL window
// (what iconifying does on a display without a window manager), shows it again and gives it
// the focus, and the window system's close request ends it, as a window manager sends it. The
// trace of delegate calls and notifications equals the headless host's replay of the same
// steps and the platform's documented order.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "platform/UIKitHost/SDLHost.h"
#include "platform/UIKitHost/TestSupport/BareDesktop.h"
#include "platform/UIKitHost/TestSupport/LifecycleTrace.h"
#include "platform/UIKitHost/TestSupport/XvfbDisplay.h"

namespace {

using vorn_test::LifecycleTrace;

// The platform's documented order for: launch, activation, leaving the screen, coming back,
// activation, and the user ending the application while it is active.
const LifecycleTrace DocumentedOrder = {
    "didFinishLaunching", "notice DidFinishLaunchingNotification",
    "didBecomeActive", "notice DidBecomeActiveNotification",
    "willResignActive", "notice WillResignActiveNotification",
    "didEnterBackground", "notice DidEnterBackgroundNotification",
    "willEnterForeground", "notice WillEnterForegroundNotification",
    "didBecomeActive", "notice DidBecomeActiveNotification",
    "willResignActive", "notice WillResignActiveNotification",
    "willTerminate", "notice WillTerminateNotification",
};

// Asks the window's client to close it, with the client message a window manager sends.
void requestClose(const std::string& display, unsigned long window) {
    Display* connection = XOpenDisplay(display.c_str());
    ASSERT_TRUE(connection) << "cannot reach " << display;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection, window, False, NoEventMask, &event);
    XFlush(connection);
    XCloseDisplay(connection);
}

class ApplicationLifecycle_Integration : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_display.started()) << _display.problem();
        vorn_test::useBareDesktop(_environment, _display.name(), "/nonexistent/no-bus");
    }
    std::string x(const std::string& command) {
        return vorn_test::commandOutput("DISPLAY=" + _display.name() + " xdotool " + command);
    }

    vorn_test::XvfbDisplay _display{1100, 1100};
    vorn_test::ScopedEnvironment _environment;
    vorn_test::ApplicationSystemFixture _system;
};

}  // namespace

TEST_F(ApplicationLifecycle_Integration, TheWindowSystemDrivesTheSameLifeAsTheHeadlessReplay) {
    auto application = make<UIApplication>();
    auto delegate = make<vorn_test::TracingApplicationDelegate>();
    application->setDelegate(delegate.get());
    delegate->observe(application.get());
    UIApplication::setSharedApplication(application.get());
    ApplicationHostBridge bridge(application.get());
    SDLHost host(&bridge);
    Ref<NSError> error;
    ASSERT_TRUE(host.open_error(&error)) << error->description()->UTF8String();
    const std::string window = std::to_string(host.nativeWindow());

    // Runs the loop as the desktop host does, in the mode the application's life asks for.
    auto runUntil = [&](const std::function<bool()>& condition) {
        NSTimeInterval limit = NSDate::date()->timeIntervalSinceReferenceDate() + 20;
        while (!condition() && host.isOpen() && NSDate::date()->timeIntervalSinceReferenceDate() < limit)
            NSRunLoop::currentRunLoop()->runMode_beforeDate(bridge.hostRunLoopMode(),
                                                          NSDate::dateWithTimeIntervalSinceNow(0.05).get());
        return condition();
    };
    auto reached = [&](const char* entry, size_t count) {
        return [&, entry, count] { return std::count(delegate->trace.begin(), delegate->trace.end(), entry) >= long(count); };
    };

    application->finishLaunchingWithOptions(nullptr);
    application->becomeActive();
    // The window may get the focus as it is shown; once it has it, taking it again changes nothing.
    x("windowfocus --sync " + window);
    const NSTimeInterval settled = NSDate::date()->timeIntervalSinceReferenceDate() + 0.5;
    runUntil([&] { return NSDate::date()->timeIntervalSinceReferenceDate() > settled; });
    x("windowunmap --sync " + window);
    ASSERT_TRUE(runUntil([&] { return application->life() == UIApplicationLife::Suspended; }))
        << "the hidden window never sent the application to the background";
    x("windowmap --sync " + window);
    ASSERT_TRUE(runUntil(reached("willEnterForeground", 1)));
    x("windowfocus --sync " + window);
    ASSERT_TRUE(runUntil(reached("didBecomeActive", 2))) << "the focus never came back";
    requestClose(_display.name(), host.nativeWindow());
    ASSERT_TRUE(runUntil([&] { return !host.isOpen(); })) << "the close request never arrived";
    application->terminate();
    UIApplication::setSharedApplication(nullptr);

    // The same steps played by the headless host.
    auto replayed = make<UIApplication>();
    auto replayDelegate = make<vorn_test::TracingApplicationDelegate>();
    replayed->setDelegate(replayDelegate.get());
    replayDelegate->observe(replayed.get());
    ApplicationHostBridge replayBridge(replayed.get());
    HeadlessHost headless(&replayBridge);
    ASSERT_TRUE(headless.runScript_baseFolder_error(
        NS("launch\nactivate\nbackground\nadvance 0.1\nforeground\nactivate\nterminate"), nullptr, nullptr));

    EXPECT_EQ(delegate->trace, DocumentedOrder);
    EXPECT_EQ(replayDelegate->trace, DocumentedOrder);
}
