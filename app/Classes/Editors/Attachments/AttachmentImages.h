#pragma once
// Images of attachments: any image scaled to fit a largest side and drawn upright whatever its
// orientation, and the preview, attached and list-sized images of a model attachment.
#include "platform/UIKit/UIImage.h"

class TQMAttachment;

// The image at most maxSize on its larger side (in pixels of the source), keeping its aspect
// ratio, drawn upright at the screen's scale: the eight orientations each rotate or mirror, and
// the four sideways ones swap width and height. Null for no image, an image without pixels, or
// an orientation code outside 0...7.
Ref<UIImage> ScaledImageWithMaxDimension(UIImage* image, CGFloat maxSize);

struct TQMAttachment_Images {
    static constexpr CGFloat ScaledImageSide = 30;
    // The image of the attachment's "previewPNGData", or null.
    static Ref<UIImage> previewImage(TQMAttachment* attachment);
    // The image of the attachment's single file, or null.
    static Ref<UIImage> attachedImage(TQMAttachment* attachment);
    // The preview, else the attached image, drawn into 30 x 30 points; null without either.
    static Ref<UIImage> scaledImage(TQMAttachment* attachment);
};
