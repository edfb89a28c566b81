#pragma once
// The band an outline table keeps pinned at the top of what it shows: the top of the table's
// background image, drawn again whenever the image changes, so rows scroll beneath a band that
// looks like the background they leave.
#include "app/Controllers/OutlineSubview.h"
#include "platform/UIKit/UIImageView.h"

class OutlineHeaderView : public UIImageView, public OutlineSubview {
    VORN_DECLARE_CLASS(OutlineHeaderView)
public:
    using UIImageView::UIImageView;

    UIImage* backgroundImage() const { return _backgroundImage; }
    // A different image redraws the band: as wide as the image, as high as the view.
    void setBackgroundImage(UIImage* image);

    bool shouldFloatAboveOutlineHeaderView() override { return false; }

private:
    Ref<UIImage> _backgroundImage;
};
