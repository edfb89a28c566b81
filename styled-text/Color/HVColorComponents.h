#pragma once
// Colour components as plain records and the conversions between them, usable without any colour
// object (the colour pickers call them directly). Components are single-precision floats,
// nominally from 0 to 1; hue is a fraction of the colour circle, not degrees.
#include <cmath>

struct HVLinearRGBA {
    float r;
    float g;
    float b;
    float a;
};

struct RKHSV {
    float h;
    float s;
    float v;
    float a;
};

// Below 0 gives 0, above 1 gives 1, and anything else its absolute value: negative zero becomes
// zero and a not-a-number stays one.
inline float HVColorClampComponent(float value) {
    if (value < 0)
        return 0;
    if (value > 1)
        return 1;
    return std::fabs(value);
}

// The white value of a colour: 0.3 red, 0.59 green and 0.11 blue, summed in double precision.
float HVColorLuma(float r, float g, float b);

// Alpha passes through both. A colour whose red equals its maximum (pure red among them) has hue
// 1, not 0; a not-a-number among the components gives hue 0.
RKHSV RKRGBToHSV(HVLinearRGBA rgba);
HVLinearRGBA RKHSVToRGB(RKHSV hsva);
