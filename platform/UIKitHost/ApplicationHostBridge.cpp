#include "platform/UIKitHost/ApplicationHostBridge.h"

#include <utility>

#include "platform/Foundation/NSURL.h"
#include "platform/QuartzCore/CADisplayLink.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/QuartzCore/LayerDamage.h"
#include "platform/QuartzCore/LayerChanges.h"
#include "platform/UIKit/KeyboardInput.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"
#include "platform/UIKit/UIWindow.h"
#include "platform/UIKitHost/StatusBarDrawing.h"

void ApplicationHostBridge::hostDidReceiveEvent(const HostEvent& event) {
    switch (event.type) {
    case HostEventType::Touch:
        // Animations that ended by the touch's time end first, as a frame drawn just before it
        // would have ended them: whether a touch lands during a transition depends on its time,
        // not on whether the display's tick or the input came first in a late pass of the loop.
        CALayer::tickAnimations(event.timestamp);
        _application->handleTouch(event.touchID, event.phase, event.location, event.timestamp);
        break;
    case HostEventType::Wheel:
        CALayer::tickAnimations(event.timestamp);
        _application->handleWheel(event.location, event.wheelLines, event.timestamp);
        break;
    case HostEventType::BecomeActive: _application->becomeActive(); break;
    case HostEventType::ResignActive:
        vorn_uikit::KeyboardInput::shared().reset();
        _application->resignActive();
        break;
    case HostEventType::EnterBackground: _application->enterBackground(); break;
    case HostEventType::EnterForeground: _application->enterForeground(); break;
    case HostEventType::MemoryWarning: _application->receiveMemoryWarning(); break;
    case HostEventType::Shake: _application->shake(event.timestamp); break;
    case HostEventType::Launch:
        _application->finishLaunchingWithOptions(
            ApplicationSystem::launchOptions(event.url.get(), event.sourceApplication.get(), event.notificationIndex).get());
        break;
    case HostEventType::OpenURL: {
        // A URL of its own launches the application, or brings it forward: it hears the URL,
        // then is active. Any other is refused (and logged) by the application.
        Ref<NSURL> url = event.url ? NSURL::URLWithString(event.url.get()) : nullptr;
        const bool ours = url && UIApplication::isBundleURLScheme(url->scheme());
        if (ours && _application->life() == UIApplicationLife::NotRunning) {
            launch(event.url.get(), event.sourceApplication.get(), -1);
            break;
        }
        _application->openURLFromApplication_annotation(url.get(), event.sourceApplication.get(), nullptr);
        if (ours)
            _application->becomeActive();
        break;
    }
    case HostEventType::ChooseNotification:
        // The user's choice launches the application, or brings it forward.
        if (_application->life() == UIApplicationLife::NotRunning)
            launch(nullptr, nullptr, event.notificationIndex);
        else if (_system.chooseNotification(event.notificationIndex))
            _application->becomeActive();
        break;
    case HostEventType::Terminate:
        _application->terminate();
        UILocalNotificationScheduler::shared().synchronize();
        break;
    case HostEventType::Rotate:
        UIDevice::currentDevice()->setOrientation(static_cast<UIDeviceOrientation>(
            UIInterfaceOrientationIsLandscape(event.orientation)
                // The device's landscape sides are named the other way round.
                ? (event.orientation == UIInterfaceOrientationLandscapeLeft ? UIDeviceOrientationLandscapeRight
                                                                            : UIDeviceOrientationLandscapeLeft)
                : static_cast<UIDeviceOrientation>(event.orientation)));
        _application->rotateToInterfaceOrientation(event.orientation);
        break;
    case HostEventType::Key: vorn_uikit::KeyboardInput::shared().handleKey(event.key, event.keyDown); break;
    case HostEventType::Text: vorn_uikit::KeyboardInput::shared().handleText(event.text.get()); break;
    case HostEventType::MarkedText:
        vorn_uikit::KeyboardInput::shared().handleMarkedText(event.text.get(), event.markedSelection);
        break;
    }
}

void ApplicationHostBridge::launch(NSString* url, NSString* sourceApplication, NSInteger notificationIndex) {
    _application->finishLaunchingWithOptions(
        ApplicationSystem::launchOptions(url, sourceApplication, notificationIndex).get());
    _application->becomeActive();
}

bool ApplicationHostBridge::hostWillDrawFrame(NSTimeInterval timestamp) {
    _system.tick(timestamp);
    // A suspended or ended application shows nothing new; one that has not launched yet (a view
    // tested on its own) still lays out and moves on the frames it is given.
    const UIApplicationLife life = _application->life();
    if (life == UIApplicationLife::Suspended || life == UIApplicationLife::Terminated)
        return false;
    // What the frame's links move (a scroll view decelerating) shows in this frame, laid out.
    CADisplayLink::fireLinks(timestamp, hostRunLoopMode());
    _application->layoutWindowsIfNeeded();
    CATransaction::flush();
    const bool animating = isMoving();
    CALayer::tickAnimations(timestamp);
    // What changed since the last picture shows too, whatever changed it, and the clock.
    return animating || vorn_quartz::layerChangeCount() != _drawnChangeCount ||
           (_showsStatusBar && vorn_host::statusBarAppearance(_application) != _drawnStatusBar);
}

bool ApplicationHostBridge::isMoving() const { return CALayer::hasAnimations() || CADisplayLink::hasActiveLinks(); }

bool ApplicationHostBridge::hostHasChanges() {
    return isMoving() || vorn_quartz::layerChangeCount() != _drawnChangeCount;
}

std::vector<ApplicationHostBridge::ShownWindow> ApplicationHostBridge::shownWindows() const {
    std::vector<ShownWindow> shown;
    Ref<NSArray> windows = _application->windows();
    for (NSObject* object : *windows) {
        auto* window = static_cast<UIWindow*>(object);
        if (!window->isHidden())
            shown.push_back({window->layer(), window->frame()});
    }
    return shown;
}

CGRect ApplicationHostBridge::hostTakeDamage(CGSize windowSize) {
    const CGRect whole{{0, 0}, windowSize};
    const vorn_quartz::LayerDamageReport report = vorn_quartz::takeLayerDamage();
    _drawnChangeCount = vorn_quartz::layerChangeCount();
    // Where animated layers were in the last frame is not logged: while anything moves, and in
    // the frame after, when it has come to rest, the whole window is drawn.
    const bool moving = isMoving();
    const bool moved = std::exchange(_wasMoving, moving);
    std::vector<ShownWindow> windows = shownWindows();
    const bool sameWindows = windows == _damagedWindows;
    _damagedWindows = std::move(windows);
    std::string statusBar = _showsStatusBar ? vorn_host::statusBarAppearance(_application) : std::string();
    const bool statusBarChanged = statusBar != _drawnStatusBar;
    _drawnStatusBar = std::move(statusBar);
    if (report.everything || moving || moved || !sameWindows)
        return whole;
    CGRect damage = statusBarChanged ? vorn_host::statusBarArea(_application) : CGRectNull;
    for (const vorn_quartz::LayerDamageArea& area : report.areas)
        for (const ShownWindow& window : _damagedWindows)
            if (area.root == window.layer) {
                // A window's layer is drawn with its bounds' origin at the window's place.
                const CGRect bounds = window.layer->bounds();
                damage = CGRectUnion(damage, CGRectOffset(area.rect, window.frame.origin.x - bounds.origin.x,
                                                          window.frame.origin.y - bounds.origin.y));
            }
    return CGRectIntersection(damage, whole);
}

NSString* ApplicationHostBridge::hostRunLoopMode() {
    if (_application->life() == UIApplicationLife::Suspended)
        return HostSuspendedRunLoopMode;
    return _application->isTrackingTouches() ? UITrackingRunLoopMode : NSDefaultRunLoopMode;
}

bool ApplicationHostBridge::hostShouldClose() { return _application->life() == UIApplicationLife::Terminated; }

void ApplicationHostBridge::hostDrawWindow(CGContextRef context, CGSize) {
    CATransaction::flush();
    Ref<NSArray> windows = _application->windows();
    for (NSObject* object : *windows) {
        auto* window = static_cast<UIWindow*>(object);
        if (window->isHidden())
            continue;
        const CGRect frame = window->frame();
        CGContextSaveGState(context);
        CGContextTranslateCTM(context, frame.origin.x, frame.origin.y);
        window->layer()->renderPresentationInContext(context);
        CGContextRestoreGState(context);
    }
    if (_showsStatusBar)
        vorn_host::drawStatusBar(context, _application);
    // Drawing itself may touch layers (a display, a presentation copy): that is shown already.
    _drawnChangeCount = vorn_quartz::layerChangeCount();
}
