#pragma once
// What the forecast screen and its segment buttons ask of a list section: its actions due (or
// starting) in a half-open date range, the badge style they call for, and the texts of its button.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSPredicate.h"
#include "platform/Foundation/NSString.h"

class TQMTask;

// The badge of a segment: nothing, overdue actions, or actions due soon.
enum ForecastBadgeStyle : int32_t {
    ForecastBadgeStyleNone = 0,
    ForecastBadgeStyleOverdue = 1,
    ForecastBadgeStyleDueSoon = 2,
};

// Which date of an action places it in a section's range.
enum ForecastActionListMode : int32_t {
    ForecastActionListModeDue = 0,
    ForecastActionListModeStarting = 1,
};

class ForecastActionSection {
public:
    virtual ~ForecastActionSection() = default;

    virtual NSArray* actions() const = 0;
    virtual int32_t taskPreferredBadgeStyle() = 0;
    virtual Ref<NSPredicate> predicate() = 0;
    virtual bool isSortOrderInvalidatedByChangedValuesInTask(TQMTask* task) = 0;
    virtual int32_t actionListMode() const = 0;
    virtual void setActionListMode(int32_t mode) = 0;
    virtual NSDate* startDate() const = 0;
    virtual void setStartDate(NSDate* date) = 0;
    virtual NSDate* endDate() const = 0;
    virtual void setEndDate(NSDate* date) = 0;
    virtual NSString* shortDayName() const = 0;
    virtual void setShortDayName(NSString* name) = 0;
    virtual NSString* dayMonthDate() const = 0;
    virtual void setDayMonthDate(NSString* text) = 0;
    virtual int32_t segmentBadgeStyle() const = 0;
    virtual void setSegmentBadgeStyle(int32_t style) = 0;
};

// The section behind an object of a segment's or control's array; null for anything else.
inline ForecastActionSection* forecastActionSection(NSObject* object) { return dynamic_cast<ForecastActionSection*>(object); }
