#pragma once
// The navigation controller of the content (detail) side of the split view. Its stack holds the
// screen the sidebar chose and what that screen pushes. Screens change with a cross-fade of 0.1
// seconds instead of a slide, and this controller tells them of appearing and disappearing
// itself, around the platform's transition, with the caller's animated flag. It builds the top
// screen's bar items from the screen's answers (customToolbar, showsEditButton): undo and Edit
// on the left, the screen's toolbar on the right. As the split view's delegate it shows the
// sidebar in a popover in portrait, opened from a button titled with the sidebar's current
// list; and it shows the gear menu that the sidebar header's gear button opens.
//
// Operations split by topic: VornContentViewController.cpp (transitions, bar items, editing),
// VornContentViewController+Sidebar.cpp (the split view's delegate and the sidebar popover),
// VornContentViewController+GearMenu.cpp (the gear menu and its actions).
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UISplitViewController.h"

class FeedbackMailComposer;
class OptionPickerController;
class UIButton;
class VornSidebarViewController;
class VornToolbar;
class YJIUndoBarButtonItem;

class VornContentViewController : public UINavigationController,
                                  public UISplitViewControllerDelegate,
                                  public UIPopoverControllerDelegate {
    VORN_DECLARE_CLASS(VornContentViewController)
public:
    static constexpr NSTimeInterval FadeDuration = 0.1;
    static constexpr CGFloat BarHeight = 44;
    static constexpr CGFloat LeftBarButtonSpacing = 24;
    static constexpr CGFloat SidebarButtonSpacing = 8;
    static constexpr CGFloat SidebarButtonMinimumWidth = 64;
    static constexpr CGFloat EditButtonMinimumWidth = 50;
    static constexpr CGFloat InsetButtonTitlePadding = 16;
    static constexpr CGFloat InsetButtonHeight = 30;
    // The gear menu's choice from a menu shown beside the visible sidebar popover: the menu
    // closes, then the sidebar popover, then the action runs.
    static constexpr NSTimeInterval GearMenuDismissalStep = 0.2;

    // Hides the bottom toolbar, becomes the delegate of the application's split view (which must
    // exist already) and makes the left bar.
    VornContentViewController();
    ~VornContentViewController() override;

    // Whether the system is older than 5.1: the gear menu then takes the sidebar popover's place
    // and the sidebar keeps its dark look in the popover.
    static bool systemIsEarlierThan51();

    bool isSidebarPopoverVisible() const;
    bool isGearMenuPopoverVisible() const;
    void dismissSidebarPopoverAnimated(bool animated);
    void dismissGearMenuPopoverAnimated(bool animated);

    // The top screen's editing state.
    bool isEditing() const;
    // Closes both popovers and passes the state on to the sidebar's current list.
    void setEditing_animated(bool editing, bool animated) override;

    // Actions (sent by name).
    void showGearMenu(NSObject* sender);
    void showSidebarPopover(NSObject* sender);
    void toggleEditing(NSObject* sender);
    void back(NSObject* sender);

    // The left-hand items, each made on first use and kept.
    YJIUndoBarButtonItem* undoButtonItem();
    UIBarButtonItem* customEditButtonItem();

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }
    void willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                            NSTimeInterval duration) override;

    // The cross-fading transitions.
    void pushViewController_animated(UIViewController* controller, bool animated) override;
    // Null, doing nothing, when the stack holds one screen or none.
    Ref<UIViewController> popViewControllerAnimated(bool animated) override;
    Ref<NSArray> popToRootViewControllerAnimated(bool animated) override;
    Ref<NSArray> popToViewController_animated(UIViewController* controller, bool animated) override;
    // The stack becomes the screen alone.
    void setRootViewController_animated(UIViewController* controller, bool animated);

    // Lays the bar items out again for the current orientation.
    void updateToolbarAnimated(bool animated);
    void _layoutToolbarForOrientation_animated(UIInterfaceOrientation orientation, bool animated);

    // The split view's delegate.
    void splitViewController_willHideViewController_withBarButtonItem_forPopoverController(
        UISplitViewController* split, UIViewController* controller, UIBarButtonItem* item,
        UIPopoverController* popover) override;
    void splitViewController_willShowViewController_invalidatingBarButtonItem(UISplitViewController* split,
                                                                             UIViewController* controller,
                                                                             UIBarButtonItem* item) override;
    void splitViewController_popoverController_willPresentViewController(UISplitViewController* split,
                                                                        UIPopoverController* popover,
                                                                        UIViewController* controller) override;
    // Titles the sidebar button (at least 64 points wide) and lays the bar items out again.
    void updateSidebarPopoverButtonWithTitle(NSString* title);
    void _prepareSidebarViewController_forAppearanceInPopover(UIViewController* controller, bool inPopover);

    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;

    // "Name Version (vBuild)" from the main bundle's information dictionary.
    static Ref<NSString> _fullReleaseString();
    // The menu, as a popover and as its content; the options change nothing.
    Ref<UIPopoverController> gearMenuPopoverWithOptions(NSUInteger options);
    Ref<OptionPickerController> gearMenuOptionPickerWithOptions(NSUInteger options);
    void _gearMenuItemSelected(OptionPickerController* picker);
    void _performGearMenuAction(OptionPickerController* picker);

    // Places the appearing screen's view over this controller's content (below the bar), with
    // view animations off.
    void _setFrameForAppearingViewController(UIViewController* controller);

    VornToolbar* vornToolbar() const { return _vornToolbar.get(); }
    void setVornToolbar(VornToolbar* toolbar);
    VornToolbar* leftBar() const { return _leftBar.get(); }
    UIButton* sidebarPopoverButton() const { return _sidebarPopoverButton.get(); }
    UIPopoverController* sidebarPopover() const { return _sidebarPopover.get(); }
    void setSidebarPopover(UIPopoverController* popover);
    UIBarButtonItem* sidebarPopoverBarButtonItem() const { return _sidebarPopoverBarButtonItem.get(); }
    void setSidebarPopoverBarButtonItem(UIBarButtonItem* item);
    UIPopoverController* gearMenuPopover() const { return _gearMenuPopover.get(); }
    void setGearMenuPopover(UIPopoverController* popover);

private:
    // How a transition differs from the others.
    struct Transition {
        bool fades;
        // The appearing screen fades in; otherwise only the old top fades out.
        bool appearingFadesIn;
        NSString* animationName;
    };
    void runTransition(UIViewController* appearing, bool animated, const Transition& transition,
                       const std::function<void()>& platformTransition);
    // A custom button on the black inset image that glows when touched.
    static Ref<UIButton> makeInsetButton();
    static Ref<UIButton> makeInsetTitledButton(NSString* title);
    void forgetGearMenu();
    // The sidebar container's gear button and sync item take the look of the sidebar's place.
    VornSidebarViewController* sidebar() const;

    Ref<VornToolbar> _vornToolbar;
    Ref<VornToolbar> _leftBar;
    Ref<UIPopoverController> _gearMenuPopover;
    Ref<UIPopoverController> _sidebarPopover;
    Ref<UIButton> _sidebarPopoverButton;
    Ref<UIBarButtonItem> _sidebarPopoverBarButtonItem;
    Ref<YJIUndoBarButtonItem> _undoButtonItem;
    Ref<UIBarButtonItem> _customEditButtonItem;
    // What the current composition of feedback mail reports to.
    Ref<FeedbackMailComposer> _feedbackComposer;
};
