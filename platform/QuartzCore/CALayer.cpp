/*
 * Holds a layer's model values and its place in the tree, and does coordinate conversion, hit
 * testing, drawing into a backing store and layout. Animatable setters store their value between
 * willChangeKey and didChangeKey. Tree changes meet in attachSublayer and removeFromSuperlayer,
 * which keep the owning sublayer list and the raw superlayer pointer in step. Marking a layer for
 * display or layout only sets flags; displayIfNeeded and layoutIfNeeded do the work later, and
 * layout marks travel up so that the pass down can skip unmarked branches.
 */
#include "platform/QuartzCore/CALayer.h"

#include <algorithm>
#include <cmath>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGDataProvider.h"
#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/QuartzCore/LayerChanges.h"
#include "platform/QuartzCore/LayerValue.h"

VORN_DEFINE_CLASS(CALayer, NSObject)

CALayer::CALayer() : _createdInGeneration(CATransaction::commitGeneration()) {}

// Sublayers and the mask may outlive this layer if others hold them, so their raw back pointers
// are cleared. The mask is left alone if another layer has since become its owner.
CALayer::~CALayer() {
    if (_mask && _mask->_maskOwner == this)
        _mask->_maskOwner = nullptr;
    for (auto& sublayer : _sublayers)
        sublayer->_superlayer = nullptr;
}

// Geometry and appearance setters: each reports its key so that actions and redisplay follow.
#define VORN_LAYER_SETTER(Setter, Type, member, key)                                                                   \
    void CALayer::Setter(Type value) {                                                                                 \
        willChangeKey(NS(key));                                                                                        \
        member = value;                                                                                                \
        didChangeKey(NS(key));                                                                                         \
    }

// None of these setters compares old and new or clamps: an equal value is still reported, and an
// opacity of 2 is stored as 2.
VORN_LAYER_SETTER(setBounds, CGRect, _bounds, "bounds")
VORN_LAYER_SETTER(setPosition, CGPoint, _position, "position")
VORN_LAYER_SETTER(setAnchorPoint, CGPoint, _anchorPoint, "anchorPoint")
VORN_LAYER_SETTER(setZPosition, CGFloat, _zPosition, "zPosition")
VORN_LAYER_SETTER(setHidden, bool, _hidden, "hidden")
VORN_LAYER_SETTER(setOpacity, float, _opacity, "opacity")
VORN_LAYER_SETTER(setBackgroundColor, CGColorRef, _backgroundColor, "backgroundColor")
VORN_LAYER_SETTER(setCornerRadius, CGFloat, _cornerRadius, "cornerRadius")
VORN_LAYER_SETTER(setBorderWidth, CGFloat, _borderWidth, "borderWidth")
VORN_LAYER_SETTER(setBorderColor, CGColorRef, _borderColor, "borderColor")
VORN_LAYER_SETTER(setMasksToBounds, bool, _masksToBounds, "masksToBounds")
VORN_LAYER_SETTER(setOpaque, bool, _opaque, "opaque")
VORN_LAYER_SETTER(setShadowColor, CGColorRef, _shadowColor, "shadowColor")
VORN_LAYER_SETTER(setShadowOpacity, float, _shadowOpacity, "shadowOpacity")
VORN_LAYER_SETTER(setShadowOffset, CGSize, _shadowOffset, "shadowOffset")
VORN_LAYER_SETTER(setShadowRadius, CGFloat, _shadowRadius, "shadowRadius")
VORN_LAYER_SETTER(setContents, CGImageRef, _contents, "contents")
VORN_LAYER_SETTER(setContentsScale, CGFloat, _contentsScale, "contentsScale")
VORN_LAYER_SETTER(setContentsCenter, CGRect, _contentsCenter, "contentsCenter")
VORN_LAYER_SETTER(setContentsGravity, NSString*, _contentsGravity, "contentsGravity")

#undef VORN_LAYER_SETTER

void CALayer::setAffineTransform(CGAffineTransform transform) { setTransform(CATransform3DMakeAffineTransform(transform)); }

// Both forms change between the same two key calls, because frame, conversion and hit testing read
// only the affine one. setAffineTransform comes through here too, so it reports the same key.
void CALayer::setTransform(CATransform3D transform) {
    willChangeKey(NS("transform"));
    _transform3D = transform;
    _transform = CATransform3DGetAffineTransform(transform);
    didChangeKey(NS("transform"));
}

void CALayer::setMask(CALayer* mask) {
    willChangeKey(NS("mask"));
    // Done before _mask is replaced, as that may free the old mask.
    if (_mask && _mask->_maskOwner == this)
        _mask->_maskOwner = nullptr;
    _mask = mask;
    // Changes of the mask show in the layer it masks.
    if (mask)
        mask->_maskOwner = this;
    didChangeKey(NS("mask"));
}

CGRect CALayer::frame() const {
    // The bounds size placed about the anchor point. With size 100 by 40, anchor (0.5, 0.5) and
    // position (200, 100), this is (-50, -20, 100, 40) and the untransformed frame is (150, 80,
    // 100, 40). Under a rotation the result is the bounding box.
    const CGRect local = CGRectMake(-_anchorPoint.x * _bounds.size.width, -_anchorPoint.y * _bounds.size.height,
                                    _bounds.size.width, _bounds.size.height);
    return CGRectOffset(CGRectApplyAffineTransform(local, _transform), _position.x, _position.y);
}

void CALayer::setFrame(CGRect frame) {
    // A negative size is turned round first: (100, 0, -40, 20) becomes (60, 0, 40, 20).
    frame = CGRectStandardize(frame);
    // Under a transform that is not the identity the frame is not a stored value: only the
    // position follows it.
    if (CGAffineTransformIsIdentity(_transform))
        setBounds(CGRectMake(_bounds.origin.x, _bounds.origin.y, frame.size.width, frame.size.height));
    setPosition(CGPointMake(frame.origin.x + _anchorPoint.x * frame.size.width,
                            frame.origin.y + _anchorPoint.y * frame.size.height));
}

// The tree.

Ref<NSArray> CALayer::sublayers() const {
    // A new array for each call, so a caller may change the tree while walking it.
    auto array = NSMutableArray::array();
    for (const auto& sublayer : _sublayers)
        array->addObject(sublayer.get());
    return array;
}

void CALayer::attachSublayer(CALayer* layer, size_t index) {
    // Held because leaving the old superlayer may drop the last reference.
    Ref<CALayer> held = layer;
    layer->removeFromSuperlayer();
    // Clamped after the removal, which may have shortened this same list: moving a layer to index
    // 3 among 3 sublayers leaves 2 others, so it goes in at 2, the end.
    index = std::min(index, _sublayers.size());
    _sublayers.insert(_sublayers.begin() + static_cast<std::ptrdiff_t>(index), held);
    layer->_superlayer = this;
    layer->noteDamage();
    setNeedsLayout();
    // A layer brought in with layout still to do is reached by the next pass.
    if (layer->_needsLayout || layer->_descendantNeedsLayout)
        layer->markAncestorsForLayout();
}

void CALayer::addSublayer(CALayer* layer) { insertSublayer_atIndex(layer, NSUIntegerFromSize(_sublayers.size())); }

void CALayer::insertSublayer_atIndex(CALayer* layer, NSUInteger index) {
    if (!layer || layer == this)
        return;
    attachSublayer(layer, index);
}

namespace {

// Answers the list's size when the layer is not in it; callers test for that.
size_t indexOf(const std::vector<Ref<CALayer>>& layers, CALayer* layer) {
    auto found = std::find_if(layers.begin(), layers.end(), [layer](const Ref<CALayer>& l) { return l.get() == layer; });
    return static_cast<size_t>(found - layers.begin());
}

}  // namespace

void CALayer::insertSublayer_below(CALayer* layer, CALayer* sibling) {
    if (!layer || layer == this)
        return;
    Ref<CALayer> held = layer;
    layer->removeFromSuperlayer();
    // Looked up after the removal, which can shift the sibling. Putting A below C in [A, B, C]
    // finds C at 1 in [B, C] and gives [B, A, C]. With an unknown sibling the layer goes to the
    // back.
    const size_t index = indexOf(_sublayers, sibling);
    attachSublayer(layer, index == _sublayers.size() ? 0 : index);
}

void CALayer::insertSublayer_above(CALayer* layer, CALayer* sibling) {
    if (!layer || layer == this)
        return;
    Ref<CALayer> held = layer;
    layer->removeFromSuperlayer();
    // As in insertSublayer_below, but an unknown sibling puts the layer at the front.
    const size_t index = indexOf(_sublayers, sibling);
    attachSublayer(layer, index == _sublayers.size() ? index : index + 1);
}

void CALayer::replaceSublayer_with(CALayer* old, CALayer* replacement) {
    const size_t index = indexOf(_sublayers, old);
    if (index == _sublayers.size() || !replacement)
        return;
    // Keeps the old layer alive through the swap, even when it is also the replacement.
    Ref<CALayer> held = old;
    old->removeFromSuperlayer();
    attachSublayer(replacement, index);
}

void CALayer::removeFromSuperlayer() {
    CALayer* superlayer = _superlayer;
    if (!superlayer)
        return;
    Ref<CALayer> held = this;
    // Noted while the superlayer is still set, since areaInRoot climbs through it to find the area
    // the layer covered.
    noteDamage();
    auto& siblings = superlayer->_sublayers;
    // Relies on _superlayer being set only while the layer is in that list; otherwise the index
    // would be the end, which cannot be erased.
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(indexOf(siblings, this)));
    _superlayer = nullptr;
    superlayer->setNeedsLayout();
}

// Conversion: a layer's bounds coordinates map into its superlayer's through its geometry.

namespace {

CGAffineTransform toSuperlayer(const CALayer* layer) {
    const CGRect b = layer->bounds();
    const CGPoint a = layer->anchorPoint(), p = layer->position();
    // Moves the anchor point to the origin, so that the transform turns about it, and then to the
    // position. With bounds (0, 10, 100, 40), a centre anchor, position (200, 100) and no
    // transform, (0, 10) goes to (-50, -20) and then (150, 80).
    CGAffineTransform t = CGAffineTransformMakeTranslation(-b.origin.x - a.x * b.size.width,
                                                           -b.origin.y - a.y * b.size.height);
    t = CGAffineTransformConcat(t, layer->affineTransform());
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(p.x, p.y));
}

// To the root of the layer's tree.
CGAffineTransform toRoot(const CALayer* layer) {
    CGAffineTransform t = CGAffineTransformIdentity;
    // Stops at the layer without a superlayer, whose own position and transform are therefore left
    // out.
    for (; layer && layer->superlayer(); layer = layer->superlayer())
        t = CGAffineTransformConcat(t, toSuperlayer(layer));
    return t;
}

CGAffineTransform between(const CALayer* from, const CALayer* to) {
    // Up to the root from one layer, then down to the other by the inverse. Both should be in one
    // tree, since the two root spaces are taken as the same.
    return CGAffineTransformConcat(toRoot(from), CGAffineTransformInvert(toRoot(to)));
}

}  // namespace

// In the four conversions a null layer stands for this layer, not for the root or the screen.
CGPoint CALayer::convertPoint_fromLayer(CGPoint point, CALayer* layer) const {
    return CGPointApplyAffineTransform(point, between(layer ? layer : this, this));
}

CGPoint CALayer::convertPoint_toLayer(CGPoint point, CALayer* layer) const {
    return CGPointApplyAffineTransform(point, between(this, layer ? layer : this));
}

CGRect CALayer::convertRect_toLayer(CGRect rect, CALayer* layer) const {
    return CGRectApplyAffineTransform(rect, between(this, layer ? layer : this));
}

CGRect CALayer::convertRect_fromLayer(CGRect rect, CALayer* layer) const {
    return CGRectApplyAffineTransform(rect, between(layer ? layer : this, this));
}

CGRect CALayer::areaInRoot(CALayer** root) {
    CGRect area = drawnExtent();
    CALayer* layer = this;
    // A mask has no superlayer of its own here, so the climb goes on through the layer it masks.
    // Each step takes a bounding box, so under rotations the area may be larger than what is
    // covered.
    for (CALayer* above = layer->_superlayer ? layer->_superlayer : layer->_maskOwner; above;
         above = layer->_superlayer ? layer->_superlayer : layer->_maskOwner) {
        area = CGRectApplyAffineTransform(area, toSuperlayer(layer));
        layer = above;
    }
    *root = layer;
    return area;
}

bool CALayer::containsPoint(CGPoint point) const { return CGRectContainsPoint(_bounds, point); }

CALayer* CALayer::hitTest(CGPoint point) {
    // Leaves out the whole subtree, as hidden or fully transparent layers hide their sublayers
    // too.
    if (_hidden || _opacity <= 0)
        return nullptr;
    const CGPoint local = CGPointApplyAffineTransform(point, CGAffineTransformInvert(toSuperlayer(this)));
    const bool inside = containsPoint(local);
    // Without masksToBounds, a sublayer that reaches outside these bounds can still be hit there.
    if (_masksToBounds && !inside)
        return nullptr;
    // The frontmost first: later and higher layers cover earlier ones.
    std::vector<CALayer*> order;
    for (auto& sublayer : _sublayers)
        order.push_back(sublayer.get());
    // The stable sort keeps list order for equal heights. A, B and C at heights 0, 1 and 0 sort to
    // A, C, B and are tried as B, C, A.
    std::stable_sort(order.begin(), order.end(),
                     [](CALayer* a, CALayer* b) { return a->zPosition() < b->zPosition(); });
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (CALayer* hit = (*it)->hitTest(local))
            return hit;
    return inside ? this : nullptr;
}

// Display and layout.

namespace {

uint64_t& changes() {
    thread_local uint64_t count = 0;
    return count;
}

}  // namespace

uint64_t vorn_quartz::layerChangeCount() { return changes(); }
void vorn_quartz::noteLayerChange() { ++changes(); }

void CALayer::setNeedsDisplay() {
    noteDamage();
    _needsDisplay = true;
    vorn_quartz::noteLayerChange();
}

void CALayer::setNeedsDisplayInRect(CGRect rect) {
    // The rectangle only decides whether to redraw; the whole layer is then drawn again.
    if (!CGRectIsEmpty(CGRectIntersection(rect, _bounds)))
        setNeedsDisplay();
}

void CALayer::displayIfNeeded() {
    if (!_needsDisplay)
        return;
    // Cleared before drawing, so that a setNeedsDisplay made while drawing stays for the next
    // call.
    _needsDisplay = false;
    display();
}

void CALayer::display() {
    if (delegate && delegate->displayLayer(this))
        return;
    // Rounded up so that part pixels are covered: 10.3 points at scale 2 make 21 pixels. The new
    // contents are stored directly, so display reports no change of the "contents" key.
    const size_t width = static_cast<size_t>(std::ceil(_bounds.size.width * _contentsScale));
    const size_t height = static_cast<size_t>(std::ceil(_bounds.size.height * _contentsScale));
    if (width == 0 || height == 0) {
        _contents = nullptr;
        return;
    }
    // In the drawing library's own pixel layout, so that the store is drawn and composited
    // without converting its pixels.
    const uint32_t layout = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little;
    const size_t bytesPerRow = width * 4;
    Ref<NSMutableData> pixels = NSMutableData::dataWithLength(NSUIntegerFromSize(bytesPerRow * height));
    Ref<CGColorSpace> space = CGColorSpaceCreateDeviceRGB();
    Ref<CGContext> context =
        CGBitmapContextCreate(pixels->mutableBytes(), width, height, 8, bytesPerRow, space.get(), layout);
    // Drawing sees the layer's bounds with y down, at the contents scale.
    CGContextTranslateCTM(context.get(), 0, static_cast<CGFloat>(height));
    // Later calls act on a point first. For a store 40 pixels high at scale 2, with bounds
    // starting at 0, y 0 maps to 40, the top of the bitmap's y-up space, and y 20 maps to 0.
    CGContextScaleCTM(context.get(), _contentsScale, -_contentsScale);
    CGContextTranslateCTM(context.get(), -_bounds.origin.x, -_bounds.origin.y);
    drawInContext(context.get());
    CGContextFlush(context.get());
    // The context ends here, so the image takes its bytes over instead of a copy.
    _contents = CGImageCreate(width, height, 8, 32, bytesPerRow, space.get(), layout,
                              make<CGDataProvider>(pixels).get(), nullptr, true, kCGRenderingIntentDefault);
}

void CALayer::drawInContext(CGContextRef context) {
    if (delegate)
        delegate->drawLayer_inContext(this, context);
}

void CALayer::setNeedsLayout() {
    _needsLayout = true;
    vorn_quartz::noteLayerChange();
    markAncestorsForLayout();
}

void CALayer::markAncestorsForLayout() {
    // Stops at an ancestor already marked, since the walk that marked it also dealt with those
    // above. This keeps repeated marking cheap.
    for (CALayer* ancestor = _superlayer; ancestor && !ancestor->_descendantNeedsLayout; ancestor = ancestor->_superlayer)
        ancestor->_descendantNeedsLayout = true;
}

void CALayer::layoutIfNeeded() {
    if (_needsLayout) {
        // Cleared first, so that a mark set during layoutSublayers is kept for the next pass. The
        // flag for descendants is read afterwards, because this layer's layout often marks them.
        _needsLayout = false;
        layoutSublayers();
    }
    if (!_descendantNeedsLayout)
        return;
    _descendantNeedsLayout = false;
    // Layout may add or remove sublayers: walk a copy, each held while it lays out.
    std::vector<Ref<CALayer>> sublayers = _sublayers;
    for (auto& sublayer : sublayers)
        if (sublayer->_superlayer == this && (sublayer->_needsLayout || sublayer->_descendantNeedsLayout))
            sublayer->layoutIfNeeded();
}

void CALayer::layoutSublayers() {
    if (delegate)
        delegate->layoutSublayersOfLayer(this);
}

bool CALayer::needsDisplayForKey(NSString*) const { return false; }
