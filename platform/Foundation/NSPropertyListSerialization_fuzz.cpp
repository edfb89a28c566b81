// Feeds arbitrary bytes to the property-list readers: they must answer a value or an error, and
// a value they answer must write back in the binary form and read back equal. In the XML form it
// must either read back equal or be refused with an error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

struct PairHash {
    size_t operator()(const std::pair<NSObject*, NSObject*>& pair) const {
        return std::hash<NSObject*>()(pair.first) * 31 + std::hash<NSObject*>()(pair.second);
    }
};

// Equal, where not a number counts as equal to itself and, in the XML form, dates keep only
// whole seconds. Collections found equal are remembered as pairs, since shared members would
// otherwise be compared once for every path to them.
class Comparison {
public:
    explicit Comparison(bool wholeSeconds) : _wholeSeconds(wholeSeconds) {}

    bool same(NSObject* a, NSObject* b) {
        if (auto* number = cast<NSNumber>(a)) {
            auto* other = cast<NSNumber>(b);
            return other &&
                   (number->isEqual(other) || (std::isnan(number->doubleValue()) && std::isnan(other->doubleValue())));
        }
        if (auto* date = cast<NSDate>(a)) {
            auto* other = cast<NSDate>(b);
            double seconds = date->timeIntervalSinceReferenceDate();
            return other && (date->isEqual(other) || std::isnan(seconds) ||
                             (_wholeSeconds && std::floor(seconds) == other->timeIntervalSinceReferenceDate()));
        }
        auto* array = cast<NSArray>(a);
        auto* dictionary = cast<NSDictionary>(a);
        if (!array && !dictionary)
            return a->isEqual(b);
        if (_equal.count({a, b}))
            return true;
        bool equal = array ? sameArrays(array, cast<NSArray>(b)) : sameDictionaries(dictionary, cast<NSDictionary>(b));
        if (equal)
            _equal.insert({a, b});
        return equal;
    }

private:
    bool sameArrays(NSArray* array, NSArray* other) {
        if (!other || other->count() != array->count())
            return false;
        for (NSUInteger i = 0; i < array->count(); ++i) {
            if (!same(array->objectAtIndex(i), other->objectAtIndex(i)))
                return false;
        }
        return true;
    }

    bool sameDictionaries(NSDictionary* dictionary, NSDictionary* other) {
        if (!other || other->count() != dictionary->count())
            return false;
        for (const auto& entry : *dictionary) {
            NSObject* value = other->objectForKey(entry.key);
            if (!value || !same(entry.value, value))
                return false;
        }
        return true;
    }

    bool _wholeSeconds;
    std::unordered_set<std::pair<NSObject*, NSObject*>, PairHash> _equal;
};

void roundTrip(NSObject* plist, NSPropertyListFormat format) {
    Ref<NSError> error;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(plist, format, 0, &error);
    if (!data) {
        if (format == NSPropertyListBinaryFormat_v1_0 || !error)
            __builtin_trap();
        return;
    }
    id back = NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, nullptr);
    if (!back || !Comparison(format == NSPropertyListXMLFormat_v1_0).same(plist, back))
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
    if (spelledOutCount(plist, counts) < 10'000)
        roundTrip(plist, NSPropertyListXMLFormat_v1_0);
    return 0;
}
