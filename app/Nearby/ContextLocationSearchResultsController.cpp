/*
 * Searches for a place by text and lets the user pick an address, the search text itself or a
 * business. One search runs two lookups: a geocoder for addresses, and a business search that also
 * needs the device's location. The location is requested when the view loads and may arrive before
 * or after the search button is pressed, so both paths can start the business search. Results
 * collect in two arrays that the table reads directly, and a picked row is passed to the delegate
 * as a type, a value and a position.
 */
#include "app/Nearby/ContextLocationSearchResultsController.h"

#include <cmath>

#include "app/Classes/Editors/EditorStrings.h"
#include "app/Classes/SnippetExpansionController.h"
#include "app/Nearby/NearbyAddressFormatting.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "model/TQMContext+LocationAwareness.h"
#include "platform/CoreLocation/CLError.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(ContextLocationSearchResultsController, UIViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool searchResultsOperationsRegistered =
    registerMethod<&ContextLocationSearchResultsController::cancel>(ContextLocationSearchResultsController::classObject(),
                                                                    "cancel:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// The values are the table's section numbers and must fit the count of 2 given by
// numberOfSectionsInTableView.
enum Section : NSInteger { AddressSection = 0, BusinessSection = 1 };

// The index must be below the array's count; callers get it from a row of the business section, or
// check the count first.
MKMapItem* mapItemAt(NSArray* items, NSUInteger index) { return cast<MKMapItem>(items->objectAtIndex(index)); }

}  // namespace

ContextLocationSearchResultsController::ContextLocationSearchResultsController()
    : _geocodingResults(NSMutableArray::array()),
      _businessResults(NSMutableArray::array()),
      _locationManager(LocationManager::sharedLocationManager()) {
    _searcher->setDelegate(this);
    _searcher->setFindCount(BusinessResultLimit);
}

// Ends the outstanding location, business and geocoding work, and clears the delegates that point
// here. The geocoder's handler holds a bare this, so its request must not be left running.
ContextLocationSearchResultsController::~ContextLocationSearchResultsController() {
    _locationManager->cancelFindLocationRequestForClient(this);
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
    if (_searchBar)
        _searchBar->setDelegate(nullptr);
    _searcher->cancel();
    _searcher->setDelegate(nullptr);
    _forewardGeocoder->cancelGeocode();
}

// Copies the text, which viewDidLoad then puts in the search bar. It does not start a search.
void ContextLocationSearchResultsController::setPreviousSearch(NSString* search) {
    _previousSearch = search ? cast<NSString>(search->copy()) : nullptr;
}

// Leaves the dismissal to the delegate; without one the button has no effect.
void ContextLocationSearchResultsController::cancel(NSObject*) {
    if (_delegate)
        _delegate->cancelModal(this);
}

void ContextLocationSearchResultsController::loadView() {
    const CGRect frame = UIScreen::mainScreen()->applicationFrame();
    auto root = make<UIView>(frame);
    root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    const CGFloat width = frame.size.width;

    _navigationBar = make<UINavigationBar>(CGRectMake(0, 0, width, BarHeight));
    _navigationBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto item = make<UINavigationItem>(EditorLocalizedString(NS("Edit Location")).get());
    item->setRightBarButtonItem(UIBarButtonItem::itemWithTitle_style_target_action(
                                    EditorLocalizedString(NS("Cancel")).get(), UIBarButtonItemStyleBordered, this, "cancel:")
                                    .get());
    _navigationBar->setItems(NSArray::arrayWithObjects({id(item.get())}).get());
    root->addSubview(_navigationBar.get());

    _searchBar = make<UISearchBar>(CGRectMake(0, BarHeight, width, BarHeight));
    _searchBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    _searchBar->setPlaceholder(EditorLocalizedString(NS("Address or keyword")).get());
    // The snippet-expansion wrapper stands between the bar and the picker when there is one.
    _searchBar->setDelegate(dynamic_cast<UISearchBarDelegate*>(SnippetExpansionController::wrapperDelegateWithDelegate(this)));
    root->addSubview(_searchBar.get());

    // The navigation bar and the search bar take one BarHeight each, so the table starts at twice
    // that and gets the remaining height.
    _tableView = make<UITableView>(CGRectMake(0, 2 * BarHeight, width, frame.size.height - 2 * BarHeight),
                                   UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    root->addSubview(_tableView.get());

    _activityView = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    _activityView->setHidesWhenStopped(true);
    const CGRect table = _tableView->frame();
    // The centre is rounded to whole points to avoid blurred drawing. The spinner is added after
    // the table, so it appears on top of it.
    _activityView->setCenter(CGPointMake(std::round(CGRectGetMidX(table)), std::round(CGRectGetMidY(table))));
    _activityView->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                       UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    root->addSubview(_activityView.get());
    setView(root.get());
}

void ContextLocationSearchResultsController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (_previousSearch)
        _searchBar->setText(_previousSearch.get());
    // Cleared before the location is requested, so a location that arrives at once is just stored
    // and no business search starts without a search text.
    _isReadyToConductBusinessSearch = false;
    _locationManager->startFindLocationRequestForClient(this);
}

void ContextLocationSearchResultsController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    _searchBar->becomeFirstResponder();
}

bool ContextLocationSearchResultsController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}

// Takes the first location offered, whatever its accuracy, and ends the request; later updates are
// ignored. If the user has already pressed search, the business search that had to wait starts
// now. Otherwise the location is kept for the next press.
void ContextLocationSearchResultsController::locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold(
    LocationManager* manager, CLLocation* location, bool) {
    if (_searchLocation)
        return;
    _searchLocation = location;
    manager->cancelFindLocationRequestForClient(this);
    if (!_isReadyToConductBusinessSearch)
        return;
    // The table is reloaded right after the array is emptied, so it does not ask for rows that no
    // longer exist.
    _businessResults->removeAllObjects();
    if (_tableView)
        _tableView->reloadData();
    startBusinessSearch();
}

// Without a location this does nothing; the location callback calls it again once one arrives.
void ContextLocationSearchResultsController::startBusinessSearch() {
    if (_searchLocation)
        _searcher->startBusinessSearch_relativeToLocation(_search.get(), _searchLocation.get());
}

void ContextLocationSearchResultsController::searchBarTextDidBeginEditing(UISearchBar*) {
    // While the user is typing, an arriving location must not start a search for the previous
    // text.
    _isReadyToConductBusinessSearch = false;
}

// Dragging the results hides the keyboard, which would otherwise cover part of the list.
void ContextLocationSearchResultsController::scrollViewWillBeginDragging(UIScrollView*) {
    if (isViewLoaded())
        view()->endEditing(true);
}

// Resets the results of the previous search, then starts both lookups. They finish independently,
// and each adds to its own array and reloads the table, so addresses and businesses can appear in
// either order.
void ContextLocationSearchResultsController::searchBarSearchButtonClicked(UISearchBar* searchBar) {
    _activityView->startAnimating();
    _isReadyToConductBusinessSearch = true;
    _geocodingResults->removeAllObjects();
    _businessResults->removeAllObjects();
    // A copy keeps the rows tied to the text that was searched, even if the bar is edited
    // afterwards. Absent text becomes a non-null string, because a null _search means that no
    // search has been made and hides both sections.
    _search = searchBar->text() ? cast<NSString>(searchBar->text()->copy()) : Ref<NSString>(NS(""));
    view()->endEditing(true);
    // The earlier lookup is cancelled so that its addresses do not end up among those of the new
    // search.
    _forewardGeocoder->cancelGeocode();
    CLGeocoder* geocoder = _forewardGeocoder.get();
    _forewardGeocoder->geocodeAddressString_completionHandler(
        _search.get(), [this, geocoder](NSArray* placemarks, NSError* error) {
            // The cancellation test comes first, so a cancelled request returns before any member
            // is read; this matters because the destructor cancels too. The second test drops
            // answers from a geocoder that is no longer the one held.
            if ((error && error->code() == kCLErrorGeocodeCanceled) || geocoder != _forewardGeocoder.get())
                return;
            // A failed or empty lookup adds nothing, and the address section keeps its single row
            // for the search text.
            if (!placemarks || placemarks->count() == 0)
                return;
            _geocodingResults->addObjectsFromArray(placemarks);
            _activityView->stopAnimating();
            _tableView->reloadData();
        });
    startBusinessSearch();
    // Shows the emptied results and the search text row at once, before either lookup has
    // answered.
    _tableView->reloadData();
}

// Shared ending for the three outcomes of a business search: found, failed and nothing found.
void ContextLocationSearchResultsController::searchEnded() {
    _activityView->stopAnimating();
    _tableView->reloadData();
}

void ContextLocationSearchResultsController::candidateSearch_didFindPlacemarks_boundingRegion(NearbyContextCandidateSearch*,
                                                                                           NSArray* mapItems,
                                                                                           MKCoordinateRegion) {
    // Appends rather than replaces; the array was emptied when the search began.
    if (mapItems)
        _businessResults->addObjectsFromArray(mapItems);
    searchEnded();
}

void ContextLocationSearchResultsController::candidateSearch_didFailWithError(NearbyContextCandidateSearch*, NSError*) {
    searchEnded();
}

void ContextLocationSearchResultsController::candidateSearchFoundNoResultsForSearch(NearbyContextCandidateSearch*) {
    searchEnded();
}

// Before the first search there are no sections, so the table is blank.
NSInteger ContextLocationSearchResultsController::numberOfSectionsInTableView(UITableView*) { return _search ? 2 : 0; }

// The address section has one row more than there are addresses. With 2 addresses, rows 0 and 1
// show them and row 2 offers the search text itself; with none, that row is row 0.
NSInteger ContextLocationSearchResultsController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    if (section == AddressSection)
        return static_cast<NSInteger>(_geocodingResults->count()) + 1;
    return static_cast<NSInteger>(_businessResults->count());
}

// The business heading has text only while there are businesses to choose from.
Ref<NSString> ContextLocationSearchResultsController::tableView_titleForHeaderInSection(UITableView*, NSInteger section) {
    if (section == BusinessSection)
        return _businessResults->count() ? EditorLocalizedString(NS("Choose a business")) : Ref<NSString>(NS(""));
    return nullptr;
}

Ref<UITableViewCell> ContextLocationSearchResultsController::tableView_cellForRowAtIndexPath(UITableView* table,
                                                                                             NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(CellIdentifier);
    if (!cell) {
        cell = make<UITableViewCell>(UITableViewCellStyleSubtitle, CellIdentifier);
        // Colours are the same for all rows, so they are set once at creation, while texts and
        // line breaks are set on each use below.
        cell->textLabel()->setTextColor(UIColor_VornExtensions::actionableTextLabelColor().get());
        cell->detailTextLabel()->setTextColor(UIColor_VornExtensions::actionableDetailTextLabelColor().get());
    }
    const NSUInteger index = static_cast<NSUInteger>(row(indexPath));
    NSLineBreakMode mode = NSLineBreakByTruncatingTail;
    // An index below the address count is an address; the one left over in this section is the
    // search text row. tableView_didSelectRowAtIndexPath must split the rows in the same way, or a
    // tap would pick something other than what is shown.
    if (section(indexPath) == AddressSection && index < _geocodingResults->count()) {
        cell->textLabel()->setText(EditorLocalizedString(NS("Assign Address to Context")).get());
        cell->detailTextLabel()->setText(
            NearbyOneLinePlacemarkAddress(cast<CLPlacemark>(_geocodingResults->objectAtIndex(index))).get());
    } else if (section(indexPath) == AddressSection) {
        cell->textLabel()->setText(EditorLocalizedString(NS("Assign Search to Context")).get());
        cell->detailTextLabel()->setText(_search.get());
        // Cutting in the middle keeps both the start and the end of a long search text visible.
        mode = NSLineBreakByTruncatingMiddle;
    } else {
        MKMapItem* item = mapItemAt(_businessResults.get(), index);
        cell->textLabel()->setText(item->name());
        cell->detailTextLabel()->setText(NearbyOneLinePlacemarkAddress(item->placemark()).get());
    }
    // Set on every pass because a reused cell may still carry the mode of another kind of row.
    cell->textLabel()->setLineBreakMode(mode);
    cell->detailTextLabel()->setLineBreakMode(mode);
    return cell;
}

void ContextLocationSearchResultsController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    if (!_delegate)
        return;
    // The delegate may close and release this controller during the callback; this reference keeps
    // it alive until the method returns.
    Ref<ContextLocationSearchResultsController> alive(this);
    const NSUInteger index = static_cast<NSUInteger>(row(indexPath));
    if (section(indexPath) == AddressSection && index < _geocodingResults->count()) {
        auto* placemark = cast<CLPlacemark>(_geocodingResults->objectAtIndex(index));
        // The value is the same one-line address the row shows, and the position is the
        // placemark's own location.
        _delegate->contextLocationSearchController_didPickLocationType_value_position(
            this, TQMContextLocationTypeAddress, NearbyOneLinePlacemarkAddress(placemark).get(), placemark->location());
    } else if (section(indexPath) == AddressSection) {
        // A search text has no place of its own, so the first business found lends its location.
        // With no business, or one without a placemark, the position is null.
        MKMapItem* first = _businessResults->count() ? mapItemAt(_businessResults.get(), 0) : nullptr;
        _delegate->contextLocationSearchController_didPickLocationType_value_position(
            this, TQMContextLocationTypeSearch, _search.get(),
            first && first->placemark() ? first->placemark()->location() : nullptr);
    } else {
        // A business is passed on by position alone: the value is null, and the position is null
        // too if the item has no placemark.
        MKMapItem* item = mapItemAt(_businessResults.get(), index);
        _delegate->contextLocationSearchController_didPickLocationType_value_position(
            this, TQMContextLocationTypeExact, nullptr, item->placemark() ? item->placemark()->location() : nullptr);
    }
}
