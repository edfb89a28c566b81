#pragma once
// A view that shows an image (or its highlighted image while highlighted) as its layer's
// contents, placed by the content mode and stretched between the image's caps. It draws
// nothing itself and takes no touches unless told to.
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIView.h"

class UIImageView : public UIView {
    VORN_DECLARE_CLASS(UIImageView)
public:
    UIImageView() : UIImageView(CGRectZero) {}
    explicit UIImageView(CGRect frame);
    // Framed at the image's size.
    explicit UIImageView(UIImage* image, UIImage* highlightedImage = nullptr);

    UIImage* image() const { return _image.get(); }
    void setImage(UIImage* image);
    UIImage* highlightedImage() const { return _highlightedImage.get(); }
    void setHighlightedImage(UIImage* image);
    bool isHighlighted() const { return _highlighted; }
    void setHighlighted(bool highlighted);

    // The image's size.
    CGSize sizeThatFits(CGSize size) override;

private:
    void showImage();

    Ref<UIImage> _image;
    Ref<UIImage> _highlightedImage;
    bool _highlighted = false;
};
