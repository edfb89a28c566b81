/*
 * Checks the layer helpers and the named timing curves against small layer trees built in memory.
 * The queries, geometry text, animation removal and depth sorting are tested by comparing
 * pointers, counts or exact strings, with layer addresses masked first because they vary. The
 * drawing tests go through HandRendering, which flips a small bitmap into layer space, draws a
 * tree into it by hand and reads single pixels back. Its bitmap is not cleared between drawings,
 * so a test that needs a second picture makes a second HandRendering.
 */
#include "styled-text/Basic/CALayer+HVExtensions.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/Foundation/NSValue.h"
#include "platform/QuartzCore/CAShapeLayer.h"
#include "platform/QuartzCore/CATransaction.h"
#include "styled-text/Basic/CAMediaTimingFunction+HVExtensions.h"

namespace {

// A null name leaves the layer unnamed and a null superlayer leaves it a root. Callers may drop
// the result when a superlayer is given, since the tree then keeps the layer alive.
Ref<CALayer> layerNamed(const char* name, CALayer* superlayer = nullptr) {
    Ref<CALayer> layer = CALayer::layer();
    if (name)
        layer->setName(NSString::stringWithUTF8String(name));
    if (superlayer)
        superlayer->addSublayer(layer.get());
    return layer;
}

// Components are in device RGB with alpha last, so a colour can carry full red and still be clear,
// as in rgba(1, 0, 0, 0).
Ref<CGColor> rgba(CGFloat r, CGFloat g, CGFloat b, CGFloat a) {
    const CGFloat components[] = {r, g, b, a};
    return CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), components);
}

// Gives the one-line description with its address masked, so that the whole string can be
// compared, including the order of its parts and the absence of others.
std::string localGeometry(CALayer* layer) {
    Ref<NSMutableString> text = make<NSMutableString>();
    appendLocalGeometry(layer, text.get());
    // Addresses differ from run to run.
    return std::regex_replace(text->UTF8String(), std::regex("0x[0-9a-f]+"), "ADDR");
}

TEST(CALayerHVExtensions, TreeQueriesFindRootsAncestorsAndDirectSublayersByName) {
    Ref<CALayer> root = layerNamed("root");
    // Two direct sublayers share the name "a" with "b" between them, so the lookup of one must
    // pick the first and the lookup of all must skip over "b".
    Ref<CALayer> a = layerNamed("a", root.get()), b = layerNamed("b", root.get()), a2 = layerNamed("a", root.get());
    Ref<CALayer> deep = layerNamed("deep", a.get());

    EXPECT_EQ(rootLayer(root.get()), root.get());
    EXPECT_EQ(rootLayer(deep.get()), root.get());
    EXPECT_FALSE(isSublayerOfLayer(root.get(), root.get())) << "not a sublayer of itself";
    EXPECT_TRUE(isSublayerOfLayer(deep.get(), root.get()));
    EXPECT_FALSE(isSublayerOfLayer(root.get(), deep.get()));

    EXPECT_EQ(sublayerNamed(root.get(), NS("a")), a.get()) << "the first in sublayer order";
    EXPECT_EQ(sublayerNamed(root.get(), NS("deep")), nullptr) << "only direct sublayers are searched";
    Ref<NSArray> both = sublayersNamed(root.get(), NS("a"));
    ASSERT_EQ(both->count(), 2u);
    EXPECT_EQ(both->objectAtIndex(0), a.get());
    EXPECT_EQ(both->objectAtIndex(1), a2.get());
    EXPECT_EQ(sublayersNamed(root.get(), NS("none"))->count(), 0u);
    (void)b;
}

TEST(CALayerHVExtensions, CountingSkipsHiddenSubtrees) {
    Ref<CALayer> root = layerNamed(nullptr);
    Ref<CALayer> hidden = layerNamed(nullptr, root.get());
    for (int i = 0; i < 3; ++i)
        layerNamed(nullptr, hidden.get());
    hidden->setHidden(true);
    // The root, the hidden layer and its three sublayers make 5. Only the root is visible, because
    // a hidden layer takes its sublayers out of the count although their own hidden flags are
    // unset.
    EXPECT_EQ(countLayers(root.get()), 5u);
    EXPECT_EQ(countVisibleLayers(root.get()), 1u);
    root->setHidden(true);
    EXPECT_EQ(countVisibleLayers(root.get()), 0u);
}

TEST(CALayerHVExtensions, LocalGeometryShowsOnlyThePartsThatDifferInTheirOrder) {
    const struct {
        const char* what;
        std::function<void(CALayer*)> set;
        const char* expected;
    } cases[] = {
        {"the default anchor shows", [](CALayer*) {}, "<CALayer:ADDR> b:{{0, 0}, {0, 0}} anchor:{0.5, 0.5} edge:15"},
        {"a zero anchor and position show neither",
         [](CALayer* l) {
             l->setAnchorPoint(CGPointZero);
             // A new layer has all four edge bits set, 1 + 2 + 4 + 8 = 15, and that is printed;
             // the part is left out only at zero. The anchor works alike: it is measured against
             // zero and not against the layer's default of 0.5, 0.5.
             l->edgeAntialiasingMask = 0;
         },
         "<CALayer:ADDR> b:{{0, 0}, {0, 0}}"},
        {"a name leads",
         [](CALayer* l) {
             l->setName(NS("x"));
             l->setAnchorPoint(CGPointZero);
             l->edgeAntialiasingMask = 0;
         },
         "x=<CALayer:ADDR> b:{{0, 0}, {0, 0}}"},
        {"flags in order",
         [](CALayer* l) {
             l->setAnchorPoint(CGPointZero);
             l->edgeAntialiasingMask = 0;
             l->setBounds(CGRectMake(0, 0, 10, 20));
             l->setPosition(CGPointMake(5, 6));
             l->setZPosition(2);
             l->setHidden(true);
             l->doubleSided = false;
             l->setMasksToBounds(true);
             l->geometryFlipped = true;
             l->minificationFilter = NS("nearest");
             l->setOpaque(true);
             l->needsDisplayOnBoundsChange = true;
             l->setCornerRadius(4);
             l->setOpacity(0.5f);
         },
         "<CALayer:ADDR> b:{{0, 0}, {10, 20}} position:{5, 6} z:2 HIDDEN SINGLE-SIDED masks FLIPPED "
         "min-filter:nearest opaque needsDisplayOnBoundsChange corner:4 opacity:0.5"},
        {"a border without colour, a shadow with the usual offset and radius, a transform",
         [](CALayer* l) {
             l->setAnchorPoint(CGPointZero);
             l->edgeAntialiasingMask = 0;
             l->setBorderWidth(2);
             l->setShadowOpacity(0.25f);
             // The changed radius is printed, while the shadow offset, left at its default, does
             // not appear in the expected text.
             l->setShadowRadius(5);
             // An affine scale is expected as the full 4 by 4 matrix, rows parted by semicolons: 2
             // and 3 on the diagonal, then 1 for z and 1 for the last row.
             l->setAffineTransform(CGAffineTransformMakeScale(2, 3));
         },
         "<CALayer:ADDR> b:{{0, 0}, {0, 0}} borderWidth:2 shadowOpacity:0.25 shadowRadius:5 "
         "xform:[2 0 0 0; 0 3 0 0; 0 0 1 0; 0 0 0 1]"},
    };
    for (const auto& c : cases) {
        // A fresh layer for each case keeps one case's settings out of the next one's text.
        Ref<CALayer> layer = CALayer::layer();
        c.set(layer.get());
        EXPECT_EQ(localGeometry(layer.get()), c.expected) << c.what;
    }
}

TEST(CALayerHVExtensions, TreeGeometryIndentsSublayersInBracesAndLogsToStandardError) {
    Ref<CALayer> root = layerNamed("root");
    Ref<CALayer> child = layerNamed("child", root.get());
    layerNamed("leaf", child.get());
    layerNamed("sibling", root.get());
    // Only these two lose their anchor part; the leaf and the sibling keep the default one. That
    // is why the patterns below make the anchor optional, reducing both forms to "L".
    for (CALayer* layer : {root.get(), child.get()})
        layer->setAnchorPoint(CGPointZero);

    // Googletest allows one capture of the stream at a time, so this one must be fetched before
    // the next begins.
    testing::internal::CaptureStderr();
    logGeometry(root.get());
    std::string logged = std::regex_replace(testing::internal::GetCapturedStderr(), std::regex("<CALayer:0x[0-9a-f]+> b:\\{\\{0, 0\\}, \\{0, 0\\}\\}( anchor:\\{0.5, 0.5\\})? edge:15"), "L");
    // The leaf is two levels down and so has four blanks. The last newline is an extra one that
    // ends the log after the root's closing brace.
    EXPECT_EQ(logged, "root=L {\n  child=L {\n    leaf=L\n  }\n  sibling=L\n}\n\n");

    testing::internal::CaptureStderr();
    // The ancestor log starts with the layer itself and climbs to the root, without indentation or
    // braces.
    logAncestorGeometry(sublayerNamed(child.get(), NS("leaf")));
    logged = std::regex_replace(testing::internal::GetCapturedStderr(), std::regex("<CALayer:0x[0-9a-f]+> b:\\{\\{0, 0\\}, \\{0, 0\\}\\}( anchor:\\{0.5, 0.5\\})? edge:15"), "L");
    EXPECT_EQ(logged, "leaf=L\nchild=L\nroot=L\n\n");
}

TEST(CALayerHVExtensions, AnimationsAreRemovedFromTheWholeSubtreeAndAncestorsAreAsked) {
    Ref<CALayer> root = CALayer::layer(), child = layerNamed(nullptr, root.get()), leaf = layerNamed(nullptr, child.get());
    for (CALayer* layer : {root.get(), child.get(), leaf.get()}) {
        // All three layers use the same two keys, so what is left after a removal shows how far it
        // reached and that the other key was spared.
        layer->addAnimation_forKey(CABasicAnimation::animationWithKeyPath(NS("opacity")).get(), NS("fade"));
        layer->addAnimation_forKey(CABasicAnimation::animationWithKeyPath(NS("position")).get(), NS("move"));
    }
    EXPECT_TRUE(ancestorHasAnimationForKey(leaf.get(), NS("fade")));
    EXPECT_FALSE(ancestorHasAnimationForKey(root.get(), NS("fade"))) << "its own animations are not looked at";

    // Starting at the child covers the child itself and the leaf, but nothing above, so the leaf
    // still finds "fade" on the root afterwards.
    recursivelyRemoveAnimationForKey(child.get(), NS("fade"));
    EXPECT_TRUE(root->animationForKey(NS("fade")));
    EXPECT_FALSE(child->animationForKey(NS("fade")));
    EXPECT_FALSE(leaf->animationForKey(NS("fade")));
    EXPECT_TRUE(leaf->animationForKey(NS("move")));
    EXPECT_TRUE(ancestorHasAnimationForKey(leaf.get(), NS("fade"))) << "the root keeps its own";

    recursivelyRemoveAllAnimations(root.get());
    for (CALayer* layer : {root.get(), child.get(), leaf.get()})
        EXPECT_EQ(layer->animationKeys()->count(), 0u);
}

TEST(CALayerHVExtensions, SortingByDepthKeepsEqualDepthsInOrder) {
    Ref<CALayer> root = CALayer::layer();
    const struct {
        const char* name;
        CGFloat z;
    } layers[] = {{"a", 3}, {"b", 1}, {"c", 3}, {"d", -2}, {"e", 1}};
    for (const auto& l : layers)
        layerNamed(l.name, root.get())->setZPosition(l.z);
    // Sorted by depth: d at -2, then b and e at 1, then a and c at 3, giving "dbeac". An unstable
    // sort could swap b with e or a with c.
    sortSublayersByZOrder(root.get());
    std::string order;
    Ref<NSArray> sublayers = root->sublayers();
    for (const id& layer : sublayers->objects())
        order += static_cast<CALayer*>(layer.get())->name()->UTF8String();
    EXPECT_EQ(order, "dbeac");
}

TEST(CALayerHVExtensions, ModelAndPresentationLayersAreTold) {
    Ref<CALayer> layer = CALayer::layer();
    EXPECT_TRUE(isModelLayer(layer.get()));
    EXPECT_FALSE(isModelLayer(layer->presentationLayer().get()));
}

// Rendering by hand, read back from a bitmap whose user space is the layer's bounds (y down).
class HandRendering {
public:
    // Maps a layer point (x, y) to (x, 40 - y), so layer y 0 is the top row and pixel coordinates
    // equal layer coordinates. The translation has to come first: after the flip it would move the
    // drawing the other way, off the bitmap.
    HandRendering() : _bitmap(Size, Size) {
        CGContextTranslateCTM(_bitmap.context(), 0, Size);
        CGContextScaleCTM(_bitmap.context(), 1, -1);
    }
    static constexpr int Size = 40;
    // Draws the tree and then reads one pixel. Further pixels of the same picture are read with
    // at(), since drawing again would composite over what is already there.
    vorn_test::RGBA render(CALayer* layer, size_t x, size_t y) {
        renderInContextIgnoringCache(layer, _bitmap.context());
        return _bitmap.at(x, y);
    }
    vorn_test::RGBA at(size_t x, size_t y) const { return _bitmap.at(x, y); }

private:
    vorn_test::RGBABitmap _bitmap;
};

// The frame is in the superlayer's coordinates. A null background gives a layer that has no fill
// of its own and serves as a container.
Ref<CALayer> placedLayer(CGRect frame, CGColorRef background, CALayer* superlayer = nullptr) {
    Ref<CALayer> layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(background);
    if (superlayer)
        superlayer->addSublayer(layer.get());
    return layer;
}

TEST(CALayerHVExtensions, OpacityCompositesTheWholeSubtreeThroughOneGroup) {
    Ref<CALayer> root = placedLayer(CGRectMake(0, 0, 40, 40), nullptr);
    root->setOpacity(0.5f);
    // Blue over red where they overlap: a group shows half blue there, with no red mixed in.
    placedLayer(CGRectMake(0, 0, 30, 30), rgba(1, 0, 0, 1).get(), root.get());
    placedLayer(CGRectMake(10, 10, 30, 30), rgba(0, 0, 1, 1).get(), root.get());
    HandRendering picture;
    // The pixel lies in both squares, red spanning 0 to 30 and blue 10 to 40. Halving each layer
    // separately would give an alpha of 0.5 + 0.5 * 0.5 = 0.75, about 191, with about 64 of red.
    // One group gives 128 and no red. Blue is 128 and not 255 because the colours read back are
    // multiplied by alpha.
    const vorn_test::RGBA overlap = picture.render(root.get(), 20, 20);
    EXPECT_NEAR(overlap.a, 128, 2);
    EXPECT_LE(overlap.r, 2) << "the red beneath is covered inside the group";
    EXPECT_NEAR(overlap.b, 128, 2);
}

TEST(CALayerHVExtensions, ClearBackgroundIsNotFilledButTheBorderIsDrawn) {
    Ref<CALayer> layer = placedLayer(CGRectMake(0, 0, 40, 40), rgba(1, 0, 0, 0).get());
    layer->setBorderWidth(4);
    layer->setBorderColor(rgba(0, 1, 0, 1).get());
    HandRendering picture;
    EXPECT_EQ(picture.render(layer.get(), 20, 20).a, 0) << "inside stays clear";
    EXPECT_EQ(picture.at(1, 20).g, 255) << "the border is stroked on the outline";
    layer->setBorderColor(rgba(0, 1, 0, 0).get());
    // A new bitmap is needed, as the first still holds the green border at the pixel being read.
    HandRendering clear;
    EXPECT_EQ(clear.render(layer.get(), 1, 20).a, 0) << "a clear border is not stroked";
}

// A delegate that draws one colour through the vector hook and another through the bitmap one.
class TwoWayDelegate : public NSObject, public CALayerDelegate, public HVVectorDrawingLayerDelegate {
public:
    bool vector = true;
    // Red marks the ordinary drawing hook and blue the vector one, so a pixel's colour tells which
    // of the two was asked.
    void drawLayer_inContext(CALayer* layer, CGContextRef c) override {
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextFillRect(c, layer->bounds());
    }
    void drawLayer_inVectorContext(CALayer* layer, CGContextRef c) override {
        CGContextSetRGBFillColor(c, 0, 0, 1, 1);
        CGContextFillRect(c, layer->bounds());
    }
};

TEST(CALayerHVExtensions, ContentComesFromTheVectorHookBeforeTheBitmapDrawing) {
    Ref<CALayer> root = placedLayer(CGRectMake(0, 0, 40, 40), nullptr);
    Ref<TwoWayDelegate> delegate = make<TwoWayDelegate>();
    Ref<CALayer> content = placedLayer(CGRectMake(10, 0, 10, 10), nullptr, root.get());
    // The local Ref keeps the delegate alive through both renderings below.
    content->delegate = delegate.get();
    // A shape layer draws its path and nothing of a border.
    Ref<CAShapeLayer> shape = make<CAShapeLayer>();
    shape->setFrame(CGRectMake(0, 20, 20, 20));
    shape->setFillColor(rgba(0, 1, 0, 1).get());
    shape->setBorderWidth(3);
    shape->setBorderColor(rgba(1, 0, 0, 1).get());
    root->addSublayer(shape.get());
    // A hidden sublayer draws nothing, a sublayer transform moves the sublayers.
    placedLayer(CGRectMake(30, 30, 10, 10), rgba(1, 1, 0, 1).get(), root.get())->setHidden(true);

    HandRendering picture;
    EXPECT_EQ(picture.render(root.get(), 15, 5).b, 255);
    EXPECT_EQ(picture.at(15, 5).r, 0);
    EXPECT_EQ(picture.at(1, 21).g, 255) << "no border over the shape";
    EXPECT_EQ(picture.at(35, 35).a, 0);

    root->setSublayerTransform(CATransform3DMakeAffineTransform(CGAffineTransformMakeTranslation(5, 0)));
    HandRendering moved;
    // The content spans x 10 to 20 and moves to 15 to 25, so 22 is now covered and 12 is bare.
    EXPECT_EQ(moved.render(root.get(), 22, 5).b, 255);
    EXPECT_EQ(moved.at(12, 5).a, 0);
}

TEST(CAMediaTimingFunctionHVExtensions, NamedCurvesAndTheSharedDefault) {
    CAMediaTimingFunction* shared = functionCompatibleWithDefault();
    EXPECT_EQ(shared, functionCompatibleWithDefault()) << "made once";
    // Points 1 and 2 are the inner control points; 0 and 3 are the fixed ends of the curve. The
    // comparison is exact, so 0.1 must be held in double precision.
    EXPECT_EQ(shared->controlPointAtIndex(1).x, 0.25);
    EXPECT_EQ(shared->controlPointAtIndex(1).y, 0.1);
    EXPECT_EQ(shared->controlPointAtIndex(2).x, 0.25);
    EXPECT_EQ(shared->controlPointAtIndex(2).y, 1.0);

    // Curves 0 to 3 each have their own named function. Values outside that range, below zero as
    // well as above, are expected to fall back to the linear one.
    const struct {
        NSInteger curve;
        NSString* name;
    } cases[] = {{0, kCAMediaTimingFunctionEaseInEaseOut}, {1, kCAMediaTimingFunctionEaseIn},
                 {2, kCAMediaTimingFunctionEaseOut},       {3, kCAMediaTimingFunctionLinear},
                 {7, kCAMediaTimingFunctionLinear},        {-1, kCAMediaTimingFunctionLinear}};
    for (const auto& c : cases) {
        Ref<CAMediaTimingFunction> expected = CAMediaTimingFunction::functionWithName(c.name);
        CAMediaTimingFunction* function = mediaTimingFunctionForUIViewAnimationCurve(c.curve);
        // Comparing control points instead of pointers tests the shape of the curve, whether or
        // not the two functions are the same object.
        for (size_t i = 1; i <= 2; ++i) {
            EXPECT_EQ(function->controlPointAtIndex(i).x, expected->controlPointAtIndex(i).x) << c.curve;
            EXPECT_EQ(function->controlPointAtIndex(i).y, expected->controlPointAtIndex(i).y) << c.curve;
        }
    }
}

}  // namespace
