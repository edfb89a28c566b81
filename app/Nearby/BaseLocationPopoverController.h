#pragma once
// What the map's two callout popovers share: the map that opened them (held while the popover
// exists), the platform popover and its navigation stack, and the annotation shown. When the
// popover goes, by a choice or by a tap outside it, the map is told before and after; a popover
// hidden for a rotation tells nobody and can be presented again.
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UITableViewController.h"

class NearbyMapController;

class BaseLocationPopoverController : public NSObject,
                                      public UINavigationControllerDelegate,
                                      public UIPopoverControllerDelegate,
                                      public UITableViewDataSource,
                                      public UITableViewDelegate {
    VORN_DECLARE_CLASS(BaseLocationPopoverController)
public:
    static constexpr CGFloat PopoverWidth = 320;
    static constexpr CGFloat PickerHeight = 280;
    // The popover is this much shorter than its content and navigation bar.
    static constexpr CGFloat ChromeAllowance = 7;
    static constexpr NSTimeInterval DidDismissDelay = 0.2;

    BaseLocationPopoverController() = default;
    ~BaseLocationPopoverController() override;

    NearbyMapController* parentController() const { return _parentController.get(); }
    void setParentController(NearbyMapController* map) { _parentController = map; }
    NSObject* nearContext() const { return _nearContext.get(); }
    void setNearContext(NSObject* annotation);
    UIPopoverController* popoverController() const { return _popoverController.get(); }
    void setPopoverController(UIPopoverController* popover) { _popoverController = popover; }
    UINavigationController* navigationController() const { return _navigationController.get(); }
    void setNavigationController(UINavigationController* navigation) { _navigationController = navigation; }

    virtual void presentPopoverFromRect(CGRect) {}
    void dismissPopoverAnimated(bool animated);
    void hidePopoverForRotation();
    void cancel(NSObject* sender);
    void configureBackButton();

    bool popoverControllerShouldDismissPopover(UIPopoverController* popover) override;
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;

    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return 0; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath*) override { return nullptr; }

protected:
    // A plain, fixed table whose rows this controller answers.
    Ref<UITableViewController> makeRowsController(NSString* title);
    // A subtitle cell with a disclosure indicator in the actionable colours.
    Ref<UITableViewCell> rowCell(UITableView* tableView, NSString* identifier, NSString* text, NSString* detail);
    // The popover takes the content, made on first use, and this controller as its delegate.
    void installContent(UIViewController* content, CGSize size);
    void present(CGRect rect, NSUInteger arrows);
    // Row count times row height.
    static CGFloat rowsHeight(UITableViewController* rows);
    // What a subclass lets go of after a dismissal.
    virtual void releaseContentControllers() {}

private:
    Ref<NearbyMapController> _parentController;
    Ref<UIPopoverController> _popoverController;
    Ref<UINavigationController> _navigationController;
    Ref<NSObject> _nearContext;
};
