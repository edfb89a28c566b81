// Feeds arbitrary bytes to the property-list readers: they must answer a value or an error, and
// a value they answer must write back in the binary form and read back equal. In the XML form it
// must either read back equal or be refused with an error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

namespace {

// How many values the list holds with shared ones counted at each place, up to a ceiling: the
// XML form spells shared values out, and the fuzzer has no time for gigabytes of them.
uint64_t spelledOutCount(NSObject* value, std::unordered_map<NSObject*, uint64_t>& counts) {
    constexpr uint64_t ceiling = 1 << 20;
    auto known = counts.find(value);
    if (known != counts.end())
        return known->second;
    uint64_t count = 1;
    if (auto* array = cast<NSArray>(value)) {
        for (const id& member : *array)
            count = std::min(ceiling, count + spelledOutCount(member, counts));
    } else if (auto* dictionary = cast<NSDictionary>(value)) {
        for (const auto& entry : *dictionary)
            count = std::min(ceiling, count + 1 + spelledOutCount(entry.value, counts));
    }
    counts.emplace(value, count);
    return count;
}

// Equal, where not a number counts as equal to itself and, in the XML form, dates keep only
// whole seconds.
bool same(NSObject* a, NSObject* b, bool wholeSeconds) {
    if (auto* number = cast<NSNumber>(a)) {
        auto* other = cast<NSNumber>(b);
        return other && (number->isEqual(other) || (std::isnan(number->doubleValue()) && std::isnan(other->doubleValue())));
    }
    if (auto* date = cast<NSDate>(a)) {
        auto* other = cast<NSDate>(b);
        double seconds = date->timeIntervalSinceReferenceDate();
        return other && (date->isEqual(other) || std::isnan(seconds) ||
                         (wholeSeconds && std::floor(seconds) == other->timeIntervalSinceReferenceDate()));
    }
    if (auto* array = cast<NSArray>(a)) {
        auto* other = cast<NSArray>(b);
        if (!other || other->count() != array->count())
            return false;
        for (NSUInteger i = 0; i < array->count(); ++i) {
            if (!same(array->objectAtIndex(i), other->objectAtIndex(i), wholeSeconds))
                return false;
        }
        return true;
    }
    if (auto* dictionary = cast<NSDictionary>(a)) {
        auto* other = cast<NSDictionary>(b);
        if (!other || other->count() != dictionary->count())
            return false;
        for (const auto& entry : *dictionary) {
            NSObject* value = other->objectForKey(entry.key);
            if (!value || !same(entry.value, value, wholeSeconds))
                return false;
        }
        return true;
    }
    return a->isEqual(b);
}

void roundTrip(NSObject* plist, NSPropertyListFormat format) {
    Ref<NSError> error;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(plist, format, 0, &error);
    if (!data) {
        if (format == NSPropertyListBinaryFormat_v1_0 || !error)
            __builtin_trap();
        return;
    }
    id back = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, nullptr);
    if (!back || !same(plist, back, format == NSPropertyListXMLFormat_v1_0))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
    if (length > 1 << 20)
        return 0;
    Ref<NSData> data = NSData::dataWithBytes_length(bytes, static_cast<NSUInteger>(length));
    Ref<NSError> error;
    id plist = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, &error);
    if (!plist && !error)
        __builtin_trap();
    if (!plist)
        return 0;
    roundTrip(plist, NSPropertyListBinaryFormat_v1_0);
    std::unordered_map<NSObject*, uint64_t> counts;
    if (spelledOutCount(plist, counts) < 100'000)
        roundTrip(plist, NSPropertyListXMLFormat_v1_0);
    return 0;
}
