#pragma once
// Connects a host to the application: the host's input and changes of situation become the
// application's touches and state changes, each display frame runs the layer animations, and
// drawing the window renders the application's visible windows as they show at that moment.
#include "platform/UIKitHost/HostDelegate.h"

class UIApplication;

class ApplicationHostBridge : public HostDelegate {
public:
    explicit ApplicationHostBridge(UIApplication* application) : _application(application) {}

    void hostDidReceiveEvent(const HostEvent& event) override;
    void hostDrawWindow(CGContextRef context, CGSize windowSize) override;
    bool hostWillDrawFrame(NSTimeInterval timestamp) override;
    NSString* hostRunLoopMode() override;

private:
    UIApplication* _application;
};
