#pragma once
// Plain images of a size and colour, for views whose geometry follows their images' sizes.
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"

namespace vorn_test {

inline Ref<UIImage> solidImage(CGSize size, UIColor* colour) {
    UIGraphicsBeginImageContextWithOptions(size, false, 0);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), colour->CGColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, size.width, size.height));
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

}  // namespace vorn_test
