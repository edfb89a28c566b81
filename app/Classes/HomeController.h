#pragma once
// The root list of the sidebar: one row per SidebarNode, the built-in rows and the perspectives
// the user starred. A row puts a new screen at the content root (made from the node's controller
// state), drills down in the sidebar (library lists, perspective list) or opens the review.
// The rows' order and the favourites are kept in "HomeSidebarOrder" and "HomeSidebarArchive";
// both are read as outside input, so entries of the wrong type are skipped.
//
// A row whose screen class is not in the program (the map, the forecast) opens nothing.
#include "app/Classes/AppScreenAnswers.h"
#include "app/Classes/VornViewController.h"
#include "platform/UIKit/UITableView.h"

class NSMutableDictionary;
class SidebarNode;

inline constexpr NSString* HomeSidebarArchiveKey = NS("HomeSidebarArchive");
inline constexpr NSString* HomeSidebarOrderKey = NS("HomeSidebarOrder");
inline constexpr NSString* EnableSignificantLocationDebugScreenKey = NS("EnableSignificantLocationDebugScreen");

class HomeController : public VornViewController,
                       public OutlineUpdating,
                       public UITableViewDataSource,
                       public UITableViewDelegate {
    VORN_DECLARE_CLASS(HomeController)
public:
    static constexpr CGFloat TitleFontSize = 18;
    static constexpr CGFloat RowFontSize = 16;

    HomeController();
    ~HomeController() override;

    // The archive adds "SelectedRow" (an unsigned integer) when a row is chosen.
    bool initWithArchiveDictionary(NSDictionary* archive) override;
    Ref<NSMutableDictionary> archiveDictionary() override;
    bool answersClearsSelectionOnViewWillAppear() const override { return true; }
    void setClearsSelectionOnViewWillAppear(bool clears) override { _clearsSelectionOnViewWillAppear = clears; }
    bool clearsSelectionOnViewWillAppear() const { return _clearsSelectionOnViewWillAppear; }

    bool perspectiveIdentifierIsNode(NSString* identifier);
    void removePerspectiveNode(NSString* identifier);
    void addPerspectiveNode(NSString* identifier);
    void selectSidebarNodeWithIdentifier(NSString* identifier);
    void updateOutlineWithAnimation(bool animated) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void configureNavigationItemForDefaultStateAnimated(bool animated);
    void setEditing_animated(bool editing, bool animated) override;
    bool shouldApplyAutomaticChanges() override { return true; }

    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didDeselectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool movesRows() const override { return true; }
    void tableView_moveRowAtIndexPath_toIndexPath(UITableView* tableView, NSIndexPath* from, NSIndexPath* to) override;
    bool commitsEditingStyles() const override { return true; }
    void tableView_commitEditingStyle_forRowAtIndexPath(UITableView* tableView, UITableViewCellEditingStyle style,
                                                        NSIndexPath* indexPath) override;
    UITableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(UITableView*, NSIndexPath*) override {
        return UITableViewCellEditingStyleNone;
    }
    bool tableView_shouldIndentWhileEditingRowAtIndexPath(UITableView*, NSIndexPath*) override { return false; }

    // The drill-downs (sent by name).
    void showPerspectives(NSObject* sender);
    void drillDownToProjects(NSObject* sender);
    void drillDownToContexts(NSObject* sender);
    void drillDownToReview(NSObject* sender);
    void toggleFavorite(NSObject* sender);

    UITableView* tableView() const { return _tableView.get(); }
    NSIndexPath* archivedSelectedIndexPath() const { return _archivedSelectedIndexPath.get(); }
    void setArchivedSelectedIndexPath(NSIndexPath* indexPath) { _archivedSelectedIndexPath = indexPath; }
    NSArray* orderedSidebarIdentifiers() const { return _orderedSidebarIdentifiers.get(); }
    SidebarNode* _sidebarNodeAtIndex(NSUInteger row);
    SidebarNode* sidebarNodeForIdentifier(NSString* identifier);

    void _loadSidebar();
    void _updateSidebar();
    void _saveSidebar();
    void _restoreArchivedSelectedIndexPath();

private:
    Ref<UITableView> _tableView;
    Ref<NSIndexPath> _archivedSelectedIndexPath;
    bool _clearsSelectionOnViewWillAppear = false;
    Ref<NSMutableDictionary> _sidebarNodeDictionary;
    Ref<NSArray> _orderedSidebarIdentifiers;
};
