/*
 * Answers from the shared device profile at each call, so the one screen object stores no sizes
 * itself.
 */
#include "platform/UIKit/UIScreen.h"

#include "platform/UIKit/UIDeviceProfile.h"

VORN_DEFINE_CLASS(UIScreen, NSObject)

UIScreen* UIScreen::mainScreen() {
    static Ref<UIScreen> screen = make<UIScreen>();
    return screen.get();
}

CGRect UIScreen::bounds() const {
    const CGSize size = UIDeviceProfile::shared().screenSize();
    return CGRectMake(0, 0, size.width, size.height);
}

CGRect UIScreen::applicationFrame() const {
    const CGFloat bar = UIDeviceProfile::shared().statusBarHeight();
    CGRect frame = bounds();
    // The bottom edge stays put: on a 480-point-high screen a 20-point bar gives y 20 and height
    // 460.
    frame.origin.y += bar;
    frame.size.height -= bar;
    return frame;
}

CGFloat UIScreen::scale() const {
    return UIDeviceProfile::shared().scale();
}
