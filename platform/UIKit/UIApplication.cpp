/*
 * Holds the one application object and stands between the host and the program: it turns raw
 * touches and wheel turns into events for windows and views, sends control actions, and moves the
 * application through its life. Touches are kept by identifier from began to ended or cancelled,
 * and one event object is reused to deliver them. Two values describe the situation, _life (not
 * running, running, suspended, terminated) and _state (active, inactive, background), and each
 * step checks them and returns quietly when it does not apply. Steps tell the delegate first and
 * post the notification after.
 */
#include "platform/UIKit/UIApplication.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIApplication+BackgroundTasks.h"
#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIPickerView.h"
#include "platform/UIKit/UIScrollView.h"
#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"

VORN_DEFINE_CLASS(UIApplication, UIResponder)

namespace {
// A static inside the function is made on first use, so other files' static initialisers can call
// this in any order.
Ref<UIApplication>& sharedInstance() {
    static Ref<UIApplication> instance;
    return instance;
}

// Taps count up while each begins this soon after the last ended, this close to it.
constexpr NSTimeInterval MultipleTapInterval = 0.35;
constexpr CGFloat MultipleTapDistance = 20;
}  // namespace

// Tasks are filed under the application's address, so they must go before that address can be used
// again.
UIApplication::~UIApplication() { UIApplication_BackgroundTasks::discardBackgroundTasks(this); }

UIApplication* UIApplication::sharedApplication() {
    if (!sharedInstance())
        sharedInstance() = make<UIApplication>();
    return sharedInstance().get();
}

// Unlike sharedApplication this never creates one, so it returns null until an application has
// been made or set.
UIApplication* UIApplication::existingApplication() {
    return sharedInstance().get();
}

void UIApplication::setSharedApplication(UIApplication* application) {
    sharedInstance() = application;
}

// Returns a new array, so a loop over it is not upset when the code it calls adds or removes
// windows.
Ref<NSArray> UIApplication::windows() const {
    auto array = NSMutableArray::array();
    for (UIWindow* window : _windows)
        array->addObject(window);
    return array;
}

// Adding a window twice keeps its first place in the list.
void UIApplication::addWindow(UIWindow* window) {
    if (std::find(_windows.begin(), _windows.end(), window) == _windows.end())
        _windows.push_back(window);
}

void UIApplication::setKeyWindow(UIWindow* window) {
    addWindow(window);
    _keyWindow = window;
}

// The key window falls back to the last one left in the list, or to none. Touches in the departing
// window are forgotten, so their later moves and lifts find no entry in handleTouch and return
// false.
void UIApplication::windowWillGoAway(UIWindow* window) {
    _windows.erase(std::remove(_windows.begin(), _windows.end(), window), _windows.end());
    if (_keyWindow == window)
        _keyWindow = _windows.empty() ? nullptr : _windows.back();
    for (auto it = _touches.begin(); it != _touches.end();)
        it = it->second->window() == window ? _touches.erase(it) : std::next(it);
}

// Ends the responder chain at the delegate when that is itself a responder, and otherwise gives
// null.
UIResponder* UIApplication::nextResponder() const {
    return cast<UIResponder>(_delegate.get());
}

// Actions.

bool UIApplication::sendAction_to_from_forEvent(SEL action, NSObject* target, NSObject* sender, UIEvent* event) {
    // Without a target the search starts at the first responder, else the sender, else the key
    // window, else the application, and targetForAction_withSender picks who answers from there. A
    // target given by the caller is never replaced: if it does not respond, the action fails.
    if (!target) {
        UIResponder* start = UIResponder::currentFirstResponder();
        if (!start)
            start = cast<UIResponder>(sender);
        if (!start)
            start = _keyWindow;
        if (!start)
            start = this;
        target = start->targetForAction_withSender(action, sender);
        if (!target)
            return false;
    } else if (!respondsToSelector(target, action)) {
        return false;
    }
    // The colons in the selector tell how many arguments to pass: "tap" gets none, "tap:" the
    // sender, "tap:forEvent:" the sender and the event.
    switch (std::count(action.begin(), action.end(), ':')) {
    case 0: sendMessageForAnyResult(target, action); break;
    case 1: sendMessageForAnyResult(target, action, sender); break;
    default: sendMessageForAnyResult(target, action, sender, static_cast<NSObject*>(event)); break;
    }
    return true;
}

// Events.

void UIApplication::sendEvent(UIEvent* event) {
    // The windows are gathered first, each once however many fingers it has, and held by
    // reference, so one that is closed while handling the event lives until the loop is done.
    std::vector<Ref<UIWindow>> windows;
    Ref<NSSet> touches = event->allTouches();
    for (NSObject* object : *touches) {
        UIWindow* window = static_cast<UITouch*>(object)->window();
        if (window && std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.push_back(window);
    }
    for (auto& window : windows)
        window->sendEvent(event);
}

void UIApplication::layoutWindowsIfNeeded() {
    Ref<NSArray> windows = this->windows();
    for (NSObject* window : *windows)
        static_cast<UIWindow*>(window)->layoutIfNeeded();
}

bool UIApplication::handleTouch(NSInteger touchID, UITouchPhase phase, CGPoint windowLocation, NSTimeInterval timestamp) {
    // Hit testing reads frames, so pending layout has to be done first.
    layoutWindowsIfNeeded();
    Ref<UITouch> touch;
    if (phase == UITouchPhaseBegan) {
        // A finger is refused when its identifier is already down, interaction is being ignored or
        // there is no key window. Only the beginning is tested, so a touch accepted earlier still
        // gets its moves and its end.
        if (_touches.count(touchID) || isIgnoringInteractionEvents() || !_keyWindow)
            return false;
        touch = make<UITouch>();
        touch->setWindow(_keyWindow);
        // The view is fixed here for the life of the touch; later phases do not hit test again.
        touch->setView(_keyWindow->hitTest_withEvent(windowLocation, _event.get()));
        // If the last touch ended at time 10.0 at (100, 100), one beginning at 10.3 at (112, 116)
        // is 20 points away and counts one higher. At 10.4 it would start again at 1. A negative
        // _lastTapTime rules out a match.
        const bool again = _lastTapTime >= 0 && timestamp - _lastTapTime <= MultipleTapInterval &&
                           std::hypot(windowLocation.x - _lastTapLocation.x, windowLocation.y - _lastTapLocation.y) <=
                               MultipleTapDistance;
        touch->setTapCount(again ? _lastTapCount + 1 : 1);
        _touches[touchID] = touch;
    } else {
        auto it = _touches.find(touchID);
        // The touch was refused when it began, or its window has gone.
        if (it == _touches.end())
            return false;
        touch = it->second;
        // A move to the same point is reported as stationary.
        if (phase == UITouchPhaseMoved && CGPointEqualToPoint(windowLocation, touch->windowLocation()))
            phase = UITouchPhaseStationary;
    }
    touch->setPhase_location_timestamp(phase, windowLocation, timestamp);
    // The other fingers stay in the event as stationary.
    auto all = NSMutableSet::set();
    for (auto& [id, other] : _touches) {
        // Otherwise a finger that moved in the previous call would be reported as moving again.
        if (other != touch && other->phase() != UITouchPhaseStationary)
            other->setPhase_location_timestamp(UITouchPhaseStationary, other->windowLocation(), timestamp);
        all->addObject(other.get());
    }
    if (!_event)
        _event = make<UIEvent>();
    _event->setTimestamp(timestamp);
    _event->setTouches(all.get());
    // Taken out after the set was built and before delivery: handlers still find the ending touch
    // in the event, while its identifier is already free. A cancelled touch leaves the last tap as
    // it was.
    if (phase == UITouchPhaseEnded || phase == UITouchPhaseCancelled) {
        _touches.erase(touchID);
        if (phase == UITouchPhaseEnded) {
            _lastTapLocation = windowLocation;
            _lastTapTime = timestamp;
            _lastTapCount = touch->tapCount();
        }
    }
    // A reference of its own, so the event lasts through the delivery whatever happens to _event.
    Ref<UIEvent> event = _event;
    sendEvent(event.get());
    // Once the last finger has lifted the event lets go of its touches, and with them of the
    // views they were in: a view taken away after a touch goes away then.
    if (_touches.empty())
        event->setTouches(NSSet::set().get());
    return true;
}

bool UIApplication::handleWheel(CGPoint windowLocation, CGPoint lines, NSTimeInterval timestamp) {
    layoutWindowsIfNeeded();
    if (isIgnoringInteractionEvents() || !_keyWindow)
        return false;
    Ref<UIView> hit = _keyWindow->hitTest_withEvent(windowLocation, nullptr);
    // Climbs from the deepest view under the pointer. A picker or scroll view that returns false
    // passes the wheel on to the ones around it, and the first that takes it ends the search.
    for (Ref<UIView> view = hit; view; view = view->superview()) {
        if (auto* picker = cast<UIPickerView>(view.get());
            picker && picker->turnByWheel(lines, picker->convertPoint_fromView(windowLocation, nullptr)))
            return true;
        if (auto* scrollView = cast<UIScrollView>(view.get()); scrollView && scrollView->scrollByWheel(lines, timestamp))
            return true;
    }
    return false;
}

// The application's situation.

void UIApplication::post(NSString* name) {
    NSNotificationCenter::defaultCenter()->postNotificationName_object(name, this);
}

void UIApplication::finishLaunchingWithOptions(NSDictionary* options) {
    // Launching works once: neither a running nor a terminated application can launch again.
    if (_life != UIApplicationLife::NotRunning)
        return;
    _life = UIApplicationLife::Running;
    _state = UIApplicationStateInactive;
    UIApplicationDelegate* delegate = applicationDelegate();
    // A missing delegate counts as accepting, though the URL below still needs one to receive it.
    // A delegate that returns false here is not handed the URL.
    const bool accepted = !delegate || delegate->application_didFinishLaunchingWithOptions(this, options);
    post(UIApplicationDidFinishLaunchingNotification);
    auto* url = options ? cast<NSURL>(options->objectForKey(UIApplicationLaunchOptionsURLKey)) : nullptr;
    if (url && accepted && delegate)
        delegate->application_openURL_sourceApplication_annotation(
            this, url, cast<NSString>(options->objectForKey(UIApplicationLaunchOptionsSourceApplicationKey)),
            options->objectForKey(UIApplicationLaunchOptionsAnnotationKey));
}

void UIApplication::becomeActive() {
    if (!isAlive() || _state == UIApplicationStateActive)
        return;
    // Coming from the background passes through inactive, so the delegate hears
    // applicationWillEnterForeground before applicationDidBecomeActive.
    if (_state == UIApplicationStateBackground)
        enterForeground();
    _state = UIApplicationStateActive;
    if (UIApplicationDelegate* delegate = applicationDelegate())
        delegate->applicationDidBecomeActive(this);
    post(UIApplicationDidBecomeActiveNotification);
}

void UIApplication::resignActive() {
    if (_life != UIApplicationLife::Running || _state != UIApplicationStateActive)
        return;
    if (UIApplicationDelegate* delegate = applicationDelegate())
        delegate->applicationWillResignActive(this);
    post(UIApplicationWillResignActiveNotification);
    // Changed last, so the delegate and observers still see the active state while being told it
    // will end.
    _state = UIApplicationStateInactive;
}

void UIApplication::enterBackground() {
    if (_life != UIApplicationLife::Running || _state == UIApplicationStateBackground)
        return;
    // An active application resigns first; an inactive one passes straight through, as
    // resignActive returns at once. The background state is then set before the delegate hears of
    // it.
    resignActive();
    _state = UIApplicationStateBackground;
    if (UIApplicationDelegate* delegate = applicationDelegate())
        delegate->applicationDidEnterBackground(this);
    post(UIApplicationDidEnterBackgroundNotification);
}

// A suspended application is woken first, since the check that follows lets only a running one
// through.
void UIApplication::enterForeground() {
    if (_life == UIApplicationLife::Suspended)
        _life = UIApplicationLife::Running;
    if (_life != UIApplicationLife::Running || _state != UIApplicationStateBackground)
        return;
    // The state stays background while the delegate hears of it, as on the platform.
    if (UIApplicationDelegate* delegate = applicationDelegate())
        delegate->applicationWillEnterForeground(this);
    post(UIApplicationWillEnterForegroundNotification);
    _state = UIApplicationStateInactive;
}

// Only a running application in the background can be suspended. _state stays background, which is
// what enterForeground needs to bring it back.
void UIApplication::suspend() {
    if (_life == UIApplicationLife::Running && _state == UIApplicationStateBackground)
        _life = UIApplicationLife::Suspended;
}

void UIApplication::terminate() {
    if (_life == UIApplicationLife::Running) {
        resignActive();
        if (UIApplicationDelegate* delegate = applicationDelegate())
            delegate->applicationWillTerminate(this);
        post(UIApplicationWillTerminateNotification);
    }
    // A suspended application is ended without a word.
    if (_life != UIApplicationLife::NotRunning)
        _life = UIApplicationLife::Terminated;
    // Drops the tasks without calling their expiration handlers.
    UIApplication_BackgroundTasks::discardBackgroundTasks(this);
}

void UIApplication::receiveMemoryWarning() {
    // A suspended or ended application hears nothing; one not launched yet (controllers tested on
    // their own) still passes the warning on.
    if (_life == UIApplicationLife::Suspended || _life == UIApplicationLife::Terminated)
        return;
    // Each controller passes it on to its children and to the controller it presents.
    for (UIWindow* window : std::vector(_windows))
        if (Ref<UIViewController> root = window->rootViewController())
            sendMessage<void>(root.get(), "didReceiveMemoryWarning");
    if (UIApplicationDelegate* delegate = applicationDelegate())
        delegate->applicationDidReceiveMemoryWarning(this);
    post(UIApplicationDidReceiveMemoryWarningNotification);
}

// Running covers the background state too, so only suspended, ended or unlaunched applications
// miss this.
void UIApplication::significantTimeChange() {
    if (_life != UIApplicationLife::Running)
        return;
    if (UIApplicationDelegate* delegate = applicationDelegate())
        delegate->applicationSignificantTimeChange(this);
    post(UIApplicationSignificantTimeChangeNotification);
}

// Every window must allow the orientation; a single refusal returns before anything has changed.
void UIApplication::rotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    Ref<NSArray> shown = windows();
    for (NSObject* object : *shown)
        if (!static_cast<UIWindow*>(object)->allowsInterfaceOrientation(orientation))
            return;
    // Set before the windows turn, so code that runs during their rotation already reads the new
    // orientation. All windows get the same size.
    _statusBarOrientation = orientation;
    const CGSize size = UIDeviceProfile::shared().windowSize(orientation);
    for (NSObject* object : *shown)
        static_cast<UIWindow*>(object)->rotateToInterfaceOrientation_size(orientation, size);
    // A keyboard that is up stands at the new bottom edge.
    UIKeyboard::shared().update();
}
