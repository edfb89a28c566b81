#pragma once
// The attribution footer that search results may show: the service's logo at its own size,
// 4 points below the top and 10 points from the right edge.
#include "platform/UIKit/UIImageView.h"

class PoweredByGoogleLogoFooterView : public UIView {
    VORN_DECLARE_CLASS(PoweredByGoogleLogoFooterView)
public:
    static constexpr CGFloat TopInset = 4;
    static constexpr CGFloat RightInset = 10;

    PoweredByGoogleLogoFooterView() : PoweredByGoogleLogoFooterView(CGRectZero) {}
    explicit PoweredByGoogleLogoFooterView(CGRect frame);

    UIImageView* poweredByGoogleLogoImageView() const { return _poweredByGoogleLogoImageView.get(); }
    // The image's size plus 20 by 8; 20 by 8 without an image.
    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;

private:
    Ref<UIImageView> _poweredByGoogleLogoImageView;
};
