#pragma once
// The forecast's access to the calendar store: it asks for access, keeps the calendars the user
// hid from the forecast, fetches one day's events in the background whenever the day, the hidden
// calendars, the store or the on/off preference change, and groups the events by the hours they
// cover. Only the newest fetch is delivered: a new one cancels the one under way.
//
// "events" and "date" are observable; the forecast's event strip is bound to them.
#include "app/Forecast/EKEventStore+Extensions.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSDictionary.h"

inline constexpr NSString* ForecastEventKitCoordinatorWillStartAsynchronousEventFetch =
    NS("ForecastEventKitCoordinatorWillStartAsynchronousEventFetch");
inline constexpr NSString* ForecastEventKitCoordinatorDidCompleteAsynchronousEventFetch =
    NS("ForecastEventKitCoordinatorDidCompleteAsynchronousEventFetch");
inline constexpr NSString* ForecastEventKitCoordinatorDidHandleEventStoreChanged =
    NS("ForecastEventKitCoordinatorDidHandleEventStoreChanged");

class ForecastEventKitCoordinator : public NSObject {
    VORN_DECLARE_CLASS(ForecastEventKitCoordinator)
public:
    ForecastEventKitCoordinator();
    ~ForecastEventKitCoordinator() override;
    // Null when the platform has no calendar store.
    static Ref<ForecastEventKitCoordinator> coordinator();

    // Whether the system names calendars by their own identifiers (from version 5.0 on).
    static bool systemHasCalendarIdentifiers();
    // Once per process: hidden calendars stored under their legacy names move to their identifiers.
    static void upgradeLegacyHiddenForecastCalendars();
    // The upgrade itself, against the calendars of the store.
    static void upgradeLegacyHiddenForecastCalendarsInStore(EKEventStore* store);
    static TQPreference* hiddenForecastCalendarsPreference();
    static bool isHiddenCalendar(EKCalendar* calendar);
    static void setCalendar_hidden(EKCalendar* calendar, bool hidden);
    static Ref<NSString> typeStringForCalendar(EKCalendar* calendar);
    static Ref<NSString> legacyPersistentIdentifierForCalendar(EKCalendar* calendar);
    static Ref<NSString> persistentIdentifierForCalendar(EKCalendar* calendar);

    EKEventStore* eventStore() const { return _eventStore; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled);
    NSDate* date() const { return _date; }
    void setDate(NSDate* date);
    NSArray* events() const { return _events; }
    void setEvents(NSArray* events);
    // Hour (0 to 23, as a number) to the events that cover it.
    NSDictionary* eventsByHour() const { return _eventsByHour; }
    void setEventsByHour(NSDictionary* eventsByHour) { _eventsByHour = eventsByHour; }
    bool isPerformingAsynchronousFetch() const { return _performingAsynchronousFetch; }
    void setPerformingAsynchronousFetch(bool performing) { _performingAsynchronousFetch = performing; }
    _EventFetchRequest* currentFetchRequest() const { return _currentFetchRequest; }
    void setCurrentFetchRequest(_EventFetchRequest* request) { _currentFetchRequest = request; }

    // The hours each event covers on the day that begins at dayStart, in the calendar.
    static Ref<NSDictionary> eventsByHourForEvents_dayStart(NSArray* events, NSDate* dayStart);

    bool _isAuthorizedForEventAccess();
    Ref<NSArray> _calendars();
    Ref<NSPredicate> _eventFetchPredicateForCalendars(NSArray* calendars);
    void _fetchEvents();
    void _updateEventsByHour();
    void _eventStoreChanged(NSNotification* notification);
    void _timelineEnabledPreferenceDidChange(NSNotification* notification);
    void _hiddenCalendarsPreferenceDidChange(NSNotification* notification);

private:
    void deliverEvents(NSArray* events);
    void _clearEvents();
    void _cancelCurrentFetch();

    Ref<EKEventStore> _eventStore;
    bool _enabled = false;
    bool _performingAsynchronousFetch = false;
    Ref<_EventFetchRequest> _currentFetchRequest;
    Ref<NSArray> _events;
    Ref<NSDictionary> _eventsByHour;
    Ref<NSDate> _date;
    TQPreference* _eventTimelineEnabledPreference = nullptr;
    TQPreference* _hiddenForecastCalendarsPreference = nullptr;
};
