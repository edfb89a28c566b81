// Searching every action and project of the database by name from a list. The results do not
// follow the list's style or container; while a search is active the list holds back automatic
// changes and sync, which happen once the search ends.
#include "app/Controllers/OutlineController.h"

#include "app/Classes/AppController.h"
#include "model/TQMEditingContext.h"
#include "model/TQMTask.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/NSComparisonPredicate.h"
#include "platform/Foundation/NSExpression.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIImage.h"

namespace {

AppController* searchApplication() { return AppController_Common::appController(); }

// A missing name, or one that is not a string, gives null, which the sort below allows for.
Ref<NSString> nameOf(NSObject* object) { return cast<NSString>(object->valueForKey(NS("name")).get()); }

}  // namespace

// Also false before loadView has made the search controller.
bool OutlineController::isSearchActive() const { return _searchController && _searchController->isActive(); }

// Works as a switch: a call during a search ends it. Popover and pickers are closed in both cases.
void OutlineController::beginSearch(NSObject*) {
    if (_viewPickerPopover)
        _viewPickerPopover->dismissPopoverAnimated(true);
    dismissModalPickers(true);
    if (isSearchActive()) {
        dismissSearchControllerAnimated(true);
        return;
    }
    // Made 100 points wide, the bar spans the list while it searches.
    _searchBar->setFrame(CGRectMake(0, 0, view()->bounds().size.width, _searchBar->frame().size.height));
    _searchBar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view()->addSubview(_searchBar.get());
    // Has to follow addSubview, since a view takes the keyboard only once it is in a window.
    _searchBar->becomeFirstResponder();
}

// Turning the search controller off leads to searchDisplayControllerDidEndSearch, which takes the
// bar away. When no search is active nothing happens.
void OutlineController::dismissSearchControllerAnimated(bool animated) {
    if (isSearchActive())
        _searchController->setActive_animated(false, animated);
}

// Fills _filteredListContent, from which the table methods answer for tables other than
// _tableView. It starts as an empty array, so each early return shows no results instead of those
// of the previous text.
void OutlineController::filterContentForSearchText(NSString* text) {
    _filteredListContent = NSMutableArray::array();
    AppController* app = searchApplication();
    TQMEditingContext* context = app ? app->editingContext() : nullptr;
    if (!text || text->length() == 0 || !context)
        return;
    // The text is the predicate's constant, never read as predicate text.
    Ref<NSPredicate> predicate =
        NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
            NSExpression::expressionForKeyPath(NS("name")), NSExpression::expressionForConstantValue(text),
            NSDirectPredicateModifier, NSContainsPredicateOperatorType,
            NSCaseInsensitivePredicateOption | NSDiacriticInsensitivePredicateOption);
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(context->database()->model()->entityNamed(TQMTaskEntityName));
    // The name must contain the text, with case and accents ignored, so "cafe" finds "Café menu".
    // Nothing else narrows the fetch, neither the list's container nor its style.
    request->setPredicate(predicate);
    Ref<NSError> error;
    Ref<NSMutableArray> found = context->executeFetchRequest_error(request, &error);
    // A failed fetch leaves the empty array set above.
    if (!found)
        return;
    found->sortUsingComparator([](NSObject* a, NSObject* b) {
        Ref<NSString> first = nameOf(a);
        Ref<NSString> second = nameOf(b);
        // Objects without a name sort before named ones, and two of them count as equal. This
        // keeps the order consistent, as the sort requires.
        if (!first || !second)
            return first ? NSOrderedDescending : (second ? NSOrderedAscending : NSOrderedSame);
        return first->localizedCaseInsensitiveCompare(second);
    });
    // Stored after sorting, so the table gets its rows in their final order.
    _filteredListContent = found;
}

// Runs the current text through the filter again. The reload is needed because filtering replaces
// the array without telling the results table.
void OutlineController::_refilterSearchResults() {
    filterContentForSearchText(_searchBar ? _searchBar->text() : nullptr);
    _searchController->searchResultsTableView()->reloadData();
}

// Puts the search keyboard away for the editor. The search itself stays active.
void OutlineController::itemEditorWillAppear(NSNotification*) {
    if (_searchBar)
        _searchBar->resignFirstResponder();
}

// The search display's events.

bool OutlineController::searchDisplayController_shouldReloadTableForSearchString(UISearchDisplayController*,
                                                                                NSString* searchString) {
    // The filter has to run before the answer, because true makes the results table reload from
    // _filteredListContent.
    filterContentForSearchText(searchString);
    return true;
}

void OutlineController::searchDisplayController_didLoadSearchResultsTableView(UISearchDisplayController*,
                                                                             UITableView* results) {
    // This plain black remains when no background picture is found.
    results->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 1));
    results->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // Our tables have no background view: the list's picture behind the results is their colour.
    if (Ref<UIImage> image = _backgroundImageForOrientation(interfaceOrientation()))
        results->setBackgroundColor(UIColor::colorWithPatternImage(image.get()).get());
}

void OutlineController::searchDisplayControllerDidEndSearch(UISearchDisplayController*) {
    _searchBar->resignFirstResponder();
    // The bar itself is kept for the next beginSearch, which adds it to the view again.
    _searchBar->removeFromSuperview();
    // The list did not leave the screen during the search, so no real appearance follows. The
    // application is told of one here, with "will" before "did" as in a normal appearance.
    if (AppController* app = searchApplication()) {
        app->viewAllowingAutomaticChangesWillAppear(this);
        app->viewAllowingAutomaticChangesDidAppear(this);
    }
}
