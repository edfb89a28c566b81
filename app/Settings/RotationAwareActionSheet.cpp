/*
 * Keeps an action sheet in its view through turns of the tablet by dismissing it and showing it
 * again at each orientation notice. Showing remembers the view and starts the observing; the
 * destructor ends it. One flag pairs each start with one stop, so showing again adds no second
 * observer.
 */
#include "app/Settings/RotationAwareActionSheet.h"

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIToolbar.h"

VORN_DEFINE_CLASS(RotationAwareActionSheet, UIActionSheet)

RotationAwareActionSheet::~RotationAwareActionSheet() { stopObservingOrientationNotifications(); }

void RotationAwareActionSheet::showInView(UIView* view) {
    _nonRetainedParentView = view;
    UIActionSheet::showInView(view);
    startObservingOrientationNotifications();
}

void RotationAwareActionSheet::startObservingOrientationNotifications() {
    UIDevice* device = UIDevice::currentDevice();
    if (_observingOrientationNotifications || device->userInterfaceIdiom() != UIUserInterfaceIdiomPad)
        return;
    // The handler captures a bare pointer, so it must be removed before the sheet is gone.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { deviceOrientationDidChange(notification); },
        UIDeviceOrientationDidChangeNotification, nullptr);
    device->beginGeneratingDeviceOrientationNotifications();
    _observingOrientationNotifications = true;
}

void RotationAwareActionSheet::stopObservingOrientationNotifications() {
    if (!_observingOrientationNotifications)
        return;
    NSNotificationCenter::defaultCenter()->removeObserver_name_object(this, UIDeviceOrientationDidChangeNotification,
                                                                      nullptr);
    UIDevice::currentDevice()->endGeneratingDeviceOrientationNotifications();
    _observingOrientationNotifications = false;
}

void RotationAwareActionSheet::deviceOrientationDidChange(NSNotification*) {
    if (UIDevice::currentDevice()->orientation() == UIDeviceOrientationUnknown)
        return;
    // The sheet lets go of itself once dismissed; it must live on to show again.
    Ref<RotationAwareActionSheet> hold = this;
    UIActionSheetDelegate* savedDelegate = delegate();
    // The delegate stays off through both calls, or it would take the cancel index for the user's
    // choice.
    setDelegate(nullptr);
    dismissWithClickedButtonIndex_animated(cancelButtonIndex(), false);
    // Observing is already on here, so this only shows the sheet.
    showInView(_nonRetainedParentView);
    setDelegate(savedDelegate);
}
