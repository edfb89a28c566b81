#include "styled-text/Color/HVColorComponents.h"

#include <algorithm>

float HVColorLuma(float r, float g, float b) {
    return static_cast<float>((double(r) * 0.3 + double(g) * 0.59) + double(b) * 0.11);
}

RKHSV RKRGBToHSV(HVLinearRGBA rgba) {
    constexpr float oneSixth = 1.0f / 6.0f;
    constexpr float oneThird = 1.0f / 3.0f;
    constexpr float twoThirds = 2.0f / 3.0f;
    const float max = std::max({rgba.r, rgba.g, rgba.b});
    const float min = std::min({rgba.r, rgba.g, rgba.b});
    const float saturation = max == 0 ? 0 : 1 - min / max;
    float hue = 0;
    if (max != min) {
        if (rgba.r == max)
            hue = ((rgba.g - rgba.b) * oneSixth) / (max - min) + 1;
        else if (rgba.g == max)
            hue = ((rgba.b - rgba.r) * oneSixth) / (max - min) + oneThird;
        else if (rgba.b == max)
            hue = ((rgba.r - rgba.g) * oneSixth) / (max - min) + twoThirds;
        if (hue < 0)
            hue += 1;
        else if (hue > 1)
            hue -= 1;
    }
    // Finite components always land in 0...1 here. A not-a-number (a colour read from another
    // program's file) leaves the hue undefined, or matches no component as the maximum: such a
    // colour has no hue to speak of, and answers 0 rather than stopping the program.
    if (!(hue >= 0 && hue <= 1))
        hue = 0;
    return RKHSV{hue, saturation, max, rgba.a};
}

HVLinearRGBA RKHSVToRGB(RKHSV hsva) {
    const float x = hsva.h >= 1 || std::isnan(hsva.h) ? 0 : hsva.h * 6;
    const float whole = std::floor(x);
    const float f = x - whole;
    const float v = hsva.v;
    const float p = v * (1 - hsva.s);
    const float q = v * (1 - hsva.s * f);
    const float t = v * (1 - hsva.s * (1 - f));
    // Only a hue outside 0...1 puts the sector outside 0...5; it takes the last case, without
    // converting an out-of-range float to an integer.
    const int sector = whole >= 0 && whole < 6 ? static_cast<int>(whole) : 5;
    switch (sector) {
    case 0:
        return HVLinearRGBA{v, t, p, hsva.a};
    case 1:
        return HVLinearRGBA{q, v, p, hsva.a};
    case 2:
        return HVLinearRGBA{p, v, t, hsva.a};
    case 3:
        return HVLinearRGBA{p, q, v, hsva.a};
    case 4:
        return HVLinearRGBA{t, p, v, hsva.a};
    default:
        return HVLinearRGBA{v, p, q, hsva.a};
    }
}
