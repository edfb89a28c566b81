#pragma once
// The running application: one per process, made by the main function from the principal
// class, with a delegate made from the delegate class. The host reports fingers and changes of
// the application's situation here; the application keeps the touches, stamps the events,
// delivers them through the windows and tells the delegate and the notification centre of
// every change of state.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIResponder.h"
#include "platform/UIKit/UITouch.h"

class NSURL;
class UIApplication;
class UILocalNotification;
class UIWindow;

inline constexpr NSString* UIApplicationDidFinishLaunchingNotification = NS("UIApplicationDidFinishLaunchingNotification");
inline constexpr NSString* UIApplicationWillResignActiveNotification = NS("UIApplicationWillResignActiveNotification");
inline constexpr NSString* UIApplicationWillTerminateNotification = NS("UIApplicationWillTerminateNotification");
inline constexpr NSString* UIApplicationDidReceiveMemoryWarningNotification =
    NS("UIApplicationDidReceiveMemoryWarningNotification");

// What the launch was for: a URL another application (or the command line) opened, with the
// identifier of that application, and a local notification the user chose while the
// application was not running.
inline NSString* const UIApplicationLaunchOptionsURLKey = NS("UIApplicationLaunchOptionsURLKey");
inline NSString* const UIApplicationLaunchOptionsSourceApplicationKey =
    NS("UIApplicationLaunchOptionsSourceApplicationKey");
inline NSString* const UIApplicationLaunchOptionsAnnotationKey = NS("UIApplicationLaunchOptionsAnnotationKey");
inline NSString* const UIApplicationLaunchOptionsLocalNotificationKey =
    NS("UIApplicationLaunchOptionsLocalNotificationKey");

// The platform's numbers.
enum UIStatusBarStyle : NSInteger {
    UIStatusBarStyleDefault = 0,
    UIStatusBarStyleBlackTranslucent = 1,
    UIStatusBarStyleBlackOpaque = 2,
};

// The platform's numbers.
enum UIApplicationState : NSInteger {
    UIApplicationStateActive = 0,
    UIApplicationStateInactive = 1,
    UIApplicationStateBackground = 2,
};

// Every operation is optional; the defaults do what not answering would.
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;
    virtual bool application_didFinishLaunchingWithOptions(UIApplication*, NSDictionary*) { return true; }
    virtual void applicationDidBecomeActive(UIApplication*) {}
    virtual void applicationWillResignActive(UIApplication*) {}
    virtual void applicationDidEnterBackground(UIApplication*) {}
    virtual void applicationWillEnterForeground(UIApplication*) {}
    virtual void applicationWillTerminate(UIApplication*) {}
    virtual void applicationDidReceiveMemoryWarning(UIApplication*) {}
    virtual void applicationSignificantTimeChange(UIApplication*) {}
    // A URL of one of the bundle's schemes, opened by another application. Not answering the
    // newer operation hands the URL to the older one.
    virtual bool application_openURL_sourceApplication_annotation(UIApplication* application, NSURL* url, NSString*,
                                                                  NSObject*) {
        return application_handleOpenURL(application, url);
    }
    virtual bool application_handleOpenURL(UIApplication*, NSURL*) { return false; }
    // A local notification that fired while the application was active, or that the user chose
    // while it ran in the background.
    virtual void application_didReceiveLocalNotification(UIApplication*, UILocalNotification*) {}
};

// The stages of the application's life. The application sees the first three as its state;
// suspended (in the background, running nothing) and ended it never sees.
enum class UIApplicationLife { NotRunning, Running, Suspended, Terminated };

class UIApplication : public UIResponder {
    VORN_DECLARE_CLASS(UIApplication)
public:
    ~UIApplication() override;

    // The application; one of this class is made on first use when the main function made none.
    static UIApplication* sharedApplication();
    // Null until one is made.
    static UIApplication* existingApplication();
    // Makes the application the shared one (the main function, and tests that start afresh).
    static void setSharedApplication(UIApplication* application);

    NSObject* delegate() const { return _delegate.get(); }
    void setDelegate(NSObject* delegate) { _delegate = delegate; }
    UIApplicationDelegate* applicationDelegate() const { return dynamic_cast<UIApplicationDelegate*>(_delegate.get()); }

    UIWindow* keyWindow() const { return _keyWindow; }
    // The windows shown, in the order they were first shown.
    Ref<NSArray> windows() const;
    UIApplicationState applicationState() const { return _state; }
    UIApplicationLife life() const { return _life; }
    // Launched and not ended: running, or suspended in the background.
    bool isAlive() const { return _life == UIApplicationLife::Running || _life == UIApplicationLife::Suspended; }

    // The status bar, which the host draws across the top of the screen.
    UIInterfaceOrientation statusBarOrientation() const { return _statusBarOrientation; }
    void setStatusBarOrientation(UIInterfaceOrientation orientation) { setStatusBarOrientation_animated(orientation, false); }
    void setStatusBarOrientation_animated(UIInterfaceOrientation orientation, bool animated);
    UIStatusBarStyle statusBarStyle() const { return _statusBarStyle; }
    void setStatusBarStyle(UIStatusBarStyle style) { setStatusBarStyle_animated(style, false); }
    void setStatusBarStyle_animated(UIStatusBarStyle style, bool animated);
    bool isStatusBarHidden() const { return _statusBarHidden; }
    void setStatusBarHidden(bool hidden) { setStatusBarHidden_animated(hidden, false); }
    void setStatusBarHidden_animated(bool hidden, bool animated);

    // The number on the application's icon, which the system keeps (UILocalNotificationScheduler)
    // and the host shows in the window's title; 0 shows none.
    NSInteger applicationIconBadgeNumber() const;
    void setApplicationIconBadgeNumber(NSInteger number);

    // Whether shaking the device may offer undo and redo; the application keeps the setting,
    // and a shake reaches the responder chain either way.
    bool applicationSupportsShakeToEdit() const { return _supportsShakeToEdit; }
    void setApplicationSupportsShakeToEdit(bool supports) { _supportsShakeToEdit = supports; }

    // Hands the URL to the application that opens its scheme (UIOtherApplications); false when
    // none does. Subclasses take some URLs themselves and pass the rest here.
    virtual bool openURL(NSURL* url);
    bool canOpenURL(NSURL* url);

    // Local notifications, scheduled with the system (UILocalNotificationScheduler). The system
    // keeps the 64 that fire soonest.
    void scheduleLocalNotification(UILocalNotification* notification);
    void presentLocalNotificationNow(UILocalNotification* notification);
    void cancelLocalNotification(UILocalNotification* notification);
    void cancelAllLocalNotifications();
    Ref<NSArray> scheduledLocalNotifications();
    void setScheduledLocalNotifications(NSArray* notifications);

    // Sends the action to the target, or with no target to the first responder that takes it
    // along the chain from the first responder (else from the sender, else from the key
    // window). The action takes as many of (sender, event) as its name has colons. Answers
    // whether some object received it.
    bool sendAction_to_from_forEvent(SEL action, NSObject* target, NSObject* sender, UIEvent* event);

    // Touches that begin while interaction is ignored are dropped with the rest of their life.
    void beginIgnoringInteractionEvents() { ++_ignoringInteraction; }
    void endIgnoringInteractionEvents() { _ignoringInteraction = _ignoringInteraction > 0 ? _ignoringInteraction - 1 : 0; }
    bool isIgnoringInteractionEvents() const { return _ignoringInteraction > 0; }

    // Delivers the event through the windows of its touches.
    virtual void sendEvent(UIEvent* event);

    // The delegate, when it is a responder, follows the application in the chain.
    UIResponder* nextResponder() const override;

    // What the host reports, in the platform's order. Launching tells the delegate (and
    // observers) once, then opens the launch URL when the delegate accepted it; the application
    // becomes active when the host says so. Leaving the background passes through the
    // foreground; becoming active from the background passes through both.
    void finishLaunchingWithOptions(NSDictionary* options);
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    // In the background, nothing of the application runs: the host stops running its loop.
    void suspend();
    // The process ends: the delegate hears of it unless the application is suspended.
    void terminate();
    void receiveMemoryWarning();
    void significantTimeChange();
    // A URL from another application: one of the schemes of the bundle's information reaches
    // the delegate (bringing the application to the foreground first); any other is refused
    // and logged. Answers what the delegate answered.
    bool openURLFromApplication_annotation(NSURL* url, NSString* sourceApplication, NSObject* annotation);
    // Whether the scheme is one the bundle's information declares for the application
    // (CFBundleURLTypes, each with its CFBundleURLSchemes), compared without case.
    static bool isBundleURLScheme(NSString* scheme);
    // A local notification that fired while the application was active, or one the user chose
    // while it ran in the background (which brings it to the foreground).
    void receiveLocalNotification(UILocalNotification* notification);
    // The device was shaken: motion began and ended at the first responder.
    void shake(NSTimeInterval timestamp);
    // The host turned the screen: unless a window's controllers keep the interface as it is,
    // each window takes the turned size, its views following their autoresizing.
    void rotateToInterfaceOrientation(UIInterfaceOrientation orientation);
    // A finger, by the host's number, at a point of the key window. Answers whether the
    // touch was delivered.
    bool handleTouch(NSInteger touchID, UITouchPhase phase, CGPoint windowLocation, NSTimeInterval timestamp);
    // The desktop's wheel turned by the lines (see UIScrollView::scrollByWheel) with the pointer
    // at a point of the key window: the nearest view under the pointer that scrolls the way it
    // turned moves (a scroll view glides, a picker's wheel turns). Answers whether one did.
    bool handleWheel(CGPoint windowLocation, CGPoint lines, NSTimeInterval timestamp);
    // The deferred layout pass: lays out what was marked in every window, before each frame
    // and before a touch is delivered, so that touches find the views where layout puts them.
    void layoutWindowsIfNeeded();
    // Whether a finger is down: the host runs its loop in the tracking mode meanwhile.
    bool isTrackingTouches() const { return !_touches.empty(); }

    // Kept by the windows.
    void addWindow(UIWindow* window);
    void setKeyWindow(UIWindow* window);
    void windowWillGoAway(UIWindow* window);

private:
    void post(NSString* name);

    Ref<NSObject> _delegate;
    std::vector<UIWindow*> _windows;
    UIWindow* _keyWindow = nullptr;
    UIApplicationState _state = UIApplicationStateInactive;
    UIApplicationLife _life = UIApplicationLife::NotRunning;
    UIInterfaceOrientation _statusBarOrientation = UIInterfaceOrientationPortrait;
    UIStatusBarStyle _statusBarStyle = UIStatusBarStyleDefault;
    bool _statusBarHidden = false;
    bool _supportsShakeToEdit = true;
    int _ignoringInteraction = 0;
    std::map<NSInteger, Ref<UITouch>> _touches;
    Ref<UIEvent> _event;
    // For counting taps: where and when the last touch ended, and its count.
    CGPoint _lastTapLocation{};
    NSTimeInterval _lastTapTime = -1;
    NSUInteger _lastTapCount = 0;
};
