#include "platform/UIKitHost/ApplicationHostBridge.h"

#include "platform/QuartzCore/CADisplayLink.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIWindow.h"

void ApplicationHostBridge::hostDidReceiveEvent(const HostEvent& event) {
    switch (event.type) {
    case HostEventType::Touch:
        _application->handleTouch(event.touchID, event.phase, event.location, event.timestamp);
        break;
    case HostEventType::BecomeActive: _application->becomeActive(); break;
    case HostEventType::ResignActive: _application->resignActive(); break;
    case HostEventType::EnterBackground: _application->enterBackground(); break;
    case HostEventType::EnterForeground: _application->enterForeground(); break;
    case HostEventType::MemoryWarning: _application->receiveMemoryWarning(); break;
    case HostEventType::Rotate:
        UIDevice::currentDevice()->setOrientation(static_cast<UIDeviceOrientation>(
            UIInterfaceOrientationIsLandscape(event.orientation)
                // The device's landscape sides are named the other way round.
                ? (event.orientation == UIInterfaceOrientationLandscapeLeft ? UIDeviceOrientationLandscapeRight
                                                                            : UIDeviceOrientationLandscapeLeft)
                : static_cast<UIDeviceOrientation>(event.orientation)));
        _application->rotateToInterfaceOrientation(event.orientation);
        break;
    case HostEventType::Key:
    case HostEventType::Text:
        // Keys and text reach the first responder once text entry exists.
        break;
    }
}

bool ApplicationHostBridge::hostWillDrawFrame(NSTimeInterval timestamp) {
    // What the frame's links move (a scroll view decelerating) shows in this frame, laid out.
    CADisplayLink::fireLinks(timestamp, hostRunLoopMode());
    _application->layoutWindowsIfNeeded();
    CATransaction::flush();
    const bool animating = CALayer::hasAnimations() || CADisplayLink::hasActiveLinks();
    CALayer::tickAnimations(timestamp);
    return animating;
}

NSString* ApplicationHostBridge::hostRunLoopMode() {
    return _application->isTrackingTouches() ? UITrackingRunLoopMode : NSDefaultRunLoopMode;
}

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
}
