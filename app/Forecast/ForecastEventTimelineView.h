#pragma once
// The strip along the bottom of the forecast: a row of hour cells for the hours the user chose,
// the day's events drawn over them as bars in their calendars' colours, packed into lanes so
// that overlapping events do not cover each other, a marker at the current time on today's
// strip, and a dimming overlay while a slow fetch runs. Tapping an hour with events asks the
// forecast to list them in a popover.
#include <vector>

#include "app/Forecast/ForecastEventTimelineCells.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UIImageView.h"

class ForecastController;
class ForecastEventKitCoordinator;

class ForecastEventTimelineView : public UIView {
    VORN_DECLARE_CLASS(ForecastEventTimelineView)
public:
    static constexpr CGFloat BarTop = 19;
    // A fetch shorter than this shows no overlay.
    static constexpr NSTimeInterval ProgressOverlayDelay = 0.25;

    ForecastEventTimelineView() : ForecastEventTimelineView(CGRectZero) {}
    explicit ForecastEventTimelineView(CGRect frame);
    ~ForecastEventTimelineView() override;

    ForecastController* forecastController() const { return _forecastController; }
    void setForecastController(ForecastController* controller) { _forecastController = controller; }
    ForecastEventKitCoordinator* eventKitCoordinator() const { return _eventKitCoordinator; }
    void setEventKitCoordinator(ForecastEventKitCoordinator* coordinator);
    NSDate* date() const { return _date; }
    void setDate(NSDate* date);
    NSArray* events() const { return _events; }
    void setEvents(NSArray* events);
    NSSet* selectedEvents() const { return _selectedEvents; }
    void setSelectedEvents(NSSet* events) { setSelectedEvents_animated(events, false); }
    void setSelectedEvents_animated(NSSet* events, bool animated);
    bool showsCurrentTimeIndicator() const { return _showsCurrentTimeIndicator; }
    void setShowsCurrentTimeIndicator(bool shows);
    NSUInteger startHour() const { return _startHour; }
    // Hours past 24 are held to 24.
    void setStartHour(NSUInteger hour);
    NSUInteger endHour() const { return _endHour; }
    void setEndHour(NSUInteger hour);
    ForecastEventTimelineHourCell* selectedHourCell() const { return _selectedHourCell; }
    void setSelectedHourCell(ForecastEventTimelineHourCell* cell) { _selectedHourCell = cell; }
    // endHour - startHour, or 0 when the end is before the start.
    NSUInteger numberOfHourCells() const;
    // The lane count: the most events in one shown hour.
    NSUInteger numberOfEventsPerHour() const { return _numberOfEventsPerHour; }
    NSArray* hourCells() const { return _hourCells; }
    NSArray* eventCells() const { return _eventCells; }
    CGFloat cellWidth() const { return _cellWidth; }
    CGFloat firstCellExtraWidth() const { return _firstCellExtraWidth; }
    CGFloat lastCellExtraWidth() const { return _lastCellExtraWidth; }
    ForecastEventTimelineCurrentTimeIndicator* currentTimeIndicatorView() const { return _currentTimeIndicatorView; }
    UIView* progressOverlayView() const { return _progressOverlayView; }
    bool isProgressOverlayScheduled() const { return _progressInfo.showProgressOverlayScheduled; }

    // Told by the forecast before its events popover goes away.
    void willDismissEventListPopover();

    void layoutSubviews() override;
    void willMoveToWindow(UIWindow* window) override;
    void invalidateHourCells();
    void invalidateEventCells();
    void layoutCurrentTimeIndicator();
    void restartCurrentTimeIndicatorTimer();
    void cancelCurrentTimeIndicatorTimer();
    void currentTimeIndicatorTimerFired();
    void applicationDidBecomeActiveNotification(NSNotification* notification);
    void significantTimeChangeNotification(NSNotification* notification);
    CGRect frameForEventCell(ForecastEventTimelineEventCell* cell);
    void adjustAlphaForSelectedEventsChange(bool animated);
    void createLayoutData();
    void releaseLayoutData();
    Ref<NSString> debugPrintLayoutData();
    NSUInteger availableLayoutRowForEventWithStartHour_endHour_markCellsUsed(double startHour, double endHour, bool mark);
    void startHourPreferenceDidChange(NSNotification* notification);
    void endHourPreferenceDidChange(NSNotification* notification);
    void hourCellTapped(NSObject* sender);
    NSArray* eventsForCell(ForecastEventTimelineHourCell* cell);
    Ref<NSArray> passthroughViewsForTappedHourCell(ForecastEventTimelineHourCell* cell);
    void localeDidChange(NSNotification* notification);
    void asynchronousFetchWillStart(NSNotification* notification);
    void asynchronousFetchDidComplete(NSNotification* notification);
    void scheduleShowProgressOverlay();
    void cancelScheduledShowProgressOverlay();
    void setHourCellUserInteractionEnabled(bool enabled);
    void showProgressOverlay();
    void hideProgressOverlay();

    // Where an event lies on the strip's day, in hours: -1 when it began before the day, 25
    // when it ends after it.
    void hoursOfEvent(EKEvent* event, double* start, double* end);

private:
    // Whether the background is the backmost subview and the views given the frontmost, in order.
    bool isStacked(const std::vector<UIView*>& front);
    ForecastController* _forecastController = nullptr;
    ForecastEventKitCoordinator* _eventKitCoordinator = nullptr;
    Ref<UIImageView> _backgroundView;
    bool _showsCurrentTimeIndicator = false;
    Ref<ForecastEventTimelineCurrentTimeIndicator> _currentTimeIndicatorView;
    Ref<UIView> _progressOverlayView;
    Ref<UIActivityIndicatorView> _activityIndicatorView;
    Ref<NSCalendar> _calendar;
    Ref<NSDate> _date;
    Ref<NSDate> _dayStart;
    Ref<NSDate> _nextDayStart;
    Ref<NSArray> _events;
    Ref<NSSet> _selectedEvents;
    Ref<NSArray> _hourCells;
    Ref<NSArray> _eventCells;
    ForecastEventTimelineHourCell* _selectedHourCell = nullptr;
    NSUInteger _startHour = 0;
    NSUInteger _endHour = 0;
    CGFloat _cellWidth = 0;
    CGFloat _firstCellExtraWidth = 0;
    CGFloat _lastCellExtraWidth = 0;
    NSUInteger _numberOfEventsPerHour = 0;
    // 25 hour rows of _numberOfEventsPerHour lane flags.
    std::vector<uint8_t> _layoutData;
    TQPreference* _startHourPreference = nullptr;
    TQPreference* _endHourPreference = nullptr;
    struct {
        bool showProgressOverlayScheduled = false;
        bool showingProgressOverlay = false;
        bool hidingProgressOverlay = false;
        bool shouldHideProgressOverlayWhenShowAnimationCompletes = false;
    } _progressInfo;
};
