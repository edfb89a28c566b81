/*
 * Runs a search as a two-state switch driven by the search bar: the bar's calls turn it on or off
 * and report text changes, and showResults puts the results table over the contents or takes it
 * away. The table and the dimming view are made when first needed and kept for later searches. The
 * results data source and delegate are stored here as well as in the table, so they can be set
 * before it exists.
 */
#include "platform/UIKit/UISearchDisplayController.h"

VORN_DEFINE_CLASS(UISearchDisplayController, NSObject)

UISearchDisplayController::UISearchDisplayController(UISearchBar* searchBar, UIViewController* contentsController)
    : _searchBar(searchBar), _contentsController(contentsController) {
    if (_searchBar)
        _searchBar->_displayController = this;
}

UISearchDisplayController::~UISearchDisplayController() {
    // A second controller made for the same bar has taken this pointer over, and must keep it.
    if (_searchBar && _searchBar->_displayController == this)
        _searchBar->_displayController = nullptr;
    // The table can outlive this object if someone else holds it, so its plain pointers are
    // cleared.
    if (_table) {
        _table->setDataSource(nullptr);
        _table->setDelegate(nullptr);
        _table->removeFromSuperview();
    }
    if (_dimming)
        _dimming->removeFromSuperview();
}

UITableView* UISearchDisplayController::searchResultsTableView() {
    if (!_table) {
        _table = make<UITableView>(CGRectZero, UITableViewStylePlain);
        // Sources set before the table existed were only stored, so they are handed over here,
        // before the delegate sees the table.
        _table->setDataSource(_resultsDataSource);
        _table->setDelegate(_resultsDelegate);
        if (_delegate)
            _delegate->searchDisplayController_didLoadSearchResultsTableView(this, _table.get());
    }
    return _table.get();
}

void UISearchDisplayController::setSearchResultsDataSource(UITableViewDataSource* source) {
    _resultsDataSource = source;
    if (_table)
        _table->setDataSource(source);
}

void UISearchDisplayController::setSearchResultsDelegate(UITableViewDelegate* delegate) {
    _resultsDelegate = delegate;
    if (_table)
        _table->setDelegate(delegate);
}

CGRect UISearchDisplayController::areaBelowBar() const {
    UIView* contents = _contentsController ? _contentsController->view() : nullptr;
    if (!contents || !_searchBar)
        return CGRectZero;
    // The bar may sit deeper in the view tree, hence the conversion. In contents of 320 by 480, a
    // bar ending at y 64 leaves (0, 64, 320, 416); one ending at 500 leaves height 0, not -20.
    const CGRect bar = _searchBar->convertRect_toView(_searchBar->bounds(), contents);
    const CGRect bounds = contents->bounds();
    return CGRectMake(bounds.origin.x, CGRectGetMaxY(bar), bounds.size.width,
                      std::max<CGFloat>(0, CGRectGetMaxY(bounds) - CGRectGetMaxY(bar)));
}

void UISearchDisplayController::setActive_animated(bool active, bool) {
    if (active == _active || !_contentsController)
        return;
    // Delegate calls below may drop the last outside reference; this one keeps the object alive
    // until the return.
    Ref<UISearchDisplayController> hold = this;
    UIView* contents = _contentsController->view();
    if (active) {
        if (_delegate)
            _delegate->searchDisplayControllerWillBeginSearch(this);
        _active = true;
        if (!_dimming) {
            _dimming = make<UIView>();
            _dimming->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.6).get());
        }
        _dimming->setFrame(areaBelowBar());
        contents->addSubview(_dimming.get());
        _searchBar->setShowsCancelButton_animated(true, false);
        // Text already in the bar gets its results at once. This needs _active set above, or the
        // call would return early.
        if (_searchBar->text()->length())
            searchBarTextDidChange();
        if (_delegate)
            _delegate->searchDisplayControllerDidBeginSearch(this);
        return;
    }
    if (_delegate)
        _delegate->searchDisplayControllerWillEndSearch(this);
    // Cleared before the text is emptied, so a text change reported from there is ignored.
    _active = false;
    showResults(false);
    _dimming->removeFromSuperview();
    _searchBar->setShowsCancelButton_animated(false, false);
    if (_searchBar->text()->length())
        _searchBar->setText(NS(""));
    _searchBar->resignFirstResponder();
    if (_delegate)
        _delegate->searchDisplayControllerDidEndSearch(this);
}

void UISearchDisplayController::showResults(bool show) {
    // Also keeps a hide before the first show from creating the table.
    if (show == _showingResults)
        return;
    UITableView* table = searchResultsTableView();
    if (show) {
        if (_delegate)
            _delegate->searchDisplayController_willShowSearchResultsTableView(this, table);
        table->setFrame(areaBelowBar());
        _contentsController->view()->addSubview(table);
        _showingResults = true;
        if (_delegate)
            _delegate->searchDisplayController_didShowSearchResultsTableView(this, table);
        return;
    }
    if (_delegate)
        _delegate->searchDisplayController_willHideSearchResultsTableView(this, table);
    table->removeFromSuperview();
    _showingResults = false;
    if (_delegate)
        _delegate->searchDisplayController_didHideSearchResultsTableView(this, table);
}

void UISearchDisplayController::searchBarDidBeginEditing() { setActive_animated(true, true); }

void UISearchDisplayController::searchBarTextDidChange() {
    if (!_active)
        return;
    Ref<UISearchDisplayController> hold = this;
    NSString* text = _searchBar->text();
    if (!text || text->length() == 0) {
        showResults(false);
        return;
    }
    // A false answer still shows the table, with the rows it had.
    const bool reload = !_delegate || _delegate->searchDisplayController_shouldReloadTableForSearchString(this, text);
    showResults(true);
    // The table exists by now: showResults either fetched it or found it already showing.
    if (reload)
        _table->reloadData();
}

void UISearchDisplayController::searchBarCancelled() { setActive_animated(false, true); }
