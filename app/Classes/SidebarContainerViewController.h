#pragma once
// What the sidebar shows while a database is open: a fixed header of 100 points (the quick
// entry button on the left, the inbox button with its label, counter and badge on the right)
// over a navigation stack of its own, the interior stack, whose root is the home list and onto
// which the home list pushes the library, review and perspective lists. Its navigation item
// carries the sync item on the left and the gear button on the right.
//
// The home and inbox lists are made by their class names ("HomeController", "InboxController")
// among the restorable screens, so that the sidebar stands before they are in the program:
// without a home list the interior stack is empty, and without an inbox list the inbox button
// only selects itself.
#include "app/Classes/AppScreenAnswers.h"
#include "app/Classes/SyncBarButtonItem.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"

class InteriorNavigationController;
class SidebarContentView;

inline constexpr NSString* SidebarHomeControllerClassName = NS("HomeController");
inline constexpr NSString* SidebarInboxControllerClassName = NS("InboxController");

class SidebarContainerViewController : public UIViewController, public OutlineUpdating {
    VORN_DECLARE_CLASS(SidebarContainerViewController)
public:
    static constexpr CGFloat Width = 320;
    static constexpr CGFloat HeaderHeight = 100;
    static constexpr CGFloat ContentHeight = 640;

    SidebarContainerViewController();
    ~SidebarContainerViewController() override;

    // A back button for the sidebar lists: the inset back images, the title in bold 12 points.
    static Ref<UIButton> customBackButtonWithTitle(NSString* title);
    // A new screen of the registered restorable class of that name; null when there is none.
    static Ref<UIViewController> screenNamed(NSString* className);

    void loadView() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }
    void viewWillAppear(bool animated) override;

    // The interior stack's top screen.
    UIViewController* topViewController() const;
    // The root of the interior stack when it is the home list.
    UIViewController* homeController() const;
    // Null while the view is not loaded.
    InteriorNavigationController* interiorNavigationController() const;

    // Updates the inbox counter, then the interior stack's top screen.
    void updateOutlineWithAnimation(bool animated) override;

    // Actions (sent by name).
    void openInbox(NSObject* sender);
    void showQuickEntry(NSObject* sender);
    void popInteriorNavigationControllerWithAnimation(NSObject* sender);

    bool inboxButtonSelected() const;
    void setInboxButtonSelected(bool selected);

    void _updateInboxCounter();
    void _clearSidebarSelection();
    void _layoutInteriorNavigationControllerInContainerView(UIView* containerView);

    SidebarContentView* contentView() const { return _contentView.get(); }
    UIView* headerView() const { return _headerView.get(); }
    UIButton* inboxButton() const { return _inboxButton.get(); }
    UILabel* inboxLabel() const { return _inboxLabel.get(); }
    UILabel* inboxCountLabel() const { return _inboxCountLabel.get(); }
    UIImageView* inboxItem() const { return _inboxItem.get(); }
    UIButton* quickEntryButton() const { return _quickEntryButton.get(); }
    UIBarButtonItem* gearItem() const { return _gearItem.get(); }
    UIButton* gearButton() const { return _gearButton.get(); }
    SyncBarButtonItem* syncItem() const { return _syncItem.get(); }

private:
    Ref<SidebarContentView> _contentView;
    Ref<UIView> _headerView;
    Ref<UIButton> _inboxButton;
    Ref<UILabel> _inboxLabel;
    Ref<UILabel> _inboxCountLabel;
    Ref<UIImageView> _inboxItem;
    Ref<UIButton> _quickEntryButton;
    Ref<InteriorNavigationController> _interiorNavigationController;
    Ref<UIBarButtonItem> _gearItem;
    Ref<UIButton> _gearButton;
    Ref<SyncBarButtonItem> _syncItem;
};
