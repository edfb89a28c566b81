#pragma once
// A view that shows part of a larger content: the content offset is the origin of its bounds, so
// subviews placed in content coordinates move under it. A finger drags the content (the pan
// recognizer), past the edges by half the finger's way when it bounces, and on lifting the
// content decelerates and springs back to the edges on the display's frame clock
// (ScrollMotion.h). Two fingers zoom the view the delegate names, between the minimum and maximum
// scales. While a finger drags, the host runs the loop in the tracking mode. A turn of the
// desktop's wheel glides the content by WheelLineDistance a line, decelerating as after a flick
// and coming to rest within the edges; turns in quick succession add up.
//
// The delegate is told in the platform's order: will begin dragging, did scroll (every change of
// offset), did end dragging (will decelerate or not), will begin decelerating, did end
// decelerating; did end scrolling animation after an animated offset; should scroll to top and
// did scroll to top; will begin zooming, did zoom, did end zooming. The delegate is not held; a
// scroll view that goes away stops its motion and tells nobody.
#include <memory>

#include "platform/QuartzCore/CADisplayLink.h"
#include "platform/UIKit/ScrollMotion.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIView.h"

class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIScrollView;

// Decay of the velocity per millisecond.
inline constexpr CGFloat UIScrollViewDecelerationRateNormal = 0.998;
inline constexpr CGFloat UIScrollViewDecelerationRateFast = 0.99;

// Every operation is optional; the defaults do what not answering would.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView*) {}
    virtual void scrollViewWillBeginDragging(UIScrollView*) {}
    virtual void scrollViewDidEndDragging_willDecelerate(UIScrollView*, bool) {}
    virtual void scrollViewWillBeginDecelerating(UIScrollView*) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView*) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView*) {}
    virtual bool scrollViewShouldScrollToTop(UIScrollView*) { return true; }
    virtual void scrollViewDidScrollToTop(UIScrollView*) {}
    virtual UIView* viewForZoomingInScrollView(UIScrollView*) { return nullptr; }
    virtual void scrollViewWillBeginZooming_withView(UIScrollView*, UIView*) {}
    virtual void scrollViewDidZoom(UIScrollView*) {}
    virtual void scrollViewDidEndZooming_withView_atScale(UIScrollView*, UIView*, CGFloat) {}
};

class UIScrollView : public UIView {
    VORN_DECLARE_CLASS(UIScrollView)
public:
    // Seconds an animated offset or zoom takes.
    static constexpr NSTimeInterval AnimationDuration = 0.3;
    // How far a line (a notch) of the desktop's wheel moves the content, in points.
    static constexpr CGFloat WheelLineDistance = 40;
    // Width of an indicator and its distance from the edge, in points.
    static constexpr CGFloat IndicatorWidth = 3;
    static constexpr CGFloat IndicatorMargin = 2;

    UIScrollView() : UIScrollView(CGRectZero) {}
    explicit UIScrollView(CGRect frame);
    ~UIScrollView() override;

    UIScrollViewDelegate* delegate() const { return _delegate; }
    void setDelegate(UIScrollViewDelegate* delegate) { _delegate = delegate; }

    CGSize contentSize() const { return _contentSize; }
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    virtual void setContentOffset(CGPoint offset);
    // Animated: slides there over AnimationDuration and ends with did end scrolling animation.
    void setContentOffset_animated(CGPoint offset, bool animated);
    UIEdgeInsets contentInset() const { return _contentInset; }
    void setContentInset(UIEdgeInsets insets);
    UIEdgeInsets scrollIndicatorInsets() const { return _indicatorInsets; }
    void setScrollIndicatorInsets(UIEdgeInsets insets);

    bool isScrollEnabled() const { return _scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return _bounces; }
    void setBounces(bool bounces) { _bounces = bounces; }
    bool alwaysBounceVertical() const { return _alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { _alwaysBounceVertical = bounce; }
    bool alwaysBounceHorizontal() const { return _alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounce) { _alwaysBounceHorizontal = bounce; }
    bool showsVerticalScrollIndicator() const { return _showsVertical; }
    void setShowsVerticalScrollIndicator(bool shows);
    bool showsHorizontalScrollIndicator() const { return _showsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool shows);
    // Shows the indicators for a moment.
    void flashScrollIndicators();
    CGFloat decelerationRate() const { return _decelerationRate; }
    void setDecelerationRate(CGFloat rate) { _decelerationRate = rate; }
    bool scrollsToTop() const { return _scrollsToTop; }
    void setScrollsToTop(bool scrolls) { _scrollsToTop = scrolls; }
    // What a tap on the status bar does: when the view scrolls to top and its delegate agrees,
    // slides to the top and tells the delegate it did. Answers whether it scrolled.
    bool scrollToTop();
    // Scrolls as little as needed (animated or not) to show the rectangle of content.
    void scrollRectToVisible_animated(CGRect rect, bool animated);
    // The wheel turned by the lines (positive: towards the content's end) at the time: glides
    // from where the content is to where it was heading plus the turn, held within the edges.
    // False, doing nothing, when the view does not scroll along the way turned (an enclosing
    // view may) or a finger holds it.
    bool scrollByWheel(CGPoint lines, NSTimeInterval timestamp);

    // A finger is down on the view; it has moved the content; the content moves on its own.
    bool isTracking() const { return _tracking; }
    bool isDragging() const { return _dragging; }
    bool isDecelerating() const { return _decelerating; }
    // Whether the finger now down stopped the content moving on its own (it is no tap on it).
    bool touchStoppedMotion() const { return _tracking && _touchStoppedMotion; }

    // Zooming: the delegate's view for zooming takes the scale as its transform.
    CGFloat zoomScale() const { return _zoomScale; }
    void setZoomScale(CGFloat scale) { setZoomScale_animated(scale, false); }
    void setZoomScale_animated(CGFloat scale, bool animated);
    CGFloat minimumZoomScale() const { return _minimumZoomScale; }
    void setMinimumZoomScale(CGFloat scale);
    CGFloat maximumZoomScale() const { return _maximumZoomScale; }
    void setMaximumZoomScale(CGFloat scale);
    bool bouncesZoom() const { return _bouncesZoom; }
    void setBouncesZoom(bool bounces) { _bouncesZoom = bounces; }
    // Zooms so the rectangle (in the zooming view's own coordinates) fills the view.
    void zoomToRect_animated(CGRect rect, bool animated);
    bool isZooming() const { return _zooming; }
    // The zooming view's transform was set by its owner (a view that redraws itself at a new
    // scale instead of being stretched): the zoom scale follows it again.
    void zoomingViewTransformDidChange();
    bool isZoomBouncing() const { return _zoomBouncing; }

    UIPanGestureRecognizer* panGestureRecognizer() const;
    // Null until zooming is possible (the maximum scale above the minimum).
    UIPinchGestureRecognizer* pinchGestureRecognizer() const;

    // The recognizers' actions.
    void handlePan(UIGestureRecognizer* recognizer);
    void handlePinch(UIGestureRecognizer* recognizer);

    void layoutSubviews() override;
    void setBounds(CGRect bounds) override;
    // A scroll view clips its content, from when it is first put in a view.
    void willMoveToSuperview(UIView* superview) override;

    // Told by the pan recognizer when the first finger comes down (at the event's time) and the
    // last lifts.
    void touchesDidBegin(NSTimeInterval timestamp);
    // The time of the touch event being handled: drags and deceleration count from it.
    void touchDidChangeAt(NSTimeInterval timestamp) { _touchTime = timestamp; }
    void touchesDidEnd();

    // The smallest and largest offsets the content rests at.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    // Whether a drag moves the content along the axis (it is larger than the view, or bounces).
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;

    // Whether the view's own recognizers (the pan, the pinch) take a touch; a subclass keeps
    // the touches of parts that follow the finger themselves.
    virtual bool recognizersReceiveTouch(UITouch*) { return true; }

protected:
    // Every change of offset goes through here (subclasses lay out what shows).
    virtual void didChangeContentOffset() {}

private:
    enum class Motion { None, Decelerating, Animating, Zooming };
    struct OffsetAnimation {
        CGPoint from{}, to{};
        CGFloat fromScale = 1, toScale = 1;
    };

    CGPoint clampedOffset(CGPoint offset) const { return clampedOffset_forContentSize(offset, _contentSize); }
    CGPoint clampedOffset_forContentSize(CGPoint offset, CGSize size) const;
    // Past the edge by half the way when bouncing, else at the edge.
    CGPoint rubberBanded(CGPoint offset) const;
    // From where the content is, at the velocity (points per second); tells the delegate the drag
    // ended when it did.
    void startDeceleration(CGPoint velocity, bool endsDrag);
    // Runs the axes' motions from the time on, telling the delegate deceleration begins.
    void decelerateFrom(NSTimeInterval start);
    void startAnimation(Motion kind, CGPoint to, CGFloat toScale);
    void stopMotion();
    void step(NSTimeInterval now);
    void finishMotion();
    void ensureLink();
    void applyZoomScale(CGFloat scale);
    UIView* zoomingView();
    void updatePinchRecognizer();
    void updateIndicators();
    void showIndicators(bool shown);

    UIScrollViewDelegate* _delegate = nullptr;
    CGSize _contentSize = CGSizeZero;
    UIEdgeInsets _contentInset{};
    UIEdgeInsets _indicatorInsets{};
    bool _scrollEnabled = true;
    bool _bounces = true;
    bool _alwaysBounceVertical = false;
    bool _alwaysBounceHorizontal = false;
    bool _showsVertical = true;
    bool _showsHorizontal = true;
    bool _scrollsToTop = true;
    CGFloat _decelerationRate = UIScrollViewDecelerationRateNormal;
    bool _tracking = false;
    bool _dragging = false;
    bool _decelerating = false;
    bool _zooming = false;
    bool _zoomBouncing = false;
    bool _scrollingToTop = false;
    bool _touchStoppedMotion = false;
    bool _clipsSet = false;
    CGFloat _zoomScale = 1;
    CGFloat _minimumZoomScale = 1;
    CGFloat _maximumZoomScale = 1;
    bool _bouncesZoom = true;

    Ref<UIPanGestureRecognizer> _pan;
    Ref<UIPinchGestureRecognizer> _pinch;
    Ref<UIView> _verticalIndicator;
    Ref<UIView> _horizontalIndicator;
    Ref<CADisplayLink> _link;
    std::unique_ptr<UIGestureRecognizerDelegate> _recognition;

    // The drag: the offset when it began, before rubber banding.
    CGPoint _dragOrigin{};
    // The pinch: the content point under the fingers (at scale 1) and where they are in the view.
    CGPoint _pinchContentPoint{};
    CGFloat _pinchStartScale = 1;

    // When the last drag moved: a finger that rests before it lifts throws nothing.
    NSTimeInterval _lastDragTime = 0;
    NSTimeInterval _touchTime = 0;

    Motion _motion = Motion::None;
    NSTimeInterval _motionStart = 0;
    vorn_uikit::AxisMotion _motionX, _motionY;
    OffsetAnimation _animation;
};
