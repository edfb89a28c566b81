#pragma once
// The review list of the sidebar: the projects of the review session, in library order, each
// with a check mark once it no longer needs review. It is the review manager's master while it
// shows, and choosing a row puts that project in review.
#include "app/Classes/LibraryController.h"
#include "app/Controllers/ReviewManager.h"

class ReviewSidebarController : public LibraryController, public ReviewMasterController {
    VORN_DECLARE_CLASS(ReviewSidebarController)
public:
    ReviewSidebarController();

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The rows come only from the manager.
    void reloadLibrary() override {}
    void focusOnTopLevel(NSObject*) override {}
    void configureNavigationItemForDefaultStateAnimated(bool animated) override;
    Ref<NSString> defaultLocalizedTitle() override;
    NSUInteger editableOptionsForSidebar() const { return 1; }

    void setReviewProjects(NSArray* projects) override;
    void selectReviewProject(TQMProjectInfo* project) override;

    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    bool tableView_canEditRowAtIndexPath(UITableView*, NSIndexPath*) override { return false; }
};
