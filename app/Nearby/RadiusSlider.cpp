/*
 * Converts between track position and metres with two straight lines that meet at 0.5, and moves
 * the value images inwards.
 */
#include "app/Nearby/RadiusSlider.h"

VORN_DEFINE_CLASS(RadiusSlider, UISlider)

float RadiusSlider::metersFromSliderValue(float value) {
    // Computed in double and rounded once at the end. 0.25 gives 200 + 0.5 * 800 = 600.
    const double v = value;
    if (v <= 0.5)
        return static_cast<float>(MinimumMeters + v * 2 * (MiddleMeters - MinimumMeters));
    return static_cast<float>(MiddleMeters + (v - 0.5) * 2 * (MaximumMeters - MiddleMeters));
}

float RadiusSlider::sliderValueFromMeters(float meters) {
    const double m = meters;
    if (m <= MiddleMeters)
        return static_cast<float>((m - MinimumMeters) / (MiddleMeters - MinimumMeters) * 0.5);
    // For example 5500 gives 4500 / 18000 + 0.5 = 0.75.
    return static_cast<float>((m - MiddleMeters) / (2 * (MaximumMeters - MiddleMeters)) + 0.5);
}

CGRect RadiusSlider::minimumValueImageRectForBounds(CGRect bounds) {
    if (!minimumValueImage())
        return CGRectZero;
    return CGRectOffset(UISlider::minimumValueImageRectForBounds(bounds), ValueImageInset, 0);
}

CGRect RadiusSlider::maximumValueImageRectForBounds(CGRect bounds) {
    if (!minimumValueImage())
        return CGRectZero;
    return CGRectOffset(UISlider::maximumValueImageRectForBounds(bounds), -ValueImageInset, 0);
}
