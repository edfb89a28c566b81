/*
 * Computes where a sheet's container rests and moves it there at each layout. Form sheets also
 * listen for keyboard frame changes, which trigger an animated layout that asks the keyboard for a
 * frame clear of it.
 */
#include "platform/UIKit/UIDimmingView.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIKeyboard.h"

VORN_DEFINE_CLASS(UIDimmingView, UIView)

UIDimmingView::UIDimmingView(CGRect frame, UIModalPresentationStyle style)
    : UIView(frame), _style(style), _container(make<UISheetContainerView>(sheetFrame(frame.size))) {
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setDimmed(true);
    addSubview(_container.get());
    if (style == UIModalPresentationFormSheet) {
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this,
            [this](NSNotification*) {
                // Marking the layout stale first makes layoutIfNeeded do its work inside the
                // animation, so the container's move is animated.
                setNeedsLayout();
                UIView::animateWithDuration_animations(UIKeyboard::AnimationDuration, [this] { layoutIfNeeded(); });
            },
            UIKeyboardWillChangeFrameNotification, nullptr);
    }
}

// The observer block captures the view by bare pointer, so its registration must not outlive the
// view.
UIDimmingView::~UIDimmingView() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

CGRect UIDimmingView::sheetFrame(CGSize bounds) const {
    if (_style == UIModalPresentationFormSheet) {
        const CGSize size = UIViewController::FormSheetSize;
        return CGRectMake(std::floor((bounds.width - size.width) / 2), std::floor((bounds.height - size.height) / 2),
                          size.width, size.height);
    }
    // With no application yet, the status bar counts as shown.
    const UIApplication* application = UIApplication::existingApplication();
    const CGFloat top = application && application->isStatusBarHidden() ? 0 : UIDeviceProfile::shared().statusBarHeight();
    const CGFloat width = std::min(bounds.width, UIDeviceProfile::shared().screenSize().width);
    // In a 1024 by 768 window with the bar shown, the sheet starts at x = (1024 - 768) / 2 = 128,
    // y = 20, and is 768 by 748.
    return CGRectMake(std::floor((bounds.width - width) / 2), top, width, std::max<CGFloat>(bounds.height - top, 0));
}

void UIDimmingView::setDimmed(bool dimmed) {
    setBackgroundColor(dimmed ? UIColor::colorWithWhite_alpha(0, 0.4).get() : UIColor::clearColor().get());
}

void UIDimmingView::layoutSubviews() {
    CGRect frame = sheetFrame(bounds().size);
    if (_style == UIModalPresentationFormSheet)
        frame = UIKeyboard::shared().frameAvoiding(frame, this);
    _container->setFrame(frame);
}
