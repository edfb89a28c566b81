#pragma once
// Searching a list with a search bar: when the bar begins editing the controller becomes active,
// dims the contents controller's view below the bar, and as text is typed asks its delegate
// whether to reload the results table, which it then shows over the list below the bar (its own
// table, filled by the results data source and delegate). Cancel, or setActive(false), ends the
// search: the text is cleared, the bar resigns and the table and dimming go.
#include "platform/UIKit/UISearchBar.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UIViewController.h"

class UISearchDisplayController;

class UISearchDisplayDelegate {
public:
    virtual ~UISearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(UISearchDisplayController*) {}
    virtual void searchDisplayControllerDidBeginSearch(UISearchDisplayController*) {}
    virtual void searchDisplayControllerWillEndSearch(UISearchDisplayController*) {}
    virtual void searchDisplayControllerDidEndSearch(UISearchDisplayController*) {}
    virtual void searchDisplayController_didLoadSearchResultsTableView(UISearchDisplayController*, UITableView*) {}
    virtual void searchDisplayController_willShowSearchResultsTableView(UISearchDisplayController*, UITableView*) {}
    virtual void searchDisplayController_didShowSearchResultsTableView(UISearchDisplayController*, UITableView*) {}
    virtual void searchDisplayController_willHideSearchResultsTableView(UISearchDisplayController*, UITableView*) {}
    virtual void searchDisplayController_didHideSearchResultsTableView(UISearchDisplayController*, UITableView*) {}
    virtual bool searchDisplayController_shouldReloadTableForSearchString(UISearchDisplayController*, NSString*) {
        return true;
    }
};

class UISearchDisplayController : public NSObject {
    VORN_DECLARE_CLASS(UISearchDisplayController)
public:
    // Neither the bar nor the controller is held: the contents controller holds this one.
    UISearchDisplayController(UISearchBar* searchBar, UIViewController* contentsController);
    ~UISearchDisplayController() override;

    UISearchBar* searchBar() const { return _searchBar; }
    UIViewController* searchContentsController() const { return _contentsController; }
    // Made on first use.
    UITableView* searchResultsTableView();
    UITableViewDataSource* searchResultsDataSource() const { return _resultsDataSource; }
    void setSearchResultsDataSource(UITableViewDataSource* source);
    UITableViewDelegate* searchResultsDelegate() const { return _resultsDelegate; }
    void setSearchResultsDelegate(UITableViewDelegate* delegate);
    UISearchDisplayDelegate* delegate() const { return _delegate; }
    void setDelegate(UISearchDisplayDelegate* delegate) { _delegate = delegate; }

    bool isActive() const { return _active; }
    void setActive(bool active) { setActive_animated(active, false); }
    void setActive_animated(bool active, bool animated);
    bool isShowingResults() const { return _showingResults; }

    // From the bar.
    void searchBarDidBeginEditing();
    void searchBarTextDidChange();
    void searchBarCancelled();

private:
    // The area below the bar in the contents controller's view.
    CGRect areaBelowBar() const;
    void showResults(bool show);

    UISearchBar* _searchBar;
    UIViewController* _contentsController;
    Ref<UITableView> _table;
    Ref<UIView> _dimming;
    UITableViewDataSource* _resultsDataSource = nullptr;
    UITableViewDelegate* _resultsDelegate = nullptr;
    UISearchDisplayDelegate* _delegate = nullptr;
    bool _active = false;
    bool _showingResults = false;
};
