#pragma once
// The root of a tree of views on the screen. The key window receives keys and actions; a
// window delivers the touches of an event to the views they began in, and its next responder
// is the application.
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UIView.h"

class UIViewController;

class UIWindow : public UIView {
    VORN_DECLARE_CLASS(UIWindow)
public:
    using UIView::UIView;
    ~UIWindow() override;

    // Shows the window and makes it the application's key window.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    // The controller whose view fills the window, below everything else in it.
    UIViewController* rootViewController() const { return _rootViewController.get(); }
    void setRootViewController(UIViewController* controller);

    // Turning (InterfaceRotation.cpp): whether the topmost controller shown allows the
    // orientation (a window without controllers turns always), and the turn itself to the
    // window's size there, animated and told to the controllers when it has any.
    bool allowsInterfaceOrientation(UIInterfaceOrientation orientation) const;
    void rotateToInterfaceOrientation_size(UIInterfaceOrientation orientation, CGSize size);

    // Hands each touch of the event to the view it began in, grouped by view and phase.
    virtual void sendEvent(UIEvent* event);

    UIResponder* nextResponder() const override;

private:
    Ref<UIViewController> _rootViewController;
};
