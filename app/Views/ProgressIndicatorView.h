#pragma once
// A drawn progress bar: a rounded track outlined in the indicator colour and, inside it, a
// round-capped bar as long as the progress. Transparent around what it draws.
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIView.h"

class ProgressIndicatorView : public UIView {
    VORN_DECLARE_CLASS(ProgressIndicatorView)
public:
    explicit ProgressIndicatorView(CGRect frame = CGRectZero);

    CGFloat progress() const { return _progress; }
    // Kept between 0 and 1; redraws only when the value changes.
    void setProgress(CGFloat progress);
    UIColor* indicatorColor() const { return _indicatorColor.get(); }
    void setIndicatorColor(UIColor* color);

    void drawRect(CGRect rect) override;

private:
    CGFloat _progress = 0;
    Ref<UIColor> _indicatorColor;
};
