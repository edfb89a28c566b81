// The forecast's segment model: the nine segments built from today's start, the short-date
// formatter of their buttons, and the sections built only when their segment is selected (the
// starting section of a day and the thirteen month sections of the future).
#include "app/Forecast/ForecastController.h"
#include "app/Forecast/ForecastLocalizedString.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "app/Settings/VornSettingsController.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMModelKeys.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSNumber.h"

namespace {

constexpr NSInteger FutureMonthCount = 13;
constexpr NSInteger MonthsAhead = 12;
constexpr NSInteger FutureSegmentDueSoonDays = 7;

// Sets only the title and the range. The callers add whatever else the section needs, such as the
// collation identifier or the list mode, and then call reload themselves, so those settings are in
// place when the actions are gathered.
Ref<ForecastOutlineNode> makeSection(ForecastController* controller, NSString* representedObject, NSString* title,
                                     NSDate* start, NSDate* end) {
    Ref<ForecastOutlineNode> section = make<ForecastOutlineNode>(controller, representedObject);
    section->setTitle(title);
    section->setStartDate(start);
    section->setEndDate(end);
    return section;
}

// The segment begins with its summary alone. The sections below it are attached later, when the
// segment is selected.
Ref<ForecastSegmentNode> makeSegment(ForecastOutlineNode* summary, int32_t style) {
    Ref<ForecastSegmentNode> segment = make<ForecastSegmentNode>();
    segment->setSummary(summary);
    segment->setSegmentNodeStyle(style);
    return segment;
}

// The setter passed in picks the one field that is filled, so the same helper steps by days or by
// months. The calendar does the adding rather than a count of seconds, so a step of one day stays
// on midnight across a clock change: in Berlin 29 March 2026 has only 23 hours, and the next day
// still starts at 00:00.
Ref<NSDate> addingComponent(NSCalendar* calendar, NSDate* date, void (NSDateComponents::*set)(NSInteger), NSInteger amount) {
    Ref<NSDateComponents> step = make<NSDateComponents>();
    (step.get()->*set)(amount);
    return calendar->dateByAddingComponents_toDate_options(step, date, 0);
}

Ref<NSDateFormatter> fullDateFormatter() {
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setDateStyle(NSDateFormatterFullStyle);
    formatter->setTimeStyle(NSDateFormatterNoStyle);
    return formatter;
}

}  // namespace

// Takes only the order of day and month from the locale and drops the year. A medium format such
// as "dd.MM.yyyy" starts with d and gives "d MMM"; "MMM d, y" gives "MMM d", as does a missing
// format or one that starts with the year. This has to run before _setupSegments, which formats
// each day's button text with the result.
void ForecastController::_setupMediumFormatter() {
    Ref<NSDateFormatter> medium = make<NSDateFormatter>();
    medium->setDateStyle(NSDateFormatterMediumStyle);
    Ref<NSString> mediumFormat = medium->dateFormat();
    const bool dayFirst = mediumFormat && mediumFormat->hasPrefix(NS("d"));
    _mediumFormatter = make<NSDateFormatter>();
    _mediumFormatter->setDateFormat(dayFirst ? NS("d MMM") : NS("MMM d"));
}

// Rebuilds all nine segments from the current date, so a second call after midnight moves each day
// one place to the left. _segments stays null until the new list is complete, and _futureSections
// returns an empty list in the meantime. The medium formatter and the starting section preference
// must already be set.
void ForecastController::_setupSegments() {
    _segments = nullptr;
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    Ref<NSDate> today = beginningOfDay(NSDate::date());
    Ref<NSMutableArray> segments = NSMutableArray::array();

    Ref<ForecastOutlineNode> past = makeSection(this, NS("Past"), ForecastLocalizedString(NS("Past Due")),
                                                NSDate::distantPast(), today);
    // The reload comes before the badge style is asked for, because the style follows from the
    // actions the section holds. The days and the future keep the same order.
    past->reload();
    past->setShortDayName(ForecastLocalizedString(NS("Past")));
    past->setSegmentBadgeStyle(past->taskPreferredBadgeStyle());
    segments->addObject(makeSegment(past, ForecastSegmentNodeStyleSummary));

    Ref<NSDateFormatter> fullDate = fullDateFormatter();
    Ref<NSArray> weekdayNames = fullDate->shortWeekdaySymbols();
    // Read once, so all seven days get the same style even if the preference changes during the
    // loop.
    const bool startingSections = _eventStartSectionEnabledPreference->boolValue();
    for (NSInteger i = 0; i < static_cast<NSInteger>(DaySegmentCount); ++i) {
        Ref<NSDate> day = addingComponent(calendar, today, &NSDateComponents::setDay, i);
        Ref<NSString> dayText = fullDate->stringFromDate(day);
        Ref<NSString> title, shortName, detail;
        if (i == 0) {
            title = NSString::stringWithFormat(ForecastLocalizedString(NS("Due Today — %@")), dayText.get());
            shortName = ForecastLocalizedString(NS("Today"));
            detail = ForecastLocalizedString(NS("Today"));
        } else {
            title = NSString::stringWithFormat(ForecastLocalizedString(NS("Due %@")), dayText.get());
            // The calendar counts weekdays from 1 for Sunday, while the symbols start with Sunday
            // at index 0. Thursday 26 March 2026 has weekday 5 and takes the name at index 4.
            const NSInteger weekday = calendar->components_fromDate(NSCalendarUnitWeekday, day)->weekday();
            shortName = cast<NSString>(weekdayNames->objectAtIndex(static_cast<NSUInteger>(weekday - 1)));
            detail = dayText;
        }
        // "Day 0" to "Day 6" name the place in the row and not the date, so the same name stands
        // for another date once midnight has passed.
        Ref<ForecastOutlineNode> section =
            makeSection(this, NSString::stringWithFormat(NS("Day %u"), static_cast<unsigned>(i)), title, day,
                        beginningOfNextDay(day));
        section->setCollationIdentifier(TQMEffectiveDateDueKey);
        section->reload();
        section->setSegmentBadgeStyle(section->taskPreferredBadgeStyle());
        section->setShortDayName(shortName);
        section->setAddDetailDate(detail);
        section->setDayMonthDate(_mediumFormatter->stringFromDate(day));
        segments->addObject(
            makeSegment(section, startingSections ? ForecastSegmentNodeStyleSections : ForecastSegmentNodeStyleSummary));
    }

    // The future begins where the last day ends, without a gap. If today is 25 March 2026, adding
    // 6 days gives 31 March, and the start of the next day is 1 April.
    Ref<NSDate> futureStart =
        beginningOfNextDay(addingComponent(calendar, today, &NSDateComponents::setDay, DaySegmentCount - 1));
    // Counted from the first of the month, so the end falls on a month boundary: a start on 15
    // April 2026 gives 1 April 2027.
    Ref<NSDate> futureEnd = addingComponent(calendar, beginningOfMonth(futureStart), &NSDateComponents::setMonth, MonthsAhead);
    Ref<ForecastOutlineNode> future =
        makeSection(this, NS("Future"), ForecastLocalizedString(NS("Future")), futureStart, futureEnd);
    future->setShortDayName(ForecastLocalizedString(NS("Future")));
    future->reload();
    // The future starts seven days after today's start, so it carries a badge only when the due
    // soon interval reaches that far. With an interval of 2 days the style is none, whatever the
    // section holds.
    future->setSegmentBadgeStyle(VornSettingsController::dueSoonDaysPreferenceInterval() >= FutureSegmentDueSoonDays
                                     ? future->taskPreferredBadgeStyle()
                                     : ForecastBadgeStyleNone);
    segments->addObject(makeSegment(future, ForecastSegmentNodeStyleSections));

    if (!isViewLoaded()) {
        view();
        view()->setNeedsLayout();
    }
    // Assigned before the control is filled and the selection made, since selecting a segment
    // works on this list.
    _segments = segments.get();
    Ref<NSMutableArray> summaries = NSMutableArray::array();
    for (const id& segment : _segments->objects())
        summaries->addObject(cast<ForecastSegmentNode>(segment.get())->summary());
    _segmentedControl->setSegments(summaries);
    // On a rebuild the control is already a subview; adding it again only brings it to the front.
    view()->addSubview(_segmentedControl.get());
    _selectSegmentForSegmentDate();
}

// Works on the selected segment, which should be a day, since the title and the range come from
// its summary. A segment that already has sections is left alone, so repeated selection builds the
// starting section once; a fresh one comes only with new segments.
void ForecastController::_populateStartingSection() {
    ForecastSegmentNode* segment = _selectedSegment();
    if (!segment || segment->hasSegmentSections())
        return;
    ForecastOutlineNode* summary = segment->summary();
    Ref<NSString> dayText = fullDateFormatter()->stringFromDate(summary->startDate());
    Ref<NSString> title = NSString::stringWithFormat(
        ForecastLocalizedString(_selectedSegmentIndex == TodaySegmentIndex ? NS("Starting Today — %@") : NS("Starting %@")),
        dayText.get());
    Ref<ForecastOutlineNode> starting = makeSection(this, title, title, summary->startDate(), summary->endDate());
    starting->setCollationIdentifier(TQMEffectiveDateToStartKey);
    starting->setActionListMode(ForecastActionListModeStarting);
    starting->setShortDayName(summary->shortDayName());
    starting->setDayMonthDate(summary->dayMonthDate());
    starting->reload();
    // The summary itself is the first section, not a copy, so reloading it updates the button's
    // badge source and the list together.
    segment->setSections(NSArray::arrayWithObjects({id(summary), id(starting)}));
}

// The months start from the last segment, so the future has to stay at the end of _segments.
Ref<NSArray> ForecastController::_futureSections() {
    Ref<NSMutableArray> sections = NSMutableArray::array();
    if (!_segments || _segments->count() == 0)
        return sections;
    Ref<NSDateFormatter> monthFormatter = make<NSDateFormatter>();
    monthFormatter->setDateFormat(NS("MMMM, yyyy"));
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    Ref<NSDate> start = cast<ForecastSegmentNode>(_segments->lastObject())->summary()->startDate();
    for (NSInteger month = 0; month < FutureMonthCount; ++month) {
        // The end is the first of the following month, whatever day the section starts on. A start
        // on 15 April gives a first section from 15 April to 1 May, and each later one covers a
        // whole month.
        Ref<NSDate> end = addingComponent(calendar, beginningOfMonth(start), &NSDateComponents::setMonth, 1);
        Ref<NSString> title =
            NSString::stringWithFormat(ForecastLocalizedString(NS("Due %@")), monthFormatter->stringFromDate(start).get());
        Ref<ForecastOutlineNode> section = makeSection(this, title, title, start, end);
        section->setCollationIdentifier(ForecastOutlineNodeFutureCollationIdentifier);
        section->reload();
        sections->addObject(section);
        // Each section starts exactly where the one before it ended, so no date falls between two
        // months.
        start = end;
    }
    return sections;
}
