/*
 * Fills the sidebar with the projects of the review session and hands the user's choice back to
 * the review manager. When the list appears it registers with the manager, which then supplies the
 * projects and the selection through the two master methods. Each project is wrapped in an outline
 * node, and a row's number is its index among those nodes, for drawing as well as for selecting. A
 * chosen row goes to the manager, which passes it to the detail screen if there is one; otherwise
 * a new screen is made.
 */
#include "app/Controllers/ReviewSidebarController.h"

#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/SidebarCellView.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/SidebarLists.h"
#include "app/Controllers/OutlineNode.h"
#include "app/Controllers/ReviewController.h"
#include "app/Views/VornLabel.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UINavigationItem.h"

VORN_DEFINE_CLASS(ReviewSidebarController, LibraryController)
VORN_REGISTER_RESTORABLE_SCREEN(ReviewSidebarController)

namespace {

// Gives null for a row outside the nodes or a node that holds something other than a project. A
// negative row becomes a huge unsigned number and fails the same bounds check.
TQMProjectInfo* projectAt(NSArray* nodes, NSIndexPath* indexPath) {
    const NSUInteger index = NSUInteger(row(indexPath));
    auto* node = nodes && index < nodes->count() ? cast<OutlineNode>(nodes->objectAtIndex(index)) : nullptr;
    return node ? cast<TQMProjectInfo>(node->representedObject()) : nullptr;
}

}  // namespace

ReviewSidebarController::ReviewSidebarController() { updateTitle(); }

Ref<NSString> ReviewSidebarController::defaultLocalizedTitle() { return AppLocalizedString(NS("Review")); }

void ReviewSidebarController::viewWillAppear(bool animated) {
    LibraryController::viewWillAppear(animated);
    ReviewManager* manager = ReviewManager::sharedReviewManager();
    // Registered before the session begins, so that a session started here already has this list
    // to report to.
    manager->setCurrentReviewMasterController(this);
    manager->beginReviewSessionIfNecessary();
}

void ReviewSidebarController::viewWillDisappear(bool animated) {
    LibraryController::viewWillDisappear(animated);
    // Only empties the place. The session outlives this if a list or detail screen is attached
    // when the manager next checks.
    ReviewManager::sharedReviewManager()->setCurrentReviewMasterController(nullptr);
}

void ReviewSidebarController::configureNavigationItemForDefaultStateAnimated(bool animated) {
    LibraryController::configureNavigationItemForDefaultStateAnimated(animated);
    // Done after the base class has set up the bar, as the button it looks for is the title view
    // found there. Disabled, the title no longer reacts to touches; any other title view is left
    // alone.
    if (auto* button = cast<UIButton>(navigationItem()->titleView()))
        button->setEnabled(false);
}

// Replaces all rows with new nodes, one per project in the order given. A null list empties the
// sidebar.
void ReviewSidebarController::setReviewProjects(NSArray* projects) {
    Ref<NSMutableArray> nodes = NSMutableArray::array();
    for (NSUInteger index = 0; projects && index < projects->count(); ++index)
        nodes->addObject(make<OutlineNode>(nullptr, projects->objectAtIndex(index), nullptr, false).get());
    setOutlineNodes(nodes.get());
    updateOutlineWithAnimation(false);
}

void ReviewSidebarController::selectReviewProject(TQMProjectInfo* project) {
    selectObjectWithPersistentId(ReviewProjectIdentifier(project).get());
}

Ref<UITableViewCell> ReviewSidebarController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                              NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = LibraryController::tableView_cellForRowAtIndexPath(tableView, indexPath);
    auto* sidebarCell = cast<SidebarCellView>(cell.get());
    TQMProjectInfo* project = projectAt(outlineNodes(), indexPath);
    // A deleted project can keep its row until the manager sends a new list. Its values must not
    // be read then, so the cell stays as the base class made it.
    if (!sidebarCell || !project || project->hasBeenDeletedOrInvalidated())
        return cell;
    if (ReviewManager::projectNeedsReview(project)) {
        // Table cells are reused, so a check mark left from another row has to be removed here.
        sidebarCell->setAccessoryView(nullptr);
    } else {
        // The second image is the highlighted one, which the image view shows while its row is
        // highlighted.
        Ref<UIImageView> check = make<UIImageView>(UIImage::imageNamed(NS("BlueCheck.png")).get(),
                                                   UIImage::imageNamed(NS("WhiteCheck.png")).get());
        check->setContentMode(UIViewContentModeCenter);
        check->setFrame(CGRectMake(0, 0, 32, 32));
        sidebarCell->setAccessoryView(check.get());
    }
    sidebarCell->vornLabel()->setText(cast<NSString>(project->valueForKey(TQMNameKey).get()));
    return cell;
}

void ReviewSidebarController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    TQMProjectInfo* project = projectAt(outlineNodes(), indexPath);
    if (!project)
        return;
    if (SidebarContainerViewController* container = sidebar_lists::container())
        container->setInboxButtonSelected(false);
    setArchivedSelectedObjectId(ReviewProjectIdentifier(project).get());
    ReviewManager* manager = ReviewManager::sharedReviewManager();
    // If a detail screen is attached, this call is what brings it the project.
    manager->selectProjectForReview(project);
    if (!manager->currentReviewDetailController()) {
        Ref<ReviewController> review = make<ReviewController>();
        // The new screen was not attached when the manager made its selection, so it is given the
        // project directly.
        review->setReviewProject(project);
        sidebar_lists::showAtContentRoot(review.get());
    } else {
        sidebar_lists::showAtContentRoot(nullptr);
    }
}
