#pragma once
// A small button showing one colour; without a colour it stands for "no colour" or, with the
// navigation arrow, for opening the colour pane.
#include "platform/UIKit/UIButton.h"
#include "styled-text/Color/HVColor.h"
#include "ui-library/iPad/Inspectors/YJIColorValue.h"

class YJIColorSwatch : public UIButton, public YJIColorValue {
    VORN_DECLARE_CLASS(YJIColorSwatch)
public:
    static constexpr CGFloat Width = 45;
    static constexpr CGFloat Height = 46;
    // A rect this much wider than high has its navigation arrow in its right end.
    static constexpr CGFloat ArrowEndWidth = 32;

    YJIColorSwatch() : YJIColorSwatch(CGRectZero) {}
    explicit YJIColorSwatch(CGRect frame);
    explicit YJIColorSwatch(HVColor* color);

    static CGSize swatchSize() { return CGSizeMake(Width, Height); }
    static Ref<YJIColorSwatch> navigateToColorPickerSwatch();

    HVColor* color() const override { return _color; }
    bool isContinuousColorChange() const override { return false; }
    bool showNavigationArrow() const { return _showNavigationArrow; }
    void setShowNavigationArrow(bool show);

    CGSize sizeThatFits(CGSize) override { return swatchSize(); }
    void drawRect(CGRect rect) override;
    // The swatch's picture inside its well, in the given rect.
    void drawSwatchInRect(CGContextRef context, CGRect rect);

private:
    Ref<HVColor> _color;
    bool _showNavigationArrow = false;
};
