/*
 * Lists the placemarks a search found, one address to a row, for the user to choose from. Whoever
 * sets the results also acts as the table's delegate: the Clear button does not empty the list
 * itself but passes the request to that delegate.
 */
#include "app/Nearby/GeocodingResultsController.h"

#include "app/Classes/Editors/EditorStrings.h"
#include "app/Nearby/NearbyAddressFormatting.h"
#include "platform/CoreLocation/CLPlacemark.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UITableViewCell.h"

VORN_DEFINE_CLASS(GeocodingResultsController, UITableViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool geocodingResultsOperationsRegistered =
    registerMethod<&GeocodingResultsController::clear>(GeocodingResultsController::classObject(), "clear:");
VORN_LOAD_TIME_REGISTRATION_END

GeocodingResultsController::GeocodingResultsController() : UITableViewController(UITableViewStylePlain) {
    setTitle(EditorLocalizedString(NS("Did you mean...")).get());
    // The button finds its action by name, so "clear:" has to match the name registered above.
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::itemWithTitle_style_target_action(
                                               EditorLocalizedString(NS("Clear")).get(), UIBarButtonItemStylePlain,
                                               this, "clear:")
                                               .get());
}

void GeocodingResultsController::setResults(NSArray* results) {
    // Takes its own copy, so later changes to the caller's array cannot put the rows out of step;
    // null counts as no results.
    _results = results ? NSArray::arrayWithArray(results) : NSArray::array();
    if (isViewLoaded())
        tableView()->reloadData();
}

void GeocodingResultsController::clear(NSObject*) {
    auto* delegate = dynamic_cast<NSObject*>(tableView()->delegate());
    // The message is optional: a delegate that does not answer to it is left alone, and the button
    // then does nothing.
    if (delegate && respondsToSelector(delegate, "searchBarResultsClearButtonClicked:"))
        sendMessage<void>(delegate, "searchBarResultsClearButtonClicked:", static_cast<NSObject*>(this));
}

NSInteger GeocodingResultsController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return static_cast<NSInteger>(_results->count());
}

Ref<UITableViewCell> GeocodingResultsController::tableView_cellForRowAtIndexPath(UITableView* table,
                                                                                NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, CellIdentifier);
    // The rows follow the order of the results, so the row number is the index.
    auto* placemark = cast<CLPlacemark>(_results->objectAtIndex(static_cast<NSUInteger>(row(indexPath))));
    // Set on reused cells as well, which still carry the address of an earlier row.
    cell->textLabel()->setText(NearbyOneLinePlacemarkAddress(placemark).get());
    return cell;
}
