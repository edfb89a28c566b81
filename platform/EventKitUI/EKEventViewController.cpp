/*
 * Shows one event as a grouped table whose cells are built from the event whenever the table asks
 * for a row. Section 0 holds the title and the line made by whenText, section 1 the calendar. The
 * section count stays zero until an event is set, and that keeps the cell code, which reads _event
 * unchecked, from running without one.
 */
#include "platform/EventKitUI/EKEventViewController.h"

#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(EKEventViewController, UITableViewController)

namespace {

Ref<NSString> formatted(NSDate* date, NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle) {
    auto formatter = make<NSDateFormatter>();
    formatter->setDateStyle(dateStyle);
    formatter->setTimeStyle(timeStyle);
    return formatter->stringFromDate(date);
}

}  // namespace

EKEventViewController::EKEventViewController() : UITableViewController(UITableViewStyleGrouped) {
    setTitle(NS("Event Details"));
}

void EKEventViewController::setEvent(EKEvent* event) {
    _event = event;
    // Before the view is loaded there are no rows to refresh; the table reads _event when it first
    // asks for them.
    if (isViewLoaded())
        tableView()->reloadData();
}

Ref<NSString> EKEventViewController::whenText() const {
    if (!_event)
        return NS("");
    Ref<NSString> day = formatted(_event->startDate(), NSDateFormatterFullStyle, NSDateFormatterNoStyle);
    if (_event->isAllDay())
        return NSString::stringWithFormat(NS("%@, all-day"), day.get());
    // An event that ends on a later day names both days.
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    // All three units are needed: the day number alone would match 16 December with 16 January.
    // The calendar compares local days, so an event from 22:00 to 00:00 ends on a later day and
    // takes the two-day form.
    const NSCalendarUnit dayUnits = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay;
    Ref<NSDateComponents> start = calendar->components_fromDate(dayUnits, _event->startDate());
    Ref<NSDateComponents> end = calendar->components_fromDate(dayUnits, _event->endDate());
    const bool sameDay = start->year() == end->year() && start->month() == end->month() && start->day() == end->day();
    if (sameDay)
        return NSString::stringWithFormat(
            NS("%@ from %@ to %@"), day.get(),
            formatted(_event->startDate(), NSDateFormatterNoStyle, NSDateFormatterShortStyle).get(),
            formatted(_event->endDate(), NSDateFormatterNoStyle, NSDateFormatterShortStyle).get());
    return NSString::stringWithFormat(
        NS("from %@ to %@"), formatted(_event->startDate(), NSDateFormatterFullStyle, NSDateFormatterShortStyle).get(),
        formatted(_event->endDate(), NSDateFormatterFullStyle, NSDateFormatterShortStyle).get());
}

NSInteger EKEventViewController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    return section == 0 ? 2 : 1;
}

Ref<UITableViewCell> EKEventViewController::tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    const bool calendarRow = section(indexPath) == 1;
    // Each call makes a new cell with no reuse identifier, so the bold font of the title row can't
    // carry over to another row.
    auto cell = make<UITableViewCell>(calendarRow ? UITableViewCellStyleValue1 : UITableViewCellStyleDefault, nullptr);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    if (calendarRow) {
        cell->textLabel()->setText(NS("Calendar"));
        // An event may have no calendar; the row then stays, with an empty detail.
        cell->detailTextLabel()->setText(_event->calendar() ? _event->calendar()->title() : NS(""));
    } else if (row(indexPath) == 0) {
        cell->textLabel()->setText(_event->title());
        cell->textLabel()->setFont(UIFont::boldSystemFontOfSize(17).get());
    } else {
        cell->textLabel()->setText(whenText().get());
        cell->textLabel()->setFont(UIFont::systemFontOfSize(15).get());
    }
    return cell;
}
