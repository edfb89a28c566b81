#pragma once
// Connects a host to the application: the host's input and changes of situation become the
// application's touches and state changes, each display frame runs the layer animations, and
// drawing the window renders the application's visible windows as they show at that moment.
// The system's services (ApplicationSystem) run at each frame too; while the application is
// suspended, nothing else of it does.
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKitHost/ApplicationSystem.h"
#include "platform/UIKitHost/HostDelegate.h"

class UIApplication;

class ApplicationHostBridge : public HostDelegate {
public:
    explicit ApplicationHostBridge(UIApplication* application) : _application(application), _system(application) {}

    ApplicationSystem& system() { return _system; }
    // The status bar is drawn over the top of the windows (as the application runs on the
    // desktop); pictures of windows alone leave it out.
    void setShowsStatusBar(bool shows) { _showsStatusBar = shows; }

    void hostDidReceiveEvent(const HostEvent& event) override;
    void hostDrawWindow(CGContextRef context, CGSize windowSize) override;
    bool hostWillDrawFrame(NSTimeInterval timestamp) override;
    // What the layers logged as changed, in the shown windows, and the status bar when its text
    // changed; the whole window while anything moves, or after it moved, or when windows were
    // shown, hidden or placed anew.
    CGRect hostTakeDamage(CGSize windowSize) override;
    bool hostHasChanges() override;
    NSString* hostRunLoopMode() override;
    std::string hostWindowTitle() override { return _system.windowTitle(); }
    bool hostShouldClose() override;

private:
    struct ShownWindow {
        Ref<CALayer> layer;
        CGRect frame;
        bool operator==(const ShownWindow& other) const {
            return layer == other.layer && CGRectEqualToRect(frame, other.frame);
        }
    };
    // The visible windows, back to front, as they are drawn.
    std::vector<ShownWindow> shownWindows() const;
    bool isMoving() const;
    // Launches and activates the application, as the user's choice of a URL or a notification does.
    void launch(NSString* url, NSString* sourceApplication, NSInteger notificationIndex);

    UIApplication* _application;
    ApplicationSystem _system;
    bool _showsStatusBar = false;
    // The layers' change count when the window was last drawn.
    uint64_t _drawnChangeCount = 0;
    // What the last damage taken found: whether anything moved, the windows, the status bar.
    bool _wasMoving = false;
    std::vector<ShownWindow> _damagedWindows;
    std::string _drawnStatusBar;
};
