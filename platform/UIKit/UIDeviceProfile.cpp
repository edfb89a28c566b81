/*
 * Holds one process-wide set of scale, idiom and version, and derives window sizes from the fixed
 * portrait screen.
 */
#include "platform/UIKit/UIDeviceProfile.h"

UIDeviceProfile& UIDeviceProfile::shared() {
    static UIDeviceProfile profile;
    return profile;
}

UIDeviceProfile::UIDeviceProfile() { reset(); }

void UIDeviceProfile::reset() {
    _scale = 1;
    _idiom = UIUserInterfaceIdiomPad;
    _systemVersion = NS("6.1");
}

bool UIDeviceProfile::setScale(CGFloat scale) {
    if (scale != 1 && scale != 2)
        return false;
    _scale = scale;
    return true;
}

// A null version leaves the current one in place.
void UIDeviceProfile::setSystemVersion(NSString* version) {
    if (version)
        _systemVersion = NSString::stringWithString(version);
}

CGSize UIDeviceProfile::windowSize(UIInterfaceOrientation orientation) const {
    CGSize screen = screenSize();
    return UIInterfaceOrientationIsLandscape(orientation) ? CGSize{screen.height, screen.width} : screen;
}

// Landscape at scale 2: 768 by 1024 turns to 1024 by 768 points, then 2048 by 1536 pixels.
CGSize UIDeviceProfile::pixelSize(UIInterfaceOrientation orientation) const {
    CGSize points = windowSize(orientation);
    return {points.width * _scale, points.height * _scale};
}
