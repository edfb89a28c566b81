/*
 * Lists the event store's calendars in sections by type and lets a tap show or hide each one. On
 * every appearance the calendars are read again and split into groups, and the table's section and
 * row numbers are indexes into those groups, so the groups must be rebuilt before the table
 * reloads. Whether a calendar is hidden is not kept here: it is read and written through
 * ForecastEventKitCoordinator, and the checkmarks are worked out from it each time a cell is
 * filled.
 */
#include "app/Forecast/ForecastEventCalendarsController.h"

#include "app/Forecast/CalendarColorSwatchImage.h"
#include "app/Forecast/ForecastEventKitCoordinator.h"
#include "app/Forecast/ForecastLocalizedString.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(ForecastCalendarGroup, NSObject)
VORN_DEFINE_CLASS(ForecastCalendarListCell, UITableViewCell)
VORN_DEFINE_CLASS(ForecastEventCalendarsController, UITableViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool calendarsDoneRegistered =
    registerMethod<&ForecastEventCalendarsController::done>(ForecastEventCalendarsController::classObject(), "done:");
VORN_LOAD_TIME_REGISTRATION_END

ForecastCalendarGroup::ForecastCalendarGroup(NSArray* calendars, NSInteger type) : _type(type) {
    Ref<NSMutableArray> kept = NSMutableArray::array();
    if (calendars)
        for (const id& calendar : calendars->objects())
            if (cast<EKCalendar>(calendar.get())->type() == type)
                kept->addObject(calendar);
    _calendars = kept.get();
}

// The store is kept as long as the controller, because the calendars listed in the groups belong
// to it.
ForecastEventCalendarsController::ForecastEventCalendarsController(UITableViewStyle style) : UITableViewController(style) {
    setTitle(ForecastLocalizedString(NS("Calendars")).get());
    _eventStore = make<EKEventStore>();
}

// Takes a copy of the array, so later changes to the caller's list cannot shift sections under the
// table. Null clears the groups and leaves the table without sections.
void ForecastEventCalendarsController::setCalendarGroups(NSArray* groups) {
    _calendarGroups = groups ? NSArray::arrayWithArray(groups) : nullptr;
}

void ForecastEventCalendarsController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    _createCalendarGroups();
    tableView()->reloadData();
}

void ForecastEventCalendarsController::done(NSObject*) { dismissModalViewControllerAnimated(true); }

// Sections follow the order of the type values, which run without gaps from local to birthday.
// Types without calendars are dropped, so a section number is not a type: with only CalDAV and
// birthday calendars, section 0 is CalDAV and section 1 is birthday. The header therefore asks the
// group for its type.
void ForecastEventCalendarsController::_createCalendarGroups() {
    Ref<NSArray> calendars = _eventStore->calendars();
    Ref<NSMutableArray> groups = NSMutableArray::array();
    for (NSInteger type = EKCalendarTypeLocal; type <= EKCalendarTypeBirthday; ++type) {
        Ref<ForecastCalendarGroup> group = make<ForecastCalendarGroup>(calendars, type);
        if (group->calendars()->count() > 0)
            groups->addObject(group);
    }
    setCalendarGroups(groups);
}

Ref<NSString> ForecastEventCalendarsController::_localizedDisplayStringForCalendarType(NSInteger type) {
    switch (type) {
    case EKCalendarTypeLocal:
        return ForecastLocalizedString(UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad
                                           ? NS("On my iPad")
                                           : NS("On my iPhone"));
    case EKCalendarTypeCalDAV: return ForecastLocalizedString(NS("CalDAV"));
    case EKCalendarTypeExchange: return ForecastLocalizedString(NS("Exchange"));
    case EKCalendarTypeSubscription: return ForecastLocalizedString(NS("Subscriptions"));
    case EKCalendarTypeBirthday: return ForecastLocalizedString(NS("Other"));
    default: return NS("");
    }
}

// The groups are null until the first appearance, and zero sections keeps the table from asking
// for rows or headers, which read the groups without a check.
NSInteger ForecastEventCalendarsController::numberOfSectionsInTableView(UITableView*) {
    return _calendarGroups ? static_cast<NSInteger>(_calendarGroups->count()) : 0;
}

NSInteger ForecastEventCalendarsController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    auto* group = cast<ForecastCalendarGroup>(_calendarGroups->objectAtIndex(static_cast<NSUInteger>(section)));
    return static_cast<NSInteger>(group->calendars()->count());
}

Ref<NSString> ForecastEventCalendarsController::tableView_titleForHeaderInSection(UITableView*, NSInteger section) {
    auto* group = cast<ForecastCalendarGroup>(_calendarGroups->objectAtIndex(static_cast<NSUInteger>(section)));
    return _localizedDisplayStringForCalendarType(group->type());
}

EKCalendar* ForecastEventCalendarsController::calendarAtIndexPath(NSIndexPath* indexPath) const {
    auto* group = cast<ForecastCalendarGroup>(_calendarGroups->objectAtIndex(static_cast<NSUInteger>(section(indexPath))));
    return cast<EKCalendar>(group->calendars()->objectAtIndex(static_cast<NSUInteger>(row(indexPath))));
}

Ref<UITableViewCell> ForecastEventCalendarsController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                                       NSIndexPath* indexPath) {
    static constexpr NSString* Identifier = NS("CalendarCell");
    Ref<ForecastCalendarListCell> cell = cast<ForecastCalendarListCell>(tableView->dequeueReusableCellWithIdentifier(Identifier));
    // A reused cell still carries the image of the calendar it showed before, so that is cleared
    // before the new one is set.
    if (cell)
        cell->imageView()->setImage(nullptr);
    else
        cell = make<ForecastCalendarListCell>(UITableViewCellStyleDefault, Identifier);
    EKCalendar* calendar = calendarAtIndexPath(indexPath);
    cell->setCalendar(calendar);
    cell->textLabel()->setText(calendar->title());
    cell->imageView()->setImage(CalendarColorSwatchImage(calendar).get());
    // Both cases are set explicitly, since a reused cell may still have a checkmark from another
    // row. The mark means the calendar is shown.
    cell->setAccessoryType(ForecastEventKitCoordinator::isHiddenCalendar(calendar) ? UITableViewCellAccessoryNone
                                                                                   : UITableViewCellAccessoryCheckmark);
    return cell;
}

// Flips the stored state and changes no cell directly; the reload asks for the visible cells
// again, and each takes its checkmark from the new state.
void ForecastEventCalendarsController::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    EKCalendar* calendar = calendarAtIndexPath(indexPath);
    ForecastEventKitCoordinator::setCalendar_hidden(calendar, !ForecastEventKitCoordinator::isHiddenCalendar(calendar));
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    tableView->reloadData();
}
