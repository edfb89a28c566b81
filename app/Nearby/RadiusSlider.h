#pragma once
// The slider of the alert radius: its value 0 to 1 stands for 200 m to 10 km, the first half
// for 200 m to 1 km and the second for 1 km to 10 km, so that the radii people use most take
// half the track.
#include "platform/UIKit/UISlider.h"

class RadiusSlider : public UISlider {
    VORN_DECLARE_CLASS(RadiusSlider)
public:
    static constexpr double MinimumMeters = 200;
    static constexpr double MiddleMeters = 1000;
    static constexpr double MaximumMeters = 10000;
    // How far the value images stand inside the slider's ends.
    static constexpr CGFloat ValueImageInset = 3;

    RadiusSlider() : RadiusSlider(CGRectZero) {}
    explicit RadiusSlider(CGRect frame) : UISlider(frame) {}

    static float metersFromSliderValue(float value);
    // The exact inverse of metersFromSliderValue.
    static float sliderValueFromMeters(float meters);

    // Empty without a minimum-value image.
    CGRect minimumValueImageRectForBounds(CGRect bounds) override;
    CGRect maximumValueImageRectForBounds(CGRect bounds) override;
};
