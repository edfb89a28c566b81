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

class UIApplication;
class UIWindow;

inline constexpr NSString* UIApplicationDidFinishLaunchingNotification = NS("UIApplicationDidFinishLaunchingNotification");
inline constexpr NSString* UIApplicationWillResignActiveNotification = NS("UIApplicationWillResignActiveNotification");
inline constexpr NSString* UIApplicationWillTerminateNotification = NS("UIApplicationWillTerminateNotification");
inline constexpr NSString* UIApplicationDidReceiveMemoryWarningNotification =
    NS("UIApplicationDidReceiveMemoryWarningNotification");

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
};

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
    UIInterfaceOrientation statusBarOrientation() const { return _statusBarOrientation; }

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

    // What the host reports. Launching tells the delegate (and observers) once, then the
    // application becomes active when the host says so.
    void finishLaunchingWithOptions(NSDictionary* options);
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void receiveMemoryWarning();
    // The host turned the screen: unless a window's controllers keep the interface as it is,
    // each window takes the turned size, its views following their autoresizing.
    void rotateToInterfaceOrientation(UIInterfaceOrientation orientation);
    void terminate();
    // A finger, by the host's number, at a point of the key window. Answers whether the
    // touch was delivered.
    bool handleTouch(NSInteger touchID, UITouchPhase phase, CGPoint windowLocation, NSTimeInterval timestamp);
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
    UIInterfaceOrientation _statusBarOrientation = UIInterfaceOrientationPortrait;
    bool _launched = false;
    int _ignoringInteraction = 0;
    std::map<NSInteger, Ref<UITouch>> _touches;
    Ref<UIEvent> _event;
    // For counting taps: where and when the last touch ended, and its count.
    CGPoint _lastTapLocation{};
    NSTimeInterval _lastTapTime = -1;
    NSUInteger _lastTapCount = 0;
};
