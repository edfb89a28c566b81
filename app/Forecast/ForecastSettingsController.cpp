/*
 * Presents the forecast's view options as a table and, one level deeper, a list of hours for the
 * start or end of the timeline's day. Choices go straight into preferences, and the tables read
 * them back when they draw, so there is no separate save step. The timeline section exists only
 * while event support is present and calendar events are switched on; the number of sections and
 * the popover's height both follow that test. Its rows push a calendar chooser or the hour picker,
 * and the options reload on reappearing so that a new hour shows.
 */
#include "app/Forecast/ForecastSettingsController.h"

#include <algorithm>
#include <cmath>

#include "app/Forecast/ForecastEventCalendarsController.h"
#include "app/Forecast/ForecastEventKitCoordinator.h"
#include "app/Forecast/ForecastLocalizedString.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "model/NSDate+TQMExtensions.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIDevice.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"

VORN_DEFINE_CLASS(ForecastSettingsController, UITableViewController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool settingsDoneRegistered =
    registerMethod<&ForecastSettingsController::done>(ForecastSettingsController::classObject(), "done:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Two identifiers keep the two cell styles apart in the reuse queue. A plain cell reused for an
// hour row would have no detail label to hold the hour.
constexpr NSString* CellIdentifier = NS("ForecastSettingsControllerCell");
constexpr NSString* ValuedCellIdentifier = NS("ForecastSettingsControllerValuedCell");
// Heights for five, two and one rows, matching the row counts given further down. The step from 93
// to 137 is the one extra row; a row added or removed there calls for new values here.
constexpr CGFloat HeightWithTimeline = 289;
constexpr CGFloat HeightWithoutTimeline = 137;
constexpr CGFloat HeightWithoutStore = 93;

// The values are the row positions in the table. Those of the timeline also index the titles array
// in the cell method, so the order must be the same in both places.
enum DaysShowRow : NSInteger { StartingItemsRow = 0, CalendarEventsRow = 1 };
enum TimelineRow : NSInteger { CalendarsRow = 0, DayStartsRow = 1, DayEndsRow = 2 };

// The start of the platform's reference day (1 January 2001) in the current calendar.
Ref<NSDate> referenceDay() { return beginningOfDay(NSDate::dateWithTimeIntervalSinceReferenceDate(0)); }

// Goes through the calendar with only the hour set, so the other components add nothing.
Ref<NSDate> addingHours(NSDate* date, NSInteger hours) {
    Ref<NSDateComponents> step = make<NSDateComponents>();
    step->setHour(hours);
    return NSCalendar::currentCalendar()->dateByAddingComponents_toDate_options(step, date, 0);
}

// Shows the time alone, in the short form of the user's locale. The format is settled when the
// formatter is made, so a kept formatter has to be replaced after a change of locale.
Ref<NSDateFormatter> shortTimeFormatter() {
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setDateStyle(NSDateFormatterNoStyle);
    formatter->setTimeStyle(NSDateFormatterShortStyle);
    return formatter;
}

}  // namespace

ForecastSettingsController::ForecastSettingsController(UITableViewStyle style) : UITableViewController(style) {
    setTitle(ForecastLocalizedString(NS("View Options")).get());
    _forecastStartingSectionEnabledPreference = TQPreference::preferenceForKey(ForecastStartingSectionEnabledKey);
    _eventTimelineEnabledPreference = TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey);
    _timelineStartTimePreference = TQPreference::preferenceForKey(ForecastTimelineStartHourKey);
    _timelineEndTimePreference = TQPreference::preferenceForKey(ForecastTimelineEndHourKey);
    // Looks the class up by name at run time, so a system without it yields null instead of a
    // failure. The event store is created only when this flag is set, and the code that uses the
    // store is reached only from the timeline rows, which depend on the same flag.
    _hasEventKitAvailable = Class::named("EKEventStore") != nullptr;
    if (_hasEventKitAvailable)
        _eventStore = make<EKEventStore>();
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notice) { _localeDidChange(notice); }, NSCurrentLocaleDidChangeNotification, nullptr);
}

// The observer's closure captures a bare pointer to this object, so it must be removed before the
// object goes away.
ForecastSettingsController::~ForecastSettingsController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

bool ForecastSettingsController::showsTimelineSection() {
    return _hasEventKitAvailable && _eventTimelineEnabledPreference->boolValue();
}

// Reads the preference on each call, so after a switch it must be asked for again: 289 with the
// timeline section, 137 without it, 93 with no event support.
CGSize ForecastSettingsController::appropriateContentSizeForViewInPopover() {
    if (!_hasEventKitAvailable)
        return CGSizeMake(PopoverWidth, HeightWithoutStore);
    return CGSizeMake(PopoverWidth, showsTimelineSection() ? HeightWithTimeline : HeightWithoutTimeline);
}

// Devices other than the iPad get a Done button to close the screen, delivered through the name
// registered above.
void ForecastSettingsController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    if (UIDevice::currentDevice()->userInterfaceIdiom() != UIUserInterfaceIdiomPad)
        navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemDone, this, "done:").get());
    // Brings in an hour chosen in the picker, since this runs again when the picker is popped.
    tableView()->reloadData();
}

void ForecastSettingsController::done(NSObject*) { dismissModalViewControllerAnimated(true); }

bool ForecastSettingsController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    return YJI_defaultShouldAutorotateToInterfaceOrientation(this, orientation);
}

// Asking for the table view would load the view, so a screen not yet loaded is left alone; it
// reads the new locale when it first draws.
void ForecastSettingsController::_localeDidChange(NSNotification*) {
    if (isViewLoaded())
        tableView()->reloadData();
}

NSInteger ForecastSettingsController::numberOfSectionsInTableView(UITableView*) { return showsTimelineSection() ? 2 : 1; }

// Without event support the calendar events row is left out and only the starting items remain.
NSInteger ForecastSettingsController::tableView_numberOfRowsInSection(UITableView*, NSInteger section) {
    if (section == 0)
        return _hasEventKitAvailable ? 2 : 1;
    return 3;
}

Ref<NSString> ForecastSettingsController::tableView_titleForHeaderInSection(UITableView*, NSInteger section) {
    return section == 0 ? ForecastLocalizedString(NS("Days show:")) : nullptr;
}

Ref<NSString> ForecastSettingsController::_formattedValueForHour(NSInteger hour) {
    // The start of the day is kept as 0 and its end as 24, and both read as midnight. Formatting
    // 24 would give the next day's 0:00 as a clock time instead of the word.
    if (hour == 0 || hour == 24)
        return ForecastLocalizedString(NS("Midnight"));
    if (hour == 12)
        return ForecastLocalizedString(NS("Noon"));
    // The date is only a carrier for the hour: 9 becomes 9:00 on the reference day, and the
    // formatter prints no date.
    return shortTimeFormatter()->stringFromDate(addingHours(referenceDay(), hour));
}

Ref<NSString> ForecastSettingsController::_valueForTimeBoundsRowAtIndexPath(NSIndexPath* indexPath) {
    if (row(indexPath) == DayStartsRow)
        return _formattedValueForHour(_timelineStartTimePreference->integerValue());
    if (row(indexPath) == DayEndsRow)
        return _formattedValueForHour(_timelineEndTimePreference->integerValue());
    // The calendars row has no hour; the cell method asks only for the two rows that do.
    return NS("");
}

Ref<UITableViewCell> ForecastSettingsController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                                 NSIndexPath* indexPath) {
    const NSInteger rowIndex = row(indexPath);
    // Tested by section as well as row, because row 1 of the first section is calendar events
    // while row 1 of the second is the start of the day.
    const bool valued = section(indexPath) == 1 && rowIndex != CalendarsRow;
    NSString* identifier = valued ? ValuedCellIdentifier : CellIdentifier;
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    // The queue hands back nothing until a cell with this identifier is free for reuse, so the
    // first ones are made here.
    if (!cell)
        cell = make<UITableViewCell>(valued ? UITableViewCellStyleValue1 : UITableViewCellStyleDefault, identifier);
    cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
    if (section(indexPath) == 0) {
        const bool starting = rowIndex == StartingItemsRow;
        cell->textLabel()->setText(
            ForecastLocalizedString(starting ? NS("Starting Items") : NS("Calendar Events")).get());
        TQPreference* preference = starting ? _forecastStartingSectionEnabledPreference : _eventTimelineEnabledPreference;
        // Set in both cases, because a reused cell keeps the accessory of the row it showed
        // before.
        cell->setAccessoryType(preference->boolValue() ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
        return cell;
    }
    static NSString* const titles[] = {NS("Calendars"), NS("Day Starts At"), NS("Day Ends At")};
    cell->textLabel()->setText(ForecastLocalizedString(titles[rowIndex]).get());
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    // Only the cells made with the value style have a detail label to write to.
    if (valued)
        cell->detailTextLabel()->setText(_valueForTimeBoundsRowAtIndexPath(indexPath).get());
    return cell;
}

// Returning null refuses the selection. The row count already leaves this row out when there is no
// event support, so this is a second check on the same rule.
Ref<NSIndexPath> ForecastSettingsController::tableView_willSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    if (section(indexPath) == 0 && row(indexPath) == CalendarEventsRow && !_hasEventKitAvailable)
        return nullptr;
    return indexPath;
}

void ForecastSettingsController::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    const NSInteger rowIndex = row(indexPath);
    if (section(indexPath) == 0) {
        const bool starting = rowIndex == StartingItemsRow;
        TQPreference* preference = starting ? _forecastStartingSectionEnabledPreference : _eventTimelineEnabledPreference;
        const bool on = !preference->boolValue();
        // Must be written before the table updates below. The table asks for its number of
        // sections again when they end, and that answer comes from this preference: switching on
        // has to turn 1 into 2 to agree with the inserted section.
        preference->setBoolValue(on);
        // A row that is scrolled out of sight has no cell; it gets its checkmark when it is next
        // drawn.
        if (UITableViewCell* cell = tableView->cellForRowAtIndexPath(indexPath))
            cell->setAccessoryType(on ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
        tableView->deselectRowAtIndexPath_animated(indexPath, true);
        // Starting items have no section of their own here, so only the calendar events switch
        // adds or removes one.
        if (!starting && _hasEventKitAvailable) {
            tableView->beginUpdates();
            if (on)
                tableView->insertSections_withRowAnimation(NSIndexSet::indexSetWithIndex(1), UITableViewRowAnimationFade);
            else
                tableView->deleteSections_withRowAnimation(NSIndexSet::indexSetWithIndex(1), UITableViewRowAnimationFade);
            tableView->endUpdates();
            // Computed after the switch, so it grows to 289 or shrinks to 137 along with the
            // section. The enclosing navigation controller, if there is one, is given the same
            // size.
            setContentSizeForViewInPopover(appropriateContentSizeForViewInPopover());
            if (UINavigationController* navigation = navigationController())
                navigation->setContentSizeForViewInPopover(appropriateContentSizeForViewInPopover());
        }
        return;
    }
    Ref<UIViewController> pushed;
    if (rowIndex == CalendarsRow) {
        // The system's chooser is used where calendars have identifiers, which its delegate method
        // below compares; elsewhere the app's own list takes its place.
        if (ForecastEventKitCoordinator::systemHasCalendarIdentifiers()) {
            Ref<EKCalendarChooser> chooser = make<EKCalendarChooser>(EKCalendarChooserSelectionStyleMultiple,
                                                                     EKCalendarChooserDisplayAllCalendars, _eventStore.get());
            // Preferences record which calendars are hidden, while the chooser wants the ones
            // selected, so the set is built from those not hidden.
            Ref<NSMutableSet> shown = NSMutableSet::set();
            Ref<NSArray> calendars = _eventStore->calendars();
            for (const id& calendar : calendars->objects())
                if (!ForecastEventKitCoordinator::isHiddenCalendar(cast<EKCalendar>(calendar.get())))
                    shown->addObject(calendar);
            chooser->setSelectedCalendars(shown);
            chooser->setDelegate(this);
            pushed = chooser.get();
        } else {
            pushed = make<ForecastEventCalendarsController>(UITableViewStyleGrouped).get();
        }
    } else {
        Ref<ForecastCalendarSettingsController> picker = make<ForecastCalendarSettingsController>(UITableViewStylePlain);
        // The mode must be set before the picker appears, because its list of hours is built at
        // that moment from the mode.
        picker->setHourMode(rowIndex == DayStartsRow ? ForecastCalendarSettingsController::HourModeStart
                                                     : ForecastCalendarSettingsController::HourModeEnd);
        pushed = picker.get();
    }
    // The pushed screen takes its title from the tapped row, already localized. If the row has no
    // visible cell, the title is left alone.
    if (UITableViewCell* cell = tableView->cellForRowAtIndexPath(indexPath))
        pushed->setTitle(cell->textLabel()->text());
    // Passes on this screen's size so that the popover need not change when the new screen slides
    // in.
    pushed->setContentSizeForViewInPopover(contentSizeForViewInPopover());
    if (UINavigationController* navigation = navigationController())
        navigation->pushViewController_animated(pushed.get(), true);
}

// Writes the hidden state of each calendar in the store, changed or not: those missing from the
// chooser's selection become hidden, so an empty selection hides them all.
void ForecastSettingsController::calendarChooserSelectionDidChange(EKCalendarChooser* chooser) {
    Ref<NSSet> chosen = chooser->selectedCalendars();
    Ref<NSArray> calendars = _eventStore->calendars();
    for (const id& object : calendars->objects()) {
        auto* calendar = cast<EKCalendar>(object.get());
        bool selected = false;
        Ref<NSArray> chosenCalendars = chosen->allObjects();
        // Compares identifiers and not objects, so a match does not depend on the chooser and the
        // store handing out the same instances.
        for (const id& other : chosenCalendars->objects())
            selected = selected || cast<EKCalendar>(other.get())->calendarIdentifier()->isEqual(calendar->calendarIdentifier());
        ForecastEventKitCoordinator::setCalendar_hidden(calendar, !selected);
    }
}

// The hour picker.

VORN_DEFINE_CLASS(ForecastCalendarSettingsController, UITableViewController)

ForecastCalendarSettingsController::ForecastCalendarSettingsController(UITableViewStyle style)
    : UITableViewController(style) {
    _referenceDate = referenceDay();
    _dateFormatter = shortTimeFormatter();
    _timelineStartTimePreference = TQPreference::preferenceForKey(ForecastTimelineStartHourKey);
    _timelineEndTimePreference = TQPreference::preferenceForKey(ForecastTimelineEndHourKey);
    // The hour labels depend on the locale too, so the picker listens for itself and, like the
    // options screen, stops listening in its destructor.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* notice) { _localeDidChange(notice); }, NSCurrentLocaleDidChangeNotification, nullptr);
}

ForecastCalendarSettingsController::~ForecastCalendarSettingsController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// Reading, marking and writing the hour all go through this choice, so the two modes cannot mix up
// their preferences.
TQPreference* ForecastCalendarSettingsController::modePreference() const {
    return _hourMode == HourModeEnd ? _timelineEndTimePreference : _timelineStartTimePreference;
}

// The start mode lists hours from midnight and the end mode from noon, both on the same reference
// day.
Ref<NSDate> ForecastCalendarSettingsController::_modeReferenceDate() {
    return _hourMode == HourModeEnd ? addingHours(_referenceDate, 12) : Ref<NSDate>(_referenceDate);
}

// Hours count from the reference midnight and not from the first row, so in the end mode row 3 is
// 15:00 and gives 54000 / 3600 = 15. Without a date for the row the same offset is added directly,
// 3 + 12 = 15. Rounding absorbs any tiny error in the division.
NSInteger ForecastCalendarSettingsController::_hourComponentForRowAtIndex(NSInteger index) {
    if (!_dates || index < 0 || index >= static_cast<NSInteger>(_dates->count()))
        return index + (_hourMode == HourModeEnd ? 12 : 0);
    auto* date = cast<NSDate>(_dates->objectAtIndex(static_cast<NSUInteger>(index)));
    return static_cast<NSInteger>(
        std::lround((date->timeIntervalSinceReferenceDate() - _referenceDate->timeIntervalSinceReferenceDate()) / 3600.0));
}

bool ForecastCalendarSettingsController::_isSelectedHour(NSInteger hour) { return modePreference()->integerValue() == hour; }

// Reverses the row's offset: an end hour of 18 is row 18 - 12 = 6. A stored hour outside the
// mode's range is clamped to the nearest row, so 9 in the end mode gives -3 and then row 0;
// scrolling to a row that does not exist would fail.
Ref<NSIndexPath> ForecastCalendarSettingsController::_indexPathForSelectedHour() {
    const NSInteger selected = modePreference()->integerValue() - (_hourMode == HourModeEnd ? 12 : 0);
    return indexPathForRow_inSection(std::clamp<NSInteger>(selected, 0, RowCount - 1), 0);
}

void ForecastCalendarSettingsController::_updatePreference(NSInteger hour) { modePreference()->setIntegerValue(hour); }

void ForecastCalendarSettingsController::_localeDidChange(NSNotification*) {
    // The old formatter keeps the former locale's format, so it is replaced before the reload; the
    // dates themselves do not depend on the locale.
    _dateFormatter = shortTimeFormatter();
    if (isViewLoaded())
        tableView()->reloadData();
}

void ForecastCalendarSettingsController::viewWillAppear(bool animated) {
    UITableViewController::viewWillAppear(animated);
    // Built on each appearance and not in the constructor, since the mode is set only after
    // construction.
    Ref<NSMutableArray> dates = NSMutableArray::array();
    Ref<NSDate> start = _modeReferenceDate();
    for (NSInteger hour = 0; hour < RowCount; ++hour)
        dates->addObject(addingHours(start, hour));
    _dates = dates.get();
    // The reload must precede the scroll: until the table has counted the new dates it has no row
    // to scroll to.
    tableView()->reloadData();
    tableView()->scrollToRowAtIndexPath_atScrollPosition_animated(_indexPathForSelectedHour(),
                                                                  UITableViewScrollPositionMiddle, false);
}

// Zero until the first appearance has built the dates, which also keeps the cell method from
// reading a missing array.
NSInteger ForecastCalendarSettingsController::tableView_numberOfRowsInSection(UITableView*, NSInteger) {
    return _dates ? static_cast<NSInteger>(_dates->count()) : 0;
}

Ref<UITableViewCell> ForecastCalendarSettingsController::tableView_cellForRowAtIndexPath(UITableView* tableView,
                                                                                         NSIndexPath* indexPath) {
    static constexpr NSString* Identifier = NS("ForecastCalendarHourCell");
    Ref<UITableViewCell> cell = tableView->dequeueReusableCellWithIdentifier(Identifier);
    if (!cell)
        cell = make<UITableViewCell>(UITableViewCellStyleDefault, Identifier);
    const NSInteger index = row(indexPath);
    const bool endMode = _hourMode == HourModeEnd;
    Ref<NSString> text;
    // The first and last rows are noon or midnight and get words, matching what the options screen
    // shows for hours 0, 12 and 24; the rows between show a clock time.
    if (index == 0)
        text = ForecastLocalizedString(endMode ? NS("Noon") : NS("Midnight"));
    else if (index == RowCount - 1)
        text = ForecastLocalizedString(endMode ? NS("Midnight") : NS("Noon"));
    else
        text = _dateFormatter->stringFromDate(cast<NSDate>(_dates->objectAtIndex(static_cast<NSUInteger>(index))));
    cell->textLabel()->setText(text.get());
    // Compares hours and not rows, so a stored hour outside this mode's list puts a checkmark on
    // no row.
    cell->setAccessoryType(_isSelectedHour(_hourComponentForRowAtIndex(index)) ? UITableViewCellAccessoryCheckmark
                                                                              : UITableViewCellAccessoryNone);
    return cell;
}

void ForecastCalendarSettingsController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // Saved before the pop, so the options screen already finds the new hour when it reloads on
    // reappearing.
    _updatePreference(_hourComponentForRowAtIndex(row(indexPath)));
    if (UINavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
