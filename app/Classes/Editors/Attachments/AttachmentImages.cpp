/*
 * Turns image data into upright or list-sized pictures. ScaledImageWithMaxDimension first computes
 * a drawn size for the unturned pixels, then picks a transform for the orientation, and finally
 * draws the raw pixels through it into an output that may have swapped sides. The attachment
 * functions decode stored data instead: scaledImage tries the preview and falls back to the
 * attached file. Missing data or pixels give null before any drawing context is opened.
 */
#include "app/Classes/Editors/Attachments/AttachmentImages.h"

#include "model/TQMAttachment.h"
#include "model/TQMModelKeys.h"
#include "platform/CoreGraphics/CGAffineTransform.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGImage.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIScreen.h"

namespace {

// Where a point of the image drawn unturned at w x h lands in the upright picture (y down).
bool uprightTransform(NSInteger orientation, CGFloat w, CGFloat h, CGAffineTransform* transform) {
    // The matrix gives x' = a*x + c*y + tx and y' = b*x + d*y + ty. For code 2 with w = 3 and h =
    // 2, the corner (0, 0) lands at (0, 3) and (3, 0) lands at (0, 0), so the picture fills 2 x 3.
    // The translations push the turned picture back to non-negative coordinates.
    switch (orientation) {
    case 0:  // up
        *transform = CGAffineTransformMake(1, 0, 0, 1, 0, 0);
        return true;
    case 1:  // down: half a turn
        *transform = CGAffineTransformMake(-1, 0, 0, -1, w, h);
        return true;
    case 2:  // left: a quarter turn counterclockwise
        *transform = CGAffineTransformMake(0, -1, 1, 0, 0, w);
        return true;
    case 3:  // right: a quarter turn clockwise
        *transform = CGAffineTransformMake(0, 1, -1, 0, h, 0);
        return true;
    case 4:  // up, mirrored
        *transform = CGAffineTransformMake(-1, 0, 0, 1, w, 0);
        return true;
    case 5:  // down, mirrored
        *transform = CGAffineTransformMake(1, 0, 0, -1, 0, h);
        return true;
    case 6:  // left, mirrored
        *transform = CGAffineTransformMake(0, -1, -1, 0, h, w);
        return true;
    case 7:  // right, mirrored
        *transform = CGAffineTransformMake(0, 1, 1, 0, 0, 0);
        return true;
    default:
        return false;
    }
}

}  // namespace

Ref<UIImage> ScaledImageWithMaxDimension(UIImage* image, CGFloat maxSize) {
    CGImageRef cgImage = image ? image->CGImage() : nullptr;
    if (!cgImage)
        return nullptr;
    const CGFloat width = CGImageGetWidth(cgImage), height = CGImageGetHeight(cgImage);
    if (width <= 0 || height <= 0)
        return nullptr;
    CGSize drawn = {width, height};
    // Images already within the limit keep their size and are never enlarged. A 400 x 100 image
    // with maxSize 32 has ratio 4 and becomes 32 x 8; at 100 x 400 the ratio is 0.25 and it
    // becomes 8 x 32.
    if (width > maxSize || height > maxSize) {
        const CGFloat ratio = width / height;
        drawn = ratio > 1 ? CGSizeMake(maxSize, maxSize / ratio) : CGSizeMake(maxSize * ratio, maxSize);
    }
    CGAffineTransform transform;
    const NSInteger orientation = image->imageOrientation();
    // The transform takes the already scaled size, before any swap of sides, because its
    // translations must match the rectangle drawn below.
    if (!uprightTransform(orientation, drawn.width, drawn.height, &transform))
        return nullptr;
    const bool sideways = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    const CGSize output = sideways ? CGSizeMake(drawn.height, drawn.width) : drawn;

    UIGraphicsBeginImageContextWithOptions(output, false, UIScreen::mainScreen()->scale());
    CGContextConcatCTM(UIGraphicsGetCurrentContext(), transform);
    // Wrapping the bare CGImage drops the orientation of the source image. Drawing the source
    // itself would turn it a second time on top of the transform.
    UIImage::imageWithCGImage(cgImage)->drawInRect(CGRectMake(0, 0, drawn.width, drawn.height));
    Ref<UIImage> result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

Ref<UIImage> TQMAttachment_Images::previewImage(TQMAttachment* attachment) {
    auto* data = attachment ? cast<NSData>(attachment->valueForKey(TQMPreviewPNGDataKey).get()) : nullptr;
    return data ? UIImage::imageWithData(data) : nullptr;
}

Ref<UIImage> TQMAttachment_Images::attachedImage(TQMAttachment* attachment) {
    Ref<NSData> data = attachment ? attachment->flatFileContentsWithName_andDate(nullptr, nullptr) : nullptr;
    return data ? UIImage::imageWithData(data.get()) : nullptr;
}

Ref<UIImage> TQMAttachment_Images::scaledImage(TQMAttachment* attachment) {
    Ref<UIImage> image = previewImage(attachment);
    if (!image)
        image = attachedImage(attachment);
    if (!image)
        return nullptr;
    // The square target ignores the aspect ratio: a 60 x 30 image is drawn as 30 x 30.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(ScaledImageSide, ScaledImageSide), false,
                                           UIScreen::mainScreen()->scale());
    image->drawInRect(CGRectMake(0, 0, ScaledImageSide, ScaledImageSide));
    Ref<UIImage> result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}
