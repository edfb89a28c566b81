/*
 * Lists calendar events in a table and pushes a details screen, with editing switched off, for the
 * row that is tapped. setEvents supplies the data and reloads the table if its view exists. The
 * row count, the cells and the tap handler all work from that one stored array, so a row number is
 * an index into it and the table has to be reloaded whenever the array changes.
 */
#include "app/Forecast/ForecastEventListController.h"

#include "app/Forecast/CalendarColorSwatchImage.h"
#include "app/Forecast/ForecastLocalizedString.h"
#include "platform/EventKit/EKEvent.h"
#include "platform/EventKitUI/EKEventViewController.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(ForecastEventListController, UITableViewController)

namespace {
constexpr NSString* EventCellIdentifier = NS("EventCell");
}

ForecastEventListController::ForecastEventListController(UITableViewStyle style) : UITableViewController(style) {
    setTitle(ForecastLocalizedString(NS("Events")).get());
}

void ForecastEventListController::setEvents(NSArray* events) {
    // The same array, an equal one, or null over null ends here, which spares the table a reload.
    if (events == _events.get() || (events && _events && events->isEqual(_events)))
        return;
    // The list keeps its own array, so a caller that later changes a mutable argument cannot put
    // the rows out of step with the count already given to the table.
    _events = events ? NSArray::arrayWithArray(events) : nullptr;
    // Asking for tableView would load the view early; a table loaded later asks for its rows then.
    if (isViewLoaded())
        tableView()->reloadData();
}

NSInteger ForecastEventListController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return _events ? static_cast<NSInteger>(_events->count()) : 0;
}

Ref<UITableViewCell> ForecastEventListController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                                  NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(EventCellIdentifier);
    if (cell)
        cell->imageView()->setImage(nullptr);
    else
        cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, EventCellIdentifier);
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    // Needs no null check, because a null array counts as zero rows and the table then asks for no
    // cells.
    auto* event = cast<EKEvent>(_events->objectAtIndex(static_cast<NSUInteger>(row(indexPath))));
    cell->textLabel()->setText(event->title());
    cell->detailTextLabel()->setText(event->calendar() ? event->calendar()->title() : nullptr);
    cell->imageView()->setImage(CalendarColorSwatchImage(event->calendar()).get());
    return cell;
}

void ForecastEventListController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    auto* event = cast<EKEvent>(_events->objectAtIndex(static_cast<NSUInteger>(row(indexPath))));
    Ref<EKEventViewController> details = make<EKEventViewController>();
    details->setEvent(event);
    details->setAllowsEditing(false);
    details->setModalInPopover(false);
    if (UINavigationController* navigation = navigationController())
        navigation->pushViewController_animated(details.get(), true);
}

bool ForecastEventListController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}
