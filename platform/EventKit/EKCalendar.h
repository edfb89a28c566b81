#pragma once
// One calendar of the store: a list of events or a list of reminders. A calendar is a snapshot
// of its file when the store read it; the store hands out new calendars after a change.
#include "platform/CoreGraphics/CGColor.h"
#include "platform/EventKit/EKTypes.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSString.h"

class EKCalendar : public NSObject {
    VORN_DECLARE_CLASS(EKCalendar)
public:
    EKCalendar() = default;
    // Null when the dictionary has no identifier; every other key falls back to its default
    // (a local, modifiable, unsubscribed calendar of events).
    [[nodiscard]] static Ref<EKCalendar> calendarWithStoreDictionary(NSDictionary* dictionary);

    NSString* calendarIdentifier() const { return _identifier.get(); }
    NSString* title() const { return _title.get(); }
    EKCalendarType type() const { return _type; }
    EKEntityType entityType() const { return _entityType; }
    bool allowsContentModifications() const { return _allowsContentModifications; }
    bool isSubscribed() const { return _subscribed; }
    // The colour the calendar is shown in ("#RRGGBB" in its file); null without one.
    CGColorRef CGColor() const { return _color.get(); }

    Ref<NSString> description() override;

private:
    Ref<NSString> _identifier;
    Ref<NSString> _title;
    EKCalendarType _type = EKCalendarTypeLocal;
    EKEntityType _entityType = EKEntityTypeEvent;
    bool _allowsContentModifications = true;
    bool _subscribed = false;
    Ref<::CGColor> _color;
};
