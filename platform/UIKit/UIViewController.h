#pragma once
// Manages a view made on first request: loadView makes it (an empty view by default),
// viewDidLoad follows. The controller is its view's next responder, ahead of the superview.
#include "platform/UIKit/UIView.h"

class NSBundle;

class UIViewController : public UIResponder {
    VORN_DECLARE_CLASS(UIViewController)
public:
    UIViewController() = default;
    // The view comes from the interface builder registered under the name, if one is.
    UIViewController(NSString* nibName, NSBundle*) : _nibName(nibName) {}
    ~UIViewController() override;

    NSString* nibName() const { return _nibName.get(); }

    // Loads the view when it has none yet.
    UIView* view();
    void setView(UIView* view);
    bool isViewLoaded() const { return _view != nullptr; }
    // Loads the nib, or makes an empty view when there is none.
    virtual void loadView();
    virtual void viewDidLoad() {}

    // As the view comes onto the screen and leaves it. Subclasses override these and call the
    // base. Whoever shows or hides the view sends them by name ("viewWillAppear:" and so on,
    // through sendMessage), so that a replacement installed in this class's method table runs
    // for every controller, whatever its subclass overrides.
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}

    // The view's superview, as the view's controller is skipped when walking up.
    UIResponder* nextResponder() const override;

private:
    Ref<NSString> _nibName;
    Ref<UIView> _view;
};
