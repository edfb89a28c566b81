/*
 * Helpers for trees of layers: finding and counting, describing them as text, removing animations,
 * ordering by depth, and drawing a tree into a context. Most walks go over a copied list of
 * sublayers, so the tree may change meanwhile. Drawing alternates between two functions: one skips
 * hidden layers, the other draws a layer and passes each sublayer back to the first. The log
 * functions build their whole text before writing it to standard error.
 */
#include "styled-text/Basic/CALayer+HVExtensions.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "platform/CoreGraphics/CGPath.h"
#include "platform/Foundation/CGGeometry.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/QuartzCore/CAShapeLayer.h"
#include "ui-toolkit/Drawing/HVRoundedRect.h"

// A layer without a superlayer is its own root; null gives null.
CALayer* rootLayer(CALayer* layer) {
    while (layer && layer->superlayer())
        layer = layer->superlayer();
    return layer;
}

bool isSublayerOfLayer(CALayer* layer, CALayer* other) {
    // The walk starts at the superlayer, so a layer does not count as a sublayer of itself. Deeper
    // descendants do count.
    for (CALayer* ancestor = layer ? layer->superlayer() : nullptr; ancestor; ancestor = ancestor->superlayer())
        if (ancestor == other)
            return true;
    return false;
}

namespace {

// A layer without a name matches nothing, and neither does a null name.
bool layerHasName(CALayer* layer, NSString* name) { return layer->name() && name && layer->name()->isEqualToString(name); }

// The sublayers as the layer holds them, for walks that may change the tree.
std::vector<Ref<CALayer>> sublayerList(CALayer* layer) {
    // The list holds references, so a sublayer taken out of the tree during a walk stays alive
    // until the walk ends.
    std::vector<Ref<CALayer>> list;
    Ref<NSArray> sublayers = layer->sublayers();
    for (NSUInteger i = 0; i < sublayers->count(); ++i)
        list.push_back(static_cast<CALayer*>(sublayers->objectAtIndex(i)));
    return list;
}

// Ascending zPosition; a stable sort, so equal depths compare as equal and keep their order.
std::vector<Ref<CALayer>> sublayersByZOrder(CALayer* layer) {
    // Sorts the copy; the layer's own order stays as it is.
    std::vector<Ref<CALayer>> list = sublayerList(layer);
    std::stable_sort(list.begin(), list.end(),
                     [](const Ref<CALayer>& a, const Ref<CALayer>& b) { return a->zPosition() < b->zPosition(); });
    return list;
}

}  // namespace

// Looks at the direct sublayers only and returns the first match. The pointer is not an owning
// one: once the list is gone, the layer lives only as long as the tree or someone else holds it.
CALayer* sublayerNamed(CALayer* layer, NSString* name) {
    for (const Ref<CALayer>& sublayer : sublayerList(layer))
        if (layerHasName(sublayer.get(), name))
            return sublayer.get();
    return nullptr;
}

Ref<NSArray> sublayersNamed(CALayer* layer, NSString* name) {
    // Without a match the result is an empty array, not null.
    Ref<NSMutableArray> found = NSMutableArray::array();
    for (const Ref<CALayer>& sublayer : sublayerList(layer))
        if (layerHasName(sublayer.get(), name))
            found->addObject(sublayer.get());
    return found;
}

unsigned countLayers(CALayer* layer) {
    // The layer itself counts, so one with two childless sublayers gives 3.
    unsigned count = 1;
    for (const Ref<CALayer>& sublayer : sublayerList(layer))
        count += countLayers(sublayer.get());
    return count;
}

// A hidden layer takes everything below it out of the count: a root with one plain sublayer and
// one hidden one holding five layers gives 2. Opacity plays no part.
unsigned countVisibleLayers(CALayer* layer) {
    if (layer->isHidden())
        return 0;
    unsigned count = 1;
    for (const Ref<CALayer>& sublayer : sublayerList(layer))
        count += countVisibleLayers(sublayer.get());
    return count;
}

// Geometry descriptions.

namespace {

// Writes the matrix row by row, with semicolons between the rows.
void appendLayerMatrix(NSMutableString* string, const char* label, CATransform3D m) {
    string->appendFormat(NS(" %s:[%g %g %g %g; %g %g %g %g; %g %g %g %g; %g %g %g %g]"), label, m.m11, m.m12, m.m13,
                         m.m14, m.m21, m.m22, m.m23, m.m24, m.m31, m.m32, m.m33, m.m34, m.m41, m.m42, m.m43, m.m44);
}

bool isZeroPoint(CGPoint point) { return point.x == 0 && point.y == 0; }

void writeGeometryToStandardError(NSString* text) {
    // The text is written by length and not as a format, so a percent sign in a layer's name is
    // harmless.
    const std::string bytes = text->UTF8String();
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

// Appends one layer's description without a line end, which is left to the callers. Most
// properties appear only when they differ from a usual value, so a missing label carries meaning
// too. Anchor and position are left out at zero, so an anchor in the middle of the layer is
// printed.
void appendLocalGeometry(CALayer* layer, NSMutableString* s) {
    if (layer->name() && layer->name()->length() > 0)
        s->appendFormat(NS("%@="), layer->name());
    s->appendFormat(NS("<%s:%p>"), layer->objectClass()->name(), static_cast<const void*>(layer));
    // A delegate that is not an NSObject has no description to give and is left out.
    if (auto* delegate = dynamic_cast<NSObject*>(layer->delegate))
        s->appendFormat(NS(" %@"), shortDescription(delegate));
    s->appendFormat(NS(" b:%@"), NSStringFromCGRect(layer->bounds()));
    if (!isZeroPoint(layer->anchorPoint()))
        s->appendFormat(NS(" anchor:%@"), NSStringFromCGPoint(layer->anchorPoint()));
    if (!isZeroPoint(layer->position()))
        s->appendFormat(NS(" position:%@"), NSStringFromCGPoint(layer->position()));
    if (layer->zPosition() != 0)
        s->appendFormat(NS(" z:%g"), static_cast<double>(layer->zPosition()));
    if (layer->isHidden())
        s->appendString(NS(" HIDDEN"));
    if (!layer->doubleSided)
        s->appendString(NS(" SINGLE-SIDED"));
    if (layer->masksToBounds())
        s->appendString(NS(" masks"));
    if (layer->mask())
        s->appendFormat(NS(" mask:%@"), shortDescription(layer->mask()));
    if (layer->geometryFlipped)
        s->appendString(NS(" FLIPPED"));
    if (layer->contents())
        s->appendFormat(NS(" contents:%@ grav:%@"), layer->contents(), layer->contentsGravity());
    if (!layer->minificationFilter->isEqualToString(NS("linear")))
        s->appendFormat(NS(" min-filter:%@"), layer->minificationFilter);
    if (!layer->magnificationFilter->isEqualToString(NS("linear")))
        s->appendFormat(NS(" mag-filter:%@"), layer->magnificationFilter);
    if (layer->isOpaque())
        s->appendString(NS(" opaque"));
    if (layer->needsDisplayOnBoundsChange)
        s->appendString(NS(" needsDisplayOnBoundsChange"));
    if (layer->edgeAntialiasingMask != 0)
        s->appendFormat(NS(" edge:%d"), static_cast<int>(layer->edgeAntialiasingMask));
    if (layer->backgroundColor())
        s->appendFormat(NS(" bg:%@"), layer->backgroundColor()->description());
    if (layer->cornerRadius() != 0)
        s->appendFormat(NS(" corner:%g"), static_cast<double>(layer->cornerRadius()));
    // The colour is of interest only when there is a border to paint with it.
    if (layer->borderWidth() != 0) {
        s->appendFormat(NS(" borderWidth:%g"), static_cast<double>(layer->borderWidth()));
        if (layer->borderColor())
            s->appendFormat(NS(" borderColor:%@"), layer->borderColor()->description());
    }
    if (layer->opacity() != 1)
        s->appendFormat(NS(" opacity:%g"), static_cast<double>(layer->opacity()));
    if (layer->compositingFilter)
        s->appendFormat(NS(" compositingFilter:%@"), layer->compositingFilter);
    if (layer->filters && layer->filters->count() > 0)
        s->appendFormat(NS(" filters:%@"), layer->filters);
    if (layer->backgroundFilters && layer->backgroundFilters->count() > 0)
        s->appendFormat(NS(" backgroundFilters:%@"), layer->backgroundFilters);
    // At zero opacity no shadow shows, so its other values are skipped. An offset of (0, -3) and a
    // radius of 3 are Core Animation's defaults and are left out.
    if (layer->shadowOpacity() != 0) {
        s->appendFormat(NS(" shadowOpacity:%g"), static_cast<double>(layer->shadowOpacity()));
        if (layer->shadowColor())
            s->appendFormat(NS(" shadowColor:%@"), layer->shadowColor()->description());
        if (!CGSizeEqualToSize(layer->shadowOffset(), CGSizeMake(0, -3)))
            s->appendFormat(NS(" shadowOffset:%@"), NSStringFromCGSize(layer->shadowOffset()));
        if (layer->shadowRadius() != 3)
            s->appendFormat(NS(" shadowRadius:%g"), static_cast<double>(layer->shadowRadius()));
    }
    if (!CATransform3DIsIdentity(layer->transform()))
        appendLayerMatrix(s, "xform", layer->transform());
    if (!CATransform3DIsIdentity(layer->sublayerTransform()))
        appendLayerMatrix(s, "sublayer", layer->sublayerTransform());
}

// Each level is indented by two spaces, so depth 2 starts with four. A layer without sublayers
// takes one line; otherwise its sublayers follow between braces, one level deeper, with the
// closing brace under the start of the layer's line.
void appendGeometry_depth(CALayer* layer, NSMutableString* s, unsigned depth) {
    const std::string indent(2 * static_cast<size_t>(depth), ' ');
    s->appendFormat(NS("%s"), indent);
    appendLocalGeometry(layer, s);
    const std::vector<Ref<CALayer>> sublayers = sublayerList(layer);
    if (sublayers.empty()) {
        s->appendString(NS("\n"));
        return;
    }
    s->appendString(NS(" {\n"));
    for (const Ref<CALayer>& sublayer : sublayers)
        appendGeometry_depth(sublayer.get(), s, depth + 1);
    s->appendFormat(NS("%s}\n"), indent);
}

void logGeometry(CALayer* layer) {
    Ref<NSMutableString> text = make<NSMutableString>();
    appendGeometry_depth(layer, text.get(), 0);
    // The tree already ends its last line, so this adds a blank line after it.
    text->appendString(NS("\n"));
    writeGeometryToStandardError(text.get());
}

void logLocalGeometry(CALayer* layer) {
    Ref<NSMutableString> text = make<NSMutableString>();
    appendLocalGeometry(layer, text.get());
    text->appendString(NS("\n"));
    writeGeometryToStandardError(text.get());
}

void logAncestorGeometry(CALayer* layer) {
    Ref<NSMutableString> text = make<NSMutableString>();
    // Starts with the layer itself and ends with the root, one line each.
    for (CALayer* each = layer; each; each = each->superlayer()) {
        appendLocalGeometry(each, text.get());
        text->appendString(NS("\n"));
    }
    text->appendString(NS("\n"));
    writeGeometryToStandardError(text.get());
}

// Animations and order.

bool ancestorHasAnimationForKey(CALayer* layer, NSString* key) {
    // Only the layers above are asked; an animation on the layer itself does not count.
    for (CALayer* ancestor = layer->superlayer(); ancestor; ancestor = ancestor->superlayer())
        if (ancestor->animationForKey(key))
            return true;
    return false;
}

// The layer comes first, then everything below it. The walk uses copied lists, so the sublayers
// may change while animations are removed.
void recursivelyRemoveAnimationForKey(CALayer* layer, NSString* key) {
    layer->removeAnimationForKey(key);
    for (const Ref<CALayer>& sublayer : sublayerList(layer))
        recursivelyRemoveAnimationForKey(sublayer.get(), key);
}

void recursivelyRemoveAllAnimations(CALayer* layer) {
    layer->removeAllAnimations();
    for (const Ref<CALayer>& sublayer : sublayerList(layer))
        recursivelyRemoveAllAnimations(sublayer.get());
}

// Adding a sublayer again moves it to the end, so adding all of them in ascending depth leaves
// them in that order: depths 2, 0, 1 become 0, 1, 2. The loop needs the sorted copy because each
// step changes the layer's own list.
void sortSublayersByZOrder(CALayer* layer) {
    for (const Ref<CALayer>& sublayer : sublayersByZOrder(layer))
        layer->addSublayer(sublayer.get());
}

// A presentation copy answers with the layer it was made from, so it fails this test.
bool isModelLayer(CALayer* layer) { return layer->modelLayer() == layer; }

// False means that nothing was drawn here, either because the layer has no vector drawing or
// because it declined; drawLayerContent then falls back to drawInContext.
bool drawInVectorContext(CALayer* layer, CGContextRef context) {
    auto* vector = dynamic_cast<HVVectorDrawingLayer*>(layer);
    return vector && vector->drawInVectorContext(context);
}

// Rendering by hand.

void renderInContextIgnoringCache(CALayer* layer, CGContextRef context) {
    renderInContextIgnoringCache_useAnimatedValues(layer, context, true);
}

// Sublayers come through here as well, so a hidden one is skipped with all it holds. Calling the
// other function directly overrides the hidden flag for the top layer only.
void renderInContextIgnoringCache_useAnimatedValues(CALayer* layer, CGContextRef context, bool animated) {
    if (!layer->isHidden())
        renderInContextIgnoringHiddenIgnoringCache_useAnimatedValues(layer, context, animated);
}

namespace {

void drawShapeLayerPath(CAShapeLayer* shape, CGContextRef c) {
    // A shape without a path is drawn as the rectangle of its bounds.
    Ref<CGPath> path = shape->path() ? CGPathCreateCopy(shape->path()) : CGPathCreateWithRect(shape->bounds(), nullptr);
    if (shape->fillColor()) {
        CGContextAddPath(c, path.get());
        CGContextSetFillColorWithColor(c, shape->fillColor());
        CGContextFillPath(c);
    }
    if (shape->strokeColor()) {
        // Filling uses up the context's current path, so it is added again. The stroke comes
        // second and lies over the fill.
        CGContextAddPath(c, path.get());
        CGContextSetStrokeColorWithColor(c, shape->strokeColor());
        CGContextSetLineWidth(c, shape->lineWidth());
        CGContextStrokePath(c);
    }
}

// Only adds the outline to the current path; the caller fills or strokes it.
void addLayerOutline(CALayer* layer, CGContextRef c) {
    if (layer->cornerRadius() == 0)
        CGContextAddRect(c, layer->bounds());
    else
        HVAddRoundedRectToContext(c, layer->bounds(), layer->cornerRadius());
}

// The point of the bounds that the anchor names, in bounds coordinates.
CGPoint layerAnchorInBounds(CALayer* layer) {
    // For bounds at (10, 0) of size 100 by 40 and an anchor of (0.5, 0.5) this gives (60, 20).
    const CGRect b = layer->bounds();
    return CGPointMake(b.origin.x + layer->anchorPoint().x * b.size.width,
                       b.origin.y + layer->anchorPoint().y * b.size.height);
}

void drawLayerContent(CALayer* layer, CGContextRef c) {
    // A delegate that draws vectors replaces the layer's own drawing entirely. Otherwise the
    // layer's vector drawing is tried, and its ordinary drawing comes last.
    if (auto* delegate = dynamic_cast<HVVectorDrawingLayerDelegate*>(layer->delegate)) {
        delegate->drawLayer_inVectorContext(layer, c);
        return;
    }
    // The layer's drawing asks its delegate when the class draws nothing itself.
    if (!drawInVectorContext(layer, c))
        layer->drawInContext(c);
}

}  // namespace

// Draws in the layer's bounds coordinates, which the context must already use. The layer's own
// position and transform are not applied here; the loop over the sublayers does that for each of
// them. Opacity and colours can come from the presentation copy, while geometry, content and
// sublayers come from the layer passed in.
void renderInContextIgnoringHiddenIgnoringCache_useAnimatedValues(CALayer* layer, CGContextRef c, bool animated) {
    // Layout comes first because it may add, remove or move the sublayers drawn below.
    layer->layoutIfNeeded();
    CGContextSaveGState(c);
    // The reference is held to the end of the function because the two colours read below are
    // plain pointers. Without a presentation copy the layer's own values are used.
    Ref<CALayer> presentation = animated && isModelLayer(layer) ? layer->presentationLayer() : nullptr;
    CALayer* values = presentation ? presentation.get() : layer;
    const float opacity = values->opacity();
    CGColorRef background = values->backgroundColor();
    CGColorRef borderColor = values->borderColor();

    // The group is composited as a whole: at opacity 0.5, overlapping sublayers first cover each
    // other and then fade together. Setting the alpha alone would let each show through the next.
    const bool transparencyLayer = opacity < 1;
    if (transparencyLayer) {
        CGContextSetAlpha(c, opacity);
        CGContextBeginTransparencyLayer(c, nullptr);
    }
    // Set before anything is drawn, so the clip holds for background, content, border and
    // sublayers until the state is restored at the end.
    if (layer->masksToBounds())
        CGContextClipToRect(c, layer->bounds());

    auto* shape = cast<CAShapeLayer>(layer);
    const bool bordered = !shape && layer->borderWidth() != 0 && borderColor && CGColorGetAlpha(borderColor) != 0;
    if (shape) {
        // A shape is its own drawing: its path is all it shows, and its border is not drawn.
        drawShapeLayerPath(shape, c);
    } else {
        // A null or fully transparent colour paints nothing, so the outline is not built for it.
        if (background && CGColorGetAlpha(background) != 0) {
            addLayerOutline(layer, c);
            CGContextSetFillColorWithColor(c, background);
            CGContextFillPath(c);
        }
        drawLayerContent(layer, c);
    }
    if (bordered) {
        addLayerOutline(layer, c);
        CGContextSetLineWidth(c, layer->borderWidth());
        CGContextSetStrokeColorWithColor(c, borderColor);
        CGContextStrokePath(c);
    }

    const std::vector<Ref<CALayer>> sublayers = sublayersByZOrder(layer);
    if (!sublayers.empty()) {
        // Moving to the anchor, transforming and moving back keeps the anchor point in place, so a
        // rotation turns the sublayers about it and not about the origin.
        if (!CATransform3DIsIdentity(layer->sublayerTransform())) {
            const CGPoint p = layerAnchorInBounds(layer);
            CGContextTranslateCTM(c, p.x, p.y);
            CGContextConcatCTM(c, CATransform3DGetAffineTransform(layer->sublayerTransform()));
            CGContextTranslateCTM(c, -p.x, -p.y);
        }
        for (const Ref<CALayer>& sublayer : sublayers) {
            // Saved and restored around each sublayer, so the moves for one do not carry over to
            // the next.
            CGContextSaveGState(c);
            CGContextTranslateCTM(c, sublayer->position().x, sublayer->position().y);
            if (!CATransform3DIsIdentity(sublayer->transform()))
                CGContextConcatCTM(c, CATransform3DGetAffineTransform(sublayer->transform()));
            const CGPoint p = layerAnchorInBounds(sublayer.get());
            // This lays the sublayer's anchor on its position. With position (50, 50), bounds of
            // 20 by 10 at the origin and a central anchor, p is (10, 5), so without a transform
            // the bounds' origin lands at (40, 45). The transform sits between the two moves and
            // so acts about the anchor.
            CGContextTranslateCTM(c, -p.x, -p.y);
            renderInContextIgnoringCache_useAnimatedValues(sublayer.get(), c, animated);
            CGContextRestoreGState(c);
        }
    }
    // The group was begun after the state was saved, so it must end before that state is restored.
    if (transparencyLayer)
        CGContextEndTransparencyLayer(c);
    CGContextRestoreGState(c);
}
