/*
 * Lays out one day as a horizontal strip of hour cells with event bars over them, a current-time
 * marker and a progress overlay. Setters and notifications discard the cells they make stale and
 * ask for layout; layoutSubviews rebuilds what is gone, sizes the hour columns, and then gives
 * each bar a lane from a grid made afresh in that pass. The bars come from the events array, while
 * the lane count and the enabled state of the hour cells come from the coordinator's events by
 * hour. Delayed sends move the marker and hold back the overlay, and a tap on an hour opens the
 * popover and selects its events.
 */
#include "app/Forecast/ForecastEventTimelineView.h"

#include <algorithm>
#include <cmath>

#include "app/Forecast/ForecastController.h"
#include "app/Forecast/ForecastEventKitCoordinator.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "model/NSDate+TQMExtensions.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"

VORN_DEFINE_CLASS(ForecastEventTimelineView, UIView)

VORN_PROPERTIES(ForecastEventTimelineView,
                VORN_PROPERTY(events, &ForecastEventTimelineView::events, &ForecastEventTimelineView::setEvents),
                VORN_PROPERTY(date, &ForecastEventTimelineView::date, &ForecastEventTimelineView::setDate))

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool hourCellTappedRegistered = registerMethod<&ForecastEventTimelineView::hourCellTapped>(
    ForecastEventTimelineView::classObject(), "hourCellTapped:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Grid columns for hours 0 to 24 inclusive, one more than a day has.
constexpr NSUInteger GridHours = 25;
// The height the lanes share; frameForEventCell divides it by the lane count and holds the result
// between the two limits below.
constexpr CGFloat LaneSpace = 32;
constexpr CGFloat MinimumBarHeight = 2;
constexpr CGFloat MaximumBarHeight = 14;
constexpr CGFloat OverlayAlpha = 0.35;
constexpr NSTimeInterval FadeDuration = 0.25;
constexpr NSTimeInterval CurrentTimeInterval = 60;
constexpr CGFloat UnselectedBarAlpha = 0.7;
constexpr CGFloat DimmedBarAlpha = 0.3;

// Scheduling and cancelling both go through this one selector, since a pending send is cancelled
// only when its target, selector and argument match.
const Selector& showOverlaySelector() {
    static const Selector selector("showProgressOverlay", &ForecastEventTimelineView::showProgressOverlay);
    return selector;
}

const Selector& currentTimeSelector() {
    static const Selector selector("currentTimeIndicatorTimerFired",
                                   &ForecastEventTimelineView::currentTimeIndicatorTimerFired);
    return selector;
}

double hoursAndMinutes(NSCalendar* calendar, NSDate* date) {
    // Seconds are dropped: 09:30:45 gives 9.5, and 09:00:45 gives 9 and so counts as a whole hour.
    Ref<NSDateComponents> parts = calendar->components_fromDate(NSCalendarUnitHour | NSCalendarUnitMinute, date);
    return static_cast<double>(parts->hour()) + static_cast<double>(parts->minute()) / 60.0;
}

bool isWholeHour(double hours) { return std::floor(hours) == hours; }

// A stored hour held to the day: a debug link can store any integer, -1 among them.
NSUInteger hourOfPreference(TQPreference* preference) {
    // Clamped while still signed. Cast first, -1 would turn into a huge unsigned number and end up
    // as 24 instead of 0.
    return static_cast<NSUInteger>(std::clamp<NSInteger>(preference->integerValue(), 0, 24));
}

}  // namespace

// Builds the fixed subviews, reads the shown hours and registers the observers. Hour cells and
// bars are left to the first layout pass.
ForecastEventTimelineView::ForecastEventTimelineView(CGRect frame) : UIView(frame) {
    const CGRect bounds = CGRectMake(0, 0, frame.size.width, frame.size.height);
    const NSUInteger flexible = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    _backgroundView = make<UIImageView>(UIImage::imageNamed(NS("ForecastTimelineBackground.png")).get());
    _backgroundView->setFrame(bounds);
    _backgroundView->setAutoresizingMask(flexible);
    addSubview(_backgroundView.get());

    _currentTimeIndicatorView = make<ForecastEventTimelineCurrentTimeIndicator>(CGRectZero);
    _currentTimeIndicatorView->setHidden(true);
    // Takes its size from the marker's sizeThatFits, which returns the fixed 11 by 72 whatever it
    // is given.
    _currentTimeIndicatorView->sizeToFit();
    addSubview(_currentTimeIndicatorView.get());

    _progressOverlayView = make<UIView>(bounds);
    _progressOverlayView->setAutoresizingMask(flexible);
    _progressOverlayView->setBackgroundColor(UIColor::colorWithWhite_alpha(0, OverlayAlpha).get());
    _progressOverlayView->setUserInteractionEnabled(false);
    _progressOverlayView->setHidden(true);
    _activityIndicatorView = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
    // The spinner is centred on whole points here, and its four flexible margins keep it centred
    // as the overlay resizes.
    const CGSize spinner = _activityIndicatorView->frame().size;
    _activityIndicatorView->setFrame(CGRectMake(std::floor((bounds.size.width - spinner.width) / 2),
                                                std::floor((bounds.size.height - spinner.height) / 2), spinner.width,
                                                spinner.height));
    _activityIndicatorView->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                                UIViewAutoresizingFlexibleTopMargin |
                                                UIViewAutoresizingFlexibleBottomMargin);
    _progressOverlayView->addSubview(_activityIndicatorView.get());
    addSubview(_progressOverlayView.get());

    _calendar = NSCalendar::currentCalendar();
    _startHourPreference = TQPreference::preferenceForKey(ForecastTimelineStartHourKey);
    _endHourPreference = TQPreference::preferenceForKey(ForecastTimelineEndHourKey);
    TQPreference::addObserver_selector_forPreference(
        this, [this](NSNotification* notice) { startHourPreferenceDidChange(notice); }, _startHourPreference);
    TQPreference::addObserver_selector_forPreference(
        this, [this](NSNotification* notice) { endHourPreferenceDidChange(notice); }, _endHourPreference);
    // Assigned directly and not through the setters, as there are no cells to discard yet.
    _startHour = hourOfPreference(_startHourPreference);
    _endHour = hourOfPreference(_endHourPreference);

    // The callbacks capture a plain pointer to this view, so each registration must be undone
    // before the view goes away; the destructor does that.
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notice) { localeDidChange(notice); }, NSCurrentLocaleDidChangeNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notice) { applicationDidBecomeActiveNotification(notice); },
        UIApplicationDidBecomeActiveNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notice) { significantTimeChangeNotification(notice); },
        UIApplicationSignificantTimeChangeNotification, nullptr);
}

ForecastEventTimelineView::~ForecastEventTimelineView() {
    TQPreference::removeObserver_forPreference(this, _startHourPreference);
    TQPreference::removeObserver_forPreference(this, _endHourPreference);
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget(this);
    releaseLayoutData();
}

// Properties.

void ForecastEventTimelineView::setEventKitCoordinator(ForecastEventKitCoordinator* coordinator) {
    if (coordinator == _eventKitCoordinator)
        return;
    // The old registrations are removed before the pointer is replaced, because removal names the
    // old coordinator. Only notices posted by the current coordinator are wanted, so that fetches
    // made by another do not drive this overlay.
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (_eventKitCoordinator) {
        center->removeObserver_name_object(this, ForecastEventKitCoordinatorWillStartAsynchronousEventFetch,
                                           _eventKitCoordinator);
        center->removeObserver_name_object(this, ForecastEventKitCoordinatorDidCompleteAsynchronousEventFetch,
                                           _eventKitCoordinator);
    }
    _eventKitCoordinator = coordinator;
    if (coordinator) {
        center->addObserver_selector_name_object(
            this, [this](NSNotification* notice) { asynchronousFetchWillStart(notice); },
            ForecastEventKitCoordinatorWillStartAsynchronousEventFetch, coordinator);
        center->addObserver_selector_name_object(
            this, [this](NSNotification* notice) { asynchronousFetchDidComplete(notice); },
            ForecastEventKitCoordinatorDidCompleteAsynchronousEventFetch, coordinator);
    }
}

void ForecastEventTimelineView::setDate(NSDate* date) {
    if (date == _date.get() || (date && _date && date->isEqual(_date)))
        return;
    // Copied, so the day cannot change behind the two bounds worked out from it. Those bounds let
    // hoursOfEvent tell which events run past either midnight. No layout is requested here; bars
    // use the new day from the next pass on.
    _date = date ? cast<NSDate>(date->copy()) : nullptr;
    _dayStart = date ? beginningOfDay(date) : nullptr;
    _nextDayStart = date ? beginningOfNextDay(date) : nullptr;
}

void ForecastEventTimelineView::setEvents(NSArray* events) {
    if (events == _events.get() || (events && _events && events->isEqual(_events)))
        return;
    _events = events ? NSArray::arrayWithArray(events) : nullptr;
    // Each bar is made for one event, so a new array means new bars; the next layout pass creates
    // them.
    invalidateEventCells();
    setNeedsLayout();
    setNeedsDisplay();
}

void ForecastEventTimelineView::setSelectedEvents_animated(NSSet* events, bool animated) {
    if (events == _selectedEvents.get() || (events && _selectedEvents && events->isEqual(_selectedEvents)))
        return;
    // Only events on this strip are kept. A null argument therefore ends up as an empty set, which
    // adjustAlphaForSelectedEventsChange treats as no selection.
    Ref<NSMutableSet> kept = NSMutableSet::set();
    Ref<NSArray> wanted = events && _events ? events->allObjects() : NSArray::array();
    for (const id& event : wanted->objects())
        if (_events->containsObject(event))
            kept->addObject(event);
    _selectedEvents = kept.get();
    // Run after the selection is stored and before the fade: bars that are still to be made appear
    // in this pass, already with the right alpha, and the fade then has something to act on.
    layoutIfNeeded();
    adjustAlphaForSelectedEventsChange(animated);
}

void ForecastEventTimelineView::setShowsCurrentTimeIndicator(bool shows) {
    if (shows == _showsCurrentTimeIndicator)
        return;
    _showsCurrentTimeIndicator = shows;
    // While the overlay is scheduled or fading in, no layout is requested here:
    // asynchronousFetchDidComplete asks for one at the end of the fetch, and the marker appears or
    // disappears then.
    if (!_progressInfo.showingProgressOverlay && !_progressInfo.showProgressOverlayScheduled)
        setNeedsLayout();
    if (shows)
        restartCurrentTimeIndicatorTimer();
    else
        cancelCurrentTimeIndicatorTimer();
}

void ForecastEventTimelineView::setStartHour(NSUInteger hour) {
    hour = std::min<NSUInteger>(hour, 24);
    if (hour == _startHour)
        return;
    _startHour = hour;
    // The cells have to go even if their number stays the same, because layoutSubviews compares
    // only the count. Going from 8–20 to 9–21 leaves 12 cells, and the old ones would keep showing
    // 8 to 19.
    invalidateHourCells();
    setNeedsLayout();
    setNeedsDisplay();
}

void ForecastEventTimelineView::setEndHour(NSUInteger hour) {
    hour = std::min<NSUInteger>(hour, 24);
    if (hour == _endHour)
        return;
    _endHour = hour;
    invalidateHourCells();
    setNeedsLayout();
    setNeedsDisplay();
}

// The test comes before the subtraction, which is unsigned and would wrap to a huge count if the
// end lay before the start.
NSUInteger ForecastEventTimelineView::numberOfHourCells() const { return _endHour < _startHour ? 0 : _endHour - _startHour; }

void ForecastEventTimelineView::startHourPreferenceDidChange(NSNotification*) {
    setStartHour(hourOfPreference(_startHourPreference));
}

void ForecastEventTimelineView::endHourPreferenceDidChange(NSNotification*) {
    setEndHour(hourOfPreference(_endHourPreference));
}

void ForecastEventTimelineView::localeDidChange(NSNotification* notification) {
    // The shared formatters are cleared before new cells are made, so that the labels of those
    // cells use the new locale.
    ForecastEventTimelineHourCell::localeDidChange(notification);
    invalidateHourCells();
    setNeedsLayout();
}

void ForecastEventTimelineView::invalidateHourCells() {
    if (_hourCells)
        for (const id& cell : _hourCells->objects())
            cast<UIView>(cell.get())->removeFromSuperview();
    _hourCells = nullptr;
    // The selected cell was one of those just removed, so it must not be remembered.
    _selectedHourCell = nullptr;
}

void ForecastEventTimelineView::invalidateEventCells() {
    if (_eventCells)
        for (const id& cell : _eventCells->objects())
            cast<UIView>(cell.get())->removeFromSuperview();
    _eventCells = nullptr;
}

// Layout.

void ForecastEventTimelineView::layoutSubviews() {
    const CGRect bounds = this->bounds();
    const NSUInteger count = numberOfHourCells();
    if (!_hourCells || _hourCells->count() != count) {
        invalidateHourCells();
        Ref<NSMutableArray> cells = NSMutableArray::array();
        for (NSUInteger i = 0; i < count; ++i) {
            Ref<ForecastEventTimelineHourCell> cell = make<ForecastEventTimelineHourCell>(CGRectZero);
            cell->setHour(_startHour + i);
            cell->setShowsAMPMDesignation(i == 0 || cell->hour() == 12);
            cell->setDrawsLeftBorder(i != 0);
            cell->setDrawsRightBorder(i + 1 != count);
            // The action is looked up by name, so this string has to match the one given to the
            // load-time registration at the top.
            cell->addTarget_action_forControlEvents(this, "hourCellTapped:", UIControlEventTouchUpInside);
            addSubview(cell.get());
            cells->addObject(cell);
        }
        _hourCells = cells.get();
    }
    if (count > 0) {
        // Columns get whole-point widths, and the points left over go to the two end cells, the
        // odd one to the first. With 320 points and 12 hours a column is 26, 8 are left, and each
        // end gains 4; with 768 and 13 a column is 59 and the single spare point goes to the
        // first.
        _cellWidth = std::floor(bounds.size.width / static_cast<CGFloat>(count));
        const CGFloat rest = bounds.size.width - static_cast<CGFloat>(count) * _cellWidth;
        _firstCellExtraWidth = std::ceil(rest / 2);
        _lastCellExtraWidth = std::floor(rest / 2);
    } else {
        _cellWidth = _firstCellExtraWidth = _lastCellExtraWidth = 0;
    }
    CGFloat x = bounds.origin.x;
    for (NSUInteger i = 0; i < count; ++i) {
        auto* cell = cast<ForecastEventTimelineHourCell>(_hourCells->objectAtIndex(i));
        CGFloat width = _cellWidth;
        // With only one cell both conditions hold, and it takes all the spare width.
        if (i == 0)
            width += _firstCellExtraWidth;
        if (i + 1 == count)
            width += _lastCellExtraWidth;
        cell->setFrame(CGRectMake(x, bounds.origin.y, width, bounds.size.height));
        NSArray* events = eventsForCell(cell);
        // An hour without events cannot be tapped. This is worked out again in each pass, because
        // the coordinator's data may have changed while the cells stayed.
        cell->setEnabled(events && events->count() > 0);
        x += width;
    }

    if (!_eventCells) {
        Ref<NSMutableArray> cells = NSMutableArray::array();
        if (_events)
            for (const id& event : _events->objects()) {
                Ref<ForecastEventTimelineEventCell> cell = make<ForecastEventTimelineEventCell>(cast<EKEvent>(event.get()));
                addSubview(cell.get());
                cells->addObject(cell);
            }
        _eventCells = cells.get();
        // New bars take the alpha of the current selection at once, without a fade.
        adjustAlphaForSelectedEventsChange(false);
    }
    // The grid starts empty in each pass because frameForEventCell marks hours as used. With the
    // old marks kept, every bar would find its own former lane taken.
    releaseLayoutData();
    createLayoutData();
    for (const id& object : _eventCells->objects()) {
        auto* cell = cast<ForecastEventTimelineEventCell>(object.get());
        const CGRect frame = frameForEventCell(cell);
        cell->setFrame(frame);
        // An empty frame means the event lies outside the shown hours. The bar is only hidden, so
        // it can return when the hours change.
        cell->setHidden(CGRectIsEmpty(frame));
    }

    layoutCurrentTimeIndicator();
    // The background at the back; in front, the events, the current time and the progress
    // overlay. Moving a subview lays the strip out again: a stack already in order is left
    // alone, or the strip would lay out (and the window be drawn) on every frame.
    std::vector<UIView*> front;
    for (const id& cell : _eventCells->objects())
        front.push_back(cast<UIView>(cell.get()));
    // Hidden while not wanted, it keeps its place for when the current time shows.
    front.push_back(_currentTimeIndicatorView.get());
    front.push_back(_progressOverlayView.get());
    if (isStacked(front))
        return;
    sendSubviewToBack(_backgroundView.get());
    for (UIView* view : front)
        bringSubviewToFront(view);
}

// True when the background is the first subview and the last ones are exactly the given views in
// the given order. The hour cells lie between and are not checked, which is why the count may be
// larger than the list plus one.
bool ForecastEventTimelineView::isStacked(const std::vector<UIView*>& front) {
    Ref<NSArray> views = subviews();
    if (views->count() < front.size() + 1 || views->firstObject() != _backgroundView.get())
        return false;
    const NSUInteger first = views->count() - front.size();
    for (size_t i = 0; i < front.size(); ++i)
        if (views->objectAtIndex(first + i) != front[i])
            return false;
    return true;
}

// Looks up the cell's hour in the coordinator's dictionary, keyed by hour number. Null means no
// coordinator, no data or no entry for that hour, and callers treat it like an empty array.
NSArray* ForecastEventTimelineView::eventsForCell(ForecastEventTimelineHourCell* cell) {
    NSDictionary* byHour = _eventKitCoordinator ? _eventKitCoordinator->eventsByHour() : nullptr;
    if (!byHour || !cell)
        return nullptr;
    return cast<NSArray>(byHour->objectForKey(NSNumber::numberWithUnsignedInteger(cell->hour())));
}

// The lane count is the largest number of events in any one shown hour. With two events at 9 and
// three at 14 it is 3, and the grid gets 25 * 3 = 75 free entries.
void ForecastEventTimelineView::createLayoutData() {
    NSUInteger lanes = 0;
    if (NSDictionary* byHour = _eventKitCoordinator ? _eventKitCoordinator->eventsByHour() : nullptr)
        for (NSUInteger hour = _startHour; hour < _endHour; ++hour)
            if (NSArray* events = cast<NSArray>(byHour->objectForKey(NSNumber::numberWithUnsignedInteger(hour))))
                lanes = std::max(lanes, events->count());
    _numberOfEventsPerHour = lanes;
    _layoutData.assign(GridHours * lanes, 0);
}

void ForecastEventTimelineView::releaseLayoutData() {
    _layoutData.clear();
    _numberOfEventsPerHour = 0;
}

Ref<NSString> ForecastEventTimelineView::debugPrintLayoutData() {
    const std::string rule(GridHours, '=');
    std::string text = "Layout grid:\n" + rule + "\n";
    for (NSUInteger lane = 0; lane < _numberOfEventsPerHour; ++lane) {
        // Entries are stored hour by hour, at hour * lanes + lane: with 3 lanes, hour 9 in lane 2
        // is entry 29. Looping over the lanes outside prints one text row per lane.
        for (NSUInteger hour = 0; hour < GridHours; ++hour)
            text += _layoutData[hour * _numberOfEventsPerHour + lane] ? '*' : ' ';
        text += "\n";
    }
    text += rule + "\n";
    fputs(text.c_str(), stderr);
    return NSString::stringWithUTF8String(text);
}

// Returns the first lane that is free in every hour the span touches and, if mark is set, claims
// it there. Bars placed earlier therefore get the upper lanes. The start must not be negative,
// since hours become unsigned indexes.
NSUInteger ForecastEventTimelineView::availableLayoutRowForEventWithStartHour_endHour_markCellsUsed(double start,
                                                                                                 double end, bool mark) {
    const NSUInteger lanes = _numberOfEventsPerHour;
    if (lanes == 0)
        return 0;
    // The whole hours the bar covers: its first hour always, later ones while they begin before
    // its end.
    std::vector<NSUInteger> hours;
    // A span from 9.5 to 10.25 takes hours 9 and 10. One from 9 to 10 takes only 9, as hour 10
    // does not begin before the end. One from 9 to 9 still takes 9 through the first condition.
    for (double k = std::floor(start); k <= end && k < static_cast<double>(GridHours); k += 1)
        if (k == start || k < end)
            hours.push_back(static_cast<NSUInteger>(k));
    if (hours.empty())
        hours.push_back(static_cast<NSUInteger>(std::clamp(std::floor(start), 0.0, static_cast<double>(GridHours - 1))));
    for (NSUInteger lane = 0; lane < lanes; ++lane) {
        const bool clear = std::all_of(hours.begin(), hours.end(),
                                       [&](NSUInteger hour) { return !_layoutData[hour * lanes + lane]; });
        if (!clear)
            continue;
        if (mark)
            for (NSUInteger hour : hours)
                _layoutData[hour * lanes + lane] = 1;
        return lane;
    }
    // One past the last lane means that none was free. Nothing is marked, and the caller places
    // the bar in the row below the others.
    return lanes;
}

// Turns an event's dates into hours of the shown day. The values -1 and 25 stand for a start
// before the day and an end after it, so such a bar has no edge at midnight. Without a date both
// bounds are null, and only the time of day counts.
void ForecastEventTimelineView::hoursOfEvent(EKEvent* event, double* start, double* end) {
    const bool beganBefore = _dayStart && event->startDate()->compare(_dayStart) == NSOrderedAscending;
    const bool endsAfter = _nextDayStart && event->endDate()->compare(_nextDayStart) == NSOrderedDescending;
    // All-day events ignore their clock times and fill the day from 0 to 24, or further on a side
    // where they run into another day.
    if (event->isAllDay()) {
        *start = beganBefore ? -1 : 0;
        *end = endsAfter ? 25 : 24;
        return;
    }
    if (beganBefore)
        *start = -1;
    else if (_dayStart && event->startDate()->isEqual(_dayStart))
        *start = 0;
    else
        *start = hoursAndMinutes(_calendar, event->startDate());
    if (endsAfter)
        *end = 25;
    else if (_nextDayStart && event->endDate()->isEqual(_nextDayStart))
        *end = 24;
    else
        *end = hoursAndMinutes(_calendar, event->endDate());
    // An end before the start covers the start's hour alone.
    if (*end < *start)
        *end = *start;
}

// Works out a bar's frame and claims its lane in the grid as it does so. It must run once per bar
// after createLayoutData; a second call for the same bar would find the first lane taken.
CGRect ForecastEventTimelineView::frameForEventCell(ForecastEventTimelineEventCell* cell) {
    // An empty span, whichever way round, shows no hours and so no bars.
    if (_endHour <= _startHour || !cell || !cell->event())
        return CGRectZero;
    double s = 0;
    double e = 0;
    hoursOfEvent(cell->event(), &s, &e);
    const double shownStart = static_cast<double>(_startHour);
    const double shownEnd = static_cast<double>(_endHour);
    // Returns before a lane is claimed, so hidden events take no room from visible ones.
    if (e <= shownStart || s >= shownEnd)
        return CGRectZero;
    // Lanes exist only when some event lies in the shown hours; a visible bar has one.
    const NSUInteger lanes = std::max<NSUInteger>(_numberOfEventsPerHour, 1);
    // One lane would get all 32 points and is held to 14, four lanes get 8 each, and twenty would
    // get 1 and are raised to 2.
    const CGFloat barHeight = std::clamp(std::floor(LaneSpace / static_cast<CGFloat>(lanes)), MinimumBarHeight, MaximumBarHeight);
    const NSUInteger lane =
        availableLayoutRowForEventWithStartHour_endHour_markCellsUsed(std::max(s, 0.0), std::min(e, 24.0), true);
    const CGFloat cw = _cellWidth;
    // For 9 to 10 on a strip starting at 8, with columns of 26 and 4 extra points on the first, x
    // is 4 + 26 = 30 and the width 27. The whole-hour trims below make that 31 and 24, so the bar
    // covers 31 to 55 inside a cell covering 30 to 56.
    CGFloat x = bounds().origin.x + _firstCellExtraWidth + static_cast<CGFloat>(s - shownStart) * cw;
    CGFloat width = std::ceil(static_cast<CGFloat>(e - s) * cw) + 1;
    if (s <= shownStart) {
        // The first cell is wider than the others. A bar starting at or before the first shown
        // hour also covers those extra points.
        x -= _firstCellExtraWidth;
        width += _firstCellExtraWidth;
    }
    if (e >= shownEnd)
        width += _lastCellExtraWidth;
    // A bar that meets an hour line stops short of it, which leaves a gap between events that
    // follow one another.
    if (isWholeHour(s)) {
        x += 1;
        width -= 1;
    }
    if (isWholeHour(e))
        width -= 2;
    // Very short events need this floor: from 9 to 9 the width is 1, and the trims take it to -2.
    // It also gives the rounded ends the width they need.
    width = std::max(width, barHeight);
    const CGFloat y = static_cast<CGFloat>(lane) * (barHeight + 1) + BarTop;
    return CGRectIntegral(CGRectMake(std::floor(x), std::floor(y), width, barHeight));
}

void ForecastEventTimelineView::adjustAlphaForSelectedEventsChange(bool animated) {
    if (!_eventCells)
        return;
    // The closure holds its own references to the cells and the selection, so it does not depend
    // on the members, which may be replaced.
    Ref<NSArray> cells = _eventCells;
    Ref<NSSet> selected = _selectedEvents;
    auto apply = [cells, selected] {
        const bool any = selected && selected->count() > 0;
        for (const id& object : cells->objects()) {
            auto* cell = cast<ForecastEventTimelineEventCell>(object.get());
            // Three levels: 0.7 for all bars when nothing is selected, otherwise 1 for selected
            // bars and 0.3 for the rest.
            cell->setAlpha(!any ? UnselectedBarAlpha : selected->containsObject(cell->event()) ? 1.0 : DimmedBarAlpha);
        }
    };
    if (animated)
        UIView::animateWithDuration_delay_options_animations_completion(
            FadeDuration, 0, UIViewAnimationOptionBeginFromCurrentState, apply, nullptr);
    else
        apply();
}

// The current-time marker.

void ForecastEventTimelineView::layoutCurrentTimeIndicator() {
    if (!_showsCurrentTimeIndicator) {
        _currentTimeIndicatorView->setHidden(true);
        return;
    }
    _currentTimeIndicatorView->setHidden(false);
    const CGSize size = ForecastEventTimelineCurrentTimeIndicator::Size;
    const double now = hoursAndMinutes(_calendar, NSDate::date());
    // Half the marker's width is taken off so that its line falls on the time. At 9:30 on a strip
    // from 8, with columns of 26 and 4 extra points, this is floor(39 + 4 - 5.5) = 37, and the
    // line, 5.5 points in, lands at 42.5.
    const CGFloat x = std::floor(static_cast<CGFloat>(now - static_cast<double>(_startHour)) * _cellWidth +
                                 _firstCellExtraWidth - size.width / 2);
    _currentTimeIndicatorView->setFrame(CGRectMake(x, bounds().size.height - size.height, size.width, size.height));
}

void ForecastEventTimelineView::restartCurrentTimeIndicatorTimer() {
    // The pending send may hold the last reference to this strip.
    Ref<ForecastEventTimelineView> kept = this;
    // Cancelling first keeps a single send pending, however often this is called; otherwise each
    // call would start another chain of ticks.
    cancelCurrentTimeIndicatorTimer();
    performSelector_withObject_afterDelay(this, currentTimeSelector(), nullptr, CurrentTimeInterval);
}

void ForecastEventTimelineView::cancelCurrentTimeIndicatorTimer() {
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(this, currentTimeSelector(),
                                                                                         nullptr);
}

void ForecastEventTimelineView::currentTimeIndicatorTimerFired() {
    layoutCurrentTimeIndicator();
    // Each send fires once, so the chain goes on only by scheduling the next, and it ends when the
    // marker is switched off.
    if (_showsCurrentTimeIndicator)
        restartCurrentTimeIndicatorTimer();
}

// Delayed sends do not run while the app is suspended, so the marker is placed afresh on return
// without waiting for the next tick.
void ForecastEventTimelineView::applicationDidBecomeActiveNotification(NSNotification*) { layoutCurrentTimeIndicator(); }
void ForecastEventTimelineView::significantTimeChangeNotification(NSNotification*) { layoutCurrentTimeIndicator(); }

void ForecastEventTimelineView::willMoveToWindow(UIWindow* window) {
    // The ticks run only while the strip is in a window. Stopping them on removal also drops the
    // pending send, which may hold a reference to the strip.
    if (window && _showsCurrentTimeIndicator)
        restartCurrentTimeIndicatorTimer();
    else if (!window)
        cancelCurrentTimeIndicatorTimer();
}

// Hours and the events popover.

Ref<NSArray> ForecastEventTimelineView::passthroughViewsForTappedHourCell(ForecastEventTimelineHourCell* tapped) {
    Ref<NSMutableArray> views = NSMutableArray::array();
    if (_hourCells)
        for (const id& cell : _hourCells->objects())
            if (cell.get() != tapped)
                views->addObject(cell);
    return views;
}

void ForecastEventTimelineView::hourCellTapped(NSObject* sender) {
    auto* cell = cast<ForecastEventTimelineHourCell>(sender);
    if (!cell)
        return;
    NSArray* events = eventsForCell(cell);
    if (events && events->count() > 0) {
        if (_forecastController)
            _forecastController->showPopoverForEvents_fromView_passthroughViews(events, cell,
                                                                                 passthroughViewsForTappedHourCell(cell));
        setSelectedEvents_animated(NSSet::setWithArray(events), true);
        // Moving from one hour to another with the popover open does not pass through
        // willDismissEventListPopover here, so the previous cell is deselected at this point.
        if (_selectedHourCell && _selectedHourCell != cell)
            _selectedHourCell->setSelected(false);
        _selectedHourCell = cell;
    }
    cell->setSelected(true);
}

void ForecastEventTimelineView::willDismissEventListPopover() {
    // A null selection brings all bars back to their common alpha, with a fade.
    setSelectedEvents_animated(nullptr, true);
    _selectedHourCell = nullptr;
    if (_hourCells)
        for (const id& cell : _hourCells->objects())
            cast<ForecastEventTimelineHourCell>(cell.get())->setSelected(false);
}

// The progress overlay.

void ForecastEventTimelineView::asynchronousFetchWillStart(NSNotification*) { scheduleShowProgressOverlay(); }

void ForecastEventTimelineView::scheduleShowProgressOverlay() {
    Ref<ForecastEventTimelineView> kept = this;
    // A second fetch starting during the wait replaces the pending send, and the delay counts from
    // the latest start.
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(this, showOverlaySelector(),
                                                                                         nullptr);
    performSelector_withObject_afterDelay(this, showOverlaySelector(), nullptr, ProgressOverlayDelay);
    _progressInfo.showProgressOverlayScheduled = true;
    // Hours stop taking taps as soon as the fetch begins, before the overlay is visible.
    setHourCellUserInteractionEnabled(false);
}

void ForecastEventTimelineView::cancelScheduledShowProgressOverlay() {
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(this, showOverlaySelector(),
                                                                                         nullptr);
    // The fetch ended within the delay, so the overlay never appears and the hours only need to be
    // made tappable again.
    _progressInfo.showProgressOverlayScheduled = false;
    setHourCellUserInteractionEnabled(true);
}

void ForecastEventTimelineView::setHourCellUserInteractionEnabled(bool enabled) {
    if (_hourCells)
        for (const id& cell : _hourCells->objects())
            cast<UIView>(cell.get())->setUserInteractionEnabled(enabled);
}

void ForecastEventTimelineView::showProgressOverlay() {
    _progressInfo.showProgressOverlayScheduled = false;
    // True only during the fade-in. Once that is over, the overlay not being hidden is what marks
    // it as shown.
    _progressInfo.showingProgressOverlay = true;
    setHourCellUserInteractionEnabled(false);
    _progressOverlayView->setAlpha(0);
    _progressOverlayView->setHidden(false);
    _activityIndicatorView->startAnimating();
    // The closures hold a reference, so the strip stays alive until the animation has finished
    // with it.
    Ref<ForecastEventTimelineView> strip = this;
    UIView::animateWithDuration_delay_options_animations_completion(
        FadeDuration, 0, UIViewAnimationOptionBeginFromCurrentState, [strip] { strip->_progressOverlayView->setAlpha(1); },
        [strip](bool) {
            strip->_progressInfo.showingProgressOverlay = false;
            // The fetch ended during the fade-in. Hiding was put off until now so that the two
            // fades do not run against each other.
            if (strip->_progressInfo.shouldHideProgressOverlayWhenShowAnimationCompletes) {
                strip->_progressInfo.shouldHideProgressOverlayWhenShowAnimationCompletes = false;
                strip->hideProgressOverlay();
            }
        });
}

void ForecastEventTimelineView::hideProgressOverlay() {
    _progressInfo.hidingProgressOverlay = true;
    Ref<ForecastEventTimelineView> strip = this;
    UIView::animateWithDuration_delay_options_animations_completion(
        FadeDuration, 0, UIViewAnimationOptionBeginFromCurrentState, [strip] { strip->_progressOverlayView->setAlpha(0); },
        [strip](bool) {
            // Hidden only after the fade-out, when the hours also become tappable again.
            strip->_progressOverlayView->setHidden(true);
            strip->_activityIndicatorView->stopAnimating();
            strip->setHourCellUserInteractionEnabled(true);
            strip->_progressInfo.hidingProgressOverlay = false;
        });
}

void ForecastEventTimelineView::asynchronousFetchDidComplete(NSNotification*) {
    // Ends the overlay according to how far it got: still waiting, it is cancelled; fading in, it
    // is told to hide when done; fully shown, it fades out now.
    if (_progressInfo.showProgressOverlayScheduled)
        cancelScheduledShowProgressOverlay();
    else if (_progressInfo.showingProgressOverlay)
        _progressInfo.shouldHideProgressOverlayWhenShowAnimationCompletes = true;
    else if (!_progressOverlayView->isHidden())
        hideProgressOverlay();
    // The fetch may have changed the events by hour, on which the enabled cells and the lane count
    // depend.
    setNeedsLayout();
}
