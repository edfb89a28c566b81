#pragma once
// What whoever reports a colour answers (a picker, a swatch): the colour, and whether more
// changes follow because the user is still dragging.
class HVColor;

class YJIColorValue {
public:
    virtual ~YJIColorValue() = default;
    // Null for no colour.
    virtual HVColor* color() const = 0;
    virtual bool isContinuousColorChange() const = 0;
};
