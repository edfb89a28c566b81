#pragma once
// Manages a view made on first request: loadView makes it (an empty view by default),
// viewDidLoad follows. The controller is its view's next responder, ahead of the superview.
#include "platform/UIKit/UIView.h"

class UIViewController : public UIResponder {
    VORN_DECLARE_CLASS(UIViewController)
public:
    ~UIViewController() override;

    // Loads the view when it has none yet.
    UIView* view();
    void setView(UIView* view);
    bool isViewLoaded() const { return _view != nullptr; }
    virtual void loadView();
    virtual void viewDidLoad() {}

    // The view's superview, as the view's controller is skipped when walking up.
    UIResponder* nextResponder() const override;

private:
    Ref<UIView> _view;
};
