#pragma once
// Images laid over one another, and a picture of a view.
#include "platform/Foundation/NSArray.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIView.h"

struct UIImage_VornExtensions {
    // The images centred over one another in list order (later ones on top), on a transparent
    // image of the size at the screen's scale; a size without a positive width or height takes
    // the widest width and the tallest height among the images. Null when there is nothing to
    // draw on (no images and no size).
    static Ref<UIImage> imageByCompositingImages_imageSize(NSArray* images, CGSize size);
    static Ref<UIImage> imageByCompositingImages(NSArray* images);
};

// The view's layer rendered into an image of its bounds' size, not opaque, at the scale of the
// screen its window is on (1 when it is in no window).
Ref<UIImage> ImageSnapshotOfView(UIView* view);
