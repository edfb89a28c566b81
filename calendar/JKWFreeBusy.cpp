/*
 * Turns iCalendar free-busy text into period objects. The reader delivers one property line at a
 * time; the FREEBUSY lines are split at commas, and each piece is parsed on its own, so one bad
 * piece costs only itself and not its neighbours.
 */
#include "calendar/JKWFreeBusy.h"

#include "calendar/JKWCalObject.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"

VORN_DEFINE_CLASS(JKWFreeBusy, NSObject)

Ref<JKWFreeBusy> JKWFreeBusy::initWithStart_andEnd_isTentative(NSDate* start, NSDate* end, bool tentative) {
    auto period = make<JKWFreeBusy>();
    period->_start = start;
    period->_end = end;
    period->_tentative = tentative;
    return period;
}

Ref<NSString> JKWFreeBusy::description() {
    return NSString::stringWithFormat(NS("%@%@ to %@"), _tentative ? NS("Tentative:") : NS(""), _start, _end);
}

namespace {

// Reads a start and an end parted by a slash. Null means that the slash is absent or that either
// side cannot be read.
Ref<JKWFreeBusy> periodFromText(NSString* text, bool tentative) {
    NSRange slash = text->rangeOfString(NS("/"));
    if (slash.location == NSNotFound)
        return nullptr;
    Ref<NSDate> start = JKWCalObject::zuluStringAsDate(text->substringToIndex(slash.location));
    Ref<NSString> rest = text->substringFromIndex(slash.location + 1);
    if (!start)
        return nullptr;
    Ref<NSDate> end;
    // The second half may be a length or a moment. It is tried as a duration first: with PT3H
    // after the slash, the end is three hours after the start. Otherwise it is read as a date.
    if (Ref<NSDateComponents> duration = JKWCalObject::icalDurationAsDateComponents(rest))
        end = NSCalendar::currentCalendar()->dateByAddingComponents_toDate_options(duration, start, 0);
    else
        end = JKWCalObject::zuluStringAsDate(rest);
    if (!end)
        return nullptr;
    return JKWFreeBusy::initWithStart_andEnd_isTentative(start, end, tentative);
}

}  // namespace

Ref<NSArray> JKWFreeBusy::freeBusyInfoFromICSData(NSData* data) {
    auto periods = NSMutableArray::array();
    auto reader = make<JKWCalObject>(data);
    while (reader->nextLine()) {
        NSString* key = reader->key();
        NSString* value = reader->value();
        if (!key || !value || !key->isEqualToString(NS("FREEBUSY")))
            continue;
        NSString* type = reader->valueForModifier(NS("FBTYPE"));
        // The type belongs to the line, so its comma-separated periods share it. A line without
        // FBTYPE is not tentative.
        bool tentative = type && type->isEqualToString(NS("BUSY-TENTATIVE"));
        Ref<NSArray> texts = value->componentsSeparatedByString(NS(","));
        for (NSUInteger index = 0; index < texts->count(); ++index) {
            auto* text = cast<NSString>(texts->objectAtIndex(index));
            if (Ref<JKWFreeBusy> period = periodFromText(text, tentative))
                periods->addObject(period);
            else
                NSLog(NS("Skipping unreadable free-busy period '%@'"), text);
        }
    }
    return periods;
}
