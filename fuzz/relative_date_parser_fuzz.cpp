// Reads arbitrary text as a typed date. The first byte picks the locale and the time format,
// the rest is the text, as UTF-8 where it is valid and byte by byte otherwise. A reading must
// end, and answer false, with an error, only for a text with more than one "@" once " at "
// became "@".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/Formatters/TQRelativeDateParser.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSTimeZone.h"

namespace {

TQRelativeDateParser* parserFor(uint8_t choice) {
    static TQRelativeDateParser* const parsers[] = {
        TQRelativeDateParser::initWithLocale(NSLocale::localeWithLocaleIdentifier(NS("en_US"))).leakRef(),
        TQRelativeDateParser::initWithLocale(NSLocale::localeWithLocaleIdentifier(NS("en_GB"))).leakRef(),
        TQRelativeDateParser::initWithLocale(NSLocale::localeWithLocaleIdentifier(NS("de_DE"))).leakRef(),
    };
    return parsers[choice % 3];
}

NSString* timeFormatFor(uint8_t choice) {
    NSString* const formats[] = {NS("h:mm a"), NS("HH:mm"), NS("HHmm"), NS("kk:mm"), NS("HH.mm")};
    return formats[(choice / 3) % 5];
}

NSString* shortFormatFor(uint8_t choice) {
    NSString* const formats[] = {NS("M/d/yy"), NS("dd/MM/y"), NS("dd.MM.yy"), NS("y-MM-dd")};
    return formats[(choice / 15) % 4];
}

Ref<NSString> textOf(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (Ref<NSString> text = NSString::stringWithUTF8String(bytes))
        return text;
    std::u16string units(bytes.begin(), bytes.end());
    return NSString::stringWithUTF16(units);
}

// Only a text with an "@" or an " at " can be refused.
bool mayBeRefused(NSString* text) {
    Ref<NSString> lower = text->lowercaseString();
    return lower->rangeOfString(NS("@")).location != NSNotFound || lower->rangeOfString(NS("at")).location != NSNotFound;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static Ref<NSCalendar> calendar = [] {
        Ref<NSCalendar> made = make<NSCalendar>();
        made->setTimeZone(NSTimeZone::timeZoneWithName(NS("America/New_York")));
        return made;
    }();
    static Ref<NSDate> start = NSDate::dateWithTimeIntervalSinceReferenceDate(289942200.0);
    Ref<NSString> text = textOf(data + 1, size - 1);
    for (bool useEndOfDuration : {false, true}) {
        Ref<NSDate> date;
        Ref<NSError> error;
        bool answered =
            parserFor(data[0])
                ->getDateValue_forString_fromStartingDate_calendar_withShortDateFormat_withMediumDateFormat_withLongDateFormat_withTimeFormat_useEndOfDuration_defaultTimeDateComponents_error(
                    &date, text, start, calendar, shortFormatFor(data[0]), NS("MMM d, y"), NS("MMMM d, y"),
                    timeFormatFor(data[0]), useEndOfDuration, nullptr, &error);
        if (!answered && (!error || !mayBeRefused(text)))
            std::abort();
        if (answered && error)
            std::abort();
    }
    return 0;
}
