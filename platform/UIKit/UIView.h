#pragma once
// A rectangle of the screen that draws and takes touches, backed by a layer: the view's frame,
// bounds, centre, transform, alpha and background are its layer's, so the layer tree is what the
// window renders. A view whose class overrides drawRect draws into its layer's backing store at
// the screen's scale when it is marked as needing display; one that does not has no backing
// store. Layout runs in the window's deferred pass (UIApplication::layoutWindowsIfNeeded).
//
// The layer is made on first use by the class that layerClass answers, so a subclass that
// answers another layer class gets it (not from inside its own constructor, where the base's
// answer would still be in force).
//
// Changes of the animatable properties inside an animation block become animations of the
// layer, run by the layer animation engine on the platform's clock (UIViewAnimation.cpp).
#include <functional>
#include <vector>

#include "platform/CoreGraphics/CGAffineTransform.h"
#include "platform/Foundation/NSArray.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIAccessibility.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGestureRecognizer.h"
#include "platform/UIKit/UIResponder.h"

class UIWindow;
class UIViewController;

// The platform's numbers.
enum UIViewContentMode : NSInteger {
    UIViewContentModeScaleToFill = 0,
    UIViewContentModeScaleAspectFit = 1,
    UIViewContentModeScaleAspectFill = 2,
    UIViewContentModeRedraw = 3,
    UIViewContentModeCenter = 4,
    UIViewContentModeTop = 5,
    UIViewContentModeBottom = 6,
    UIViewContentModeLeft = 7,
    UIViewContentModeRight = 8,
    UIViewContentModeTopLeft = 9,
    UIViewContentModeTopRight = 10,
    UIViewContentModeBottomLeft = 11,
    UIViewContentModeBottomRight = 12,
};

enum UIViewAutoresizing : NSUInteger {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum UIViewAnimationCurve : NSInteger {
    UIViewAnimationCurveEaseInOut = 0,
    UIViewAnimationCurveEaseIn = 1,
    UIViewAnimationCurveEaseOut = 2,
    UIViewAnimationCurveLinear = 3,
};

enum UIViewAnimationOptions : NSUInteger {
    UIViewAnimationOptionLayoutSubviews = 1 << 0,
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionRepeat = 1 << 3,
    UIViewAnimationOptionAutoreverse = 1 << 4,
    // Views that draw are drawn again as they change rather than stretched: ours always are.
    UIViewAnimationOptionAllowAnimatedContent = 1 << 7,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
    UIViewAnimationOptionTransitionNone = 0 << 20,
    UIViewAnimationOptionTransitionCrossDissolve = 5 << 20,
};

class UIView : public UIResponder, public CALayerDelegate, public UIAccessibility {
    VORN_DECLARE_CLASS(UIView)
public:
    UIView() = default;
    explicit UIView(CGRect frame) : _initialFrame(frame) {}
    ~UIView() override;

    // The class of the backing layer; a subclass of CALayer.
    virtual Class* layerClass() const;
    CALayer* layer() const;

    // Geometry. The frame is in the superview's coordinates; under a transform that is not
    // the identity only the centre follows a new frame.
    virtual CGRect frame() const;
    virtual void setFrame(CGRect frame);
    CGRect bounds() const;
    virtual void setBounds(CGRect bounds);
    CGPoint center() const;
    void setCenter(CGPoint center);
    CGAffineTransform transform() const;
    void setTransform(CGAffineTransform transform);
    CGFloat contentScaleFactor() const;
    void setContentScaleFactor(CGFloat scale);

    // The hierarchy. A view has one superview; adding it elsewhere takes it away first.
    UIView* superview() const { return _superview; }
    Ref<NSArray> subviews() const;
    // The window at the root of the view's tree, or null.
    UIWindow* window() const;
    void addSubview(UIView* view);
    void insertSubview_atIndex(UIView* view, NSInteger index);
    void insertSubview_belowSubview(UIView* view, UIView* sibling);
    void insertSubview_aboveSubview(UIView* view, UIView* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(UIView* view);
    void sendSubviewToBack(UIView* view);
    void exchangeSubviewAtIndex_withSubviewAtIndex(NSInteger first, NSInteger second);
    bool isDescendantOfView(const UIView* view) const;
    // This view or the first descendant, depth first, with the tag.
    UIView* viewWithTag(NSInteger tag);

    // Told around changes of the hierarchy.
    virtual void willMoveToSuperview(UIView*) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(UIWindow*) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(UIView*) {}
    virtual void willRemoveSubview(UIView*) {}

    // Conversion between views of one window (or one tree); a null view is the window.
    CGPoint convertPoint_toView(CGPoint point, UIView* view) const;
    CGPoint convertPoint_fromView(CGPoint point, UIView* view) const;
    CGRect convertRect_toView(CGRect rect, UIView* view) const;
    CGRect convertRect_fromView(CGRect rect, UIView* view) const;

    // Hit testing: the deepest view under the point (in this view's coordinates) that takes
    // touches, front to back; hidden views, views with alpha below 0.01 and views that do not
    // take interaction are passed over with their subviews.
    virtual UIView* hitTest_withEvent(CGPoint point, UIEvent* event);
    virtual bool pointInside_withEvent(CGPoint point, UIEvent* event);

    // Layout: a frame change resizes the subviews by their autoresizing masks; layoutSubviews
    // runs in the layout pass after setNeedsLayout.
    NSUInteger autoresizingMask() const { return _autoresizingMask; }
    void setAutoresizingMask(NSUInteger mask) { _autoresizingMask = mask; }
    bool autoresizesSubviews() const { return _autoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { _autoresizesSubviews = autoresizes; }
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    // The size that suits the view within the size given: by default its current size.
    virtual CGSize sizeThatFits(CGSize size);
    void sizeToFit();

    // Drawing. A view draws into a backing store when its class overrides drawRect, which it
    // may call; the base draws nothing.
    virtual void drawRect(CGRect rect);
    bool drawsContent() const;
    // A view drawn in parts of its own (tiles) asks the parts instead.
    virtual void setNeedsDisplay();
    virtual void setNeedsDisplayInRect(CGRect rect);
    UIViewContentMode contentMode() const { return _contentMode; }
    void setContentMode(UIViewContentMode mode);
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    bool clearsContextBeforeDrawing() const { return _clearsContextBeforeDrawing; }
    void setClearsContextBeforeDrawing(bool clears) { _clearsContextBeforeDrawing = clears; }
    UIColor* backgroundColor() const { return _backgroundColor.get(); }
    virtual void setBackgroundColor(UIColor* color);
    CGFloat alpha() const;
    void setAlpha(CGFloat alpha);
    bool isHidden() const;
    void setHidden(bool hidden);
    bool isOpaque() const;
    void setOpaque(bool opaque);

    // Identity and input.
    NSInteger tag() const { return _tag; }
    void setTag(NSInteger tag) { _tag = tag; }
    bool isUserInteractionEnabled() const { return _userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { _userInteractionEnabled = enabled; }
    bool isExclusiveTouch() const { return _exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { _exclusiveTouch = exclusive; }
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }

    // Recognizers of the touches that begin in this view or its subviews.
    void addGestureRecognizer(UIGestureRecognizer* recognizer);
    void removeGestureRecognizer(UIGestureRecognizer* recognizer);
    Ref<NSArray> gestureRecognizers() const;

    // Resigns the first responder if it is this view or a descendant; with force, even when
    // it would rather not. Answers whether none of them is first responder afterwards.
    bool endEditing(bool force);

    // The responder chain: the view's controller, else its superview.
    UIResponder* nextResponder() const override;
    // Set by the view controller whose view this is.
    void setViewController(UIViewController* controller) { _viewController = controller; }
    UIViewController* viewController() const { return _viewController; }

    // The layer's delegate.
    bool displayLayer(CALayer* layer) override;
    void drawLayer_inContext(CALayer* layer, CGContextRef context) override;
    void layoutSublayersOfLayer(CALayer* layer) override;
    id actionForLayer_forKey(CALayer* layer, NSString* key) override;

    // Runs the change of a layer key; inside an animation block it becomes an animation.
    void changeAnimatableKey(NSString* key, const std::function<void()>& change);

    // Animation blocks (UIViewAnimation.cpp). Changes of frame, bounds, centre, alpha and
    // background colour made inside a block animate from what shows (when the block begins
    // from the current state) or from the value before the change. Blocks nest and start from
    // the settings of the block around them. The delegate's selectors are sent with the
    // block's name, whether it finished, and its context, as many of them as the selector
    // takes ("animationDidStop:finished:context:").
    static void beginAnimations_context(NSString* animationID, void* context);
    static void commitAnimations();
    static void setAnimationDuration(NSTimeInterval duration);
    static void setAnimationDelay(NSTimeInterval delay);
    static void setAnimationCurve(UIViewAnimationCurve curve);
    static void setAnimationBeginsFromCurrentState(bool fromCurrentState);
    static void setAnimationRepeatCount(float count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    static void setAnimationDelegate(NSObject* delegate);
    static void setAnimationWillStartSelector(SEL selector);
    static void setAnimationDidStopSelector(SEL selector);
    // Off: changes take effect at once, even inside blocks; blocks still report their end.
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    static void animateWithDuration_delay_options_animations_completion(NSTimeInterval duration,
                                                                        NSTimeInterval delay, NSUInteger options,
                                                                        const std::function<void()>& animations,
                                                                        std::function<void(bool)> completion);
    static void animateWithDuration_animations_completion(NSTimeInterval duration,
                                                          const std::function<void()>& animations,
                                                          std::function<void(bool)> completion);
    static void animateWithDuration_animations(NSTimeInterval duration, const std::function<void()>& animations);
    // Makes the changes to the view at once and, with the cross-dissolve option, fades what the
    // view showed before over what it shows after (UIViewTransition.cpp).
    static void transitionWithView_duration_options_animations_completion(UIView* view, NSTimeInterval duration,
                                                                          NSUInteger options,
                                                                          const std::function<void()>& animations,
                                                                          std::function<void(bool)> completion);

protected:
    bool mayBecomeFirstResponderNow() const override { return window() != nullptr; }
    // Where the view is in its window, which fills the screen.
    CGRect defaultAccessibilityFrame() const override;

private:
    void attachSubview(UIView* view, size_t index);
    void detachFromSuperview();
    void resizeSubviews(CGSize oldSize);
    static void moveToWindow(UIView* view, UIWindow* window, bool did);

    CGRect _initialFrame = CGRectZero;
    mutable Ref<CALayer> _layer;
    UIView* _superview = nullptr;
    std::vector<Ref<UIView>> _subviews;
    std::vector<Ref<UIGestureRecognizer>> _gestureRecognizers;
    UIViewController* _viewController = nullptr;
    Ref<UIColor> _backgroundColor;
    NSUInteger _autoresizingMask = UIViewAutoresizingNone;
    bool _autoresizesSubviews = true;
    UIViewContentMode _contentMode = UIViewContentModeScaleToFill;
    bool _clearsContextBeforeDrawing = true;
    NSInteger _tag = 0;
    bool _userInteractionEnabled = true;
    bool _exclusiveTouch = false;
    bool _multipleTouchEnabled = false;
    // Whether the class overrides drawRect, learned on first use.
    mutable enum class Drawing { Unknown, Draws, DrawsNothing } _drawing = Drawing::Unknown;
    bool _displaying = false;
};
