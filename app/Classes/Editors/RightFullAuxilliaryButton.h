#pragma once
// The small companion button at the right end of a labeled value button's row, or a table
// cell's accessory view: a grey gradient shape whose right corners are rounded by default. As
// an accessory view it lights up only while a touch on it is tracked, not when its row is
// selected.
#include <cstdint>

#include "platform/CoreGraphics/CGGradient.h"
#include "platform/UIKit/UIButton.h"

class RightFullAuxilliaryButton : public UIButton {
    VORN_DECLARE_CLASS(RightFullAuxilliaryButton)
public:
    // The two right corners.
    static constexpr uint32_t DefaultCornerMask = 10;

    explicit RightFullAuxilliaryButton(CGRect frame = CGRectZero);

    static CGFloat cornerRadius() { return 10; }
    static CGGradientRef backgroundGradient();
    static CGGradientRef highlightedBackgroundGradient();

    uint32_t cornerMask() const { return _cornerMask; }
    // Redraws only when the mask changes.
    void setCornerMask(uint32_t mask);
    bool isTableCellAccessoryView() const { return _isTableCellAccessoryView; }
    bool isTrackingTouch() const { return _isTrackingTouch; }

    void didMoveToSuperview() override;
    void setHighlighted(bool highlighted) override;
    void drawRect(CGRect rect) override;
    void drawButtonBackgroundInClipRect_highlighted(CGRect rect, bool highlighted);

    // Its own control-event actions.
    void touchDown();
    void touchUp();

private:
    uint32_t _cornerMask = DefaultCornerMask;
    bool _isTableCellAccessoryView = false;
    bool _isTrackingTouch = false;
};
