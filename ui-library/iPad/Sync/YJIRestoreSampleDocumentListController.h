#pragma once
// The sample documents that ship among the application's resources, ordered by their display
// names; choosing one hands it to the document picker, which restores it.
#include "ui-library/iPad/Sync/YJIListController.h"

class YJIRestoreSampleDocumentListController : public YJIListController {
    VORN_DECLARE_CLASS(YJIRestoreSampleDocumentListController)
public:
    void cancel(NSObject* sender);
    // The application controller's display name of a sample document.
    Ref<NSString> localizedNameForFileName(NSString* name) override;
    void viewDidLoad() override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
};
