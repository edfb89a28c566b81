/*
 * Builds small layer trees and checks their geometry, hit testing, tree edits, key-value access
 * and drawing against values worked out by hand. The drawing tests share one path: layerWithFrame
 * and rgb set up the layers, renderInContext draws the root into a FlippedBitmap, and expectPixel
 * compares single pixels read back from it. Coordinates have y down throughout, so an expected
 * colour follows directly from the frames. A sublayer's frame is in its superlayer's coordinates,
 * so offsets add up down the tree. Probes are often placed on both sides of an edge, which catches
 * a shift of one pixel.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/CoreGraphics/CoreGraphics.h"
#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/QuartzCore/QuartzCore.h"

namespace {

using vorn_test::RGBA;
using vorn_test::RGBABitmap;

// Components are in device RGB, 0 to 1, with alpha last. The colour comes back as an owning Ref,
// so a caller that passes rgb(...).get() lends it for that one statement.
Ref<CGColor> rgb(CGFloat r, CGFloat g, CGFloat b, CGFloat a = 1) {
    const CGFloat components[] = {r, g, b, a};
    return CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), components);
}

// The tolerance absorbs rounding: half of 255 may come out as 127 or 128 depending on how the
// blend rounds.
void expectPixel(RGBA actual, RGBA expected, int tolerance = 2) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A bitmap whose user space has y down from the top-left corner, as layers draw.
struct FlippedBitmap : RGBABitmap {
    FlippedBitmap(size_t width, size_t height, CGFloat scale = 1) : RGBABitmap(width, height) {
        // Maps a point (x, y) to (scale * x, height - scale * y). The height is in pixels, so the
        // translation has to come before the scale; the other way round it would be scaled too.
        // With height 20 and scale 2, y = 0 lands at 20, the top edge, and y = 10 at 0, the bottom
        // edge.
        CGContextTranslateCTM(context(), 0, static_cast<CGFloat>(height));
        CGContextScaleCTM(context(), scale, -scale);
    }
};

// A null background leaves the layer without a colour of its own, so that what shows comes from
// its sublayers or contents.
Ref<CALayer> layerWithFrame(CGRect frame, CGColorRef background = nullptr) {
    auto layer = CALayer::layer();
    layer->setFrame(frame);
    layer->setBackgroundColor(background);
    return layer;
}

// Not an exact comparison, because the cosine of M_PI / 2 is not quite 0 in floating point and a
// turned frame carries that error.
void expectRect(CGRect actual, CGRect expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

TEST(CALayer, FrameFollowsPositionAnchorPointAndTransform) {
    struct Case {
        CGRect bounds;
        CGPoint position;
        CGPoint anchor;
        CGAffineTransform transform;
        CGRect frame;
    };
    // The untransformed origin is position - anchor * size: (50 - 0.5 * 100, 20 - 0.5 * 40) = (0,
    // 0) in the first case. Scaling by (2, 0.5) gives a size of 200 x 20 around the fixed point
    // (50, 20), hence the origin (-50, 10). The quarter turn swaps the sides to 40 x 100 around
    // the same point, hence (30, -30).
    const Case cases[] = {
        {CGRectMake(0, 0, 100, 40), CGPointMake(50, 20), CGPointMake(0.5, 0.5), CGAffineTransformIdentity,
         CGRectMake(0, 0, 100, 40)},
        // The bounds origin scrolls the content, not the frame.
        {CGRectMake(30, 30, 100, 40), CGPointMake(50, 20), CGPointMake(0.5, 0.5), CGAffineTransformIdentity,
         CGRectMake(0, 0, 100, 40)},
        {CGRectMake(0, 0, 100, 40), CGPointMake(50, 20), CGPointMake(0, 0), CGAffineTransformIdentity,
         CGRectMake(50, 20, 100, 40)},
        // Scaling about the anchor point.
        {CGRectMake(0, 0, 100, 40), CGPointMake(50, 20), CGPointMake(0.5, 0.5), CGAffineTransformMakeScale(2, 0.5),
         CGRectMake(-50, 10, 200, 20)},
        // A quarter turn: the frame is the bounding box.
        {CGRectMake(0, 0, 100, 40), CGPointMake(50, 20), CGPointMake(0.5, 0.5), CGAffineTransformMakeRotation(M_PI / 2),
         CGRectMake(30, -30, 40, 100)},
    };
    for (const Case& c : cases) {
        auto layer = CALayer::layer();
        layer->setBounds(c.bounds);
        layer->setAnchorPoint(c.anchor);
        layer->setPosition(c.position);
        layer->setAffineTransform(c.transform);
        expectRect(layer->frame(), c.frame);
    }

    // Setting the frame keeps the anchor point and moves the position.
    auto layer = CALayer::layer();
    layer->setAnchorPoint(CGPointMake(0, 1));
    layer->setFrame(CGRectMake(10, 20, 30, 40));
    // The anchor (0, 1) is the bottom-left corner with y down, so the position is (10 + 0 * 30, 20
    // + 1 * 40) = (10, 60).
    EXPECT_EQ(layer->position().x, 10);
    EXPECT_EQ(layer->position().y, 60);
    expectRect(layer->bounds(), CGRectMake(0, 0, 30, 40));
}

TEST(CALayer, ConvertsAndHitTestsThroughTheTree) {
    auto root = layerWithFrame(CGRectMake(0, 0, 200, 200));
    auto scrolled = layerWithFrame(CGRectMake(50, 50, 100, 100));
    // Same size as before, so the frame stays at (50, 50) while the content moves up by 20.
    scrolled->setBounds(CGRectMake(0, 20, 100, 100));
    auto child = layerWithFrame(CGRectMake(10, 30, 20, 20));
    auto turned = layerWithFrame(CGRectMake(100, 0, 40, 20));
    // The frame was set first, so the position is its centre, (120, 10), and the turn is about
    // that point. The bounding box becomes x 110 to 130, y -10 to 30.
    turned->setAffineTransform(CGAffineTransformMakeRotation(M_PI / 2));
    root->addSublayer(scrolled.get());
    scrolled->addSublayer(child.get());
    root->addSublayer(turned.get());

    // The child's origin (10, 30) less the bounds origin (0, 20), plus the frame origin (50, 50),
    // gives (60, 60).
    CGPoint inRoot = child->convertPoint_toLayer(CGPointMake(0, 0), root.get());
    EXPECT_NEAR(inRoot.x, 60, 1e-9);
    EXPECT_NEAR(inRoot.y, 60, 1e-9);
    CGPoint back = child->convertPoint_fromLayer(inRoot, root.get());
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // The turned layer's top-left corner lies at the top-right of its bounding box.
    CGPoint corner = turned->convertPoint_toLayer(CGPointMake(0, 0), root.get());
    // Relative to the centre the corner is (-20, -10). A quarter turn with y down takes (x, y) to
    // (-y, x), so it becomes (10, -20), and adding (120, 10) gives (130, -10).
    EXPECT_NEAR(corner.x, 130, 1e-9);
    EXPECT_NEAR(corner.y, -10, 1e-9);

    struct Hit {
        CGPoint point;
        CALayer* layer;
    };
    // The points (125, 5) and (105, 5) both lie in the turned layer's frame before the turn, x 100
    // to 140, but only the first is inside it afterwards. This shows that the hit test goes
    // through the transform. A point outside the root gives null.
    const Hit hits[] = {
        {CGPointMake(65, 65), child.get()},   {CGPointMake(55, 55), scrolled.get()}, {CGPointMake(5, 5), root.get()},
        {CGPointMake(125, 5), turned.get()},  {CGPointMake(105, 5), root.get()},     {CGPointMake(300, 5), nullptr},
    };
    for (const Hit& hit : hits)
        EXPECT_EQ(root->hitTest(hit.point), hit.layer) << hit.point.x << "," << hit.point.y;

    // Hidden layers are passed over; a layer that masks to its bounds hides its children's outside.
    child->setHidden(true);
    EXPECT_EQ(root->hitTest(CGPointMake(65, 65)), scrolled.get());
    child->setHidden(false);
    // The child's centre is now at (50 - 10, 50 + 40 - 20) = (40, 70) in the root, so it covers x
    // 30 to 50 and y 60 to 80. The point (45, 75) is inside the child but left of its superlayer,
    // which starts at x = 50.
    child->setPosition(CGPointMake(-10, 40));
    EXPECT_EQ(root->hitTest(CGPointMake(45, 75)), child.get());
    scrolled->setMasksToBounds(true);
    // With masking on, the part outside the superlayer cannot be hit, and the search falls back to
    // the root.
    EXPECT_EQ(root->hitTest(CGPointMake(45, 75)), root.get());
}

TEST(CALayer, TreeOperationsKeepOneSuperlayer) {
    auto a = CALayer::layer(), b = CALayer::layer();
    auto x = CALayer::layer(), y = CALayer::layer(), z = CALayer::layer();
    a->addSublayer(x.get());
    a->addSublayer(y.get());
    a->insertSublayer_below(z.get(), y.get());
    EXPECT_TRUE(a->sublayers()->isEqual(NSArray::arrayWithObjects({x, z, y})));
    // x is already a sublayer of a, so this moves it rather than adding it a second time.
    a->insertSublayer_above(x.get(), y.get());
    EXPECT_TRUE(a->sublayers()->isEqual(NSArray::arrayWithObjects({z, y, x})));
    // Adding a layer to another tree takes it out of the old one; a loses y without being asked.
    b->addSublayer(y.get());
    EXPECT_EQ(y->superlayer(), b.get());
    EXPECT_TRUE(a->sublayers()->isEqual(NSArray::arrayWithObjects({z, x})));
    // The replacement comes from b, so it has to leave b, take z's place in the order at index 0,
    // and leave z without a superlayer.
    a->replaceSublayer_with(z.get(), y.get());
    EXPECT_TRUE(a->sublayers()->isEqual(NSArray::arrayWithObjects({y, x})));
    EXPECT_EQ(z->superlayer(), nullptr);
    EXPECT_EQ(b->sublayers()->count(), 0u);
    // Adding a layer to itself would make a cycle, so the call must have no effect.
    a->addSublayer(a.get());
    EXPECT_EQ(a->superlayer(), nullptr);
}

TEST(CALayer, KeyValueCodingReachesPropertiesAndKeepsAnyOtherKey) {
    auto layer = CALayer::layer();
    // Values written by key arrive unboxed in the typed properties, and reading by key boxes them
    // again.
    layer->setValue_forKey(NSNumber::numberWithFloat(0.5f), NS("opacity"));
    layer->setValue_forKey(NSValue::valueWithCGPoint(CGPointMake(3, 4)), NS("position"));
    EXPECT_EQ(layer->opacity(), 0.5f);
    EXPECT_EQ(layer->position().y, 4);
    EXPECT_TRUE(layer->valueForKey(NS("position"))->isEqual(NSValue::valueWithCGPoint(CGPointMake(3, 4))));

    // A key that names no property reads as null until it is set, and setting it to null removes
    // it again.
    EXPECT_EQ(layer->valueForKey(NS("rowIndex")), nullptr);
    layer->setValue_forKey(NSNumber::numberWithInt(7), NS("rowIndex"));
    EXPECT_TRUE(layer->valueForKey(NS("rowIndex"))->isEqual(NSNumber::numberWithInt(7)));
    layer->setValue_forKey(nullptr, NS("rowIndex"));
    EXPECT_EQ(layer->valueForKey(NS("rowIndex")), nullptr);
}

TEST(CALayer, RendersBackgroundCornersBorderAndClippedSublayers) {
    auto root = layerWithFrame(CGRectMake(0, 0, 40, 40), rgb(1, 1, 1).get());
    auto card = layerWithFrame(CGRectMake(5, 5, 30, 30), rgb(0, 0, 1).get());
    // The card covers 5 to 35 both ways, and the overflow layer inside it would reach from 25 to
    // 55 if it were not clipped.
    card->setCornerRadius(10);
    card->setBorderWidth(2);
    card->setBorderColor(rgb(1, 0, 0).get());
    card->setMasksToBounds(true);
    auto overflow = layerWithFrame(CGRectMake(20, 20, 30, 30), rgb(0, 1, 0).get());
    card->addSublayer(overflow.get());
    root->addSublayer(card.get());

    FlippedBitmap bitmap(40, 40);
    root->renderInContext(bitmap.context());
    expectPixel(bitmap.at(1, 1), {255, 255, 255, 255});
    // A rounded corner leaves the background showing.
    expectPixel(bitmap.at(6, 6), {255, 255, 255, 255});
    // Clear of the corners, the border and the sublayer, which starts at 25, so the card's own
    // background shows.
    expectPixel(bitmap.at(15, 15), {0, 0, 255, 255});
    // The border lies inside the bounds, above the sublayers.
    expectPixel(bitmap.at(20, 5), {255, 0, 0, 255});
    // The right-hand border covers x from 33 to 35, so this is its innermost column.
    expectPixel(bitmap.at(33, 20), {255, 0, 0, 255});
    expectPixel(bitmap.at(28, 28), {0, 255, 0, 255});
    // Clipped to the card, rounded corner included.
    expectPixel(bitmap.at(37, 37), {255, 255, 255, 255});
    // The centre of the corner's arc is (25, 25). The middle of this pixel is 8.5 away in both
    // directions, about 12 in all, which is beyond the radius of 10, so the sublayer is cut off
    // here although it is inside the card's rectangle.
    expectPixel(bitmap.at(33, 33), {255, 255, 255, 255});
}

TEST(CALayer, RendersOpacityAsAGroupAndHonoursTheMask) {
    auto root = layerWithFrame(CGRectMake(0, 0, 20, 10), rgb(1, 1, 1).get());
    auto faded = layerWithFrame(CGRectMake(0, 0, 10, 10), rgb(1, 0, 0).get());
    // Overlapping children of a half-opaque layer do not show through each other.
    faded->addSublayer(layerWithFrame(CGRectMake(0, 0, 10, 10), rgb(0, 0, 1).get()).get());
    faded->setOpacity(0.5);
    auto masked = layerWithFrame(CGRectMake(10, 0, 10, 10), rgb(0, 0, 0).get());
    // The mask's frame is in the masked layer's coordinates: 0 to 5 there is 10 to 15 in the root,
    // so x = 12 shows and x = 17 does not.
    masked->setMask(layerWithFrame(CGRectMake(0, 0, 5, 10), rgb(0, 0, 0).get()).get());
    root->addSublayer(faded.get());
    root->addSublayer(masked.get());

    FlippedBitmap bitmap(20, 10);
    root->renderInContext(bitmap.context());
    // The group is flattened to blue first and then blended at half strength over white. Fading
    // the two layers separately would let red through and give about (128, 64, 192).
    expectPixel(bitmap.at(5, 5), {128, 128, 255, 255});
    expectPixel(bitmap.at(12, 5), {0, 0, 0, 255});
    expectPixel(bitmap.at(17, 5), {255, 255, 255, 255});
}

// A faded or shadowed layer draws into a group no larger than what it can cover: sublayers out of
// its bounds (moved, turned, or below a sublayer of no size), and its shadow, still show.
TEST(CALayer, AGroupHoldsSublayersOutsideTheBoundsAndTheShadow) {
    auto root = layerWithFrame(CGRectMake(0, 0, 40, 20), rgb(1, 1, 1).get());
    // Has no background and measures just 4 x 4, so a group cut to these bounds would lose both
    // sublayers.
    auto faded = layerWithFrame(CGRectMake(0, 0, 4, 4));
    faded->setOpacity(0.5);
    auto far = layerWithFrame(CGRectMake(20, 10, 6, 6), rgb(0, 0, 1).get());
    far->setAffineTransform(CGAffineTransformMakeScale(2, 1));
    // A layer of no size, whose sublayer still has to count towards the group's extent. That
    // sublayer covers x 4 to 8 and y 12 to 16 in the root.
    auto empty = layerWithFrame(CGRectMake(2, 2, 0, 0));
    empty->addSublayer(layerWithFrame(CGRectMake(2, 10, 4, 4), rgb(1, 0, 0).get()).get());
    faded->addSublayer(far.get());
    faded->addSublayer(empty.get());
    auto shadowed = layerWithFrame(CGRectMake(34, 2, 4, 4), rgb(0, 0, 0).get());
    shadowed->setShadowOpacity(1);
    // With no blur the shadow is a sharp copy of the layer moved down by 8, covering y 10 to 14.
    shadowed->setShadowRadius(0);
    shadowed->setShadowOffset(CGSizeMake(0, 8));
    root->addSublayer(faded.get());
    root->addSublayer(shadowed.get());

    FlippedBitmap bitmap(40, 20);
    root->renderInContext(bitmap.context());
    // Blue at half opacity over white. Without the scale the layer would start at x = 20 and this
    // pixel would stay white.
    expectPixel(bitmap.at(18, 13), {128, 128, 255, 255});  // scaled out to x 17...29 from its centre
    expectPixel(bitmap.at(6, 15), {255, 128, 128, 255});
    expectPixel(bitmap.at(36, 3), {0, 0, 0, 255});
    EXPECT_LT(bitmap.at(36, 11).r, 100) << "the shadow, below the layer, shows";
}

// Masks under group opacity, on a context at scale 2: the mask keeps its place and sharp edges.
TEST(CALayer, KeepsTheMaskInsideAGroupAtScaleTwo) {
    auto root = layerWithFrame(CGRectMake(0, 0, 20, 10), rgb(1, 1, 1).get());
    auto faded = layerWithFrame(CGRectMake(0, 0, 20, 10));
    faded->setOpacity(0.5);
    auto masked = layerWithFrame(CGRectMake(10, 0, 10, 10), rgb(0, 0, 0).get());
    // The mask is on a sublayer of the faded layer here, and on the faded layer itself for
    // maskedFaded below, so both ways of nesting a mask and a group are covered.
    masked->setMask(layerWithFrame(CGRectMake(0, 0, 5, 10), rgb(0, 0, 0).get()).get());
    faded->addSublayer(masked.get());
    root->addSublayer(faded.get());
    auto maskedFaded = layerWithFrame(CGRectMake(0, 0, 10, 10), rgb(0, 0, 0).get());
    maskedFaded->setMask(layerWithFrame(CGRectMake(5, 0, 5, 10), rgb(0, 0, 0).get()).get());
    maskedFaded->setOpacity(0.5);
    root->addSublayer(maskedFaded.get());

    // The size is in pixels: 20 x 10 points at scale 2.
    FlippedBitmap bitmap(40, 20, 2);
    root->renderInContext(bitmap.context());
    const RGBA white{255, 255, 255, 255}, grey{128, 128, 128, 255};
    // The masked parts are 10 to 15 points and 5 to 10 points, which is pixels 20 to 30 and 10 to
    // 20. They meet at 20 without a gap or an overlap, so the grey runs from 10 through 29. Black
    // at half opacity over white gives 128.
    const std::pair<size_t, RGBA> expected[] = {{9, white}, {10, grey}, {19, grey}, {20, grey}, {29, grey}, {30, white}};
    for (auto [x, colour] : expected) {
        SCOPED_TRACE(x);
        expectPixel(bitmap.at(x, 10), colour);
    }
}

// Draws a 2x2 checker of the colours, in points, so that the backing's pixels show its scale.
struct CheckerDelegate : CALayerDelegate {
    int draws = 0;
    void drawLayer_inContext(CALayer* layer, CGContextRef c) override {
        ++draws;
        // Sizes are taken from the bounds, in points, so the drawing is the same at any contents
        // scale. The other two quadrants are left untouched and must stay transparent.
        const CGRect b = layer->bounds();
        CGContextSetRGBFillColor(c, 1, 0, 0, 1);
        CGContextFillRect(c, CGRectMake(b.origin.x, b.origin.y, b.size.width / 2, b.size.height / 2));
        CGContextSetRGBFillColor(c, 0, 0, 1, 1);
        CGContextFillRect(c, CGRectMake(CGRectGetMidX(b), CGRectGetMidY(b), b.size.width / 2, b.size.height / 2));
    }
};

TEST(CALayer, DrawsIntoABackingStoreAtItsContentsScale) {
    for (CGFloat scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // Declared before the layer, so it is destroyed after it, and the delegate pointer stays
        // valid for the layer's whole life.
        CheckerDelegate checker;
        auto layer = layerWithFrame(CGRectMake(0, 0, 8, 8));
        layer->delegate = &checker;
        layer->setContentsScale(scale);
        layer->setNeedsDisplay();
        layer->displayIfNeeded();
        // The first call clears the need to display, so this one must not draw again.
        layer->displayIfNeeded();
        EXPECT_EQ(checker.draws, 1);
        // The next line reads the image, so the test stops here if there is none.
        ASSERT_TRUE(layer->contents());
        EXPECT_EQ(CGImageGetWidth(layer->contents()), static_cast<size_t>(8 * scale));

        FlippedBitmap bitmap(static_cast<size_t>(8 * scale), static_cast<size_t>(8 * scale), scale);
        layer->renderInContext(bitmap.context());
        // A quarter of the side, so the probes fall in the middle of the quadrants: pixels 2 and 6
        // at scale 1, 4 and 12 at scale 2.
        const size_t quarter = static_cast<size_t>(2 * scale);
        expectPixel(bitmap.at(quarter, quarter), {255, 0, 0, 255});
        expectPixel(bitmap.at(3 * quarter, 3 * quarter), {0, 0, 255, 255});
        expectPixel(bitmap.at(3 * quarter, quarter), {0, 0, 0, 0});
    }
}

TEST(CALayer, LaysOutContentsByGravityAndStretchesOnlyTheCentre) {
    // A 4x4 image: a one-pixel red frame around blue.
    RGBABitmap art(4, 4);
    CGContextSetRGBFillColor(art.context(), 1, 0, 0, 1);
    CGContextFillRect(art.context(), CGRectMake(0, 0, 4, 4));
    CGContextSetRGBFillColor(art.context(), 0, 0, 1, 1);
    // The picture is the same upside down, so it does not matter that this context is not flipped.
    CGContextFillRect(art.context(), CGRectMake(1, 1, 2, 2));
    Ref<CGImage> image = CGBitmapContextCreateImage(art.context());

    auto stretched = layerWithFrame(CGRectMake(0, 0, 20, 12));
    stretched->setContents(image.get());
    // In fractions of the image: the middle 2 x 2 pixels stretch, and the frame around them stays
    // one pixel wide.
    stretched->setContentsCenter(CGRectMake(0.25, 0.25, 0.5, 0.5));
    // Unfiltered, so that each pixel shows where its source pixel went.
    FlippedBitmap frame(20, 12);
    CGContextSetInterpolationQuality(frame.context(), kCGInterpolationNone);
    stretched->renderInContext(frame.context());
    expectPixel(frame.at(0, 6), {255, 0, 0, 255});
    // Stretching the whole image would make the frame 20 / 4 = 5 pixels wide and leave this pixel
    // red.
    expectPixel(frame.at(1, 6), {0, 0, 255, 255});
    expectPixel(frame.at(18, 10), {0, 0, 255, 255});
    expectPixel(frame.at(19, 11), {255, 0, 0, 255});

    auto centred = layerWithFrame(CGRectMake(0, 0, 20, 12));
    centred->setContents(image.get());
    // The image keeps its 4 x 4 size and sits in the middle: x from (20 - 4) / 2 = 8 to 12, y from
    // (12 - 4) / 2 = 4 to 8.
    centred->setContentsGravity(kCAGravityCenter);
    FlippedBitmap middle(20, 12);
    CGContextSetInterpolationQuality(middle.context(), kCGInterpolationNone);
    centred->renderInContext(middle.context());
    expectPixel(middle.at(7, 5), {0, 0, 0, 0});
    expectPixel(middle.at(8, 4), {255, 0, 0, 255});
    expectPixel(middle.at(9, 5), {0, 0, 255, 255});
}

TEST(CALayer, GradientAndShapeLayersDrawTheirContent) {
    auto gradient = make<CAGradientLayer>();
    gradient->setFrame(CGRectMake(0, 0, 10, 100));
    gradient->setColors(NSArray::arrayWithObjects({rgb(1, 0, 0), rgb(0, 0, 1)}).get());
    // Before 0.2 the first colour holds; past 0.6 the last.
    gradient->setLocations(NSArray::arrayWithObjects({NSNumber::numberWithDouble(0.2), NSNumber::numberWithDouble(0.6)}).get());
    FlippedBitmap ramp(10, 100);
    gradient->renderInContext(ramp.context());
    expectPixel(ramp.at(5, 10), {255, 0, 0, 255});
    // Halfway between the two stops. The pixel's middle is at 0.405, so the blend is (0.405 - 0.2)
    // / 0.4 = 0.51, slightly past half, hence the wider tolerance.
    expectPixel(ramp.at(5, 40), {127, 0, 128, 255}, 4);
    expectPixel(ramp.at(5, 80), {0, 0, 255, 255});

    auto shape = make<CAShapeLayer>();
    shape->setFrame(CGRectMake(0, 0, 30, 30));
    auto rings = CGPathCreateMutable();
    CGPathAddRect(rings.get(), nullptr, CGRectMake(0, 0, 30, 30));
    CGPathAddRect(rings.get(), nullptr, CGRectMake(10, 10, 10, 10));
    shape->setPath(rings.get());
    // Points in the inner square are enclosed twice, an even number, so it becomes a hole. The
    // default black fill covers the rest.
    shape->setFillRule(kCAFillRuleEvenOdd);
    shape->setStrokeColor(rgb(0, 1, 0).get());
    shape->setLineWidth(2);
    FlippedBitmap drawn(30, 30);
    shape->renderInContext(drawn.context());
    expectPixel(drawn.at(5, 5), {0, 0, 0, 255});
    expectPixel(drawn.at(15, 15), {0, 0, 0, 0});
    // The stroke is centred on the path, so the inner edge at x = 10 is green from 9 to 11,
    // reaching into the hole.
    expectPixel(drawn.at(10, 15), {0, 255, 0, 255});
}

}  // namespace
