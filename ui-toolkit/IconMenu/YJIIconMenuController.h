#pragma once
// The one icon menu: a strip of the items their delegates allow, shown 10 points below a
// rectangle of a view on screen, faded in and out. One press on one item is followed at a time;
// the controller records which item view is pressed, where the finger went down and whether it
// has slid beyond the item's hysteresis, and posts a notification when tracking starts and ends.
#include "platform/UIKit/UIViewController.h"
#include "ui-toolkit/IconMenu/YJIIconMenuItem.h"

class NSNumber;
class YJIIconMenuView;
class YJIIconMenuItemView;

inline constexpr NSString* YJIIconMenuControllerDidStartTrackingNotification =
    NS("YJIIconMenuControllerDidStartTrackingNotification");
inline constexpr NSString* YJIIconMenuControllerDidEndTrackingNotification =
    NS("YJIIconMenuControllerDidEndTrackingNotification");
inline constexpr NSString* YJIIconMenuControllerFadeInAnimation = NS("YJIIconMenuControllerFadeInAnimation");
inline constexpr NSString* YJIIconMenuControllerFadeOutAnimation = NS("YJIIconMenuControllerFadeOutAnimation");

class YJIIconMenuController : public UIViewController {
    VORN_DECLARE_CLASS(YJIIconMenuController)
public:
    static constexpr CGFloat TargetGap = 10;
    static constexpr NSTimeInterval FadeOutDuration = 0.1;

    explicit YJIIconMenuController(NSString* nibName = nullptr, NSBundle* bundle = nullptr);
    ~YJIIconMenuController() override;

    // Made on first use and kept for the process's life.
    static YJIIconMenuController* sharedIconMenuController();

    NSArray* menuItems() const { return _menuItems.get(); }
    void setMenuItems(NSArray* items);
    NSArray* activeMenuItems() const { return _activeMenuItems.get(); }

    // The view is not held. Nothing changes on screen until update or setMenuVisible.
    void setTargetRect_inView(CGRect rect, UIView* view);
    CGRect targetRect() const { return _targetRect; }
    UIView* targetView() const { return _targetView; }

    bool isMenuVisible() const { return _visible; }
    // Showing needs a target view in a window; otherwise it logs and stays hidden.
    void setMenuVisible(bool visible);
    void update();
    void updateActiveMenuItems();
    void updateFrame();
    void hideTooltip();

    bool isUserInteractionEnabled();
    void setUserInteractionEnabled(bool enabled);

    bool isTracking() const { return _tracking; }
    YJIIconMenuItemView* activeIMIView() const { return _activeIMIView; }
    void setActiveIMIView(YJIIconMenuItemView* view);
    bool overcameHysteresis() const { return _overcameHysteresis; }
    void setOvercameHysteresis(bool overcame) { _overcameHysteresis = overcame; }
    CGPoint fingerOffset() const { return _fingerOffset; }
    void setFingerOffset(CGPoint offset) { _fingerOffset = offset; }

    YJIIconMenuView* iconMenuView() const { return _iconMenuView.get(); }

    void loadView() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

    void fadeOutAnimationDidStop_finished_context(NSString* animationID, NSNumber* finished, const void* context);

private:
    void setTracking(bool tracking);

    Ref<YJIIconMenuView> _iconMenuView;
    Ref<NSArray> _menuItems;
    Ref<NSMutableArray> _activeMenuItems;
    bool _visible = false;
    CGRect _targetRect = CGRectZero;
    UIView* _targetView = nullptr;
    bool _tracking = false;
    bool _overcameHysteresis = false;
    CGPoint _fingerOffset = CGPointZero;
    YJIIconMenuItemView* _activeIMIView = nullptr;
};
