// Drawing a layer tree into a context: background, contents, sublayers and border in the
// layer's geometry, grouped for opacity, shadow and mask.
#include <algorithm>
#include <cmath>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/QuartzCore/StretchedImage.h"

namespace {

// Finds where an image of the given size lands in the bounds. A gravity that matches none of the
// cases fills the bounds, stretching the image if need be.
CGRect gravityRect(NSString* gravity, CGRect bounds, CGSize image) {
    auto centred = [&](CGSize size) {
        return CGRectMake(CGRectGetMidX(bounds) - size.width / 2, CGRectGetMidY(bounds) - size.height / 2, size.width,
                          size.height);
    };
    // Unscaled gravities place the image by where along each side it sits (y runs down).
    static const struct {
        NSString* gravity;
        CGFloat x, y;
    } placements[] = {
        {kCAGravityCenter, 0.5, 0.5}, {kCAGravityTop, 0.5, 0},      {kCAGravityBottom, 0.5, 1},
        {kCAGravityLeft, 0, 0.5},     {kCAGravityRight, 1, 0.5},    {kCAGravityTopLeft, 0, 0},
        {kCAGravityTopRight, 1, 0},   {kCAGravityBottomLeft, 0, 1}, {kCAGravityBottomRight, 1, 1},
    };
    // The fraction shares out the free space: an image 40 wide in bounds 100 wide starts at 0, 30
    // or 60 for 0, 0.5 and 1. For an image 140 wide the space is negative, so 0.5 starts it at -20
    // and it overhangs both sides evenly.
    for (const auto& placement : placements)
        if (gravity->isEqualToString(placement.gravity))
            return CGRectMake(bounds.origin.x + (bounds.size.width - image.width) * placement.x,
                              bounds.origin.y + (bounds.size.height - image.height) * placement.y, image.width,
                              image.height);
    const bool fill = gravity->isEqualToString(kCAGravityResizeAspectFill);
    // An image without width or height would divide by zero below, so it takes the whole bounds
    // instead.
    if ((fill || gravity->isEqualToString(kCAGravityResizeAspect)) && image.width > 0 && image.height > 0) {
        const CGFloat sx = bounds.size.width / image.width, sy = bounds.size.height / image.height;
        // For a 200 by 200 image in bounds of 100 by 50 the ratios are 0.5 and 0.25. Fitting takes
        // 0.25 and gives 50 by 50; filling takes 0.5 and gives 100 by 100, overhanging 25 above
        // and below.
        const CGFloat scale = fill ? std::max(sx, sy) : std::min(sx, sy);
        return centred(CGSizeMake(image.width * scale, image.height * scale));
    }
    return bounds;
}

}  // namespace

// Keeps no state of its own. render draws a layer and calls itself for sublayers and masks, while
// extent measures the same tree to size the groups. Both must place layers alike, or a group would
// cut off part of what is drawn into it.
struct LayerRenderer {
    // Placed: in the superlayer's space; otherwise in the layer's own. As shown: with what the
    // layers' animations show at the media time instead of their model values.
    static void render(CALayer* model, CGContextRef c, bool placed = true, bool asShown = false) {
        // Layout and display run on the model before the copy is made, so that the copy carries
        // fresh geometry and contents.
        model->layoutIfNeeded();
        model->displayIfNeeded();
        // Only layers with animations pay for a copy. The reference keeps that copy alive while
        // the plain pointer below is in use.
        Ref<CALayer> presentation = asShown && !model->_animations.empty() ? model->presentationLayer() : nullptr;
        CALayer* layer = presentation ? presentation.get() : model;
        // Leaves out the whole subtree, and returns before the graphics state is saved, so there
        // is nothing to restore.
        if (layer->_hidden || layer->_opacity <= 0)
            return;
        const CGRect bounds = layer->_bounds;
        CGContextSaveGState(c);
        if (placed) {
            // Points pass through these steps from last to first: bounds origin, anchor,
            // transform, position. The anchor thus lands on the position and the transform turns
            // about it. Bounds of 20 by 10 with anchor 0.5, 0.5 at position 50, 50 have their
            // corner at 40, 45.
            CGContextTranslateCTM(c, layer->_position.x, layer->_position.y);
            CGContextConcatCTM(c, layer->_transform);
            CGContextTranslateCTM(c, -layer->_anchorPoint.x * bounds.size.width,
                                  -layer->_anchorPoint.y * bounds.size.height);
        }
        // Done for an unplaced layer too, so its bounds origin falls on the context's origin. An
        // origin of 0, 30 shifts everything inside up by 30.
        CGContextTranslateCTM(c, -bounds.origin.x, -bounds.origin.y);

        const bool shadowed = layer->_shadowOpacity > 0;
        if (shadowed) {
            Ref<CGColor> base = layer->_shadowColor ? Ref<CGColor>(layer->_shadowColor)
                                                    : CGColorCreate(CGColorSpaceCreateDeviceRGB().get(),
                                                                    std::array<CGFloat, 4>{0, 0, 0, 1}.data());
            // The two opacities multiply: a colour of alpha 0.5 with a shadow opacity of 0.5 gives
            // 0.25.
            Ref<CGColor> color = CGColorCreateCopyWithAlpha(base.get(), CGColorGetAlpha(base.get()) * layer->_shadowOpacity);
            // Shadows are offset in device space, whose y runs up.
            CGContextSetShadowWithColor(c, CGSizeMake(layer->_shadowOffset.width, -layer->_shadowOffset.height),
                                        layer->_shadowRadius, color.get());
        }
        if (layer->_opacity < 1)
            CGContextSetAlpha(c, layer->_opacity);
        // Alpha and shadow are set before the group begins and so act once on its finished
        // picture. Without a group, overlapping sublayers would show through each other and each
        // would cast its own shadow.
        const bool grouped = shadowed || layer->_opacity < 1;
        if (layer->_mask)
            clipToMask(model, c);
        if (grouped)
            CGContextBeginTransparencyLayerWithRect(c, extent(model, layer, asShown), nullptr);

        Ref<CGPath> outline = CGPathCreateWithRoundedRect(bounds, layer->_cornerRadius, nullptr);
        if (layer->_backgroundColor) {
            CGContextAddPath(c, outline.get());
            CGContextSetFillColorWithColor(c, layer->_backgroundColor.get());
            CGContextFillPath(c);
        }
        // This inner state confines the bounds clip to contents and sublayers; it is restored
        // before the border is drawn on top of them.
        CGContextSaveGState(c);
        if (layer->_masksToBounds) {
            CGContextAddPath(c, outline.get());
            CGContextClip(c);
        }
        if (layer->_contents)
            drawContents(layer, c);
        std::vector<CALayer*> order;
        // Sublayers come from the model because a presentation copy has none.
        for (auto& sublayer : model->_sublayers)
            order.push_back(sublayer.get());
        // The sort must be stable: sublayers with equal zPosition keep their order in the list,
        // later ones on top.
        std::stable_sort(order.begin(), order.end(), [](CALayer* a, CALayer* b) { return a->_zPosition < b->_zPosition; });
        for (CALayer* sublayer : order)
            render(sublayer, c, true, asShown);
        CGContextRestoreGState(c);

        if (layer->_borderWidth > 0 && layer->_borderColor) {
            // A stroke lies half on each side of its path, so the path moves in by half the width.
            // A border 4 wide runs 2 inside the edge and covers 0 to 4; a corner radius of 10
            // becomes 8, which keeps the outer edge at 10.
            const CGFloat inset = layer->_borderWidth / 2;
            Ref<CGPath> border = CGPathCreateWithRoundedRect(CGRectInset(bounds, inset, inset), layer->_cornerRadius - inset, nullptr);
            CGContextAddPath(c, border.get());
            CGContextSetLineWidth(c, layer->_borderWidth);
            CGContextSetStrokeColorWithColor(c, layer->_borderColor.get());
            CGContextStrokePath(c);
        }
        if (grouped)
            CGContextEndTransparencyLayer(c);
        CGContextRestoreGState(c);
    }

    // Where the layer, its sublayers and their shadows can draw, in the layer's own space: the
    // group that a faded or shadowed layer draws into needs no more room than that, where a
    // group as large as the window would cost all of the window's pixels for each such layer.
    static CGRect extent(CALayer* model, CALayer* layer, bool asShown) {
        CGRect area = layer->_bounds;
        if (layer->_contents) {
            CGImageRef image = layer->_contents.get();
            const CGFloat scale = layer->_contentsScale > 0 ? layer->_contentsScale : 1;
            const CGSize size = CGSizeMake(static_cast<CGFloat>(CGImageGetWidth(image)) / scale,
                                           static_cast<CGFloat>(CGImageGetHeight(image)) / scale);
            // Contents can reach beyond the bounds, with an unscaled gravity or an aspect fill.
            // They are counted even when the layer clips to its bounds, which only makes the area
            // larger than needed.
            area = CGRectUnion(area, gravityRect(layer->_contentsGravity.get(), layer->_bounds, size));
        }
        // A bounds clip or a mask drawn in the bounds keeps sublayers from showing outside them,
        // so the walk can be left out.
        if (!layer->_masksToBounds && !layer->_mask)
            for (auto& sublayer : model->_sublayers) {
                Ref<CALayer> presentation =
                    asShown && !sublayer->_animations.empty() ? sublayer->presentationLayer() : nullptr;
                CALayer* shown = presentation ? presentation.get() : sublayer.get();
                if (shown->_hidden || shown->_opacity <= 0)
                    continue;
                const CGRect inner = shown->_bounds;
                // Repeats render's placing in the same order: bounds origin and anchor, then
                // transform, then position. A change to one must be made in the other.
                CGRect placed = CGRectOffset(extent(sublayer.get(), shown, asShown),
                                             -inner.origin.x - shown->_anchorPoint.x * inner.size.width,
                                             -inner.origin.y - shown->_anchorPoint.y * inner.size.height);
                placed = CGRectApplyAffineTransform(placed, shown->_transform);
                area = CGRectUnion(area, CGRectOffset(placed, shown->_position.x, shown->_position.y));
            }
        // Comes last because the shadow is cast by the whole group, sublayers included.
        if (layer->_shadowOpacity > 0) {
            // Whichever way the offset points.
            const CGFloat blur = 3 * layer->_shadowRadius + 1;
            // Negative insets make the area grow. A radius of 4 gives a blur of 13, so an offset
            // of 2, -3 adds 15 on the left and right and 16 above and below.
            area = CGRectInset(area, -(blur + std::abs(layer->_shadowOffset.width)),
                               -(blur + std::abs(layer->_shadowOffset.height)));
        }
        return area;
    }

    static void drawContents(CALayer* layer, CGContextRef c) {
        CGImageRef image = layer->_contents.get();
        const CGFloat scale = layer->_contentsScale > 0 ? layer->_contentsScale : 1;
        const CGSize size = CGSizeMake(static_cast<CGFloat>(CGImageGetWidth(image)) / scale,
                                       static_cast<CGFloat>(CGImageGetHeight(image)) / scale);
        const CGRect rect = gravityRect(layer->_contentsGravity.get(), layer->_bounds, size);
        const CGRect centre = layer->_contentsCenter;
        // The full unit square as centre means that the image stretches as a whole, and an image
        // shown at its own size needs no stretching. Otherwise it is cut around the centre and its
        // parts are drawn to fill the rectangle.
        if (CGRectEqualToRect(centre, CGRectMake(0, 0, 1, 1)) || CGSizeEqualToSize(rect.size, size))
            vorn_ca::drawUpright(c, rect, image);
        else
            vorn_ca::drawStretched(c, rect, vorn_ca::cutAroundCentre(image, centre), size);
    }

    // The mask's alpha, drawn in this layer's bounds, limits what the layer shows.
    static void clipToMask(CALayer* layer, CGContextRef c) {
        const CGRect bounds = layer->_bounds;
        // At the device's resolution, so that the mask's edges stay sharp on a scaled context.
        const CGAffineTransform ctm = CGContextGetCTM(c);
        // The hypotenuse is the length that the context gives to a unit along x, so rotation does
        // not lower it. A scale of 1.5 rounds up to 2, and bounds 100.3 wide then take 201 pixels.
        const CGFloat scale = std::max<CGFloat>({layer->_contentsScale, 1, std::ceil(std::hypot(ctm.a, ctm.b))});
        const size_t width = static_cast<size_t>(std::ceil(bounds.size.width * scale));
        const size_t height = static_cast<size_t>(std::ceil(bounds.size.height * scale));
        if (width == 0 || height == 0)
            return;
        Ref<CGContext> bitmap = CGBitmapContextCreate(nullptr, width, height, 8, width * 4,
                                                      CGColorSpaceCreateDeviceRGB().get(), kCGImageAlphaPremultipliedLast);
        // A bitmap context's y runs up from the bottom. These steps turn it downwards, scale
        // points to pixels and put the bounds' corner at the top left.
        CGContextTranslateCTM(bitmap.get(), 0, static_cast<CGFloat>(height));
        CGContextScaleCTM(bitmap.get(), scale, -scale);
        CGContextTranslateCTM(bitmap.get(), -bounds.origin.x, -bounds.origin.y);
        // The mask is placed by its own position and transform within this layer, and is drawn
        // with its model values.
        render(layer->_mask.get(), bitmap.get());
        Ref<CGImage> mask = CGBitmapContextCreateImage(bitmap.get());
        // The clip outlives the flip, so the flip is undone by its inverse, not by a restore.
        const CGAffineTransform flip = CGAffineTransformMake(1, 0, 0, -1, 0, CGRectGetMinY(bounds) + CGRectGetMaxY(bounds));
        // Images are drawn with y running up, so the mask would come out upside down. With bounds
        // from 10 to 30 the flip maps y to 40 - y, which turns the picture over but keeps the
        // bounds in place.
        CGContextConcatCTM(c, flip);
        CGContextClipToMask(c, bounds, mask.get());
        CGContextConcatCTM(c, CGAffineTransformInvert(flip));
    }
};

// Measured from model values in the layer's own space; running animations are left out.
CGRect CALayer::drawnExtent() { return LayerRenderer::extent(this, this, false); }

// The layer's own position and transform are left out, so it draws at the context's origin, while
// its sublayers are placed as usual.
void CALayer::renderInContext(CGContextRef context) { LayerRenderer::render(this, context, false); }

void CALayer::renderPresentationInContext(CGContextRef context) { LayerRenderer::render(this, context, false, true); }
