/*
 * Turns a calendar's dictionary into a calendar object, filling the fields once; the getters and
 * the key-value properties only read them afterwards. The identifier is the one value required,
 * and the rest is defaulted or range-checked on the way in. The colour starts as hex text and goes
 * through a helper local to this file.
 */
#include "platform/EventKit/EKCalendar.h"

#include "platform/EventKit/EventStoreKeys.h"
#include "platform/EventKit/StoreValues.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/Foundation/KeyValueCoding.h"

using namespace vorn_eventkit;

VORN_DEFINE_CLASS(EKCalendar, NSObject)
VORN_PROPERTIES(EKCalendar, VORN_READONLY_PROPERTY(calendarIdentifier, &EKCalendar::calendarIdentifier),
                VORN_READONLY_PROPERTY(title, &EKCalendar::title), VORN_READONLY_PROPERTY(type, &EKCalendar::type),
                VORN_READONLY_PROPERTY(allowsContentModifications, &EKCalendar::allowsContentModifications),
                VORN_READONLY_PROPERTY(subscribed, &EKCalendar::isSubscribed))

namespace {

Ref<CGColor> colorFromHex(NSString* text) {
    const std::string hex = text ? text->UTF8String() : std::string();
    // std::stoul throws on text without digits and accepts signs, leading spaces and "0x". Letting
    // exactly six hex digits through keeps it from throwing and the value within 0xFFFFFF.
    if (hex.size() != 7 || hex[0] != '#' || hex.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return nullptr;
    const unsigned long value = std::stoul(hex.substr(1), nullptr, 16);
    // Each byte is scaled to 0 to 1, and alpha is 1: "#FF8000" gives 255, 128 and 0, so 1, about
    // 0.502 and 0.
    const CGFloat components[] = {CGFloat((value >> 16) & 0xff) / 255, CGFloat((value >> 8) & 0xff) / 255,
                                  CGFloat(value & 0xff) / 255, 1};
    return CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), components);
}

}  // namespace

Ref<EKCalendar> EKCalendar::calendarWithStoreDictionary(NSDictionary* dictionary) {
    NSString* identifier = storeValue<NSString>(dictionary, CalendarIdentifierKey);
    if (!identifier || identifier->length() == 0)
        return nullptr;
    auto calendar = make<EKCalendar>();
    calendar->_identifier = identifier;
    NSString* title = storeValue<NSString>(dictionary, CalendarTitleKey);
    // Unlike the colour, the title is never null after reading.
    calendar->_title = title ? title : NS("");
    long long type = storeInteger(dictionary, CalendarTypeKey, EKCalendarTypeLocal);
    // The range test comes before the cast, so a number outside the known types reads as local.
    calendar->_type = type >= EKCalendarTypeLocal && type <= EKCalendarTypeBirthday ? static_cast<EKCalendarType>(type)
                                                                                    : EKCalendarTypeLocal;
    // Only the exact reminder value makes a reminder list; any other number counts as events.
    calendar->_entityType = storeInteger(dictionary, CalendarEntityTypeKey, EKEntityTypeEvent) == EKEntityTypeReminder
                                ? EKEntityTypeReminder
                                : EKEntityTypeEvent;
    calendar->_allowsContentModifications = storeBool(dictionary, CalendarAllowsContentModificationsKey, true);
    calendar->_subscribed = storeBool(dictionary, CalendarSubscribedKey, false);
    calendar->_color = colorFromHex(storeValue<NSString>(dictionary, CalendarColorKey));
    return calendar;
}

Ref<NSString> EKCalendar::description() {
    return NSString::stringWithFormat(NS("<EKCalendar %@ \"%@\" type %d>"), _identifier.get(), _title.get(),
                                      static_cast<int>(_type));
}
