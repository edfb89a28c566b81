/*
 * Scrolls by moving the origin of the view's bounds: drags, wheel turns, glides, animations and
 * zooms end in setContentOffset, whose setBounds moves the indicators and tells the delegate. The
 * recognizers feed handlePan and handlePinch, which turn gestures into offsets and scales.
 * Movement without a finger is described by _motion and its start time; a display link calls step
 * to place the content for a given time, and finishMotion reports the end. stopMotion has to come
 * before new motion flags are set, because it clears them. A delegate may change the motion inside
 * a callback, so step looks at _motion again after moving the content.
 */
#include "platform/UIKit/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/Foundation/Clock.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/QuartzCore/CAMediaTimingFunction.h"
#include "platform/UIKit/UIEvent.h"
#include "platform/UIKit/UIPanGestureRecognizer.h"
#include "platform/UIKit/UIPinchGestureRecognizer.h"

VORN_DEFINE_CLASS(UIScrollView, UIView)

namespace {

// The recognizers name their actions as strings, so both handlers have to be in the class's method
// table under exactly these names.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool scrollActionsRegistered =
    registerMethod<&UIScrollView::handlePan>(UIScrollView::classObject(), "handlePan:") &&
    registerMethod<&UIScrollView::handlePinch>(UIScrollView::classObject(), "handlePinch:");
VORN_LOAD_TIME_REGISTRATION_END

// The pan that drags the content; it also tells the scroll view when fingers come and go, so a
// touch stops the content moving on its own before any drag begins.
class ScrollPanGestureRecognizer : public UIPanGestureRecognizer {
public:
    explicit ScrollPanGestureRecognizer(UIScrollView* scrollView)
        : UIPanGestureRecognizer(scrollView, "handlePan:"), _scrollView(scrollView) {}
    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override {
        // The time is passed on before the base class handles the touch, because handlePan reads
        // _touchTime.
        _scrollView->touchDidChangeAt(timeOf(event));
        if (touches->count() >= numberOfTouches())
            _scrollView->touchesDidBegin(timeOf(event));
        UIPanGestureRecognizer::touchesBegan_withEvent(touches, event);
    }
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override {
        _scrollView->touchDidChangeAt(timeOf(event));
        UIPanGestureRecognizer::touchesMoved_withEvent(touches, event);
    }
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override {
        _scrollView->touchDidChangeAt(timeOf(event));
        // Worked out before the base class handles the touches, as that may change the count it is
        // compared with. The scroll view hears of the end afterwards, when the pan has had its
        // chance to end the drag.
        const bool last = touches->count() >= numberOfTouches();
        UIPanGestureRecognizer::touchesEnded_withEvent(touches, event);
        if (last)
            _scrollView->touchesDidEnd();
    }
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override {
        _scrollView->touchDidChangeAt(timeOf(event));
        const bool last = touches->count() >= numberOfTouches();
        UIPanGestureRecognizer::touchesCancelled_withEvent(touches, event);
        if (last)
            _scrollView->touchesDidEnd();
    }

private:
    // A call without an event falls back on the present time.
    static NSTimeInterval timeOf(UIEvent* event) { return event ? event->timestamp() : Clock::now(); }
    UIScrollView* _scrollView;
};

// The pan goes on beside the view's other recognizers (the pinch: two fingers move and zoom the
// content at once), and a drag across an axis the content does not scroll along is not the pan's.
class ScrollRecognition : public UIGestureRecognizerDelegate {
public:
    explicit ScrollRecognition(UIScrollView* scrollView) : _scrollView(scrollView) {}
    bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer* a,
                                                                            UIGestureRecognizer* b) override {
        // Recognizers of different views, such as those of a scroll view inside another, are not
        // allowed together by this rule.
        return a->view() == b->view();
    }
    bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override {
        if (recognizer != _scrollView->panGestureRecognizer())
            return true;
        // The way the fingers were going when the pan was about to begin.
        const CGPoint v = _scrollView->panGestureRecognizer()->velocityInView(nullptr);
        // The larger speed decides the axis: (300, -40) is a sideways drag and needs horizontal
        // scrolling. Equal speeds count as vertical.
        const bool across = std::fabs(v.x) > std::fabs(v.y);
        return across ? _scrollView->scrollsHorizontally() : _scrollView->scrollsVertically();
    }
    bool gestureRecognizer_shouldReceiveTouch(UIGestureRecognizer*, UITouch* touch) override {
        // The scroll view itself decides whether a touch may reach its recognizers.
        return _scrollView->recognizersReceiveTouch(touch);
    }

private:
    UIScrollView* _scrollView;
};

CGFloat easeInOut(CGFloat fraction) {
    // Built on the first call and shared by all scroll views.
    static const Ref<CAMediaTimingFunction> curve =
        CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    return curve->valueAtTime(fraction);
}

CGFloat lerp(CGFloat a, CGFloat b, CGFloat f) {
    return a + (b - a) * f;
}

// Beyond a limit a pull goes half as far.
CGFloat banded(CGFloat value, CGFloat low, CGFloat high, bool bounces) {
    // With limits 0 and 100, a value of -40 shows at -20 and 120 at 110; without bouncing they
    // stop at 0 and 100.
    if (value < low)
        return bounces ? low - (low - value) / 2 : low;
    if (value > high)
        return bounces ? high + (value - high) / 2 : high;
    return value;
}

}  // namespace

// The helper is made before the recognizer that uses it as delegate. Both it and the pan hold a
// bare pointer back to this view.
UIScrollView::UIScrollView(CGRect frame) : UIView(frame), _recognition(std::make_unique<ScrollRecognition>(this)) {
    Ref<ScrollPanGestureRecognizer> pan = make<ScrollPanGestureRecognizer>(this);
    _pan = pan.get();
    _pan->delegate = _recognition.get();
    addGestureRecognizer(_pan.get());
}

void UIScrollView::willMoveToSuperview(UIView* superview) {
    // Not in the constructor: the layer is made on first use by the class's layer class, which a
    // subclass may answer differently only once it is constructed.
    if (!_clipsSet) {
        _clipsSet = true;
        setClipsToBounds(true);
    }
    UIView::willMoveToSuperview(superview);
}

UIScrollView::~UIScrollView() {
    // Nothing may call back into a view that is going away.
    if (_link)
        _link->invalidate();
    _delegate = nullptr;
}

UIPanGestureRecognizer* UIScrollView::panGestureRecognizer() const {
    return _pan.get();
}

UIPinchGestureRecognizer* UIScrollView::pinchGestureRecognizer() const {
    return _pinch.get();
}

// Geometry.

void UIScrollView::setContentSize(CGSize size) {
    // An equal size asks for no new layout.
    if (CGSizeEqualToSize(size, _contentSize))
        return;
    // The offset is not brought within the new limits here; the zoom code sets its own offset
    // right afterwards.
    _contentSize = size;
    setNeedsLayout();
}

void UIScrollView::setContentInset(UIEdgeInsets insets) {
    _contentInset = insets;
    setNeedsLayout();
}

void UIScrollView::setScrollIndicatorInsets(UIEdgeInsets insets) {
    _indicatorInsets = insets;
    setNeedsLayout();
}

// A left or top inset lets the content be scrolled past its origin: a top inset of 20 gives a
// lowest y of -20.
CGPoint UIScrollView::minimumContentOffset() const {
    // 0 - inset, not -inset: no inset is an offset of 0, not of -0.
    return CGPointMake(0 - _contentInset.left, 0 - _contentInset.top);
}

CGPoint UIScrollView::maximumContentOffset() const {
    const CGSize size = bounds().size;
    const CGPoint low = minimumContentOffset();
    // Content 500 high with a bottom inset of 10 in a view 300 high can scroll to 210. Content
    // smaller than the view would give less than the minimum, so the maximum is raised to it and
    // the range is never reversed.
    return CGPointMake(std::max(low.x, _contentSize.width + _contentInset.right - size.width),
                       std::max(low.y, _contentSize.height + _contentInset.bottom - size.height));
}

// Takes the content size as an argument because a zoom needs the limits of the size it is heading
// for, before that size is set.
CGPoint UIScrollView::clampedOffset_forContentSize(CGPoint offset, CGSize contentSize) const {
    const CGSize size = bounds().size;
    const CGPoint low = minimumContentOffset();
    const CGFloat highX = std::max(low.x, contentSize.width + _contentInset.right - size.width);
    const CGFloat highY = std::max(low.y, contentSize.height + _contentInset.bottom - size.height);
    return CGPointMake(std::clamp(offset.x, low.x, highX), std::clamp(offset.y, low.y, highY));
}

bool UIScrollView::scrollsHorizontally() const {
    // Content that fits the view has equal limits and scrolls along this axis only if it is told
    // to bounce regardless.
    return _alwaysBounceHorizontal || maximumContentOffset().x > minimumContentOffset().x;
}

bool UIScrollView::scrollsVertically() const {
    return _alwaysBounceVertical || maximumContentOffset().y > minimumContentOffset().y;
}

CGPoint UIScrollView::rubberBanded(CGPoint offset) const {
    const CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    return CGPointMake(banded(offset.x, low.x, high.x, _bounces), banded(offset.y, low.y, high.y, _bounces));
}

void UIScrollView::setContentOffset(CGPoint offset) {
    // The offset is the origin of the bounds, so a change made through either setter takes the
    // same path and is reported once.
    CGRect bounds = this->bounds();
    bounds.origin = offset;
    setBounds(bounds);
}

void UIScrollView::setBounds(CGRect bounds) {
    const CGPoint old = this->bounds().origin;
    UIView::setBounds(bounds);
    // A change of size alone is no scroll, so the delegate is not called.
    if (CGPointEqualToPoint(old, bounds.origin))
        return;
    // Keeps the view alive should the delegate drop its last other reference during the callback.
    Ref<UIScrollView> hold = this;
    updateIndicators();
    didChangeContentOffset();
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

void UIScrollView::setContentOffset_animated(CGPoint offset, bool animated) {
    // The old motion is dropped without an end callback, so it cannot pull the content away from
    // the new offset.
    stopMotion();
    if (!animated || CGPointEqualToPoint(offset, contentOffset())) {
        setContentOffset(offset);
        return;
    }
    startAnimation(Motion::Animating, offset, _zoomScale);
}

void UIScrollView::scrollRectToVisible_animated(CGRect rect, bool animated) {
    const CGRect visible = bounds();
    CGPoint offset = visible.origin;
    auto axis = [](CGFloat start, CGFloat length, CGFloat low, CGFloat size) {
        // Scroll as little as shows the rectangle; a rectangle larger than the view shows its start.
        if (size > length || low < start)
            return low;
        if (low + size > start + length)
            return low + size - length;
        return start;
    };
    offset.x = axis(visible.origin.x, visible.size.width, rect.origin.x, rect.size.width);
    offset.y = axis(visible.origin.y, visible.size.height, rect.origin.y, rect.size.height);
    // An axis that does not scroll keeps its offset, whatever the rectangle asks for.
    if (!scrollsHorizontally())
        offset.x = visible.origin.x;
    if (!scrollsVertically())
        offset.y = visible.origin.y;
    setContentOffset_animated(clampedOffset(offset), animated);
}

// Returns false when the setting or the delegate forbids it, and true even if the content is
// already at the top. The horizontal offset is kept.
bool UIScrollView::scrollToTop() {
    if (!_scrollsToTop || (_delegate && !_delegate->scrollViewShouldScrollToTop(this)))
        return false;
    const CGPoint top = CGPointMake(contentOffset().x, minimumContentOffset().y);
    stopMotion();
    if (CGPointEqualToPoint(top, contentOffset())) {
        if (_delegate)
            _delegate->scrollViewDidScrollToTop(this);
        return true;
    }
    // Set after stopMotion, which clears it; finishMotion reads it to choose between the two end
    // callbacks.
    _scrollingToTop = true;
    startAnimation(Motion::Animating, top, _zoomScale);
    return true;
}

void UIScrollView::setScrollEnabled(bool enabled) {
    _scrollEnabled = enabled;
    // The wheel does not go through the pan, so scrollByWheel tests _scrollEnabled for itself.
    _pan->setEnabled(enabled);
}

// The desktop's wheel.

bool UIScrollView::scrollByWheel(CGPoint lines, NSTimeInterval timestamp) {
    const bool across = lines.x != 0 && scrollsHorizontally();
    const bool down = lines.y != 0 && scrollsVertically();
    // False tells the caller that the turn was not used here. A finger or a zoom in progress has
    // priority over the wheel, and a turn along an axis that does not scroll is turned down too.
    if (!_scrollEnabled || _tracking || _zooming || _motion == Motion::Zooming || (!across && !down))
        return false;
    Ref<UIScrollView> hold = this;
    // The content stands where its motion has brought it by the turn's time.
    if (_motion != Motion::None)
        step(timestamp);
    // Turns add up from where the content is heading, not from where it is: at offset 200 in a
    // glide that would rest at 300, two lines down aim at 300 plus two line distances. The step
    // above may have ended the motion, and then the present offset is the base.
    CGPoint target = contentOffset();
    if (_motion == Motion::Decelerating)
        target = CGPointMake(_motionX.restingPosition(), _motionY.restingPosition());
    else if (_motion == Motion::Animating)
        target = _animation.to;
    if (across)
        target.x += lines.x * WheelLineDistance;
    if (down)
        target.y += lines.y * WheelLineDistance;
    const CGPoint offset = contentOffset();
    const CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    vorn_uikit::AxisMotion x = vorn_uikit::AxisMotion::glidingTo(offset.x, target.x, low.x, high.x, _decelerationRate);
    vorn_uikit::AxisMotion y = vorn_uikit::AxisMotion::glidingTo(offset.y, target.y, low.y, high.y, _decelerationRate);
    if (!x.moves() && !y.moves()) {
        // At the edge it was turned towards: the turn is spent here all the same.
        if (_motion != Motion::None)
            finishMotion();
        return true;
    }
    // Leaves _decelerating alone, so a turn during a glide carries it on and the delegate does not
    // hear of a second beginning.
    stopMotion();
    _motionX = x;
    _motionY = y;
    showIndicators(true);
    decelerateFrom(timestamp);
    return true;
}

// Dragging.

void UIScrollView::touchesDidBegin(NSTimeInterval timestamp) {
    _tracking = true;
    // The content stands where its motion had brought it when the finger came down, and a motion
    // over by then ends as it would have at a frame (a busy loop may not have drawn that frame).
    if (_motion != Motion::None)
        step(timestamp);
    // A finger stops the content where it is.
    _touchStoppedMotion = _motion == Motion::Decelerating;
    if (_touchStoppedMotion) {
        stopMotion();
        _decelerating = false;
    }
}

void UIScrollView::touchesDidEnd() {
    _tracking = false;
    // A drag or pinch still going on settles the offset when it ends, and a motion under way has
    // its own destination.
    if (_dragging || _zooming || _motion != Motion::None)
        return;
    // Stopped by the finger beyond an edge: spring back.
    const CGPoint offset = contentOffset();
    // No drag ended here, so false leaves out the end-of-dragging callback; with no velocity the
    // content moves just if it is outside its limits.
    if (!CGPointEqualToPoint(offset, clampedOffset(offset)))
        startDeceleration(CGPointZero, false);
}

void UIScrollView::handlePan(UIGestureRecognizer* recognizer) {
    auto* pan = static_cast<UIPanGestureRecognizer*>(recognizer);
    Ref<UIScrollView> hold = this;
    switch (pan->state()) {
    case UIGestureRecognizerStateBegan:
        // During a pinch the pan does not start a drag. _dragging stays false, so the later states
        // of this pan are ignored as well.
        if (_zooming)
            return;
        stopMotion();
        _decelerating = false;
        _dragging = true;
        // Drag offsets are counted from this point and not from the previous offset, so the
        // halving beyond an edge is not applied again at each move.
        _dragOrigin = contentOffset();
        _lastDragTime = _touchTime;
        showIndicators(true);
        if (_delegate)
            _delegate->scrollViewWillBeginDragging(this);
        break;
    case UIGestureRecognizerStateChanged: {
        if (!_dragging || _zooming)
            return;
        const CGPoint translation = pan->translationInView(this);
        // The content follows the finger, so the offset goes the other way: from 100, a finger
        // moving up by 30 gives 130. From 0, pulling down by 40 gives -40, which shows as -20 with
        // bouncing.
        CGPoint raw = _dragOrigin;
        if (scrollsHorizontally())
            raw.x -= translation.x;
        if (scrollsVertically())
            raw.y -= translation.y;
        _lastDragTime = _touchTime;
        setContentOffset(rubberBanded(raw));
        break;
    }
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled: {
        if (!_dragging)
            return;
        _dragging = false;
        CGPoint velocity = CGPointZero;
        // A finger that rested before it lifted throws nothing.
        if (pan->state() == UIGestureRecognizerStateEnded && _touchTime - _lastDragTime < 0.1) {
            const CGPoint v = pan->velocityInView(this);
            // The sign is turned because the offset grows as the finger moves towards the origin.
            velocity = CGPointMake(scrollsHorizontally() ? -v.x : 0, scrollsVertically() ? -v.y : 0);
        }
        // The pinch still controls the content, so the drag ends without a glide.
        if (_zooming) {
            if (_delegate)
                _delegate->scrollViewDidEndDragging_willDecelerate(this, false);
            return;
        }
        startDeceleration(velocity, true);
        break;
    }
    default: break;
    }
}

// Gives each axis a motion of its own from the same start, so one may be at rest while the other
// glides or springs back. With endsDrag, the delegate hears that the drag ended before it hears
// that deceleration begins.
void UIScrollView::startDeceleration(CGPoint velocity, bool endsDrag) {
    const CGPoint offset = contentOffset();
    const CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    _motionX = vorn_uikit::AxisMotion(offset.x, velocity.x, low.x, high.x, _decelerationRate, _bounces);
    _motionY = vorn_uikit::AxisMotion(offset.y, velocity.y, low.y, high.y, _decelerationRate, _bounces);
    const bool decelerates = _motionX.moves() || _motionY.moves();
    if (_delegate && endsDrag)
        _delegate->scrollViewDidEndDragging_willDecelerate(this, decelerates);
    if (!decelerates) {
        // Beyond an edge without bouncing: put it at the edge.
        setContentOffset(CGPointMake(_motionX.restingPosition(), _motionY.restingPosition()));
        showIndicators(false);
        return;
    }
    // From the moment the finger lifted, not from when the loop came to it.
    decelerateFrom(_touchTime);
}

void UIScrollView::decelerateFrom(NSTimeInterval start) {
    // The flag outlives stopMotion, so a glide replaced by another is announced once.
    if (!_decelerating) {
        _decelerating = true;
        if (_delegate)
            _delegate->scrollViewWillBeginDecelerating(this);
    }
    _motion = Motion::Decelerating;
    _motionStart = start;
    ensureLink();
}

// Motion on the frame clock.

void UIScrollView::startAnimation(Motion kind, CGPoint to, CGFloat toScale) {
    // Both offset and scale start from their present values, so an animation that replaces another
    // continues from where the content is. The scales matter to Motion::Zooming alone.
    _animation.from = contentOffset();
    _animation.to = to;
    _animation.fromScale = _zoomScale;
    _animation.toScale = toScale;
    _motion = kind;
    _motionStart = Clock::now();
    showIndicators(true);
    ensureLink();
}

void UIScrollView::ensureLink() {
    if (!_link) {
        // The link is made once and paused between motions. Its callback holds a bare pointer to
        // this view, which is why the destructor invalidates it. The common modes keep it running
        // while the run loop is in a tracking mode.
        _link = CADisplayLink::displayLinkWithCallback([this](CADisplayLink* link) { step(link->timestamp()); });
        _link->addToRunLoop_forMode(NSRunLoop::currentRunLoop(), NSRunLoopCommonModes);
    }
    _link->setPaused(false);
}

// Ends a motion without telling the delegate; finishMotion does that. _decelerating is left to the
// callers.
void UIScrollView::stopMotion() {
    _motion = Motion::None;
    _scrollingToTop = false;
    _zoomBouncing = false;
    if (_link)
        _link->setPaused(true);
}

void UIScrollView::step(NSTimeInterval now) {
    Ref<UIScrollView> hold = this;
    // A frame's time may lie before the start that was noted, and a negative time would place the
    // content before its starting point.
    const NSTimeInterval t = std::max<NSTimeInterval>(0, now - _motionStart);
    switch (_motion) {
    case Motion::None: stopMotion(); return;
    case Motion::Decelerating:
        setContentOffset(CGPointMake(_motionX.positionAt(t), _motionY.positionAt(t)));
        // Setting the offset called the delegate, which may have stopped or replaced the motion.
        // Both axes have to be at rest before the glide is over.
        if (_motion == Motion::Decelerating && _motionX.isFinishedAt(t) && _motionY.isFinishedAt(t))
            finishMotion();
        return;
    case Motion::Animating:
    case Motion::Zooming: {
        // Capped at 1, so a late frame lands on the target instead of past it.
        const CGFloat fraction = easeInOut(std::min<CGFloat>(1, t / AnimationDuration));
        // The scale goes first because it sets the content size; the offset that belongs to it
        // follows in the same step.
        if (_motion == Motion::Zooming)
            applyZoomScale(lerp(_animation.fromScale, _animation.toScale, fraction));
        setContentOffset(CGPointMake(lerp(_animation.from.x, _animation.to.x, fraction),
                                     lerp(_animation.from.y, _animation.to.y, fraction)));
        if (t >= AnimationDuration && _motion != Motion::None)
            finishMotion();
        return;
    }
    }
}

void UIScrollView::finishMotion() {
    // Copied because stopMotion clears both. The view is at rest before the delegate is called, so
    // a callback can start a new motion without it being cleared afterwards.
    const Motion finished = _motion;
    const bool toTop = _scrollingToTop;
    stopMotion();
    showIndicators(false);
    if (finished == Motion::Decelerating)
        _decelerating = false;
    if (!_delegate)
        return;
    switch (finished) {
    case Motion::Decelerating: _delegate->scrollViewDidEndDecelerating(this); break;
    case Motion::Animating:
        if (toTop)
            _delegate->scrollViewDidScrollToTop(this);
        else
            _delegate->scrollViewDidEndScrollingAnimation(this);
        break;
    case Motion::Zooming:
        _delegate->scrollViewDidEndZooming_withView_atScale(this, zoomingView(), _zoomScale);
        break;
    case Motion::None: break;
    }
}

// Zooming.

UIView* UIScrollView::zoomingView() {
    // The delegate is asked at each use and the view is not kept; without a delegate there is
    // nothing to zoom.
    return _delegate ? _delegate->viewForZoomingInScrollView(this) : nullptr;
}

void UIScrollView::setMinimumZoomScale(CGFloat scale) {
    _minimumZoomScale = scale;
    updatePinchRecognizer();
}

void UIScrollView::setMaximumZoomScale(CGFloat scale) {
    _maximumZoomScale = scale;
    updatePinchRecognizer();
}

void UIScrollView::updatePinchRecognizer() {
    // A pinch recognizer exists just while there is a range to zoom in: limits 1 and 1 give none,
    // and raising the maximum to 3 adds one. The present scale is not changed by new limits.
    const bool zooms = _maximumZoomScale > _minimumZoomScale;
    if (zooms && !_pinch) {
        _pinch = make<UIPinchGestureRecognizer>(this, "handlePinch:");
        _pinch->delegate = _recognition.get();
        addGestureRecognizer(_pinch.get());
    } else if (!zooms && _pinch) {
        removeGestureRecognizer(_pinch.get());
        _pinch = nullptr;
    }
}

void UIScrollView::applyZoomScale(CGFloat scale) {
    UIView* view = zoomingView();
    if (!view || scale <= 0)
        return;
    Ref<UIScrollView> hold = this;
    _zoomScale = scale;
    // The bounds are not affected by the transform, so this stays the unscaled size however often
    // the scale changes.
    const CGSize natural = view->bounds().size;
    view->setTransform(CGAffineTransformMakeScale(scale, scale));
    // A transform scales about the centre, so the centre moves to keep the top-left corner at the
    // content's origin: a 200 by 100 view at scale 2 is centred at (200, 100) in content of 400 by
    // 200.
    view->setCenter(CGPointMake(natural.width * scale / 2, natural.height * scale / 2));
    setContentSize(CGSizeMake(natural.width * scale, natural.height * scale));
    if (_delegate)
        _delegate->scrollViewDidZoom(this);
}

void UIScrollView::zoomingViewTransformDidChange() {
    UIView* view = zoomingView();
    // The scale is read back from the horizontal factor of the transform; no view or a factor that
    // is not positive counts as 1.
    _zoomScale = view && view->transform().a > 0 ? view->transform().a : 1;
}

void UIScrollView::setZoomScale_animated(CGFloat scale, bool animated) {
    // The upper bound is raised to the minimum if need be, since std::clamp requires its bounds in
    // order.
    scale = std::clamp(scale, _minimumZoomScale, std::max(_minimumZoomScale, _maximumZoomScale));
    UIView* view = zoomingView();
    if (!view)
        return;
    // The centre of what shows stays in the centre.
    const CGRect visible = bounds();
    // Dividing by the present scale gives a point in the unscaled view. With offset 100, width 200
    // and scale 1 it is 200; at scale 2 it lies at 400, so the offset becomes 300.
    const CGPoint centre = CGPointMake((visible.origin.x + visible.size.width / 2) / _zoomScale,
                                       (visible.origin.y + visible.size.height / 2) / _zoomScale);
    const CGSize natural = view->bounds().size;
    // The limits are those of the new size, which the content does not have yet.
    const CGPoint target = clampedOffset_forContentSize(
        CGPointMake(centre.x * scale - visible.size.width / 2, centre.y * scale - visible.size.height / 2),
        CGSizeMake(natural.width * scale, natural.height * scale));
    stopMotion();
    if (!animated) {
        applyZoomScale(scale);
        setContentOffset(target);
        return;
    }
    startAnimation(Motion::Zooming, target, scale);
}

void UIScrollView::zoomToRect_animated(CGRect rect, bool animated) {
    UIView* view = zoomingView();
    if (!view || rect.size.width <= 0 || rect.size.height <= 0)
        return;
    const CGSize size = bounds().size;
    // The smaller ratio makes the whole rectangle fit: 100 by 200 in a view of 300 by 400 gives 2,
    // not 3. The zoom limits may then change it.
    const CGFloat scale = std::clamp(std::min(size.width / rect.size.width, size.height / rect.size.height),
                                     _minimumZoomScale, std::max(_minimumZoomScale, _maximumZoomScale));
    const CGSize natural = view->bounds().size;
    // The rectangle is in the unscaled view's coordinates, so its middle is multiplied by the new
    // scale and half the view is taken off to centre it.
    const CGPoint target = clampedOffset_forContentSize(
        CGPointMake(CGRectGetMidX(rect) * scale - size.width / 2, CGRectGetMidY(rect) * scale - size.height / 2),
        CGSizeMake(natural.width * scale, natural.height * scale));
    stopMotion();
    if (!animated) {
        applyZoomScale(scale);
        setContentOffset(target);
        // Without an animation finishMotion does not run, so the end is reported here.
        if (_delegate)
            _delegate->scrollViewDidEndZooming_withView_atScale(this, view, scale);
        return;
    }
    startAnimation(Motion::Zooming, target, scale);
}

void UIScrollView::handlePinch(UIGestureRecognizer* recognizer) {
    auto* pinch = static_cast<UIPinchGestureRecognizer*>(recognizer);
    UIView* view = zoomingView();
    if (!view)
        return;
    Ref<UIScrollView> hold = this;
    // Both are read before the scale or offset changes. The location includes the offset, so their
    // difference is where the fingers are within the visible area.
    const CGPoint location = pinch->locationInView(this);
    const CGPoint offset = contentOffset();
    switch (pinch->state()) {
    case UIGestureRecognizerStateBegan:
        stopMotion();
        _decelerating = false;
        _zooming = true;
        // The pinch's scale counts from where the fingers landed, as does the zoom.
        _pinchStartScale = _zoomScale;
        // Kept in unscaled coordinates, so it names the same spot of the content at whatever
        // scale.
        _pinchContentPoint = CGPointMake(location.x / _zoomScale, location.y / _zoomScale);
        if (_delegate)
            _delegate->scrollViewWillBeginZooming_withView(this, view);
        [[fallthrough]];
    case UIGestureRecognizerStateChanged: {
        // A pinch whose beginning found no view to zoom never set the flag, and its later states
        // do nothing.
        if (!_zooming)
            return;
        CGFloat scale = _pinchStartScale * pinch->scale();
        // Beyond the limits a pinch goes by the square root of the way, when the zoom bounces.
        if (scale > _maximumZoomScale)
            scale = _bouncesZoom ? _maximumZoomScale * std::sqrt(scale / _maximumZoomScale) : _maximumZoomScale;
        else if (scale < _minimumZoomScale)
            scale = _bouncesZoom ? _minimumZoomScale * std::sqrt(scale / _minimumZoomScale) : _minimumZoomScale;
        // The content point first under the fingers stays under their centroid.
        const CGPoint inView = CGPointMake(location.x - offset.x, location.y - offset.y);
        applyZoomScale(scale);
        // With offset 50 and fingers at 150 at scale 1, they are 100 into the view; at scale 2 the
        // point lies at 300, so the offset becomes 200. The limits are not applied until the pinch
        // ends.
        setContentOffset(CGPointMake(_pinchContentPoint.x * scale - inView.x, _pinchContentPoint.y * scale - inView.y));
        break;
    }
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled: {
        if (!_zooming)
            return;
        _zooming = false;
        const CGFloat scale = std::clamp(_zoomScale, _minimumZoomScale, std::max(_minimumZoomScale, _maximumZoomScale));
        if (scale != _zoomScale) {
            // Back within the limits, about the fingers' last point.
            const CGPoint inView = CGPointMake(location.x - offset.x, location.y - offset.y);
            const CGPoint point = CGPointMake(location.x / _zoomScale, location.y / _zoomScale);
            const CGSize natural = view->bounds().size;
            const CGPoint target = clampedOffset_forContentSize(
                CGPointMake(point.x * scale - inView.x, point.y * scale - inView.y),
                CGSizeMake(natural.width * scale, natural.height * scale));
            startAnimation(Motion::Zooming, target, scale);
            // Set after startAnimation. The delegate is told of the end of zooming by
            // finishMotion, once the scale is back within its limits.
            _zoomBouncing = true;
            return;
        }
        if (_delegate)
            _delegate->scrollViewDidEndZooming_withView_atScale(this, view, _zoomScale);
        // The scale was allowed but the pinch may have left the content beyond an edge. The offset
        // is read anew because the callback above may have changed it.
        if (!CGPointEqualToPoint(contentOffset(), clampedOffset(contentOffset())))
            startAnimation(Motion::Animating, clampedOffset(contentOffset()), _zoomScale);
        break;
    }
    default: break;
    }
}

// Indicators.

void UIScrollView::setShowsVerticalScrollIndicator(bool shows) {
    _showsVertical = shows;
    updateIndicators();
}

void UIScrollView::setShowsHorizontalScrollIndicator(bool shows) {
    _showsHorizontal = shows;
    updateIndicators();
}

void UIScrollView::layoutSubviews() {
    UIView::layoutSubviews();
    // A new content size or inset asks for layout, and this is where the indicators take it into
    // account.
    updateIndicators();
}

void UIScrollView::updateIndicators() {
    // The indicators are not made until showIndicators first has to show them.
    if (!_verticalIndicator)
        return;
    const CGRect visible = bounds();
    const CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    // Besides hiding a useless indicator, this keeps the division by high - low below from being
    // one by zero.
    const bool vertical = _showsVertical && high.y > low.y;
    const bool horizontal = _showsHorizontal && high.x > low.x;
    const UIEdgeInsets insets = _indicatorInsets;
    const CGFloat corner = IndicatorWidth + IndicatorMargin;
    // Along a track, a knob as long as the share of the content that shows, where the offset is.
    auto knob = [](CGFloat trackStart, CGFloat track, CGFloat shown, CGFloat total, CGFloat progress) {
        // A track of 100 showing 200 of 800 points gives a knob of 25, and halfway through the
        // content it starts 37.5 along. The least length is twice its width, and beyond an edge
        // the progress stays at 0 or 1.
        const CGFloat length = std::max<CGFloat>(IndicatorWidth * 2, track * std::min<CGFloat>(1, shown / total));
        return std::make_pair(trackStart + (track - length) * std::clamp<CGFloat>(progress, 0, 1), length);
    };
    _verticalIndicator->setHidden(!vertical);
    if (vertical) {
        // The indicators are subviews and move with the content, so their frames start from the
        // visible origin and are set again at each scroll.
        const CGFloat start = visible.origin.y + insets.top + IndicatorMargin;
        // When both indicators show, each track stops short of the corner where they would cross.
        const CGFloat track = visible.size.height - insets.top - insets.bottom - 2 * IndicatorMargin - (horizontal ? corner : 0);
        auto [y, length] = knob(start, track, visible.size.height,
                                _contentSize.height + _contentInset.top + _contentInset.bottom,
                                (visible.origin.y - low.y) / (high.y - low.y));
        _verticalIndicator->setFrame(CGRectMake(CGRectGetMaxX(visible) - insets.right - corner, y, IndicatorWidth, length));
    }
    _horizontalIndicator->setHidden(!horizontal);
    if (horizontal) {
        const CGFloat start = visible.origin.x + insets.left + IndicatorMargin;
        const CGFloat track = visible.size.width - insets.left - insets.right - 2 * IndicatorMargin - (vertical ? corner : 0);
        auto [x, length] = knob(start, track, visible.size.width,
                                _contentSize.width + _contentInset.left + _contentInset.right,
                                (visible.origin.x - low.x) / (high.x - low.x));
        _horizontalIndicator->setFrame(CGRectMake(x, CGRectGetMaxY(visible) - insets.bottom - corner, length, IndicatorWidth));
    }
}

void UIScrollView::showIndicators(bool shown) {
    if (!_verticalIndicator) {
        // Hiding what was never shown makes no views.
        if (!shown)
            return;
        for (Ref<UIView>* indicator : {&_verticalIndicator, &_horizontalIndicator}) {
            *indicator = make<UIView>(CGRectZero);
            (*indicator)->setUserInteractionEnabled(false);
            (*indicator)->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.5).get());
            (*indicator)->layer()->setCornerRadius(IndicatorWidth / 2);
            (*indicator)->setAlpha(0);
        }
    }
    for (UIView* indicator : {_verticalIndicator.get(), _horizontalIndicator.get()}) {
        // Stops a fade still in progress, which would otherwise go on against the new alpha.
        indicator->layer()->removeAllAnimations();
        if (shown) {
            // Keeps the indicators above content added since. The loop takes the horizontal one
            // last, so finding it on top means that no view was added over them.
            if (indicator->superview() != this || subviews()->lastObject() != _horizontalIndicator.get())
                addSubview(indicator);
            indicator->setAlpha(1);
        } else {
            UIView::animateWithDuration_delay_options_animations_completion(
                0.25, 0, UIViewAnimationOptionBeginFromCurrentState, [indicator] { indicator->setAlpha(0); }, nullptr);
        }
    }
    updateIndicators();
}

void UIScrollView::flashScrollIndicators() {
    // Shows them at full strength first, then a fade of 0.25 seconds starts after half a second.
    showIndicators(true);
    for (UIView* indicator : {_verticalIndicator.get(), _horizontalIndicator.get()})
        UIView::animateWithDuration_delay_options_animations_completion(
            0.25, 0.5, UIViewAnimationOptionBeginFromCurrentState, [indicator] { indicator->setAlpha(0); }, nullptr);
}
