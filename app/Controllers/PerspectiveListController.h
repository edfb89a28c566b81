#pragma once
// The sidebar list of perspectives: one row per perspective (built-in ones included, in the
// user's order) with its icon, its name, a star that adds it to the home list or takes it off,
// and a disclosure mark. Choosing a row shows the perspective's actions in the content area,
// through the restorable screen "PerspectiveActionListController" (nothing opens while that
// screen is not in the program). The chosen row is kept in the list's archive.
#include "app/Classes/AppScreenAnswers.h"
#include "app/Classes/VornViewController.h"
#include "platform/UIKit/UITableView.h"

inline constexpr NSString* PerspectiveActionListControllerClassName = NS("PerspectiveActionListController");

class PerspectiveListController : public VornViewController,
                                  public OutlineUpdating,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate {
    VORN_DECLARE_CLASS(PerspectiveListController)
public:
    PerspectiveListController();
    ~PerspectiveListController() override;

    // The archive adds "SelectedObject" when a perspective is chosen.
    bool initWithArchiveDictionary(NSDictionary* archive) override;
    Ref<NSMutableDictionary> archiveDictionary() override;

    // A new content screen for the perspective, or null when that screen is not in the program.
    static Ref<UIViewController> newPerspectiveScreen(NSString* perspectiveIdentifier);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void configureNavigationItemForDefaultStateAnimated(bool animated);
    void setEditing_animated(bool editing, bool animated) override;
    bool shouldApplyAutomaticChanges() override { return true; }
    // Drops the cached perspectives and reloads.
    void updateOutlineWithAnimation(bool animated) override;

    NSArray* perspectives();
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool tableView_shouldIndentWhileEditingRowAtIndexPath(UITableView*, NSIndexPath*) override { return false; }
    UITableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(UITableView*, NSIndexPath*) override {
        return UITableViewCellEditingStyleNone;
    }
    Ref<NSIndexPath> tableView_willSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didDeselectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    // The home button's action (sent by name).
    void _navigateToRootViewController(NSObject* sender);

    UITableView* tableView() const { return _tableView.get(); }
    NSString* archivedSelectedObjectId() const { return _archivedSelectedObjectId.get(); }
    Ref<NSIndexPath> _indexPathForArchivedSelectedObjectId();
    void _restoreSelection();

private:
    Ref<UITableView> _tableView;
    Ref<NSArray> _perspectives;
    Ref<NSString> _archivedSelectedObjectId;
};
