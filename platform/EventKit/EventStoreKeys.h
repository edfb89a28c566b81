#pragma once
// The keys of the store's files. Each calendar is one property list, "<name>.calendar", in the
// store's folder: the calendar's own keys and an array of its items. Settings.plist beside the
// calendars holds what the device's owner decided (access to events and reminders, the default
// list for new reminders). Other programs write these files too, so every key is optional to
// the reader and a rewrite keeps every key it does not know.
#include "platform/Foundation/NSString.h"

namespace vorn_eventkit {

inline constexpr NSString* CalendarIdentifierKey = NS("Identifier");
inline constexpr NSString* CalendarTitleKey = NS("Title");
inline constexpr NSString* CalendarTypeKey = NS("Type");
inline constexpr NSString* CalendarEntityTypeKey = NS("EntityType");
inline constexpr NSString* CalendarAllowsContentModificationsKey = NS("AllowsContentModifications");
inline constexpr NSString* CalendarSubscribedKey = NS("Subscribed");
inline constexpr NSString* CalendarColorKey = NS("Color");
inline constexpr NSString* CalendarItemsKey = NS("Items");

inline constexpr NSString* ItemIdentifierKey = NS("Identifier");
inline constexpr NSString* ItemTitleKey = NS("Title");
inline constexpr NSString* ItemNotesKey = NS("Notes");

inline constexpr NSString* EventStartDateKey = NS("StartDate");
inline constexpr NSString* EventEndDateKey = NS("EndDate");
inline constexpr NSString* EventAllDayKey = NS("AllDay");
inline constexpr NSString* EventStatusKey = NS("Status");
inline constexpr NSString* EventTimeZoneKey = NS("TimeZone");
inline constexpr NSString* EventRecurrenceKey = NS("Recurrence");
inline constexpr NSString* RecurrenceFrequencyKey = NS("Frequency");
inline constexpr NSString* RecurrenceIntervalKey = NS("Interval");
inline constexpr NSString* RecurrenceEndDateKey = NS("EndDate");
inline constexpr NSString* RecurrenceOccurrenceCountKey = NS("OccurrenceCount");

inline constexpr NSString* ReminderCompletedKey = NS("Completed");
inline constexpr NSString* ReminderDueDateKey = NS("DueDate");
inline constexpr NSString* DueYearKey = NS("Year");
inline constexpr NSString* DueMonthKey = NS("Month");
inline constexpr NSString* DueDayKey = NS("Day");
inline constexpr NSString* DueHourKey = NS("Hour");
inline constexpr NSString* DueMinuteKey = NS("Minute");
inline constexpr NSString* ReminderAlarmsKey = NS("Alarms");
inline constexpr NSString* ReminderAttendeesKey = NS("Attendees");
inline constexpr NSString* ReminderRecurrenceRulesKey = NS("RecurrenceRules");
inline constexpr NSString* AlarmAbsoluteDateKey = NS("AbsoluteDate");
inline constexpr NSString* AlarmRelativeOffsetKey = NS("RelativeOffset");
inline constexpr NSString* AlarmProximityKey = NS("Proximity");
inline constexpr NSString* AlarmStructuredLocationKey = NS("StructuredLocation");
inline constexpr NSString* LocationTitleKey = NS("Title");
inline constexpr NSString* LocationLatitudeKey = NS("Latitude");
inline constexpr NSString* LocationLongitudeKey = NS("Longitude");

inline constexpr NSString* SettingsFileName = NS("Settings.plist");
inline constexpr NSString* CalendarFileExtension = NS("calendar");
inline constexpr NSString* EventAuthorizationKey = NS("EventAuthorizationStatus");
inline constexpr NSString* ReminderAuthorizationKey = NS("ReminderAuthorizationStatus");
// What the owner answers when asked for access for the first time (true when absent).
inline constexpr NSString* AccessRequestAnswerKey = NS("AccessRequestAnswer");
inline constexpr NSString* DefaultReminderCalendarKey = NS("DefaultCalendarForNewReminders");

}  // namespace vorn_eventkit
