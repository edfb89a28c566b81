/*
 * Shows an image through the view's layer: the image constructor and any setter that changes a
 * value run showImage, which hands the layer the bitmap with its scale and stretchable centre.
 */
#include "platform/UIKit/UIImageView.h"

VORN_DEFINE_CLASS(UIImageView, UIView)

UIImageView::UIImageView(CGRect frame) : UIView(frame) {
    setUserInteractionEnabled(false);
}

UIImageView::UIImageView(UIImage* image, UIImage* highlightedImage)
    : UIImageView(CGRectMake(0, 0, image ? image->size().width : 0, image ? image->size().height : 0)) {
    _image = image;
    _highlightedImage = highlightedImage;
    showImage();
}

void UIImageView::setImage(UIImage* image) {
    if (_image == image)
        return;
    _image = image;
    showImage();
}

void UIImageView::setHighlightedImage(UIImage* image) {
    if (_highlightedImage == image)
        return;
    _highlightedImage = image;
    showImage();
}

void UIImageView::setHighlighted(bool highlighted) {
    if (_highlighted == highlighted)
        return;
    _highlighted = highlighted;
    showImage();
}

void UIImageView::showImage() {
    // While highlighted without a highlighted image, the normal one stays in view.
    UIImage* shown = _highlighted && _highlightedImage ? _highlightedImage.get() : _image.get();
    CALayer* layer = this->layer();
    layer->setContents(shown ? shown->CGImage() : nullptr);
    // With no image only the contents are cleared; scale and centre keep their old values until
    // another image replaces them.
    if (!shown)
        return;
    layer->setContentsScale(shown->scale());
    layer->setContentsCenter(shown->stretchedUnitRect());
}

CGSize UIImageView::sizeThatFits(CGSize) {
    return _image ? _image->size() : CGSizeZero;
}
