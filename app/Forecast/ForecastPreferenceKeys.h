#pragma once
// The forecast's preferences: what a day shows, the hours of its event strip and the calendars
// hidden from it.
#include "platform/Foundation/NSString.h"

inline constexpr NSString* ForecastStartingSectionEnabledKey = NS("ForecastStartingSectionEnabled");
inline constexpr NSString* ForecastEventTimelineEnabledKey = NS("ForecastEventTimelineEnabled");
inline constexpr NSString* ForecastTimelineStartHourKey = NS("ForecastTimelineStartHour");
inline constexpr NSString* ForecastTimelineEndHourKey = NS("ForecastTimelineEndHour");
inline constexpr NSString* HiddenForecastCalendarIdentifiersKey = NS("HiddenForecastCalendarIdentifiers");
inline constexpr NSString* LegacyHiddenForecastCalendarsKey = NS("HiddenForecastCalendars");
