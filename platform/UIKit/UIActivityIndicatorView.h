#pragma once
// A spinning wheel of spokes that says work is going on. It turns a spoke at a time on the run
// loop's clock while animating (in every mode, so it turns while a finger is down too), and
// hides itself when stopped unless told not to.
#include "platform/UIKit/UIView.h"

class NSTimer;

// The platform's numbers.
enum UIActivityIndicatorViewStyle : NSInteger {
    UIActivityIndicatorViewStyleWhiteLarge = 0,
    UIActivityIndicatorViewStyleWhite = 1,
    UIActivityIndicatorViewStyleGray = 2,
};

class UIActivityIndicatorView : public UIView {
    VORN_DECLARE_CLASS(UIActivityIndicatorView)
public:
    static constexpr CGFloat LargeSize = 37;
    static constexpr CGFloat SmallSize = 20;
    static constexpr int Spokes = 12;
    // One turn a second.
    static constexpr NSTimeInterval StepInterval = 1.0 / Spokes;

    UIActivityIndicatorView() : UIActivityIndicatorView(UIActivityIndicatorViewStyleWhite) {}
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style);
    ~UIActivityIndicatorView() override;

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return _style; }
    // Sets the size and colour of the style.
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
    UIColor* color() const { return _color.get(); }
    void setColor(UIColor* color);
    bool hidesWhenStopped() const { return _hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return _timer != nullptr; }
    // The spoke drawn brightest, 0 to 11.
    int phase() const { return _phase; }

    CGSize sizeThatFits(CGSize) override;
    void drawRect(CGRect rect) override;

private:
    UIActivityIndicatorViewStyle _style = UIActivityIndicatorViewStyleWhite;
    Ref<UIColor> _color;
    bool _hidesWhenStopped = true;
    int _phase = 0;
    Ref<NSTimer> _timer;
};
