/*
 * Declares a view whose look depends on four values: style, progress and two colours. Both
 * progress setters go through one method, so the limits hold whichever is called.
 */
#pragma once
// A bar that fills from the left with the progress of a task, 0 to 1 (held within those).
#include "platform/UIKit/UIView.h"

// The platform's numbers.
enum UIProgressViewStyle : NSInteger {
    UIProgressViewStyleDefault = 0,
    UIProgressViewStyleBar = 1,
};

class UIProgressView : public UIView {
    VORN_DECLARE_CLASS(UIProgressView)
public:
    // The constructor and sizeThatFits pick one of these heights by style, while a change of style
    // leaves the frame as it is.
    static constexpr CGFloat DefaultHeight = 9;
    static constexpr CGFloat BarHeight = 11;

    UIProgressView() : UIProgressView(UIProgressViewStyleDefault) {}
    explicit UIProgressView(UIProgressViewStyle style);

    UIProgressViewStyle progressViewStyle() const { return _style; }
    void setProgressViewStyle(UIProgressViewStyle style);
    float progress() const { return _progress; }
    void setProgress(float progress) { setProgress_animated(progress, false); }
    void setProgress_animated(float progress, bool animated);
    UIColor* progressTintColor() const { return _progressTintColor.get(); }
    void setProgressTintColor(UIColor* color);
    UIColor* trackTintColor() const { return _trackTintColor.get(); }
    void setTrackTintColor(UIColor* color);

    CGSize sizeThatFits(CGSize size) override;
    void drawRect(CGRect rect) override;

private:
    UIProgressViewStyle _style;
    float _progress = 0;
    // While a colour is null, drawing takes the neutral palette's instead.
    Ref<UIColor> _progressTintColor;
    Ref<UIColor> _trackTintColor;
};
