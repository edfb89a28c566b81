#pragma once
// The root view controller of a document-frame application. It hosts one inner controller at a
// time (the launch screen, the document picker or an open document's screen) below that
// controller's toolbar, swaps inner controllers with a zoom between two regions of the screen or
// without animation, keeps the content clear of the keyboard, and counts requests to ignore
// touches.
#include <functional>

#include "ui-library/iPad/YJIMainViewControllerBackgroundView.h"
#include "ui-toolkit/ViewControllers/YJIViewController.h"

class NSNotification;
class YJIMainViewControllerTransitionView;

inline constexpr NSString* YJIMainViewControllerDidBeginResizingForKeyboardNotification =
    NS("YJIMainViewControllerDidBeginResizingForKeyboard");
inline constexpr NSString* YJIMainViewControllerDidFinishResizingForKeyboardNotification =
    NS("YJIMainViewControllerDidFinishResizingForKeyboard");

class YJIMainViewController : public YJIViewController {
    VORN_DECLARE_CLASS(YJIMainViewController)
public:
    // A place on screen for the zoom: fills in a view and a rectangle in it. An empty rectangle
    // stands for the view's bounds; no view for the side's default view.
    using Region = std::function<void(UIView** view, CGRect* rect)>;
    using Action = std::function<void()>;
    static constexpr NSTimeInterval ZoomDuration = 0.3;

    YJIMainViewController();
    ~YJIMainViewController() override;

    UIViewController* innerViewController() const { return _innerViewController.get(); }
    // Swaps without animation.
    void setInnerViewController(UIViewController* controller);
    void setInnerViewController_animated_fromView_toView(UIViewController* controller, bool animated,
                                                         UIView* fromView, UIView* toView);
    void setInnerViewController_animated_fromRegion_toRegion_transitionAction_completionAction(
        UIViewController* controller, bool animated, Region fromRegion, Region toRegion, Action transitionAction,
        Action completionAction);

    void adjustSizeToMatch(UIViewController* controller);
    void setToolbarHidden(bool hidden);
    void resetToolbarFromMainViewController();

    bool resizesToAvoidKeyboard() const { return _resizesToAvoidKeyboard; }
    void setResizesToAvoidKeyboard(bool resizes);
    CGFloat lastKeyboardHeight() const { return _lastKeyboardHeight; }

    // Counted: the first begin stops the view's interaction, the end that brings the count back
    // to 0 restores it; an end at 0 does nothing.
    void beginIgnoringInteractionEvents();
    void endIgnoringInteractionEvents();
    NSUInteger interactionIgnoreCount() const { return _interactionIgnoreCount; }

    YJIMainViewControllerBackgroundView* backgroundView() const;

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation fromOrientation) override;
    NSUndoManager* undoManager() const override { return nullptr; }

    // The platform's keyboard notifications.
    bool handleKeyboardFrameChange_isDid(NSNotification* notification, bool isDid);
    void keyboardWillChangeFrame(NSNotification* notification);
    void keyboardDidChangeFrame(NSNotification* notification);
    void keyboardWillShow(NSNotification* notification);
    void keyboardDidHide(NSNotification* notification);

private:
    void observeKeyboard(bool observe);
    void stopIgnoringForKeyboard(NSDictionary* userInfo);
    void postKeyboardNotification(NSString* name, NSDictionary* userInfo);

    CGFloat _lastKeyboardHeight = 0;
    Ref<UIViewController> _innerViewController;
    bool _resizesToAvoidKeyboard = false;
    bool _ignoringInteractionWhileAnimatingToAvoidKeyboard = false;
    bool _keyboardVisible = false;
    NSUInteger _interactionIgnoreCount = 0;
};
