/*
 * Combines two lookups of one typed text, addresses and nearby businesses, in a single table, and
 * passes the chosen row to a delegate. The controller is itself the client of the location
 * manager, the business search, the search bar and the table, so their callbacks all meet in its
 * fields. A business search needs both a submitted text and a position, which may come in either
 * order. Addresses and the keyword row form section 0 and businesses form section 1; there are no
 * sections before the first search.
 */
#pragma once
// The picker of the location editor's "address or search" choice: the user types an address or
// a keyword; the text is geocoded as an address and, around the device's first position fix,
// searched as businesses within 500 m (ten at most, nearest first). The user picks an address
// (an address place), a business (an exact place at the business) or the keyword row (a search
// place, positioned at the first business found, if any). Main thread only.
#include "app/Nearby/ContextLocationSearchResultsPickerDelegate.h"
#include "app/Nearby/LocationManager.h"
#include "app/Nearby/NearbyContextCandidateSearch.h"
#include "platform/CoreLocation/CLGeocoder.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UISearchBar.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UIViewController.h"

class ContextLocationSearchResultsController : public UIViewController,
                                               public LocationManagerClient,
                                               public UITableViewDataSource,
                                               public UITableViewDelegate,
                                               public NearbyLocalSearchDelegate,
                                               public UISearchBarDelegate {
    VORN_DECLARE_CLASS(ContextLocationSearchResultsController)
public:
    static constexpr NSUInteger BusinessResultLimit = 10;
    static constexpr CGFloat BarHeight = 44;
    static constexpr NSString* CellIdentifier = NS("ContextLocationCell");

    ContextLocationSearchResultsController();
    ~ContextLocationSearchResultsController() override;

    // The delegate is a plain pointer that this class does not own, so it has to outlive the
    // picker or be reset to null first.
    ContextLocationSearchResultsPickerDelegate* delegate() const { return _delegate; }
    void setDelegate(ContextLocationSearchResultsPickerDelegate* delegate) { _delegate = delegate; }
    NSString* previousSearch() const { return _previousSearch.get(); }
    void setPreviousSearch(NSString* search);
    NSString* search() const { return _search.get(); }
    // Null until a fix arrives. A fix is kept even if the user has gone back to editing and no
    // business search follows from it.
    CLLocation* searchLocation() const { return _searchLocation.get(); }
    bool isReadyToConductBusinessSearch() const { return _isReadyToConductBusinessSearch; }
    // These fill section 0 from row 0, and the keyword row comes right after them, so its row
    // number equals this count: with one address found, the keyword is row 1 of two.
    NSArray* geocodingResults() const { return _geocodingResults.get(); }
    // Row numbers in section 1 follow this order. The nearest business comes first, and its
    // position is the one the keyword row hands back.
    NSArray* businessResults() const { return _businessResults.get(); }
    UINavigationBar* navigationBar() const { return _navigationBar.get(); }
    UISearchBar* searchBar() const { return _searchBar.get(); }
    UITableView* tableView() const { return _tableView.get(); }
    UIActivityIndicatorView* activityView() const { return _activityView.get(); }

    void cancel(NSObject* sender);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // LocationManagerClient
    void locationManager_didUpdateToLocation_meetsDesiredAccuracyThreshold(LocationManager* manager, CLLocation* location,
                                                                          bool meetsThreshold) override;
    // A failed fix changes nothing here: addresses and the keyword row do not depend on a
    // position, and the keyword can be picked with a nil one.
    void locationManager_didFailWithError(LocationManager*, NSError*) override {}
    // NearbyLocalSearchDelegate
    void candidateSearch_didFindPlacemarks_boundingRegion(NearbyContextCandidateSearch* search, NSArray* mapItems,
                                                          MKCoordinateRegion region) override;
    void candidateSearch_didFailWithError(NearbyContextCandidateSearch* search, NSError* error) override;
    void candidateSearchFoundNoResultsForSearch(NearbyContextCandidateSearch* search) override;
    // UISearchBarDelegate
    void searchBarTextDidBeginEditing(UISearchBar* searchBar) override;
    void searchBarSearchButtonClicked(UISearchBar* searchBar) override;
    // UITableViewDataSource, UITableViewDelegate
    NSInteger numberOfSectionsInTableView(UITableView* tableView) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    Ref<NSString> tableView_titleForHeaderInSection(UITableView* tableView, NSInteger section) override;
    // The section and row decide the pick: section 1 gives type 1 with a nil value and the
    // business's position, an address row gives type 2 with the address text, and the row after
    // the addresses gives type 5 with the search text.
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void scrollViewWillBeginDragging(UIScrollView* scrollView) override;

private:
    void startBusinessSearch();
    void searchEnded();

    ContextLocationSearchResultsPickerDelegate* _delegate = nullptr;
    Ref<NSString> _previousSearch;
    Ref<NSString> _search;
    Ref<CLGeocoder> _forewardGeocoder = make<CLGeocoder>();
    Ref<NSMutableArray> _geocodingResults;
    Ref<NSMutableArray> _businessResults;
    // A plain pointer with no default value, so the constructor has to set it before anything
    // reads it.
    LocationManager* _locationManager;
    Ref<CLLocation> _searchLocation;
    Ref<NearbyContextCandidateSearch> _searcher = make<NearbyContextCandidateSearch>();
    Ref<UINavigationBar> _navigationBar;
    Ref<UISearchBar> _searchBar;
    Ref<UITableView> _tableView;
    Ref<UIActivityIndicatorView> _activityView;
    // Starts false, since there is no submitted text to search for when the controller is made.
    bool _isReadyToConductBusinessSearch = false;
};
