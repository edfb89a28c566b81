#pragma once
// The question whether documents live in the cloud: a form sheet with a "Use iCloud" switch and,
// while the answer differs from the state the sheet started with, a second switch that says
// whether the documents already there follow (moved into the cloud, or copied out of it). The
// sheet only collects the two answers: its owner's dismiss action reads them, dismisses the sheet
// and acts on them. The action runs at most once, whether Done or cancel ends the sheet.
//
// The view and its four outlets come from the interface "YJIDocumentStoreSetupViewController"
// (YJIDocumentStoreSetupInterface.cpp); the table's data source and delegate are the sheet.
#include <functional>

#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UITableView.h"
#include "ui-toolkit/ViewControllers/YJIViewController.h"

class UISwitch;

inline constexpr NSString* YJIDocumentStoreSetupNibName = NS("YJIDocumentStoreSetupViewController");

class YJIDocumentStoreSetupViewController : public YJIViewController,
                                            public UITableViewDataSource,
                                            public UITableViewDelegate {
    VORN_DECLARE_CLASS(YJIDocumentStoreSetupViewController)
public:
    using DismissAction = std::function<void(bool cancelled)>;

    // The state is whether the cloud was in use when the sheet was made; both answers start YES.
    YJIDocumentStoreSetupViewController(bool originalUseICloud, DismissAction dismissAction);
    // The sheet needs its starting state: made any other way it stops the program.
    YJIDocumentStoreSetupViewController(NSString* nibName, NSBundle* bundle);
    ~YJIDocumentStoreSetupViewController() override;

    // The answer of the first switch; the owner may set it before presenting the sheet.
    bool useICloud() const { return _useICloud; }
    void setUseICloud(bool useICloud) { _useICloud = useICloud; }
    // The answer of the second switch.
    bool shouldMigrateExistingDocuments() const { return _shouldMigrateExistingDocuments; }

    // End the sheet: Done as not cancelled, cancel as cancelled.
    void done_(NSObject* sender);
    void cancel();
    // The switch with tag 0 is "Use iCloud", the one with tag 1 the second switch.
    void switchChanged_(NSObject* sender);

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

    NSInteger numberOfSectionsInTableView(UITableView* tableView) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_willDisplayCell_forRowAtIndexPath(UITableView* tableView, UITableViewCell* cell,
                                                     NSIndexPath* indexPath) override;

    // Outlets.
    UINavigationBar* navigationBar() const { return _navigationBar.get(); }
    void setNavigationBar(UINavigationBar* bar) { _navigationBar = bar; }
    UILabel* infoLabel() const { return _infoLabel.get(); }
    void setInfoLabel(UILabel* label) { _infoLabel = label; }
    UITableView* tableView() const { return _tableView.get(); }
    void setTableView(UITableView* tableView) { _tableView = tableView; }
    UIImageView* backgroundImageView() const { return _backgroundImageView.get(); }
    void setBackgroundImageView(UIImageView* view) { _backgroundImageView = view; }

private:
    void endWithCancelled(bool cancelled);
    void detachTable();

    DismissAction _dismissAction;
    bool _originalUseICloud;
    bool _useICloud = true;
    bool _shouldMigrateExistingDocuments = true;
    Ref<UIImage> _optionBackgroundImage;
    Ref<UINavigationBar> _navigationBar;
    Ref<UILabel> _infoLabel;
    Ref<UITableView> _tableView;
    Ref<UIImageView> _backgroundImageView;
};
