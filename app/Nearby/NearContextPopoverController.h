#pragma once
// The popover of a context's pin: three rows, "See Available Actions" (the map's list with this
// context alone), "Edit Location Info" (the context's location editor, pushed) and "Get
// Directions" (an action sheet whose "Open in Maps" opens the directions link). Presented again
// after a rotation from the pin's new place, with the same rows.
#include "app/Nearby/BaseLocationPopoverController.h"
#include "platform/UIKit/UIActionSheet.h"

class ContextLocationController;
class NearContext;

class NearContextPopoverController : public BaseLocationPopoverController, public UIActionSheetDelegate {
    VORN_DECLARE_CLASS(NearContextPopoverController)
public:
    static constexpr NSString* CellIdentifier = NS("NearbyContextInspectMoreCell");
    enum Row : NSInteger { SeeAvailableActionsRow = 0, EditLocationRow = 1, DirectionsRow = 2, RowCount = 3 };

    NearContextPopoverController() = default;
    ~NearContextPopoverController() override;

    NearContext* shownNearContext() const;
    UITableViewController* inspectContextController() const { return _inspectContextController.get(); }
    ContextLocationController* editLocationController() const { return _editLocationController.get(); }
    UIActionSheet* directionsSheet() const { return _directionsSheet.get(); }

    void presentPopoverFromRect(CGRect rect) override;
    // The popover's size for the three rows.
    CGSize rowsPopoverSize();

    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void navigationController_didShowViewController_animated(UINavigationController* navigation,
                                                             UIViewController* controller, bool animated) override;
    void actionSheet_clickedButtonAtIndex(UIActionSheet* sheet, NSInteger index) override;

private:
    void releaseContentControllers() override;

    Ref<UITableViewController> _inspectContextController;
    Ref<ContextLocationController> _editLocationController;
    Ref<UIActionSheet> _directionsSheet;
};
