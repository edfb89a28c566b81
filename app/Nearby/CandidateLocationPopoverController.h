#pragma once
// The popover of a found place, the dropped pin or the device's position: for a found place two
// rows, "Assign Search to Context" and "Assign Address to Context", each leading to the context
// picker; for the dropped pin and the device's position the picker itself ("Assign Context"). The
// picker writes the chosen context into the map under its key ("assignCandidateLocationToContext",
// "droppedPinContext" or "userLocationContext"), and the map gives the context its place.
#include "app/Nearby/BaseLocationPopoverController.h"

class ToOneRelationshipController;

class CandidateLocationPopoverController : public BaseLocationPopoverController {
    VORN_DECLARE_CLASS(CandidateLocationPopoverController)
public:
    static constexpr NSString* CellIdentifier = NS("CandidateLocationSearchTypeCell");
    enum Row : NSInteger { AssignSearchRow = 0, AssignAddressRow = 1, RowCount = 2 };

    CandidateLocationPopoverController();
    ~CandidateLocationPopoverController() override;

    UITableViewController* assignLocationTypeController() const { return _assignLocationTypeController.get(); }
    ToOneRelationshipController* contextPickerController() const { return _contextPickerController.get(); }

    void presentPopoverFromRect(CGRect rect) override;
    // Made once per popover; its candidates are set anew each time.
    ToOneRelationshipController* setUpContextPicker(NSString* relationshipKey, NSString* title);

    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void navigationController_didShowViewController_animated(UINavigationController* navigation,
                                                             UIViewController* controller, bool animated) override;

private:
    void releaseContentControllers() override;
    CGSize rowsPopoverSize();

    Ref<UITableViewController> _assignLocationTypeController;
    Ref<ToOneRelationshipController> _contextPickerController;
};
