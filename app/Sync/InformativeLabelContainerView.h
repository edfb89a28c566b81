#pragma once
// A plain view holding one informative label (view tag 500), kept inside the bounds less the
// label edge insets of the idiom. The sync set-up screens place these above and below sections.
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIGeometry.h"
#include "platform/UIKit/UIView.h"

class InformativeLabelContainerView : public UIView {
    VORN_DECLARE_CLASS(InformativeLabelContainerView)
public:
    static constexpr NSInteger LabelTag = 500;

    using UIView::UIView;

    // Tablet 500; phone 460 in landscape, 300 in portrait.
    static CGFloat preferredViewWidthForOrientation(UIInterfaceOrientation orientation);
    static CGFloat preferredViewWidth() { return preferredViewWidthForOrientation(UIInterfaceOrientationPortrait); }
    // Tablet (10, 60, 10, 60); phone (3, 15, 3, 15).
    static UIEdgeInsets labelEdgeInsets();

    void layoutSubviews() override;
};
