#pragma once
// The blinking insertion point of the editable frame: a small view placed on whole points that
// draws the caret at the fraction of a point the whole-point frame drops, and blinks by a view
// animation of its alpha.
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIView.h"

inline constexpr NSString* YJITextCursorOverlayBlinkAnimation = NS("YJITextCursorOverlayBlink");

class YJITextCursorOverlay : public UIView {
    VORN_DECLARE_CLASS(YJITextCursorOverlay)
public:
    explicit YJITextCursorOverlay(CGRect frame = CGRectZero);
    static Ref<YJITextCursorOverlay> initWithFrame(CGRect frame) { return make<YJITextCursorOverlay>(frame); }

    // The rectangle in the superview's coordinates, placed without implicit animation.
    void setCursorFrame(CGRect rect);
    CGRect subpixelFrame() const { return _subpixelFrame; }
    // Nothing while hidden; otherwise blinks until stopped.
    void startBlinking();
    // Back to full alpha.
    void stopBlinking();

    UIColor* foregroundColor() const { return _foregroundColor.get(); }
    void setForegroundColor(UIColor* color);

    void drawRect(CGRect rect) override;

private:
    CGRect _subpixelFrame;
    Ref<UIColor> _foregroundColor;
};
