/*
 * Draws into temporary image contexts and hands back what was drawn, either a stack of images or a
 * view's layer. Both functions follow the same order: begin the context, draw and take the image
 * only if that succeeded, then end the context in either case. A failed begin therefore gives
 * null.
 */
#include "app/UIKit-Extensions/UIImage+VornExtensions.h"

#include <algorithm>
#include <cmath>

#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-toolkit/Drawing/YJIGraphics.h"

Ref<UIImage> UIImage_VornExtensions::imageByCompositingImages_imageSize(NSArray* images, CGSize size) {
    // Written as a negated comparison so that a NaN side also counts as no size. One bad side
    // discards both.
    if (!(size.width > 0) || !(size.height > 0)) {
        size = CGSizeZero;
        if (images)
            for (NSObject* object : *images)
                if (auto* image = cast<UIImage>(object)) {
                    size.width = std::max(size.width, image->size().width);
                    size.height = std::max(size.height, image->size().height);
                }
    }
    Ref<UIImage> composite;
    if (YJIGraphicsBeginImageContext(size)) {
        if (images)
            for (NSObject* object : *images)
                if (auto* image = cast<UIImage>(object)) {
                    const CGSize own = image->size();
                    // Rounded down to whole points: an image 10 wide on a canvas 25 wide goes to x
                    // = 7, not 7.5.
                    image->drawAtPoint(CGPointMake(std::floor(size.width / 2 - own.width / 2),
                                                   std::floor(size.height / 2 - own.height / 2)));
                }
        composite = UIGraphicsGetImageFromCurrentImageContext();
    }
    YJIGraphicsEndImageContext();
    return composite;
}

Ref<UIImage> UIImage_VornExtensions::imageByCompositingImages(NSArray* images) {
    // Neither side is positive, so the size is worked out from the images.
    return imageByCompositingImages_imageSize(images, CGSizeMake(-1, -1));
}

Ref<UIImage> ImageSnapshotOfView(UIView* view) {
    if (!view)
        return nullptr;
    // Windows are on the main screen.
    const CGFloat scale = view->window() ? UIScreen::mainScreen()->scale() : 1;
    Ref<UIImage> image;
    if (YJIGraphicsBeginImageContextAtScale(view->bounds().size, scale)) {
        view->layer()->renderInContext(UIGraphicsGetCurrentContext());
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    YJIGraphicsEndImageContext();
    return image;
}
