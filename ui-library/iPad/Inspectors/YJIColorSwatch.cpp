#include "ui-library/iPad/Inspectors/YJIColorSwatch.h"

#include "platform/UIKit/UIGraphics.h"
#include "ui-library/iPad/Inspectors/YJIInspectorWellDrawing.h"
#include "ui-toolkit/Drawing/HVImage.h"

VORN_DEFINE_CLASS(YJIColorSwatch, UIButton)

YJIColorSwatch::YJIColorSwatch(CGRect frame) : UIButton(frame) {
    setOpaque(false);
    setClearsContextBeforeDrawing(true);
    setShowsTouchWhenHighlighted(true);
}

YJIColorSwatch::YJIColorSwatch(HVColor* color) : YJIColorSwatch(CGRectZero) {
    _color = color;
}

Ref<YJIColorSwatch> YJIColorSwatch::navigateToColorPickerSwatch() {
    Ref<YJIColorSwatch> swatch = make<YJIColorSwatch>();
    swatch->setShowNavigationArrow(true);
    return swatch;
}

void YJIColorSwatch::setShowNavigationArrow(bool show) {
    if (show == _showNavigationArrow)
        return;
    _showNavigationArrow = show;
    setNeedsDisplay();
}

void YJIColorSwatch::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    YJIDrawInspectorWell(context, bounds(), YJIInspectorWellCornerTypeSmallRadius, true, true,
                         [&](CGRect rect) { drawSwatchInRect(context, rect); });
}

void YJIColorSwatch::drawSwatchInRect(CGContextRef context, CGRect rect) {
    if (_color) {
        // The checkerboard goes down first so that the translucent fill blends over it.
        // Interpolation is off to keep its squares sharp when scaled, and the saved state keeps
        // that setting from reaching later drawing.
        if (_color->alphaComponent() < 1) {
            if (Ref<UIImage> checker = UIImage::imageNamed(NS("YJIColorSwatchTranslucentBackground.png"))) {
                CGContextSaveGState(context);
                CGContextSetInterpolationQuality(context, kCGInterpolationNone);
                checker->drawInRect(rect);
                CGContextRestoreGState(context);
            }
        }
        CGContextSetFillColorWithColor(context, _color->platformColor()->CGColor());
        CGContextFillRect(context, rect);
    } else {
        NSString* name = _showNavigationArrow ? NS("YJIColorPickerSwatch.png") : NS("YJIColorSwatchNone.png");
        if (Ref<UIImage> image = UIImage::imageNamed(name))
            image->drawInRect(rect);
    }
    if (isSelected() && !_showNavigationArrow) {
        // Upright in the flipped context.
        CGContextSaveGState(context);
        // Mirrors the rect onto itself: with a top of 2 and a height of 40 the shift is 44, so y
        // becomes 44 - y and the edges 2 and 42 change places.
        CGContextTranslateCTM(context, 0, CGRectGetMinY(rect) * 2 + rect.size.height);
        CGContextScaleCTM(context, 1, -1);
        HVDrawImageCenteredInRect(context, UIImage::imageNamed(NS("YJIColorInspectorSelected.png")), rect);
        CGContextRestoreGState(context);
    }
    if (_showNavigationArrow) {
        CGRect arrowRect = rect;
        // A rect of 100 by 46 at x 0 passes, as 100 is more than 50, and centres the arrow in x 68
        // to 100; a nearly square one centres it in the whole rect.
        if (rect.size.width > rect.size.height + 4) {
            arrowRect.origin.x = CGRectGetMaxX(rect) - ArrowEndWidth;
            arrowRect.size.width = ArrowEndWidth;
        }
        HVDrawImageCenteredInRect(context, UIImage::imageNamed(NS("YJIColorSwatchNavigationArrow.png")), arrowRect);
    }
}
