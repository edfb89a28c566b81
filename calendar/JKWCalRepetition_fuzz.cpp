// Feeds arbitrary text to the RRULE reader. A rule it accepts must write text that reads back
// to the same text (unless its end lies beyond what eight digits can say), and must step from a
// start taken from the input with every occurrence a valid calendar day later on the clock than
// the one before.
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "calendar/JKWCalRepetition.h"
#include "platform/Foundation/NSCalendar.h"

namespace {

auto clockOf(const JKWRepetitionInstance& r) { return std::make_tuple(r.year, r.month, r.day, r.hour, r.minute); }

bool untilHasEightCharacters(NSString* rule) {
    std::u16string_view text = rule->characters();
    size_t start = text.find(u";UNTIL=");
    if (start == std::u16string_view::npos)
        return true;
    text.remove_prefix(start + 7);
    return text.substr(0, text.find(u';')).size() == 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    // The first four bytes choose the start: 1990 to 2060, any minute.
    uint32_t seed = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    Ref<NSString> text =
        NSString::stringWithUTF8String(std::string_view(reinterpret_cast<const char*>(data) + 4, size - 4));
    Ref<JKWCalRepetition> rule = JKWCalRepetition::initWithRRule(text);
    if (!rule)
        return 0;
    Ref<NSString> written = rule->rrule();
    Ref<JKWCalRepetition> reread = JKWCalRepetition::initWithRRule(written);
    if (!reread)
        __builtin_trap();
    // Eight digits cannot name an end before year 1 or after 9999, which unchecked digits can
    // reach; such an end is not read back.
    if (untilHasEightCharacters(written) && !reread->rrule()->isEqualToString(written))
        __builtin_trap();

    rule->setStartDate(NSDate::dateWithTimeIntervalSinceReferenceDate(-347155200.0 + (seed % 2240000000u)));
    JKWRepetitionInstance previous = rule->firstRepetitionInstance();
    for (int step = 0; step < 12 && previous.day != 0; ++step) {
        JKWRepetitionInstance next = rule->nextRepetitionInstance(previous);
        if (next.occurrence != previous.occurrence + 1)
            __builtin_trap();
        if (next.day == 0)
            break;
        if (next.month < 1 || next.month > 12 || next.day > next.daysInMonth || next.weekday > 6 ||
            clockOf(next) <= clockOf(previous))
            __builtin_trap();
        previous = next;
    }
    return 0;
}
