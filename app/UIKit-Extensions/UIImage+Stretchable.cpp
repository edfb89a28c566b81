/*
 * Guards image lookup and layer set-up against a missing image: the first function passes the null
 * on, and the second leaves the view as it was.
 */
#include "app/UIKit-Extensions/UIImage+Stretchable.h"

#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIView.h"

Ref<UIImage> StretchableImageNamed(NSString* name, NSInteger leftCapWidth, NSInteger topCapHeight) {
    Ref<UIImage> image = UIImage::imageNamed(name);
    return image ? image->stretchableImageWithLeftCapWidth_topCapHeight(leftCapWidth, topCapHeight) : nullptr;
}

void SetStretchedLayerContents(UIView* view, UIImage* image) {
    if (!image)
        return;
    view->layer()->setContents(image->CGImage());
    // A CGImage carries no scale, so the layer has to be told it separately.
    view->layer()->setContentsScale(image->scale());
    view->setContentMode(UIViewContentModeScaleToFill);
}
