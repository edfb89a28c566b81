/*
 * Loads bitmap images from data, files or resource names, draws them and encodes them. Loading
 * narrows step by step: a name becomes a path, the path's ending gives the scale, and the data is
 * decoded to one bitmap. Sizes and caps are in points of the image as shown, while the bitmap
 * keeps its stored pixels, so drawing turns the context and carries the caps back into stored
 * coordinates. An image with caps is cut once, at the first draw that needs it, and that cut is
 * kept with the image.
 */
#include "platform/UIKit/UIImage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/ImageIO/CGImageDestination.h"
#include "platform/ImageIO/CGImageSource.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(UIImage, NSObject)

namespace {

// Each thread has its own map, so a purge empties only the calling thread's, and two threads can
// hold different objects for one name.
std::map<std::u16string, Ref<UIImage>>& namedImages() {
    thread_local std::map<std::u16string, Ref<UIImage>> images;
    return images;
}

Ref<NSData> encode(UIImage* image, NSString* type, NSDictionary* properties) {
    if (!image || !image->CGImage())
        return nullptr;
    auto data = NSMutableData::data();
    Ref<CGImageDestination> destination = CGImageDestinationCreateWithData(data.get(), type, 1, nullptr);
    CGImageDestinationAddImage(destination.get(), image->CGImage(), properties);
    if (!CGImageDestinationFinalize(destination.get()))
        return nullptr;
    return data;
}

}  // namespace

// A scale of zero or less becomes 1, because size() and the drawing code divide by it.
UIImage::UIImage(Ref<::CGImage> image, CGFloat scale, UIImageOrientation orientation)
    : _image(std::move(image)), _scale(scale > 0 ? scale : 1), _orientation(orientation) {}

Ref<UIImage> UIImage::imageWithCGImage_scale_orientation(CGImageRef image, CGFloat scale, UIImageOrientation orientation) {
    return image ? make<UIImage>(image, scale, orientation) : nullptr;
}

Ref<UIImage> UIImage::imageWithData_scale(NSData* data, CGFloat scale) {
    if (!data)
        return nullptr;
    Ref<CGImageSource> source = CGImageSourceCreateWithData(data, nullptr);
    Ref<::CGImage> image = source ? CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr) : nullptr;
    return image ? make<UIImage>(image, scale) : nullptr;
}

Ref<UIImage> UIImage::imageWithContentsOfFile(NSString* path) {
    Ref<NSData> data = path ? NSData::dataWithContentsOfFile(path) : nullptr;
    if (!data)
        return nullptr;
    // "name@2x.png" holds the picture for scale 2.
    const std::string file = path->UTF8String();
    const size_t dot = file.rfind('.');
    // Without a dot, rfind gives npos and substr keeps the whole path. The length test below must
    // come first, since size() - 3 would wrap around for a shorter stem.
    const std::string stem = file.substr(0, dot);
    const bool doubled = stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0;
    return imageWithData_scale(data.get(), doubled ? 2 : 1);
}

Ref<UIImage> UIImage::imageNamed(NSString* name) {
    if (!name || name->length() == 0)
        return nullptr;
    auto& cache = namedImages();
    // The key is the name as asked for, so "dot" and "dot.png" get separate entries. It does not
    // carry the screen's scale, so after a scale change the old variant comes back until the cache
    // is purged.
    const std::u16string key(name->characters());
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    Ref<NSString> extension = pathExtension(name);
    Ref<NSString> stem = stringByDeletingPathExtension(name);
    if (extension->length() == 0)
        extension = NS("png");
    NSBundle* bundle = NSBundle::mainBundle();
    Ref<NSString> path;
    if (UIDeviceProfile::shared().scale() >= 2)
        path = bundle->pathForResource_ofType(stem->stringByAppendingString(NS("@2x")).get(), extension.get());
    if (!path)
        path = bundle->pathForResource_ofType(stem.get(), extension.get());
    // On a screen below scale 2, a picture that exists only as "@2x" is still found here; its file
    // name makes it scale 2, so it keeps its size in points.
    if (!path)
        path = bundle->pathForResource_ofType(stem->stringByAppendingString(NS("@2x")).get(), extension.get());
    Ref<UIImage> image = imageWithContentsOfFile(path.get());
    // Misses are not kept: a name that failed is searched for again at the next call.
    if (image)
        cache[key] = image;
    return image;
}

void UIImage::purgeNamedImages() {
    namedImages().clear();
}

CGSize UIImage::size() const {
    CGSize pixels = CGSizeMake(static_cast<CGFloat>(CGImageGetWidth(_image.get())),
                               static_cast<CGFloat>(CGImageGetHeight(_image.get())));
    // Left and right are quarter turns: 3 by 1 stored pixels at scale 1 show as 1 by 3 points.
    if (_orientation == UIImageOrientationLeft || _orientation == UIImageOrientationRight)
        std::swap(pixels.width, pixels.height);
    return CGSizeMake(pixels.width / _scale, pixels.height / _scale);
}

Ref<UIImage> UIImage::resizableImageWithCapInsets(UIEdgeInsets insets) const {
    // The new object shares the bitmap but has its own once flag, so a cut made for other caps is
    // never reused.
    auto copy = make<UIImage>(_image, _scale, _orientation);
    copy->_capInsets = insets;
    return copy;
}

Ref<UIImage> UIImage::stretchableImageWithLeftCapWidth_topCapHeight(NSInteger leftCapWidth, NSInteger topCapHeight) const {
    const CGSize size = this->size();
    UIEdgeInsets insets;
    // The far cap takes what is left after one point: width 3 with a left cap of 1 gives a right
    // cap of 1. A left cap of 5 gives 0 on the right, and at scale 1 stretchedUnitRect then cuts
    // the 5 down to 2.
    if (leftCapWidth > 0) {
        insets.left = leftCapWidth;
        insets.right = std::max<CGFloat>(0, size.width - leftCapWidth - 1);
    }
    if (topCapHeight > 0) {
        insets.top = topCapHeight;
        insets.bottom = std::max<CGFloat>(0, size.height - topCapHeight - 1);
    }
    return resizableImageWithCapInsets(insets);
}

CGRect UIImage::stretchedUnitRect() const {
    const CGSize size = this->size();
    if (size.width <= 0 || size.height <= 0)
        return CGRectMake(0, 0, 1, 1);
    // Caps that leave no pixel between them shrink together until one pixel does.
    const CGFloat pixel = 1 / (_scale > 0 ? _scale : 1);
    auto fit = [&](CGFloat first, CGFloat second, CGFloat length) {
        first = std::max<CGFloat>(0, first);
        second = std::max<CGFloat>(0, second);
        const CGFloat room = std::max<CGFloat>(0, length - pixel);
        // At scale 2 a pixel is 0.5 points: caps of 30 and 30 on a length of 3 have room 2.5, so
        // the first becomes floor(1.25 / 0.5) * 0.5 = 1, the second 1.5, and 0.5 stays between
        // them. Rounding down puts the first cut on a pixel edge.
        if (first + second > room) {
            first = std::floor(first * room / (first + second) / pixel) * pixel;
            second = room - first;
        }
        return std::pair{first, second};
    };
    const auto [left, right] = fit(_capInsets.left, _capInsets.right, size.width);
    const auto [top, bottom] = fit(_capInsets.top, _capInsets.bottom, size.height);
    return CGRectMake(left / size.width, top / size.height, (size.width - left - right) / size.width,
                      (size.height - top - bottom) / size.height);
}

CGRect UIImage::storedStretchedUnitRect() const {
    const CGRect shown = stretchedUnitRect();
    const CGFloat x = shown.origin.x, y = shown.origin.y, w = shown.size.width, h = shown.size.height;
    // These cases undo the turns made in drawInRect_blendMode_alpha, so the two must change
    // together. Turned left, the shown top is the stored right end: a top cap of 1 on a shown
    // height of 4 gives y 0.25 and h 0.75, which becomes stored x 0 and width 0.75.
    switch (_orientation) {
        case UIImageOrientationDown: return CGRectMake(1 - x - w, 1 - y - h, w, h);
        case UIImageOrientationLeft: return CGRectMake(1 - y - h, x, h, w);
        case UIImageOrientationRight: return CGRectMake(y, 1 - x - w, h, w);
        default: return shown;
    }
}

const vorn_ca::StretchedImage& UIImage::stretchedParts() const {
    // If two threads draw the image at once, one cuts and the other waits. The cut stays valid
    // because the caps are set only before a copy is handed out.
    std::call_once(_cutOnce, [this] { _cut = vorn_ca::cutAroundCentre(_image.get(), storedStretchedUnitRect()); });
    return _cut;
}

void UIImage::drawInRect_blendMode_alpha(CGRect rect, CGBlendMode mode, CGFloat alpha) const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context || !_image)
        return;
    // Saving here and restoring at the end keeps the shift, turn, blend mode and alpha out of the
    // caller's later drawing.
    CGContextSaveGState(context);
    CGContextTranslateCTM(context, rect.origin.x, rect.origin.y);
    CGContextSetBlendMode(context, mode);
    CGContextSetAlpha(context, alpha);
    // The stored pixels are drawn into `stored`, then turned onto the rectangle they show in.
    const CGFloat width = rect.size.width, height = rect.size.height;
    CGSize stored = rect.size;
    // For left, a stored point (x, y) lands at (y, height - x), so the stored left end shows at
    // the bottom; for right it lands at (width - y, x), so that end shows at the top.
    switch (_orientation) {
        case UIImageOrientationDown: CGContextConcatCTM(context, CGAffineTransformMake(-1, 0, 0, -1, width, height)); break;
        case UIImageOrientationLeft:
            CGContextConcatCTM(context, CGAffineTransformMake(0, -1, 1, 0, 0, height));
            stored = CGSizeMake(height, width);
            break;
        case UIImageOrientationRight:
            CGContextConcatCTM(context, CGAffineTransformMake(0, 1, -1, 0, width, 0));
            stored = CGSizeMake(height, width);
            break;
        default: break;
    }
    const CGSize pixels = CGSizeMake(static_cast<CGFloat>(CGImageGetWidth(_image.get())) / _scale,
                                     static_cast<CGFloat>(CGImageGetHeight(_image.get())) / _scale);
    const CGRect place = CGRectMake(0, 0, stored.width, stored.height);
    // At its natural size, or with no caps, the image has nothing to stretch apart, so the cut is
    // skipped.
    if (CGSizeEqualToSize(stored, pixels) || CGRectEqualToRect(stretchedUnitRect(), CGRectMake(0, 0, 1, 1)))
        vorn_ca::drawUpright(context, place, _image.get());
    else
        vorn_ca::drawStretched(context, place, stretchedParts(), pixels);
    CGContextRestoreGState(context);
}

void UIImage::drawInRect(CGRect rect) const {
    drawInRect_blendMode_alpha(rect, kCGBlendModeNormal, 1);
}

void UIImage::drawAtPoint_blendMode_alpha(CGPoint point, CGBlendMode mode, CGFloat alpha) const {
    const CGSize size = this->size();
    drawInRect_blendMode_alpha(CGRectMake(point.x, point.y, size.width, size.height), mode, alpha);
}

void UIImage::drawAtPoint(CGPoint point) const {
    drawAtPoint_blendMode_alpha(point, kCGBlendModeNormal, 1);
}

Ref<NSData> UIImagePNGRepresentation(UIImage* image) {
    return encode(image, NS("public.png"), nullptr);
}

Ref<NSData> UIImageJPEGRepresentation(UIImage* image, CGFloat compressionQuality) {
    Ref<NSDictionary> properties = NSDictionary::dictionaryWithObject_forKey(
        NSNumber::numberWithDouble(std::clamp<CGFloat>(compressionQuality, 0, 1)).get(),
        kCGImageDestinationLossyCompressionQuality);
    return encode(image, NS("public.jpeg"), properties.get());
}
