#pragma once
// The device the system runs as: a tablet screen of 768 by 1024 points with a 20-point status
// bar, drawn at scale 1 or 2, and the system version the code branches on. One profile for the
// process, which tests change and reset.
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSString.h"

enum UIUserInterfaceIdiom : NSInteger {
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

// The platform's numbers: the landscape sides are named after where the home button is not.
enum UIInterfaceOrientation : NSInteger {
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

inline bool UIInterfaceOrientationIsLandscape(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
}

class UIDeviceProfile {
public:
    static UIDeviceProfile& shared();
    // Back to the defaults: scale 1, the pad idiom, version "6.1".
    void reset();

    CGSize screenSize() const { return {768, 1024}; }
    CGFloat statusBarHeight() const { return 20; }
    CGFloat scale() const { return _scale; }
    // 1 or 2; other values are refused.
    bool setScale(CGFloat scale);
    UIUserInterfaceIdiom idiom() const { return _idiom; }
    void setIdiom(UIUserInterfaceIdiom idiom) { _idiom = idiom; }
    NSString* systemVersion() const { return _systemVersion.get(); }
    void setSystemVersion(NSString* version);

    // The window in points for an orientation: the screen, turned for landscape.
    CGSize windowSize(UIInterfaceOrientation orientation) const;
    // The same in pixels at the profile's scale.
    CGSize pixelSize(UIInterfaceOrientation orientation) const;

private:
    UIDeviceProfile();
    CGFloat _scale = 1;
    UIUserInterfaceIdiom _idiom = UIUserInterfaceIdiomPad;
    Ref<NSString> _systemVersion;
};
