/*
 * Declares a controller that serves as data source and delegate of its own table and keeps the
 * chosen size as a plain index. The size given at construction is held until loadView creates the
 * views and selects the matching segment. Afterwards the control drives the value, and the editor
 * is informed through a pointer.
 */
#pragma once
// The alert distance as one of three region sizes (small, medium, large) where the platform
// watches regions of fixed sizes only: a segmented control in the table's header, the help
// paragraph and a "Learn More" row. Each change of size is reported at once.
#include "app/Classes/Editors/HelpParagraphHeader.h"
#include "app/Classes/VornViewController.h"
#include "app/Nearby/LocationNotificationRadiusEditorDelegate.h"
#include "platform/UIKit/UISegmentedControl.h"
#include "platform/UIKit/UITableView.h"

class ContextLocationNotificationRegionSizeController : public VornViewController,
                                                        public UITableViewDataSource,
                                                        public UITableViewDelegate {
    VORN_DECLARE_CLASS(ContextLocationNotificationRegionSizeController)
public:
    // Used for both dequeuing and creating the help cell; the two must match for reuse to work.
    static constexpr NSString* HelpCellIdentifier = NS("RegionSizeHelpCell");
    // Height in points of the view above the sections, not of the help paragraph's section header.
    static constexpr CGFloat HeaderHeight = 60;

    ContextLocationNotificationRegionSizeController(LocationNotificationRadiusEditorDelegate* editor,
                                                    NSInteger regionSize, CGSize popoverContentSize);
    ~ContextLocationNotificationRegionSizeController() override;

    NSInteger regionSize() const { return _regionSize; }
    NSString* helpText() const { return _helpText.get(); }
    void setHelpText(NSString* text);
    // The target is not retained, so whoever sets it must keep it alive or reset it to null.
    NSObject* helpButtonTarget() const { return _helpButtonTarget; }
    void setHelpButtonTarget(NSObject* target) { _helpButtonTarget = target; }
    const std::string& helpButtonAction() const { return _helpButtonAction; }
    void setHelpButtonAction(SEL action) { _helpButtonAction = action; }
    // This view and the two below are null until loadView has run.
    UITableView* tableView() const { return _tableView.get(); }
    UIView* tableHeaderView() const { return _tableHeaderView.get(); }
    UISegmentedControl* regionSizeSegmentedControl() const { return _regionSizeSegmentedControl.get(); }

    void regionSizeSelected(NSObject* sender);

    void loadView() override;
    void viewWillAppear(bool animated) override;

    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    CGFloat tableView_heightForHeaderInSection(UITableView* tableView, NSInteger section) override;
    Ref<UIView> tableView_viewForHeaderInSection(UITableView* tableView, NSInteger section) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    // Needs the table, and reads the help text and popover width afresh on each call.
    void layOutHelpParagraph();

    LocationNotificationRadiusEditorDelegate* _contextLocationController;
    // The segment index: 0 small, 1 medium, 2 large.
    NSInteger _regionSize;
    Ref<UITableView> _tableView;
    Ref<UIView> _tableHeaderView;
    Ref<UISegmentedControl> _regionSizeSegmentedControl;
    Ref<NSString> _helpText;
    NSObject* _helpButtonTarget = nullptr;
    // Stored as a string of its own, so it does not depend on the caller's selector storage.
    std::string _helpButtonAction;
    HelpParagraphHeader _helpHeader;
};
