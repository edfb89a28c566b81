#pragma once
// A view's own drawing (its drawRect, not its subviews) into a bitmap at scale 1, in the flipped
// space views draw in, for tests that look at single pixels.
#include <memory>

#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIView.h"

namespace vorn_test {

inline std::unique_ptr<RGBABitmap> drawnBitmap(UIView* view) {
    const CGSize size = view->bounds().size;
    auto bitmap = std::make_unique<RGBABitmap>(size_t(size.width), size_t(size.height));
    CGContextTranslateCTM(bitmap->context(), 0, size.height);
    CGContextScaleCTM(bitmap->context(), 1, -1);
    UIGraphicsPushContext(bitmap->context());
    view->drawRect(view->bounds());
    UIGraphicsPopContext();
    return bitmap;
}

// Whether the pixel is clearly darker than white.
inline bool isInk(const RGBA& p) { return p.a > 0 && (p.r + p.g + p.b) < 3 * 200; }

}  // namespace vorn_test
