/*
 * Animates changes to the layer's geometry and shadow, and draws its bitmap and shadow into a
 * context. The two jobs share no state beyond the layer's own properties, and drawing leaves the
 * context's graphics state as it was.
 */
#include "ui-library/iPad/YJIDocumentPreviewImageLayer.h"

#include "platform/CoreGraphics/CGContext.h"
#include "platform/QuartzCore/CAAnimation.h"
#include "platform/QuartzCore/CAMediaTimingFunction.h"

VORN_DEFINE_CLASS(YJIDocumentPreviewImageLayer, CALayer)

id YJIDocumentPreviewImageLayer::actionForKey(NSString* key) {
    for (NSString* animated : {NS("bounds"), NS("position"), NS("shadowPath"), NS("shadowOpacity")}) {
        if (!key || !key->isEqualToString(animated))
            continue;
        Ref<CABasicAnimation> animation = CABasicAnimation::animationWithKeyPath(key);
        // With no toValue set, the animation runs from this value to the one the layer holds
        // afterwards.
        animation->fromValue = valueForKey(key);
        animation->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
        animation->fillMode = kCAFillModeBoth;
        return animation;
    }
    return CALayer::actionForKey(key);
}

void YJIDocumentPreviewImageLayer::renderInContext(CGContextRef context) {
    if (!contents())
        return;
    CGContextSaveGState(context);
    if (shadowColor())
        CGContextSetShadowWithColor(context, shadowOffset(), shadowRadius(), shadowColor());
    CGContextSetInterpolationQuality(context, kCGInterpolationLow);
    CGRect rect = bounds();
    // Flips y within the rect, because Core Graphics draws images bottom up: with y 0 and height
    // 10, 0 lands on 10 and 10 on 0.
    CGContextTranslateCTM(context, 0, rect.origin.y * 2 + rect.size.height);
    CGContextScaleCTM(context, 1, -1);
    CGContextDrawImage(context, rect, contents());
    CGContextRestoreGState(context);
}
