#pragma once
// A zooming scroll view whose zoomed view is a scaling view (the one its delegate answers for
// zooming): when a zoom ends, the stretched view is redrawn at its new scale and the zoom scale
// counts from 1 again. Zoom limits come from the allowed range of effective scales, the scale
// that fits the canvas to the screen, and, for an untiled view, its backing store's size.
// Content smaller than the view is kept centred by the content insets.
#include <cmath>

#include "foundation/DataStructures/TQExtent.h"
#include "platform/UIKit/UIScrollView.h"

class YJIScalingView;

class YJIScalingScrollView : public UIScrollView {
    VORN_DECLARE_CLASS(YJIScalingScrollView)
public:
    // The largest backing store of an untiled view: width times height times 4 bytes times the
    // square of the scale.
    static constexpr double MaximumUntiledBytes = 16777216;

    explicit YJIScalingScrollView(CGRect frame = CGRectZero);

    // The scale at which the canvas fits the full-screen content area; 0 or not a number when
    // there is no such area or the canvas is empty.
    CGFloat fullScreenScaleForCanvasSize(CGSize canvasSize) const;
    void adjustScaleTo_canvasSize(CGFloat scale, CGSize canvasSize);
    void adjustContentInsetAnimated(bool animated);
    void layoutSubviews() override;

    TQExtent allowedEffectiveScaleExtent() const { return _allowedEffectiveScaleExtent; }
    void setAllowedEffectiveScaleExtent(TQExtent extent) { _allowedEffectiveScaleExtent = extent; }
    bool centerContent() const { return _centerContent; }
    void setCenterContent(bool center) { _centerContent = center; }
    UIEdgeInsets extraEdgeInsets() const { return _extraEdgeInsets; }
    void setExtraEdgeInsets(UIEdgeInsets insets) { _extraEdgeInsets = insets; }

    YJIScalingView* scalingView();

private:
    TQExtent _allowedEffectiveScaleExtent{1, 8};
    bool _centerContent = true;
    UIEdgeInsets _extraEdgeInsets{};
};

// Whether a full-screen scale can be used: a positive, finite number.
inline bool YJIIsUsableFullScreenScale(CGFloat scale) { return scale > 0 && std::isfinite(scale); }
