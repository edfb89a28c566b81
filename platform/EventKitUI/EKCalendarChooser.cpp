/*
 * Shows a store's event calendars as a table with checkmarks and reports taps to a delegate.
 * loadCalendars fills the rows, at construction and whenever the view is about to appear, while
 * the selection is kept apart as a set of identifiers. Taps and setSelectedCalendars change that
 * set and reload the table; selectedCalendars maps it back to calendar objects.
 */
#include "platform/EventKitUI/EKCalendarChooser.h"

#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(EKCalendarChooser, UITableViewController)

namespace {

std::string identifierOf(EKCalendar* calendar) {
    return calendar->calendarIdentifier()->UTF8String();
}

}  // namespace

EKCalendarChooser::EKCalendarChooser(EKCalendarChooserSelectionStyle selectionStyle,
                                     EKCalendarChooserDisplayStyle displayStyle, EKEventStore* eventStore)
    : UITableViewController(UITableViewStyleGrouped), _selectionStyle(selectionStyle), _displayStyle(displayStyle),
      _eventStore(eventStore) {
    setTitle(NS("Calendars"));
    // Loading here lets selectedCalendars answer before the view has appeared.
    loadCalendars();
}

void EKCalendarChooser::loadCalendars() {
    _calendars.clear();
    Ref<NSArray> calendars = _eventStore->calendarsForEntityType(EKEntityTypeEvent);
    for (NSObject* object : *calendars) {
        auto* calendar = cast<EKCalendar>(object);
        // Any display style other than all calendars lists just those that can be modified.
        if (_displayStyle == EKCalendarChooserDisplayAllCalendars || calendar->allowsContentModifications())
            _calendars.emplace_back(calendar);
    }
}

// Goes through the loaded rows, so an identifier without a row is left out of the result but stays
// in _selected, and counts again if a later load brings its calendar back.
Ref<NSSet> EKCalendarChooser::selectedCalendars() const {
    std::vector<id> chosen;
    for (const Ref<EKCalendar>& calendar : _calendars)
        if (_selected.count(identifierOf(calendar.get())))
            chosen.emplace_back(calendar);
    return NSSet::setWithArray(make<NSArray>(std::move(chosen)).get());
}

// Null clears the selection. In single style the first calendar found is kept, and a set does not
// define which that is. The delegate is not told.
void EKCalendarChooser::setSelectedCalendars(NSSet* calendars) {
    _selected.clear();
    Ref<NSArray> members = calendars ? calendars->allObjects() : NSArray::array();
    for (NSObject* object : *members)
        if (auto* calendar = cast<EKCalendar>(object)) {
            _selected.insert(identifierOf(calendar));
            if (_selectionStyle == EKCalendarChooserSelectionStyleSingle)
                break;
        }
    // Asking for the table before the view is loaded would load it early.
    if (isViewLoaded())
        tableView()->reloadData();
}

void EKCalendarChooser::viewWillAppear(bool animated) {
    loadCalendars();
    UITableViewController::viewWillAppear(animated);
    tableView()->reloadData();
}

NSInteger EKCalendarChooser::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return static_cast<NSInteger>(_calendars.size());
}

Ref<UITableViewCell> EKCalendarChooser::tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(NS("EKCalendarChooserCell"));
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, NS("EKCalendarChooserCell"));
    EKCalendar* calendar = _calendars.at(static_cast<size_t>(row(indexPath))).get();
    cell->textLabel()->setText(calendar->title());
    // Both cases are set because a reused cell may still carry another row's checkmark.
    cell->setAccessoryType(_selected.count(identifierOf(calendar)) ? UITableViewCellAccessoryCheckmark
                                                                   : UITableViewCellAccessoryNone);
    return cell;
}

void EKCalendarChooser::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    const std::string chosen = identifierOf(_calendars.at(static_cast<size_t>(row(indexPath))).get());
    if (_selectionStyle == EKCalendarChooserSelectionStyleSingle) {
        _selected = {chosen};
    } else if (!_selected.erase(chosen)) {
        _selected.insert(chosen);
    }
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    tableView->reloadData();
    // Keeps the chooser alive through the call, in case the delegate drops the last other
    // reference to it.
    Ref<EKCalendarChooser> hold = this;
    if (_delegate)
        _delegate->calendarChooserSelectionDidChange(this);
}
