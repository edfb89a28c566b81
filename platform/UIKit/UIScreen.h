#pragma once
// The device's screen: its size in points (portrait), the part left below the status bar, and
// the pixels per point, as the device profile says.
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSObject.h"

class UIScreen : public NSObject {
    VORN_DECLARE_CLASS(UIScreen)
public:
    static UIScreen* mainScreen();

    CGRect bounds() const;
    // The screen less the status bar.
    CGRect applicationFrame() const;
    CGFloat scale() const;
};
