#pragma once
// The "Did you mean..." list of the places a map search found: one row a placemark, its address
// on one line. Choosing a row is for the table's delegate (the map); "Clear" sends it
// "searchBarResultsClearButtonClicked:" by name.
#include "platform/UIKit/UITableViewController.h"

class GeocodingResultsController : public UITableViewController {
    VORN_DECLARE_CLASS(GeocodingResultsController)
public:
    static constexpr NSString* CellIdentifier = NS("GeocodingResultsCell");

    GeocodingResultsController();

    NSArray* results() const { return _results.get(); }
    void setResults(NSArray* results);
    void clear(NSObject* sender);

    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

private:
    Ref<NSArray> _results = NSArray::array();
};
