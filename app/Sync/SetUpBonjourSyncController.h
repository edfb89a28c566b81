#pragma once
// Set-up of sync with a desktop copy on the local network: the method row and a row that opens
// the server chooser (in a popover on the tablet, pushed on the phone). The chosen server's
// client address becomes the sync location and the first sync starts.
#include "app/Sync/ChooseBonjourSyncServerController.h"
#include "app/Sync/SetUpSyncBaseController.h"
#include "platform/UIKit/UIPopoverController.h"

class SetUpBonjourSyncController : public SetUpSyncBaseController,
                                   public ChooseBonjourSyncServerControllerDelegate,
                                   public UIPopoverControllerDelegate {
    VORN_DECLARE_CLASS(SetUpBonjourSyncController)
public:
    static constexpr NSInteger ServerSection = 1;

    SetUpBonjourSyncController() = default;

    UIView* syncSectionHeaderView() const { return _syncSectionHeaderView.get(); }
    NSURL* syncServerURI() const { return _syncServerURI.get(); }
    void setSyncServerURI(NSURL* uri);
    UIPopoverController* chooseBonjourPopoverController() const { return _chooseBonjourPopoverController.get(); }

    void viewDidLoad() override;
    bool canSaveSettingsAndSync() override { return _syncServerURI != nullptr; }
    void saveSettingsAndSync() override;
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;

    NSInteger numberOfSectionsInTableView(UITableView*) override { return 2; }
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return 1; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    Ref<UIView> tableView_viewForHeaderInSection(UITableView*, NSInteger section) override;
    CGFloat tableView_heightForHeaderInSection(UITableView*, NSInteger section) override;

    void chooseBounjourSyncServerController_didSelectServerControllerWithURI(ChooseBonjourSyncServerController* chooser,
                                                                            NSURL* uri) override;
    void popoverControllerDidDismissPopover(UIPopoverController*) override;

private:
    Ref<UIView> _syncSectionHeaderView;
    Ref<NSURL> _syncServerURI;
    Ref<UIPopoverController> _chooseBonjourPopoverController;
};
