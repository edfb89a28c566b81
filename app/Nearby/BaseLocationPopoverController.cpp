/*
 * Runs the life of a callout popover over the map. A subclass hands its content to installContent
 * and shows it with present; both a choice and a tap outside end in
 * popoverControllerDidDismissPopover, which tells the map and then lets go of the popover, the
 * navigation stack, the content and the map. Hiding for a rotation skips that teardown, so the
 * same objects can be presented again.
 */
#include "app/Nearby/BaseLocationPopoverController.h"

#include "app/Classes/AppLocalizedString.h"
#include "app/Nearby/NearbyMapController.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UINavigationItem.h"

VORN_DEFINE_CLASS(BaseLocationPopoverController, NSObject)

BaseLocationPopoverController::~BaseLocationPopoverController() {
    // Others may still hold the popover or the navigation controller, so their pointers back to
    // this object are cleared before it goes.
    if (_popoverController)
        _popoverController->setDelegate(nullptr);
    if (_navigationController)
        _navigationController->delegate = nullptr;
}

void BaseLocationPopoverController::setNearContext(NSObject* annotation) {
    if (annotation == _nearContext.get())
        return;
    _nearContext = annotation;
    // Another annotation makes any pushed screen out of date, so the stack returns to its root;
    // the same annotation leaves the stack as it is.
    if (_navigationController)
        [[maybe_unused]] Ref<NSArray> popped = _navigationController->popToRootViewControllerAnimated(false);
}

void BaseLocationPopoverController::dismissPopoverAnimated(bool animated) {
    // The question is put for its side effect too: it is what tells the map that the popover is
    // about to close.
    if (!_popoverController || !popoverControllerShouldDismissPopover(_popoverController.get()))
        return;
    _popoverController->dismissPopoverAnimated(animated);
    Ref<BaseLocationPopoverController> hold = this;
    Ref<UIPopoverController> popover = _popoverController;
    // UIKit doesn't report a dismissal made by code to the popover's delegate, so the call is made
    // here after DidDismissDelay. The block's references keep this controller and the popover
    // alive until the timer fires.
    [[maybe_unused]] Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeInterval_repeats_block(
        DidDismissDelay, false, [hold, popover](NSTimer*) { hold->popoverControllerDidDismissPopover(popover.get()); });
}

bool BaseLocationPopoverController::popoverControllerShouldDismissPopover(UIPopoverController*) {
    if (_parentController)
        _parentController->willDismissCalloutPopover(this);
    return true;
}

void BaseLocationPopoverController::popoverControllerDidDismissPopover(UIPopoverController*) {
    // The map may drop its reference to this controller during the callback, and the members are
    // still needed afterwards. The local reference to the map likewise keeps it alive through its
    // own call.
    Ref<BaseLocationPopoverController> hold = this;
    if (Ref<NearbyMapController> map = _parentController)
        map->didDismissCalloutPopover(this);
    if (_popoverController)
        _popoverController->setDelegate(nullptr);
    if (_navigationController)
        _navigationController->delegate = nullptr;
    _popoverController = nullptr;
    _navigationController = nullptr;
    releaseContentControllers();
    // This controller owns a reference to the map, so clearing it here ends that hold with the
    // popover. The map has been told by now, and nothing after this needs it.
    _parentController = nullptr;
}

void BaseLocationPopoverController::hidePopoverForRotation() {
    if (!_popoverController)
        return;
    // With no delegate during the close, no dismissal callback can start the teardown. The popover
    // and its content stay held for the next present.
    _popoverController->setDelegate(nullptr);
    _popoverController->dismissPopoverAnimated(false);
    _popoverController->setDelegate(this);
}

void BaseLocationPopoverController::cancel(NSObject*) { dismissPopoverAnimated(true); }

void BaseLocationPopoverController::configureBackButton() {
    UIViewController* top = _navigationController ? _navigationController->topViewController() : nullptr;
    // UIKit takes the back button's title from the controller below the one shown, so this must
    // run before the next controller is pushed. The item needs no target, as the navigation
    // controller does the popping.
    if (top)
        top->navigationItem()->setBackBarButtonItem(UIBarButtonItem::itemWithTitle_style_target_action(
                                                        AppLocalizedString(NS("Back")).get(),
                                                        UIBarButtonItemStylePlain, nullptr, {})
                                                        .get());
}

Ref<UITableViewController> BaseLocationPopoverController::makeRowsController(NSString* title) {
    Ref<UITableViewController> rows = make<UITableViewController>(UITableViewStylePlain);
    UITableView* table = rows->tableView();
    table->setScrollEnabled(false);
    table->setDelegate(this);
    table->setDataSource(this);
    rows->setTitle(title);
    return rows;
}

Ref<UITableViewCell> BaseLocationPopoverController::rowCell(UITableView* tableView, NSString* identifier, NSString* text,
                                                            NSString* detail) {
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, identifier);
    // These are set on each pass because a reused cell still carries the text of its former row.
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    cell->textLabel()->setTextColor(UIColor_VornExtensions::actionableTextLabelColor().get());
    cell->detailTextLabel()->setTextColor(UIColor_VornExtensions::actionableDetailTextLabelColor().get());
    cell->textLabel()->setText(text);
    cell->detailTextLabel()->setText(detail);
    return cell;
}

void BaseLocationPopoverController::installContent(UIViewController* content, CGSize size) {
    _navigationController = make<UINavigationController>(content);
    _navigationController->delegate = this;
    // An existing popover is kept and given the new stack; only the first call, or one after a
    // dismissal, makes a popover.
    if (_popoverController)
        _popoverController->setContentViewController(_navigationController.get());
    else
        _popoverController = make<UIPopoverController>(_navigationController.get());
    _popoverController->setDelegate(this);
    _popoverController->setPopoverContentSize(size);
}

void BaseLocationPopoverController::present(CGRect rect, NSUInteger arrows) {
    MKMapView* map = _parentController ? _parentController->mapView() : nullptr;
    if (!_popoverController || !map)
        return;
    _popoverController->presentPopoverFromRect_inView_permittedArrowDirections_animated(rect, map, arrows, true);
}

CGFloat BaseLocationPopoverController::rowsHeight(UITableViewController* rows) {
    UITableView* table = rows->tableView();
    // Counts section 0 only and takes one height for all rows: 3 rows of 44 give 132.
    return table->numberOfRowsInSection(0) * table->rowHeight();
}
