#pragma once
// The magnifier shown above the finger: it draws its subject (a scaling view) again, scaled up
// around the touch point, inside a frame image. Mode 1 is the circular loupe, whose bottom centre
// sits on the touch point; mode 2 the rectangular one floating 20 points above it, with an arrow
// tab that keeps pointing at the touch point while the loupe slides sideways at its superview's
// edges; mode 0 hides it. Each change of mode grows from, or shrinks to, a small hidden state.
// Observers of "mode" hear its changes.
#include "platform/CoreGraphics/CGPath.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImage.h"
#include "ui-library/Scaling/YJIScalingView.h"

inline constexpr NSString* YJILoupeOverlayAnimationName = NS("YJILoupeOverlay");

// What a subject may add to the loupe's drawing; the defaults do what not answering would.
class YJILoupeOverlaySubject {
public:
    virtual ~YJILoupeOverlaySubject() = default;
    // Answers whether it painted the background itself.
    virtual bool drawLoupeOverlayBackgroundInRect(CGRect) { return false; }
    // Null: no colour of its own (the loupe paints white).
    virtual UIColor* loupeOverlayBackgroundColor() { return nullptr; }
    // Answers whether it drew; otherwise the subject's drawScaledContent draws.
    virtual bool drawScaledContentForLoupe(CGRect) { return false; }
};

enum YJILoupeOverlayMode : int32_t {
    YJILoupeOverlayModeHidden = 0,
    YJILoupeOverlayModeCircular = 1,
    YJILoupeOverlayModeRectangular = 2,
};

class YJILoupeOverlay : public UIView {
    VORN_DECLARE_CLASS(YJILoupeOverlay)
public:
    static constexpr CGFloat HiddenScaleX = 0.0625, HiddenScaleY = 0.25;

    explicit YJILoupeOverlay(CGRect frame = CGRectZero);

    int32_t mode() const { return _mode; }
    void setMode(int32_t mode);
    CGPoint touchPoint() const { return _touchPoint; }
    void setTouchPoint(CGPoint point);
    CGFloat scale() const { return _scale; }
    void setScale(CGFloat scale) { _scale = scale; }
    YJIScalingView* subjectView() const { return _subjectView; }
    void setSubjectView(YJIScalingView* view) { _subjectView = view; }

    CGRect loupeFramePosition() const { return _loupeFramePosition; }
    CGPoint loupeTouchPoint() const { return _loupeTouchPoint; }
    CGPoint loupeTabPosition() const { return _loupeTabPosition; }
    CGPathRef loupeClipPath() const { return _loupeClipPath.get(); }

    void drawRect(CGRect rect) override;

private:
    void loadModeArtwork(int32_t mode);
    // The touch point in the superview's coordinates.
    CGPoint touchPointInSuperview() const;

    int32_t _mode = YJILoupeOverlayModeHidden;
    CGPoint _touchPoint{};
    CGFloat _scale = 1.25;
    YJIScalingView* _subjectView = nullptr;
    Ref<UIImage> _loupeFrameImage;
    CGRect _loupeFramePosition = CGRectZero;
    Ref<CGPath> _loupeClipPath;
    CGPoint _loupeTouchPoint{};
    Ref<UIImage> _loupeTabImage;
    CGPoint _loupeTabPosition{};
};
