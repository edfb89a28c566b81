/*
 * Drives a popover whose first page depends on what nearContext() is. For a CandidateContext,
 * presentPopoverFromRect installs a two-row table, and a tap there stores the location type in the
 * map and pushes the context picker. For other kinds of place, the picker is installed at once.
 * Both ways go through setUpContextPicker, which keeps one picker and re-aims it at another key
 * and title. The popover's size is set by hand on each change of page, since rows and picker
 * differ in height.
 */
#include "app/Nearby/CandidateLocationPopoverController.h"

#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/ToOneRelationshipController.h"
#include "app/Nearby/CandidateContext.h"
#include "app/Nearby/NearbyAppDelegate.h"
#include "app/Nearby/NearbyMapController.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMLiveFetch.h"
#include "platform/MapKit/MKAnnotation.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UIPopoverArrowDirection.h"

VORN_DEFINE_CLASS(CandidateLocationPopoverController, BaseLocationPopoverController)

namespace {

// A missing delegate, cache or fetched set gives an empty array, so the picker gets a list in any
// case. The array comes from a set and therefore has no promised order.
Ref<NSArray> assignableContexts() {
    NearbyAppDelegate* delegate = NearbyAppDelegate::current();
    TQMDataStoreCaches* caches = delegate ? delegate->caches() : nullptr;
    NSSet* contexts = caches ? caches->assignableContextFetch()->objects() : nullptr;
    return contexts ? contexts->allObjects() : NSArray::array();
}

}  // namespace

CandidateLocationPopoverController::CandidateLocationPopoverController() = default;
CandidateLocationPopoverController::~CandidateLocationPopoverController() = default;

// Without a rows controller the rows count as 0 high, which leaves the bar's height less
// ChromeAllowance.
CGSize CandidateLocationPopoverController::rowsPopoverSize() {
    const CGFloat rows = _assignLocationTypeController ? rowsHeight(_assignLocationTypeController.get()) : 0;
    return CGSizeMake(PopoverWidth, rows + UINavigationBar::Height - ChromeAllowance);
}

ToOneRelationshipController* CandidateLocationPopoverController::setUpContextPicker(NSString* relationshipKey,
                                                                                    NSString* title) {
    // What stays the same for the popover's life is set once, including the map as the object the
    // picker edits. List, key and title are renewed below on each call, because the two rows share
    // this picker under different titles.
    if (!_contextPickerController) {
        _contextPickerController = make<ToOneRelationshipController>();
        _contextPickerController->setPresentedInPopover(true);
        _contextPickerController->setContentSizeForViewInPopover(CGSizeMake(PopoverWidth, PickerHeight));
        _contextPickerController->view()->setFrame(CGRectMake(0, 0, PopoverWidth, PickerHeight));
        _contextPickerController->setObject(parentController());
        _contextPickerController->setDestinationEntityName(NS("Context"));
        _contextPickerController->setDestinationTitleKey(NS("name"));
    }
    _contextPickerController->setMasterList(assignableContexts().get());
    _contextPickerController->setRelationshipKey(relationshipKey);
    _contextPickerController->setTitle(title);
    return _contextPickerController.get();
}

void CandidateLocationPopoverController::presentPopoverFromRect(CGRect rect) {
    // A navigation controller that already holds a page is shown again as it stands; the content
    // is built when there is none.
    const bool built = navigationController() && navigationController()->viewControllers()->count() > 0;
    if (!built) {
        if (auto* place = cast<CandidateContext>(nearContext())) {
            _assignLocationTypeController = makeRowsController(place->title().get());
            const CGSize content = CGSizeMake(PopoverWidth, rowsHeight(_assignLocationTypeController.get()));
            _assignLocationTypeController->setContentSizeForViewInPopover(content);
            installContent(_assignLocationTypeController.get(), rowsPopoverSize());
            // This has to follow installContent: before it, navigationController() may still be
            // null, as the test above allows for.
            navigationController()->setContentSizeForViewInPopover(content);
        } else {
            // Anything that is neither a found place nor the device's position is treated as the
            // dropped pin.
            NSString* key = cast<MKUserLocation>(nearContext()) ? NS("userLocationContext") : NS("droppedPinContext");
            ToOneRelationshipController* picker = setUpContextPicker(key, AppLocalizedString(NS("Assign Context")).get());
            installContent(picker, CGSizeMake(PopoverWidth, PickerHeight));
        }
    }
    present(rect, UIPopoverArrowDirectionLeft | UIPopoverArrowDirectionRight);
}

NSInteger CandidateLocationPopoverController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return RowCount;
}

Ref<UITableViewCell> CandidateLocationPopoverController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                                         NSIndexPath* indexPath) {
    if (row(indexPath) == AssignSearchRow)
        return rowCell(tableView, CellIdentifier, AppLocalizedString(NS("Assign Search to Context")).get(),
                       parentController() ? parentController()->lastMapsSearchString() : nullptr);
    MKAnnotation* place = MKAnnotationOf(nearContext());
    return rowCell(tableView, CellIdentifier, AppLocalizedString(NS("Assign Address to Context")).get(),
                   place ? place->subtitle().get() : nullptr);
}

void CandidateLocationPopoverController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // Without a map there is nothing to receive the type or the chosen context, so the tap does
    // nothing.
    NearbyMapController* map = parentController();
    if (!map)
        return;
    Ref<NSString> title;
    if (row(indexPath) == AssignSearchRow) {
        // The type has to be in the map before the picker appears, as the picker later writes just
        // the context.
        map->setLocationType(5);
        title = NSString::stringWithFormat(AppLocalizedString(NS("Nearest \"%@\"")).get(), map->lastMapsSearchString());
    } else {
        map->setLocationType(1);
        title = AppLocalizedString(NS("Use Address"));
    }
    ToOneRelationshipController* picker = setUpContextPicker(NS("assignCandidateLocationToContext"), title.get());
    // The popover takes the picker's height before the push;
    // navigationController_didShowViewController_animated gives it back the rows' height on
    // return.
    if (popoverController())
        popoverController()->setPopoverContentSize(CGSizeMake(PopoverWidth, PickerHeight));
    configureBackButton();
    if (navigationController())
        navigationController()->pushViewController_animated(picker, true);
}

void CandidateLocationPopoverController::navigationController_didShowViewController_animated(
    UINavigationController*, UIViewController* controller, bool) {
    // The picker's own appearance passes through here too, and must not shrink the popover to the
    // rows' size.
    if (popoverController() && controller == _assignLocationTypeController.get())
        popoverController()->setPopoverContentSize(rowsPopoverSize());
}

void CandidateLocationPopoverController::releaseContentControllers() {
    _contextPickerController = nullptr;
    _assignLocationTypeController = nullptr;
}
