#pragma once
// A text well that shows a colour: a square swatch at its right end, or the colour filling the
// whole well, over a light checker when the colour is translucent.
#include "styled-text/Color/HVColor.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTextWell.h"

class YJIColorAttributeInspectorWell : public YJIInspectorTextWell {
    VORN_DECLARE_CLASS(YJIColorAttributeInspectorWell)
public:
    YJIColorAttributeInspectorWell() : YJIColorAttributeInspectorWell(CGRectZero) {}
    explicit YJIColorAttributeInspectorWell(CGRect frame);

    HVColor* color() const { return _color; }
    // A different colour redraws.
    void setColor(HVColor* color);
    bool singleSwatch() const { return _singleSwatch; }
    void setSingleSwatch(bool singleSwatch);
    // Where the colour shows.
    CGRect swatchRect() const;

    void drawInteriorFillWithRect(CGRect rect) override;

private:
    Ref<HVColor> _color;
    bool _singleSwatch = false;
};
