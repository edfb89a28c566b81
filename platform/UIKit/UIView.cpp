/*
 * Pairs a tree of views with a matching tree of layers: geometry, opacity, visibility and clipping
 * live in the layer, which is made when something first asks for it. Writes to position, bounds,
 * opacity and backgroundColor go through changeAnimatableKey, so an animation block can pick them
 * up. Adding, inserting and reordering subviews end in attachSubview, which keeps the subview list
 * and the layers in step. Size changes flow down through resizeSubviews and setFrame. Layout and
 * drawing come back from the layer, whose delegate the view is. Subviews are held by Ref, while
 * the superview is a plain pointer.
 */
#include "platform/UIKit/UIView.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNull.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIGestureRecognizer.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIViewAnimationState.h"
#include "platform/UIKit/UIViewController.h"
#include "platform/UIKit/UIWindow.h"

VORN_DEFINE_CLASS(UIView, UIResponder)

namespace {

NSString* gravityForContentMode(UIViewContentMode mode) {
    switch (mode) {
    case UIViewContentModeScaleAspectFit: return kCAGravityResizeAspect;
    case UIViewContentModeScaleAspectFill: return kCAGravityResizeAspectFill;
    case UIViewContentModeCenter: return kCAGravityCenter;
    case UIViewContentModeTop: return kCAGravityTop;
    case UIViewContentModeBottom: return kCAGravityBottom;
    case UIViewContentModeLeft: return kCAGravityLeft;
    case UIViewContentModeRight: return kCAGravityRight;
    case UIViewContentModeTopLeft: return kCAGravityTopLeft;
    case UIViewContentModeTopRight: return kCAGravityTopRight;
    case UIViewContentModeBottomLeft: return kCAGravityBottomLeft;
    case UIViewContentModeBottomRight: return kCAGravityBottomRight;
    // Redraw shares the stretching gravity of ScaleToFill; what sets it apart is the redraw on a
    // bounds change that setContentMode turns on.
    case UIViewContentModeScaleToFill:
    case UIViewContentModeRedraw: break;
    }
    return kCAGravityResize;
}

// One axis of autoresizing: the flexible parts of (margin before, size, margin after) share the
// change of the superview's length in proportion to their lengths.
void resizeAxis(CGFloat* origin, CGFloat* length, CGFloat oldSuper, CGFloat newSuper, bool flexBefore,
                bool flexSize, bool flexAfter) {
    // With lengths 20, 60 and 20 in a superview that grows from 100 to 180, and a flexible size
    // and after margin, the flexible total is 80. The size takes 60/80 of the 80 gained and
    // becomes 120, the after margin becomes 40 and the origin stays at 20.
    const CGFloat delta = newSuper - oldSuper;
    if (delta == 0 || !(flexBefore || flexSize || flexAfter))
        return;
    // The margin after is not stored anywhere; it is what the old superview length leaves over.
    // Its new value follows in the same way from the origin and length written below, so it needs
    // no share of its own.
    const CGFloat before = *origin, size = *length, after = oldSuper - *origin - *length;
    CGFloat total = (flexBefore ? before : 0) + (flexSize ? size : 0) + (flexAfter ? after : 0);
    CGFloat shareBefore, shareSize;
    if (total > 0) {
        shareBefore = flexBefore ? before / total : 0;
        shareSize = flexSize ? size / total : 0;
    } else {
        // Nothing to be proportional to: the flexible parts share equally.
        const int parts = int(flexBefore) + int(flexSize) + int(flexAfter);
        // With a flexible margin on both sides of a fixed size that filled its superview exactly,
        // both margins are 0, so each takes half of the change and the view ends up centred.
        shareBefore = flexBefore ? 1.0 / parts : 0;
        shareSize = flexSize ? 1.0 / parts : 0;
    }
    *origin = before + delta * shareBefore;
    *length = std::max<CGFloat>(0, size + delta * shareSize);
}

}  // namespace

UIView::~UIView() {
    // Recognizers and subviews may outlive this view through references held elsewhere, so their
    // pointers back to it are cleared here.
    for (auto& recognizer : _gestureRecognizers)
        recognizer->setView(nullptr);
    for (auto& subview : _subviews)
        subview->_superview = nullptr;
    // The delegate is cleared only if it is still this view, so one that was set in its place is
    // left alone.
    if (_layer && _layer->delegate == this)
        _layer->delegate = nullptr;
}

Class* UIView::layerClass() const {
    return CALayer::classObject();
}

CALayer* UIView::layer() const {
    // Nearly every accessor comes through here, so even a const getter may build the layer; that
    // is why _layer is mutable. From then on the same layer is returned.
    if (!_layer) {
        id instance = layerClass()->createInstance();
        _layer = cast<CALayer>(instance.get());
        // A layerClass that does not make a CALayer falls back to a plain layer, so callers need
        // not check for null.
        if (!_layer)
            _layer = CALayer::layer();
        auto* self = const_cast<UIView*>(this);
        _layer->delegate = self;
        _layer->setContentsScale(UIDeviceProfile::shared().scale());
        // The frame given to the constructor is used here and nowhere else. It goes straight to
        // the layer, past the virtual setFrame, so making the layer neither resizes subviews nor
        // starts an animation.
        _layer->setFrame(_initialFrame);
        _layer->setNeedsDisplay();
        // A new view is laid out in the first pass that reaches it.
        _layer->setNeedsLayout();
    }
    return _layer.get();
}

// Geometry.

CGRect UIView::frame() const {
    return layer()->frame();
}

void UIView::setFrame(CGRect frame) {
    // The old size has to be read before the write: resizeSubviews needs it to work out the
    // margins, and the layer no longer has it afterwards.
    const CGSize oldSize = bounds().size;
    // A layer's frame is derived from its position and bounds, so the one write is wrapped in a
    // change of both keys.
    changeAnimatableKey(NS("position"), [&] {
        changeAnimatableKey(NS("bounds"), [&] { layer()->setFrame(frame); });
    });
    // A move that keeps the size leaves the subviews alone, since their frames are relative to
    // this view.
    if (!CGSizeEqualToSize(oldSize, bounds().size))
        resizeSubviews(oldSize);
}

CGRect UIView::bounds() const {
    return layer()->bounds();
}

void UIView::setBounds(CGRect bounds) {
    const CGSize oldSize = this->bounds().size;
    changeAnimatableKey(NS("bounds"), [&] { layer()->setBounds(bounds); });
    // Changing only the origin of the bounds, as scrolling does, shifts what shows without
    // resizing any subview.
    if (!CGSizeEqualToSize(oldSize, this->bounds().size))
        resizeSubviews(oldSize);
}

CGPoint UIView::center() const {
    return layer()->position();
}

void UIView::setCenter(CGPoint center) {
    changeAnimatableKey(NS("position"), [&] { layer()->setPosition(center); });
}

CGAffineTransform UIView::transform() const {
    return layer()->affineTransform();
}

void UIView::setTransform(CGAffineTransform transform) {
    layer()->setAffineTransform(transform);
}

CGFloat UIView::contentScaleFactor() const {
    return layer()->contentsScale();
}

void UIView::setContentScaleFactor(CGFloat scale) {
    // A scale of zero or less is ignored, and setting the current scale again costs no redraw.
    if (scale <= 0 || scale == contentScaleFactor())
        return;
    layer()->setContentsScale(scale);
    setNeedsDisplay();
}

void UIView::resizeSubviews(CGSize oldSize) {
    // Layout is asked for even when autoresizing is off, so layoutSubviews still gets to react to
    // the new size.
    setNeedsLayout();
    if (!_autoresizesSubviews)
        return;
    const CGSize newSize = bounds().size;
    // The loop runs over a copy that holds references, because setFrame is virtual and an override
    // may add or remove subviews on the way.
    for (auto& subview : std::vector<Ref<UIView>>(_subviews)) {
        const NSUInteger mask = subview->_autoresizingMask;
        if (mask == UIViewAutoresizingNone)
            continue;
        CGRect frame = subview->frame();
        resizeAxis(&frame.origin.x, &frame.size.width, oldSize.width, newSize.width,
                   mask & UIViewAutoresizingFlexibleLeftMargin, mask & UIViewAutoresizingFlexibleWidth,
                   mask & UIViewAutoresizingFlexibleRightMargin);
        resizeAxis(&frame.origin.y, &frame.size.height, oldSize.height, newSize.height,
                   mask & UIViewAutoresizingFlexibleTopMargin, mask & UIViewAutoresizingFlexibleHeight,
                   mask & UIViewAutoresizingFlexibleBottomMargin);
        // Going through setFrame carries the resize on into the subview's own subviews, and lets
        // the change animate when it is made inside a block.
        subview->setFrame(frame);
    }
}

// The hierarchy.

Ref<NSArray> UIView::subviews() const {
    auto array = NSMutableArray::array();
    for (const auto& subview : _subviews)
        array->addObject(subview.get());
    return array;
}

UIWindow* UIView::window() const {
    const UIView* view = this;
    // The climb ends at the topmost ancestor; the cast then gives null when that is not a window.
    // A window asked for its own window answers itself.
    while (view->_superview)
        view = view->_superview;
    return cast<UIWindow>(const_cast<UIView*>(view));
}

void UIView::moveToWindow(UIView* view, UIWindow* window, bool did) {
    // One walk serves both halves of a move: the same tree is visited, parent before children,
    // once before the change and once after it. The window is told only in the first half; in the
    // second a view can ask window().
    if (did)
        view->didMoveToWindow();
    else
        view->willMoveToWindow(window);
    // Copied because the callbacks above may change the subviews.
    for (auto& subview : std::vector<Ref<UIView>>(view->_subviews))
        moveToWindow(subview.get(), window, did);
}

void UIView::attachSubview(UIView* view, size_t index) {
    // Adding an ancestor would make a loop in the tree, and the climbs in window() and
    // isDescendantOfView would never end.
    if (!view || view == this || isDescendantOfView(view))
        return;
    if (view->_superview == this) {
        // Already where it would go: nothing moves, so nothing asks for another layout (a view
        // that puts its subviews in order on every layout would otherwise lay out every frame).
        const auto own = std::find_if(_subviews.begin(), _subviews.end(), [view](const Ref<UIView>& v) { return v == view; });
        // The index counts places in the list without the view, so the last place is size - 1. In
        // A, B, C, index 3 means place 2: C is already there and returns, while A goes on to give
        // B, C, A.
        if (static_cast<size_t>(own - _subviews.begin()) == std::min(index, _subviews.size() - 1))
            return;
    }
    // Leaving the old superview may drop the last reference to the view, so this one carries it
    // across to the new list.
    Ref<UIView> hold = view;
    // Both windows are read before anything moves; afterwards the view's old window could no
    // longer be found by climbing.
    UIWindow* oldWindow = view->window();
    UIWindow* newWindow = window();
    if (view->_superview != this)
        view->willMoveToSuperview(this);
    if (oldWindow != newWindow)
        moveToWindow(view, newWindow, false);
    // Read again after the callbacks, which may have moved the view themselves. A mere reorder
    // sends no superview messages, though didAddSubview still follows.
    const bool moved = view->_superview != this;
    view->detachFromSuperview();
    // Clamped after the view has been taken out, since the list may now be one shorter than when
    // the caller chose the index.
    index = std::min(index, _subviews.size());
    _subviews.insert(_subviews.begin() + static_cast<std::ptrdiff_t>(index), hold);
    view->_superview = this;
    // The layer goes in at the view's own index, so that what is drawn on top is also what hit
    // testing finds first.
    layer()->insertSublayer_atIndex(view->layer(), static_cast<NSUInteger>(index));
    if (oldWindow != newWindow) {
        if (oldWindow && view->isFirstResponder())
            view->resignFirstResponder();
        moveToWindow(view, newWindow, true);
    }
    if (moved)
        view->didMoveToSuperview();
    didAddSubview(view);
    setNeedsLayout();
}

// Takes the view out of its superview's lists without telling anyone.
void UIView::detachFromSuperview() {
    UIView* superview = _superview;
    if (!superview)
        return;
    // Erasing from the siblings may release the last reference, and the members of this view are
    // still used below.
    Ref<UIView> hold = this;
    auto& siblings = superview->_subviews;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](const Ref<UIView>& v) { return v == this; }),
                   siblings.end());
    _superview = nullptr;
    layer()->removeFromSuperlayer();
}

void UIView::addSubview(UIView* view) {
    attachSubview(view, _subviews.size());
}

void UIView::insertSubview_atIndex(UIView* view, NSInteger index) {
    attachSubview(view, index < 0 ? 0 : static_cast<size_t>(index));
}

void UIView::insertSubview_belowSubview(UIView* view, UIView* sibling) {
    auto it = std::find_if(_subviews.begin(), _subviews.end(), [sibling](const Ref<UIView>& v) { return v == sibling; });
    // When the sibling is not a subview here, the view goes to the front instead.
    if (it == _subviews.end())
        return addSubview(view);
    size_t index = static_cast<size_t>(it - _subviews.begin());
    // Taking the view out first moves its sibling down when it stood below it.
    if (view->_superview == this) {
        auto own = std::find_if(_subviews.begin(), _subviews.end(), [view](const Ref<UIView>& v) { return v == view; });
        // To put A below C in A, B, C, C is found at 2 but stands at 1 once A is out, so the index
        // becomes 1 and the result is B, A, C.
        if (own < it)
            --index;
    }
    attachSubview(view, index);
}

void UIView::insertSubview_aboveSubview(UIView* view, UIView* sibling) {
    auto it = std::find_if(_subviews.begin(), _subviews.end(), [sibling](const Ref<UIView>& v) { return v == sibling; });
    if (it == _subviews.end())
        return addSubview(view);
    // One past the sibling, with the same correction. To put A above B in A, B, C, the index is 2,
    // less one for A itself, which gives B, A, C.
    size_t index = static_cast<size_t>(it - _subviews.begin()) + 1;
    if (view->_superview == this) {
        auto own = std::find_if(_subviews.begin(), _subviews.end(), [view](const Ref<UIView>& v) { return v == view; });
        if (own < it)
            --index;
    }
    attachSubview(view, index);
}

void UIView::removeFromSuperview() {
    UIView* superview = _superview;
    if (!superview)
        return;
    Ref<UIView> hold = this;
    UIWindow* oldWindow = window();
    // The will messages go out while the view is still in place, so that receivers can look at the
    // old superview and window; the did messages follow once it is out.
    superview->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    if (oldWindow)
        moveToWindow(this, nullptr, false);
    // Editing ends before the view is detached, while the first responder still has its window and
    // its chain of superviews. Force is used because the view leaves whether or not the responder
    // agrees.
    if (oldWindow)
        endEditing(true);
    detachFromSuperview();
    if (oldWindow)
        moveToWindow(this, nullptr, true);
    didMoveToSuperview();
    superview->setNeedsLayout();
}

void UIView::bringSubviewToFront(UIView* view) {
    // A view that is not a direct subview is ignored rather than added. The size passed is one
    // past the end, which attachSubview clamps to the last place, the front.
    if (view && view->_superview == this)
        attachSubview(view, _subviews.size());
}

void UIView::sendSubviewToBack(UIView* view) {
    if (view && view->_superview == this)
        attachSubview(view, 0);
}

void UIView::exchangeSubviewAtIndex_withSubviewAtIndex(NSInteger first, NSInteger second) {
    const auto count = static_cast<NSInteger>(_subviews.size());
    if (first < 0 || second < 0 || first >= count || second >= count || first == second)
        return;
    // Swapping 1 and 3 in A, B, C, D first puts D at 1, giving A, D, B, C, then moves B to 3,
    // giving A, D, C, B. Neighbours are already swapped after the first step, so the second does
    // nothing.
    const auto low = static_cast<size_t>(std::min(first, second)), high = static_cast<size_t>(std::max(first, second));
    Ref<UIView> lower = _subviews[low], higher = _subviews[high];
    attachSubview(higher.get(), low);
    attachSubview(lower.get(), high);
}

bool UIView::isDescendantOfView(const UIView* view) const {
    // The climb starts at the view itself, so a view counts as its own descendant. A null argument
    // gives false.
    for (const UIView* v = this; v; v = v->_superview)
        if (v == view)
            return true;
    return false;
}

UIView* UIView::viewWithTag(NSInteger tag) {
    // Tags start at 0, so looking for 0 finds this view at once unless it was given another tag.
    if (_tag == tag)
        return this;
    for (auto& subview : _subviews)
        if (UIView* found = subview->viewWithTag(tag))
            return found;
    return nullptr;
}

// Conversion.

namespace {
// The layer a null view stands for: the window's, else the root of the view's tree.
CALayer* layerForConversion(const UIView* self, UIView* view) {
    if (view)
        return view->layer();
    // A window is the root of its own tree, so one climb covers both the view in a window and the
    // view outside one.
    const UIView* root = self;
    while (root->superview())
        root = root->superview();
    return root->layer();
}
}  // namespace

CGPoint UIView::convertPoint_toView(CGPoint point, UIView* view) const {
    return layer()->convertPoint_toLayer(point, layerForConversion(this, view));
}

CGPoint UIView::convertPoint_fromView(CGPoint point, UIView* view) const {
    return layer()->convertPoint_fromLayer(point, layerForConversion(this, view));
}

CGRect UIView::convertRect_toView(CGRect rect, UIView* view) const {
    return layer()->convertRect_toLayer(rect, layerForConversion(this, view));
}

CGRect UIView::convertRect_fromView(CGRect rect, UIView* view) const {
    return layer()->convertRect_fromLayer(rect, layerForConversion(this, view));
}

// Hit testing.

UIView* UIView::hitTest_withEvent(CGPoint point, UIEvent* event) {
    // The test comes before the subviews are looked at, so a subview that reaches outside these
    // bounds takes no touches there, whether or not the view clips.
    if (isHidden() || !_userInteractionEnabled || alpha() < 0.01 || !pointInside_withEvent(point, event))
        return nullptr;
    // Later subviews lie in front, so the walk goes backwards and the first hit wins. The
    // reference keeps the subview alive while an overridden hitTest runs.
    for (auto it = _subviews.rbegin(); it != _subviews.rend(); ++it) {
        Ref<UIView> subview = *it;
        if (UIView* hit = subview->hitTest_withEvent(subview->convertPoint_fromView(point, this), event))
            return hit;
    }
    return this;
}

bool UIView::pointInside_withEvent(CGPoint point, UIEvent*) {
    // The left and top edges count as inside, the right and bottom ones do not: bounds of 100 by
    // 50 at the origin contain (0, 0) but not (100, 50). Two views side by side thus never both
    // claim their shared edge.
    return CGRectContainsPoint(bounds(), point);
}

// Layout.

void UIView::setNeedsLayout() {
    layer()->setNeedsLayout();
}

void UIView::layoutIfNeeded() {
    layer()->layoutIfNeeded();
}

CGSize UIView::sizeThatFits(CGSize) {
    return bounds().size;
}

void UIView::sizeToFit() {
    // The origin is kept, and the new size goes through setFrame, so subviews are autoresized as
    // for any other change.
    const CGSize size = sizeThatFits(bounds().size);
    CGRect frame = this->frame();
    frame.size = size;
    setFrame(frame);
}

void UIView::layoutSublayersOfLayer(CALayer* layer) {
    if (layer != _layer.get())
        return;
    // Held for the whole pass, so the same controller gets both messages even if layoutSubviews
    // changes or releases the view's controller.
    Ref<UIViewController> controller = _viewController;
    if (controller)
        controller->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller)
        controller->viewDidLayoutSubviews();
}

// Drawing.

void UIView::drawRect(CGRect) {}

namespace {

// The function a view's table of virtual functions holds for drawRect, read as the Itanium C++
// ABI lays out a pointer to a virtual member (the ABI of every compiler this builds with): its
// first word is the entry's byte offset in the table, plus one except on ARM.
const void* drawRectEntry(const UIView* view) {
    void (UIView::*member)(CGRect) = &UIView::drawRect;
    struct {
        std::ptrdiff_t pointer;
        std::ptrdiff_t adjustment;
    } parts;
    static_assert(sizeof parts == sizeof member);
    // Copying the bytes reads the member pointer without breaking the aliasing rules; the
    // assertion above checks that it is two words long.
    std::memcpy(&parts, &member, sizeof parts);
#if defined(__arm__) || defined(__aarch64__)
    const std::ptrdiff_t offset = parts.pointer;
#else
    // With words of 8 bytes, the entry in slot 5 has the offset 40 and is stored here as 41, which
    // leads back to table[5]. ARM keeps the mark of a virtual function in the second word, so
    // there the offset is stored as it is.
    const std::ptrdiff_t offset = parts.pointer - 1;
#endif
    // The first word of the object points to the table of its class.
    const void* const* table = *reinterpret_cast<const void* const* const*>(view);
    return table[static_cast<size_t>(offset) / sizeof(void*)];
}

}  // namespace

bool UIView::drawsContent() const {
    // Told by the class, not by what drawRect does, so that an override calling the base
    // still draws.
    if (_drawing == Drawing::Unknown) {
        // A bare UIView gives the entry to compare with, once for the whole program. Do not ask
        // from a constructor: the table is then that of the class being built, and the answer is
        // kept for the life of the view.
        static const void* const plain = drawRectEntry(make<UIView>().get());
        _drawing = drawRectEntry(this) == plain ? Drawing::DrawsNothing : Drawing::Draws;
    }
    return _drawing == Drawing::Draws;
}

void UIView::setNeedsDisplay() {
    // Marking a view that draws nothing has no effect, so its layer is not asked for a backing
    // store it would not use.
    if (drawsContent())
        layer()->setNeedsDisplay();
}

void UIView::setNeedsDisplayInRect(CGRect rect) {
    if (drawsContent())
        layer()->setNeedsDisplayInRect(rect);
}

bool UIView::displayLayer(CALayer* layer) {
    // The display call below can come back to this delegate. The flag makes that inner call answer
    // false, so the layer goes on to draw itself instead of recursing.
    if (_displaying)
        return false;
    // A view that does not draw keeps whatever contents its layer was given.
    if (!drawsContent())
        return true;
    // The layer draws its backing store through drawLayer_inContext.
    _displaying = true;
    layer->display();
    _displaying = false;
    return true;
}

void UIView::drawLayer_inContext(CALayer* layer, CGContextRef context) {
    if (layer != _layer.get())
        return;
    const CGRect bounds = layer->bounds();
    // Pushing makes this the current context for the UIKit drawing calls inside drawRect; the pop
    // must match it, or later drawing would land here.
    UIGraphicsPushContext(context);
    if (_clearsContextBeforeDrawing)
        CGContextClearRect(context, bounds);
    // The whole bounds are passed, even when setNeedsDisplayInRect marked a smaller part.
    drawRect(bounds);
    UIGraphicsPopContext();
}

id UIView::actionForLayer_forKey(CALayer*, NSString*) {
    // A view's layer changes without implicit animations; view animations are explicit.
    return NSNull::null();
}

void UIView::setContentMode(UIViewContentMode mode) {
    _contentMode = mode;
    layer()->setContentsGravity(gravityForContentMode(mode));
    // Set on every call, so leaving Redraw for another mode turns the extra redraws off again.
    layer()->needsDisplayOnBoundsChange = mode == UIViewContentModeRedraw;
}

bool UIView::clipsToBounds() const {
    return layer()->masksToBounds();
}

void UIView::setClipsToBounds(bool clips) {
    layer()->setMasksToBounds(clips);
}

void UIView::setBackgroundColor(UIColor* color) {
    // The UIColor is kept for the getter, as the layer takes only its CGColor. Null clears both.
    _backgroundColor = color;
    changeAnimatableKey(NS("backgroundColor"), [&] { layer()->setBackgroundColor(color ? color->CGColor() : nullptr); });
}

CGFloat UIView::alpha() const {
    return layer()->opacity();
}

void UIView::setAlpha(CGFloat alpha) {
    // Values outside 0 to 1 are clamped, so an alpha of 1.5 reads back as 1.
    changeAnimatableKey(NS("opacity"), [&] { layer()->setOpacity(static_cast<float>(std::clamp<CGFloat>(alpha, 0, 1))); });
}

bool UIView::isHidden() const {
    return layer()->isHidden();
}

void UIView::setHidden(bool hidden) {
    layer()->setHidden(hidden);
}

bool UIView::isOpaque() const {
    return layer()->isOpaque();
}

void UIView::setOpaque(bool opaque) {
    layer()->setOpaque(opaque);
}

// Gesture recognizers.

void UIView::addGestureRecognizer(UIGestureRecognizer* recognizer) {
    // Adding a recognizer to the view it is already on does nothing, which keeps it from being
    // listed twice.
    if (!recognizer || recognizer->view() == this)
        return;
    // The previous view may hold the only reference, so the recognizer is kept alive while it
    // changes hands.
    Ref<UIGestureRecognizer> hold = recognizer;
    if (UIView* previous = recognizer->view())
        previous->removeGestureRecognizer(recognizer);
    _gestureRecognizers.push_back(recognizer);
    recognizer->setView(this);
}

void UIView::removeGestureRecognizer(UIGestureRecognizer* recognizer) {
    auto it = std::find(_gestureRecognizers.begin(), _gestureRecognizers.end(), recognizer);
    if (it == _gestureRecognizers.end())
        return;
    // Told before the erase, which may destroy the recognizer.
    recognizer->setView(nullptr);
    _gestureRecognizers.erase(it);
}

Ref<NSArray> UIView::gestureRecognizers() const {
    auto array = NSMutableArray::array();
    for (const auto& recognizer : _gestureRecognizers)
        array->addObject(recognizer.get());
    return array;
}

// Responders.

bool UIView::endEditing(bool force) {
    UIResponder* first = UIResponder::currentFirstResponder();
    auto* view = cast<UIView>(first);
    // No first responder, or one outside this tree, means there is nothing to end, and that counts
    // as success.
    if (!view || !view->isDescendantOfView(this))
        return true;
    // A responder that refuses is cleared without being asked. Without force it is asked below,
    // and its answer may be false.
    if (force && !view->canResignFirstResponder()) {
        UIResponder::clearFirstResponder();
        return true;
    }
    return view->resignFirstResponder();
}

UIResponder* UIView::nextResponder() const {
    if (_viewController)
        return _viewController;
    return _superview;
}

void UIView::changeAnimatableKey(NSString* key, const std::function<void()>& change) {
    // The write is passed as a function so that the animation state can run it at the moment it
    // chooses, for instance after noting the value it replaces.
    vorn_uikit::ViewAnimationState::current().change(layer(), key, change);
}

CGRect UIView::defaultAccessibilityFrame() const {
    UIView* root = const_cast<UIView*>(this);
    while (root->superview())
        root = root->superview();
    // Converting the bounds rather than the frame takes the view's own transform into account. For
    // a view outside a window, the result is relative to its topmost ancestor.
    return convertRect_toView(bounds(), root);
}
