/*
 * Draws one shared image: a mutex guards the reference, and drawing holds its own, so a concurrent
 * set cannot release the image midway.
 */
#include "app/Classes/VornToolbar.h"

VORN_DEFINE_CLASS(VornToolbar, UIToolbar)

Ref<UIImage> VornToolbar::backgroundImage() const {
    std::lock_guard<std::mutex> hold(_backgroundImageMutex);
    return _backgroundImage;
}

void VornToolbar::setBackgroundImage(UIImage* image) {
    std::lock_guard<std::mutex> hold(_backgroundImageMutex);
    _backgroundImage = image;
}

void VornToolbar::drawRect(CGRect) {
    if (Ref<UIImage> image = backgroundImage())
        image->drawInRect(bounds());
}
