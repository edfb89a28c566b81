#pragma once
// A large spinner standing over a view while work goes on, counted: each show adds one, each
// hide takes one away, and the spinner goes when the count is back at zero. A view has at most
// one: showing for a view that has one answers that one (with the colour it was made with).
//
// The spinner is added to the view's superview, centred on the view, and fades in over 0.3 s.
// The table from views to their indicators holds neither, so the caller keeps the indicator
// from its show to its hide.
#include "foundation/Base/TQObject.h"
#include "platform/UIKit/UIActivityIndicatorView.h"

class YJIActivityIndicator : public TQObject {
    VORN_DECLARE_CLASS(YJIActivityIndicator)
public:
    static constexpr NSTimeInterval FadeInDuration = 0.3;

    // White.
    static Ref<YJIActivityIndicator> showActivityIndicatorInView(UIView* view);
    static Ref<YJIActivityIndicator> showActivityIndicatorInView_withColor(UIView* view, UIColor* color);
    // The indicator shown for the view, or null.
    static YJIActivityIndicator* indicatorForView(UIView* view);

    YJIActivityIndicator(UIView* view, UIColor* color);
    ~YJIActivityIndicator() override;

    void hide();

    UIView* view() const { return _view.get(); }
    UIColor* color() const { return _color.get(); }
    NSUInteger showCount() const { return _showCount; }
    // The spinner while shown.
    UIActivityIndicatorView* activityIndicatorView() const { return _activityIndicator.get(); }

private:
    void show();
    void addSpinner();
    void removeSpinner();

    Ref<UIView> _view;
    Ref<UIColor> _color;
    Ref<UIActivityIndicatorView> _activityIndicator;
    NSUInteger _showCount = 0;
};
