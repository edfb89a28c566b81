#include "app/Controllers/OutlineHeaderView.h"

#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIScreen.h"

VORN_DEFINE_CLASS(OutlineHeaderView, UIImageView)

void OutlineHeaderView::setBackgroundImage(UIImage* image) {
    if (_backgroundImage.get() == image)
        return;
    _backgroundImage = image;
    if (!image) {
        setImage(nullptr);
        return;
    }
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(image->size().width, frame().size.height), false,
                                           UIScreen::mainScreen()->scale());
    image->drawAtPoint(CGPointZero);
    Ref<UIImage> band = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    setImage(band);
}
