#pragma once
// A bitmap image with the scale it was made for (pixels per point): its size is in points.
// Named images come from the main bundle's resources, the variant for the screen's scale first
// ("name@2x.png" at scale 2), and are kept once loaded; a missing name answers null. An image
// with cap insets stretches only the part between its caps when drawn larger.
#include <mutex>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/NSData.h"
#include "platform/QuartzCore/StretchedImage.h"
#include "platform/UIKit/UIGeometry.h"

// The platform's numbers.
enum UIImageOrientation : NSInteger {
    UIImageOrientationUp = 0,
    UIImageOrientationDown = 1,
    UIImageOrientationLeft = 2,
    UIImageOrientationRight = 3,
};

class UIImage : public NSObject {
    VORN_DECLARE_CLASS(UIImage)
public:
    UIImage(Ref<::CGImage> image, CGFloat scale, UIImageOrientation orientation = UIImageOrientationUp);

    static Ref<UIImage> imageNamed(NSString* name);
    // Forgets the named images loaded so far (a memory warning, or a test that changes scale).
    static void purgeNamedImages();
    static Ref<UIImage> imageWithContentsOfFile(NSString* path);
    static Ref<UIImage> imageWithData(NSData* data) { return imageWithData_scale(data, 1); }
    static Ref<UIImage> imageWithData_scale(NSData* data, CGFloat scale);
    static Ref<UIImage> imageWithCGImage(CGImageRef image) { return imageWithCGImage_scale_orientation(image, 1, UIImageOrientationUp); }
    static Ref<UIImage> imageWithCGImage_scale_orientation(CGImageRef image, CGFloat scale, UIImageOrientation orientation);

    CGImageRef CGImage() const { return _image.get(); }
    CGSize size() const;
    CGFloat scale() const { return _scale; }
    UIImageOrientation imageOrientation() const { return _orientation; }
    UIEdgeInsets capInsets() const { return _capInsets; }
    NSInteger leftCapWidth() const { return static_cast<NSInteger>(_capInsets.left); }
    NSInteger topCapHeight() const { return static_cast<NSInteger>(_capInsets.top); }
    // The part between the caps in unit coordinates of the image, as a layer's contentsCenter
    // takes it; caps larger than the image are cut to it.
    CGRect stretchedUnitRect() const;

    // A copy that stretches the one column after the left cap and the one row after the top cap
    // (a zero cap stretches the whole width or height).
    Ref<UIImage> stretchableImageWithLeftCapWidth_topCapHeight(NSInteger leftCapWidth, NSInteger topCapHeight) const;
    Ref<UIImage> resizableImageWithCapInsets(UIEdgeInsets insets) const;

    // Into the current graphics context, upright in its flipped space, turned as the image's
    // orientation says.
    void drawAtPoint(CGPoint point) const;
    void drawAtPoint_blendMode_alpha(CGPoint point, CGBlendMode mode, CGFloat alpha) const;
    void drawInRect(CGRect rect) const;
    void drawInRect_blendMode_alpha(CGRect rect, CGBlendMode mode, CGFloat alpha) const;

private:
    // The stretched centre in unit coordinates of the stored pixels, before they are turned.
    CGRect storedStretchedUnitRect() const;
    // Cut once, at the first draw that stretches, and drawn from then on.
    const vorn_ca::StretchedImage& stretchedParts() const;

    Ref<::CGImage> _image;
    CGFloat _scale;
    UIImageOrientation _orientation;
    UIEdgeInsets _capInsets;
    mutable std::once_flag _cutOnce;
    mutable vorn_ca::StretchedImage _cut;
};

// Encoded forms; null for no image. The JPEG quality runs from 0 (smallest) to 1 (best).
Ref<NSData> UIImagePNGRepresentation(UIImage* image);
Ref<NSData> UIImageJPEGRepresentation(UIImage* image, CGFloat compressionQuality);
