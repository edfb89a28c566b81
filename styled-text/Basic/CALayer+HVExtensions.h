#pragma once
// Extra operations on layers for the drawing library: finding layers in a tree, describing a
// tree's geometry for diagnosis, stripping animations from a subtree, ordering sublayers by
// depth, and drawing a tree by hand into any context, a PDF context included. The hand-drawn
// rendering draws only what the layers draw themselves (backgrounds, borders, shape paths and
// their drawing operations): contents images, shadows, filters and masks are left out, and
// only the affine part of a transform is applied.
#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSMutableString.h"
#include "platform/QuartzCore/CALayer.h"

// A layer class that can draw itself as vectors implements this; drawInVectorContext answers
// whether it drew.
class HVVectorDrawingLayer {
public:
    virtual ~HVVectorDrawingLayer() = default;
    virtual bool drawInVectorContext(CGContextRef context) = 0;
};

// A layer delegate that draws vectors into such a context implements this; it is then asked
// instead of drawLayer_inContext.
class HVVectorDrawingLayerDelegate {
public:
    virtual ~HVVectorDrawingLayerDelegate() = default;
    virtual void drawLayer_inVectorContext(CALayer* layer, CGContextRef context) = 0;
};

CALayer* rootLayer(CALayer* layer);
// Whether the other layer is a strict ancestor of the layer.
bool isSublayerOfLayer(CALayer* layer, CALayer* other);
// Direct sublayers only, in sublayer order.
CALayer* sublayerNamed(CALayer* layer, NSString* name);
Ref<NSArray> sublayersNamed(CALayer* layer, NSString* name);
unsigned countLayers(CALayer* layer);
// A hidden layer counts nothing, its sublayers included.
unsigned countVisibleLayers(CALayer* layer);

// One line of text for the layer alone: its name, class and address, and each property that
// differs from its usual value.
void appendLocalGeometry(CALayer* layer, NSMutableString* string);
// The tree below the layer, two blanks of indentation per level, sublayers in braces.
void appendGeometry_depth(CALayer* layer, NSMutableString* string, unsigned depth);
// These write to the standard error stream.
void logGeometry(CALayer* layer);
void logLocalGeometry(CALayer* layer);
void logAncestorGeometry(CALayer* layer);

// Whether a strict ancestor has an animation under the key.
bool ancestorHasAnimationForKey(CALayer* layer, NSString* key);
void recursivelyRemoveAnimationForKey(CALayer* layer, NSString* key);
void recursivelyRemoveAllAnimations(CALayer* layer);
// Leaves the sublayers in ascending zPosition order; equal ones keep their order.
void sortSublayersByZOrder(CALayer* layer);
bool isModelLayer(CALayer* layer);
// The layer's own vector drawing, when its class has one; false otherwise.
bool drawInVectorContext(CALayer* layer, CGContextRef context);

// Draws the tree into the context, whose user space is the layer's bounds space. Animated
// values: opacity and colours are read from the presentation layer when there is one.
void renderInContextIgnoringCache(CALayer* layer, CGContextRef context);
void renderInContextIgnoringCache_useAnimatedValues(CALayer* layer, CGContextRef context, bool animated);
void renderInContextIgnoringHiddenIgnoringCache_useAnimatedValues(CALayer* layer, CGContextRef context, bool animated);
