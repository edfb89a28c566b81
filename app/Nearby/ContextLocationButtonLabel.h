#pragma once
// The title of a place type button: its lines in a small bold font, centred and stacked upwards
// from the button's bottom edge, blue while highlighted, grey otherwise (fainter when disabled),
// over a light shadow.
#include "platform/UIKit/UILabel.h"

class ContextLocationButtonLabel : public UILabel {
    VORN_DECLARE_CLASS(ContextLocationButtonLabel)
public:
    static constexpr CGFloat FontSize = 11;
    // Lines overlap by this much of their height, and the last stands this far above the bottom.
    static constexpr CGFloat LineOverlap = 4;
    static constexpr CGFloat BottomInset = 8;

    ContextLocationButtonLabel() : ContextLocationButtonLabel(CGRectZero) {}
    explicit ContextLocationButtonLabel(CGRect frame);

    void drawTextInRect(CGRect rect) override;
    static Ref<UIColor> textColorForState(bool highlighted, bool enabled);
};
