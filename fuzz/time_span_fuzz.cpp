// Reads arbitrary text as a typed time span and writes what it read. The first byte picks the
// settings, the rest is the text, as UTF-8 where it is valid and byte by byte otherwise. A
// reading must end, and only a failed one may leave an error text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/Formatters/TQTimeSpanFormatter.h"
#include "platform/Foundation/NSLocale.h"

namespace {

Ref<NSString> textOf(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (Ref<NSString> text = NSString::stringWithUTF8String(bytes))
        return text;
    return NSString::stringWithUTF16(std::u16string(bytes.begin(), bytes.end()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static TQTimeSpanFormatter* const formatter = [] {
        Ref<TQTimeSpanFormatter> made = make<TQTimeSpanFormatter>();
        made->numberFormatter()->setLocale(NSLocale::localeWithLocaleIdentifier(NS("en_US")));
        return made.leakRef();
    }();
    uint8_t settings = data[0];
    formatter->setShouldReturnNumber(settings & 1);
    formatter->setUsesArchiveUnitStrings(settings & 2);
    formatter->setFloatValuesInSeconds(settings & 4);
    formatter->setUseVerboseFormat(settings & 8);
    formatter->setRoundingInterval(settings & 16 ? 0.25f : 0);
    if (settings & 32)
        formatter->setStandardCalendarTime();
    else
        formatter->setStandardWorkTime();
    formatter->setDisplayMinutes(settings & 64);
    formatter->setDisplayUnmodifiedTimeSpan(settings & 128);

    id value;
    Ref<NSString> error;
    bool read = formatter->getObjectValue_forString_errorDescription(&value, textOf(data + 1, size - 1), &error);
    if (read && error)
        std::abort();
    if (read) {
        formatter->stringForObjectValue(value);
        formatter->editingStringForObjectValue(value);
    }
    return 0;
}
