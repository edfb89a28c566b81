/*
 * Turns a date into the text shown for a document, and compares two objects when either may be
 * missing. The text depends on calendar days, so the given date and the current time are both cut
 * to the start of their day before they are compared. The calendar and the formatters are made
 * once and shared by later calls.
 */
#include "file-store/DocumentStore/TQSDocumentStoreItem.h"

#include "foundation/Base/TQNull.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSDateFormatter.h"

VORN_DEFINE_CLASS(TQSDocumentStoreItem, TQObject)

bool TQSDocumentStoreObjectsEqual(NSObject* a, NSObject* b) {
    if (a == b)
        return true;
    if (isNull(a) && isNull(b))
        return true;
    return a && b && a->isEqual(b);
}

namespace {

NSCalendar* itemCalendar() {
    static NSCalendar* const calendar = immortal(NSCalendar::currentCalendar());
    return calendar;
}

NSDateFormatter* formatterWithStyles(NSDateFormatterStyle dateStyle, NSDateFormatterStyle timeStyle) {
    auto formatter = make<NSDateFormatter>();
    formatter->setDateStyle(dateStyle);
    formatter->setTimeStyle(timeStyle);
    return immortal(std::move(formatter));
}

Ref<NSDate> startOfDay(NSDate* date) {
    NSCalendar* calendar = itemCalendar();
    Ref<NSDateComponents> day = calendar->components_fromDate(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, date);
    return day ? calendar->dateFromComponents(day.get()) : nullptr;
}

}  // namespace

Ref<NSString> TQSDocumentStoreItem::displayStringForDate(NSDate* date) {
    if (!date)
        return NSString::string();
    static NSDateFormatter* const timeFormatter = formatterWithStyles(NSDateFormatterNoStyle, NSDateFormatterShortStyle);
    static NSDateFormatter* const dayFormatter = formatterWithStyles(NSDateFormatterFullStyle, NSDateFormatterNoStyle);

    Ref<NSDate> day = startOfDay(date);
    Ref<NSDate> today = startOfDay(NSDate::date().get());
    auto minusOneDay = make<NSDateComponents>();
    // A calendar day is taken off, not 24 hours, so the result is still the start of yesterday
    // when a clock change makes that day 23 or 25 hours long.
    minusOneDay->setDay(-1);
    Ref<NSDate> yesterday = today ? itemCalendar()->dateByAddingComponents_toDate_options(minusOneDay.get(), today.get(), 0) : nullptr;

    NSString* format = nullptr;
    NSString* key = nullptr;
    if (day && today && day->isEqualToDate(today.get())) {
        format = NS("Today, %@");
        key = NS("Today, %@ <day name>");
    } else if (day && yesterday && day->isEqualToDate(yesterday.get())) {
        format = NS("Yesterday, %@");
        key = NS("Yesterday, %@ <day name>");
    }
    // Older days, future days and dates whose day can't be worked out end here: if today is 15
    // March, 16 March gets its full date without a time.
    if (!format)
        return dayFormatter->stringFromDate(date);
    // The plain format is also the fallback value, so a table without this key still gives "Today,
    // %@".
    Ref<NSString> localized = NSBundle::mainBundle()->localizedStringForKey_value_table(key, format, NS("TarvelFileStore"));
    return NSString::stringWithFormat(localized.get(), timeFormatter->stringFromDate(date).get());
}
