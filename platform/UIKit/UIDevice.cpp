/*
 * Reports the device's kind from the shared profile and announces turns while orientation
 * reporting is on.
 */
#include "platform/UIKit/UIDevice.h"

#include "platform/Foundation/NSNotificationCenter.h"

VORN_DEFINE_CLASS(UIDevice, NSObject)

UIDevice* UIDevice::currentDevice() {
    static Ref<UIDevice> device = make<UIDevice>();
    return device.get();
}

NSString* UIDevice::model() const {
    return userInterfaceIdiom() == UIUserInterfaceIdiomPad ? NS("iPad") : NS("iPhone");
}

void UIDevice::setOrientation(UIDeviceOrientation orientation) {
    if (orientation == _orientation)
        return;
    // Stored even while reporting is off, so the next begin finds the way the device is held now.
    _orientation = orientation;
    if (_generating > 0)
        NSNotificationCenter::defaultCenter()->postNotificationName_object(UIDeviceOrientationDidChangeNotification, this);
}
