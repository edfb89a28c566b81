#pragma once
// A small translucent panel over a view that shows a short message, an image or both, and takes
// no touches: tooltips, the value a gesture is changing, a brief confirmation. The shared
// temporary overlay is placed by the class operations and hides itself after its display
// interval; other instances are driven directly (the icon menu's tooltips).
//
// The text is laid out once per change (YJITextLayout) and drawn white, Helvetica 16 pt, on
// the stretchable background "YJIOverlayBackground.png" at alpha 0.8. The panel always stands
// on whole points of its window. A pending hide timer does not keep the overlay alive: an
// overlay that goes away stops its timer.
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIGestureRecognizer.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIView.h"
#include "ui-library/TextLayout/YJITextLayout.h"

class NSNumber;

enum YJIOverlayViewAlignment : NSInteger {
    YJIOverlayViewAlignmentTop = 0,
    YJIOverlayViewAlignmentMiddle = 1,
    YJIOverlayViewAlignmentBottom = 2,
};

inline constexpr NSString* YJIOverlayAnimationName = NS("PXTemporaryOverlayAnimation");

class YJIOverlayView : public UIView {
    VORN_DECLARE_CLASS(YJIOverlayView)
public:
    static constexpr CGFloat DefaultBorder = 8;
    static constexpr NSTimeInterval DefaultDisplayInterval = 1.5;
    static constexpr CGFloat BackgroundAlpha = 0.8;
    static constexpr CGFloat TextFontSize = 16;
    static constexpr CGFloat LayoutConstraint = 100000;
    static constexpr CGFloat PlacementMargin = 10;
    static constexpr CGFloat AbovePointOffset = 80;
    static constexpr CGFloat AvoidanceSideInset = 100, AvoidanceTop = 70;
    static constexpr CGFloat TwoFingerOffset = 100, TwoFingerThreshold = 20;

    explicit YJIOverlayView(CGRect frame = CGRectZero);
    ~YJIOverlayView() override;

    // The shared overlay of temporary messages (frame 300, 100, 200, 26), kept for the
    // process's life.
    static YJIOverlayView* sharedTemporaryOverlay();
    // The panel's background, made once.
    static UIImage* backgroundImage();

    // Each sets the shared overlay's text (no image), places it and shows it temporarily in
    // the view. An interval other than 0 becomes the overlay's display interval from then on.
    static void displayTemporaryOverlayInView_withString_avoidingTouchPoint(UIView* view, NSString* string,
                                                                           CGPoint point);
    static void displayTemporaryOverlayInView_withString_centeredAtPoint_displayInterval(UIView* view, NSString* string,
                                                                                        CGPoint point,
                                                                                        NSTimeInterval interval);
    static void displayTemporaryOverlayInView_withString_centeredAbovePoint_displayInterval(UIView* view,
                                                                                           NSString* string,
                                                                                           CGPoint point,
                                                                                           NSTimeInterval interval);
    static void displayTemporaryOverlayInView_withString_positionedForGestureRecognizer_displayInterval(
        UIView* view, NSString* string, UIGestureRecognizer* recognizer, NSTimeInterval interval);
    static void displayTemporaryOverlayInView_withString_alignment_displayInterval(UIView* view, NSString* string,
                                                                                  NSInteger alignment,
                                                                                  NSTimeInterval interval);

    void resetDefaults();
    void applyDefaultTextAttributes();

    // Nil is ignored.
    void setText(NSString* text);
    Ref<NSString> text() const;
    NSAttributedString* attributedText() const { return _attributedText.get(); }
    // Text equal to the current text changes nothing; otherwise the layout is made anew.
    void setAttributedText(NSAttributedString* text);
    UIImage* image() const { return _image.get(); }
    void setImage(UIImage* image);
    YJITextLayout* textLayout() const { return _textLayout.get(); }
    CGSize borderSize() const { return _borderSize; }
    void setBorderSize(CGSize size) { _borderSize = size; }
    NSTimeInterval messageDisplayInterval() const { return _messageDisplayInterval; }
    void setMessageDisplayInterval(NSTimeInterval interval) { _messageDisplayInterval = interval; }

    // In a superview, the origin is moved to the nearest whole point of the window.
    void setFrame(CGRect frame) override;

    // The text's size and the image's beside it, with the border around, in whole points.
    CGSize suggestedSize();
    void useSuggestedSize();

    // Placements at the suggested size; the bounds are those of the view the overlay will show
    // in, in its coordinates.
    void avoidTouchPoint_withinBounds(CGPoint point, CGRect bounds);
    void centerAtPoint_withOffset_withinBounds(CGPoint point, CGPoint offset, CGRect bounds);
    void centerAbovePoint_withinBounds(CGPoint point, CGRect bounds);
    void useAlignment_withinBounds(NSInteger alignment, CGRect bounds);
    // A point 100 pt from the midpoint of two touches, across the line through them on its upper
    // side; their midpoint when they stand nearly one above the other; (0, 0) with fewer touches.
    static CGPoint positionForTwoTouchGestureRecognizer_inView(UIGestureRecognizer* recognizer, UIView* view);
    // The same rule for two touch locations.
    static CGPoint positionForTwoTouches(CGPoint first, CGPoint second);
    void centerAtPositionForGestureRecognizer_inView(UIGestureRecognizer* recognizer, UIView* view);

    // Shows until hidden, or for the display interval (a new temporary display restarts it).
    void displayTemporarilyInView(UIView* view);
    void displayInView(UIView* view);
    void hide() { hideAnimated(true); }
    void hideAnimated(bool animated);
    // In a superview and fully shown.
    bool isVisible() const;
    bool hasPendingHideTimer() const { return _overlayTimer != nullptr; }
    // The timer that hides a temporary display, while one is pending.
    NSTimer* hideTimer() const { return _overlayTimer.get(); }

    void drawRect(CGRect rect) override;

    void _temporaryOverlayTimerFired(NSTimer* timer);
    void _hideOverlayEffectDidStop_finished_context(NSString* animationID, NSNumber* finished, const void* context);

private:
    void invalidateOverlayTimer();
    // The frame at the suggested size and the origin, widened to whole points.
    void setIntegralFrameAt(CGFloat x, CGFloat y);

    Ref<NSAttributedString> _attributedText;
    Ref<UIImage> _image;
    CGSize _borderSize{DefaultBorder, DefaultBorder};
    NSTimeInterval _messageDisplayInterval = DefaultDisplayInterval;
    Ref<NSTimer> _overlayTimer;
    CGSize _cachedSuggestedSize = CGSizeZero;
    bool _shouldHide = false;
    Ref<YJITextLayout> _textLayout;
};
