#pragma once
// The device the application runs on: its kind (pad or phone), its system version and the
// way it is held, as the device profile and the host report them.
#include "platform/Foundation/NSString.h"
#include "platform/UIKit/UIDeviceProfile.h"

inline constexpr NSString* UIDeviceOrientationDidChangeNotification = NS("UIDeviceOrientationDidChangeNotification");

// The platform's numbers: portrait ones match the interface's; the landscape ones are named
// after where the home button is, so they swap.
enum UIDeviceOrientation : NSInteger {
    UIDeviceOrientationUnknown = 0,
    UIDeviceOrientationPortrait = 1,
    UIDeviceOrientationPortraitUpsideDown = 2,
    UIDeviceOrientationLandscapeLeft = 3,
    UIDeviceOrientationLandscapeRight = 4,
    UIDeviceOrientationFaceUp = 5,
    UIDeviceOrientationFaceDown = 6,
};

class UIDevice : public NSObject {
    VORN_DECLARE_CLASS(UIDevice)
public:
    static UIDevice* currentDevice();

    UIUserInterfaceIdiom userInterfaceIdiom() const { return UIDeviceProfile::shared().idiom(); }
    NSString* systemVersion() const { return UIDeviceProfile::shared().systemVersion(); }
    // The kind of device by name, "iPad" or "iPhone" as the idiom says.
    NSString* model() const;
    bool isMultitaskingSupported() const { return true; }

    UIDeviceOrientation orientation() const { return _generating ? _orientation : UIDeviceOrientationUnknown; }
    // Orientation changes are reported (and the orientation known) between these.
    void beginGeneratingDeviceOrientationNotifications() { ++_generating; }
    void endGeneratingDeviceOrientationNotifications() { _generating = _generating > 0 ? _generating - 1 : 0; }
    bool isGeneratingDeviceOrientationNotifications() const { return _generating > 0; }
    // Set by the application when the host turns the device.
    void setOrientation(UIDeviceOrientation orientation);

private:
    UIDeviceOrientation _orientation = UIDeviceOrientationPortrait;
    int _generating = 0;
};
