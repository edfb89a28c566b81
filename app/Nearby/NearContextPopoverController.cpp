/*
 * Shows a popover of three rows for one near context: its available actions, an editor for its
 * location, and directions. The rows controller is built on first presentation and the editor on
 * first use; both are kept until releaseContentControllers drops them. Choosing a row either
 * dismisses the popover and hands over to the map controller, pushes the editor onto the
 * navigation stack, or opens an action sheet whose answer arrives in
 * actionSheet_clickedButtonAtIndex. The popover's size follows whichever controller the navigation
 * stack shows.
 */
#include "app/Nearby/NearContextPopoverController.h"

#include "app/Classes/AppLocalizedString.h"
#include "app/Nearby/ContextLocationController.h"
#include "app/Nearby/NearContext.h"
#include "app/Nearby/NearbyMapController.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UIPopoverArrowDirection.h"

VORN_DEFINE_CLASS(NearContextPopoverController, BaseLocationPopoverController)

namespace {

// Null when there is no near context or its context has been deleted, so a title may be null.
Ref<NSString> nameOf(NearContext* nearContext) {
    TQMContext* context = nearContext ? nearContext->context() : nullptr;
    return context ? cast<NSString>(context->valueForKey(TQMNameKey)) : nullptr;
}

}  // namespace

// The sheet and the editor can be held elsewhere and outlive this object, so both are detached
// from their delegates first.
NearContextPopoverController::~NearContextPopoverController() {
    if (_directionsSheet)
        _directionsSheet->setDelegate(nullptr);
    if (_editLocationController)
        _editLocationController->setDelegate(nullptr);
}

NearContext* NearContextPopoverController::shownNearContext() const { return cast<NearContext>(nearContext()); }

// The height follows the rows as they measure now, plus the navigation bar and less the chrome
// allowance. Before the rows controller exists, the rows count as 0.
CGSize NearContextPopoverController::rowsPopoverSize() {
    const CGFloat rows = _inspectContextController ? rowsHeight(_inspectContextController.get()) : 0;
    return CGSizeMake(PopoverWidth, rows + UINavigationBar::Height - ChromeAllowance);
}

void NearContextPopoverController::presentPopoverFromRect(CGRect rect) {
    // A navigation stack that already has content is presented again as it is, without building
    // new rows.
    const bool built = navigationController() && navigationController()->viewControllers()->count() > 0;
    if (!built) {
        // The field has to be assigned before rowsPopoverSize() is called, because that method
        // measures this controller.
        _inspectContextController = makeRowsController(nameOf(shownNearContext()).get());
        installContent(_inspectContextController.get(), rowsPopoverSize());
    }
    present(rect, UIPopoverArrowDirectionDown);
}

NSInteger NearContextPopoverController::tableView_numberOfRowsInSection(UITableView*, NSInteger) { return RowCount; }

Ref<UITableViewCell> NearContextPopoverController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                                   NSIndexPath* indexPath) {
    switch (row(indexPath)) {
    case SeeAvailableActionsRow: {
        NearContext* shown = shownNearContext();
        // The subtitle is computed as the cell is made, so the counts are those of that moment.
        return rowCell(tableView, CellIdentifier, AppLocalizedString(NS("See Available Actions")).get(),
                       shown ? shown->subtitle().get() : nullptr);
    }
    case EditLocationRow:
        return rowCell(tableView, CellIdentifier, AppLocalizedString(NS("Edit Location Info")).get(),
                       AppLocalizedString(NS("Add or remove location for this context")).get());
    default:
        return rowCell(tableView, CellIdentifier, AppLocalizedString(NS("Get Directions")).get(),
                       AppLocalizedString(NS("Open in Maps")).get());
    }
}

void NearContextPopoverController::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    // Dismissing may release the last outside reference to this object; this one keeps it alive
    // until the method returns.
    Ref<NearContextPopoverController> hold = this;
    switch (row(indexPath)) {
    case SeeAvailableActionsRow: {
        // The map and the near context are taken into references before the dismissal, so that the
        // list can still be opened with them afterwards.
        Ref<NearbyMapController> map = parentController();
        Ref<NearContext> shown = shownNearContext();
        dismissPopoverAnimated(true);
        if (map)
            map->showListWithTopLevelObject(shown.get());
        break;
    }
    case EditLocationRow: {
        // The editor is made once and reused, so its title, context and delegate are set again on
        // each visit.
        if (!_editLocationController) {
            _editLocationController = make<ContextLocationController>(0);
            _editLocationController->setContentSizeForViewInPopover(CGSizeMake(PopoverWidth, PickerHeight));
        }
        NearContext* shown = shownNearContext();
        TQMContext* context = shown ? shown->context() : nullptr;
        _editLocationController->setTitle(nameOf(shown).get());
        _editLocationController->setContext(context);
        // Changes made in the editor are reported to the map controller, not to this popover.
        _editLocationController->setDelegate(parentController());
        _editLocationController->setLiveUpdating(true);
        configureBackButton();
        if (navigationController())
            navigationController()->pushViewController_animated(_editLocationController.get(), true);
        break;
    }
    // The directions row. It stays selected while the sheet is up; the sheet's callback clears the
    // selection when the user declines.
    default: {
        _directionsSheet = make<UIActionSheet>(nullptr, this, AppLocalizedString(NS("Cancel")).get(), nullptr,
                                               NSArray::arrayWithObject(AppLocalizedString(NS("Open in Maps")).get()).get());
        _directionsSheet->showInView(tableView);
        break;
    }
    }
}

void NearContextPopoverController::actionSheet_clickedButtonAtIndex(UIActionSheet* sheet, NSInteger index) {
    // "Open in Maps" is the sheet's sole other button, so any different index means the sheet was
    // cancelled. A null URL opens nothing.
    if (index == sheet->firstOtherButtonIndex()) {
        NearContext* shown = shownNearContext();
        if (Ref<NSURL> url = shown ? shown->directionsURL() : nullptr)
            if (UIApplication* application = UIApplication::sharedApplication())
                application->openURL(url.get());
    } else if (_inspectContextController) {
        _inspectContextController->tableView()->deselectRowAtIndexPath_animated(
            indexPathForRow_inSection(DirectionsRow, 0).get(), true);
    }
}

void NearContextPopoverController::navigationController_didShowViewController_animated(UINavigationController*,
                                                                                       UIViewController* controller,
                                                                                       bool) {
    // The navigation controller can report a shown controller while no popover exists, and then
    // there is nothing to resize.
    if (!popoverController())
        return;
    // Coming back from the editor restores the size for the rows, measured anew.
    if (controller == _inspectContextController.get())
        popoverController()->setPopoverContentSize(rowsPopoverSize());
    else if (controller == _editLocationController.get()) {
        // The editor's content size does not include the navigation bar, so its height is added
        // here.
        const CGSize content = _editLocationController->contentSizeForViewInPopover();
        popoverController()->setPopoverContentSize_animated(
            CGSizeMake(content.width, content.height + UINavigationBar::Height), true);
    }
}

void NearContextPopoverController::releaseContentControllers() {
    // The delegate is cleared before the reference is dropped, since the navigation stack may
    // still hold the editor and keep it alive for a while.
    if (_editLocationController)
        _editLocationController->setDelegate(nullptr);
    _inspectContextController = nullptr;
    _editLocationController = nullptr;
}
