#include "outline-types/DataTypes/ZWRank.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(ZWRank, NSData)

namespace {

using Digits = std::vector<int8_t>;

// Ranks that are missing read as the zero rank, so that no arithmetic follows a null pointer.
int digitOf(const ZWRank* rank, NSUInteger position) { return rank ? rank->digitAt(position) : 0; }
NSUInteger lengthOf(const ZWRank* rank) { return rank ? rank->length() : 0; }

Ref<ZWRank> rankOfDigits(const int8_t* digits, size_t count) {
    while (count > 0 && digits[count - 1] == 0)
        --count;
    if (count == 0)
        return ZWRank::zero();
    const auto* bytes = reinterpret_cast<const uint8_t*>(digits);
    return make<ZWRank>(std::vector<uint8_t>(bytes, bytes + count));
}

Ref<ZWRank> rankOfDigits(const Digits& digits) { return rankOfDigits(digits.data(), digits.size()); }

// The first n digits of the rank, zeros past its end.
Digits leadingDigits(const ZWRank* rank, NSUInteger n) {
    Digits digits(n);
    for (NSUInteger position = 0; position < n; ++position)
        digits[position] = static_cast<int8_t>(digitOf(rank, position));
    return digits;
}

// Before and after step at the last of n digits, where n is the run of extreme leading digits
// plus one, rounded up to an even count; the step then never passes the first digit that is
// not extreme, so no digit leaves its range.
Ref<ZWRank> stepped(const ZWRank* rank, int extreme, int step) {
    NSUInteger run = 0;
    while (run < lengthOf(rank) && digitOf(rank, run) == extreme)
        ++run;
    NSUInteger n = run % 2 == 0 ? run + 2 : run + 1;
    Digits digits = leadingDigits(rank, n);
    NSUInteger position = n - 1;
    while (digits[position] == extreme) {
        // -128 borrows to 127, 127 carries to -128.
        digits[position] = static_cast<int8_t>(-extreme - 1);
        --position;
    }
    digits[position] = static_cast<int8_t>(digits[position] + step);
    return rankOfDigits(digits);
}

}  // namespace

ZWRank* ZWRank::zero() {
    static ZWRank* const shared = make<ZWRank>(std::vector<uint8_t>()).leakRef();
    return shared;
}

Ref<ZWRank> ZWRank::newRankWithBytes_length(const void* bytes, NSUInteger length) {
    return rankOfDigits(static_cast<const int8_t*>(bytes), length);
}

Ref<ZWRank> ZWRank::newRankWithBytesNoCopy_length(void* bytes, NSUInteger length) {
    Ref<ZWRank> rank = newRankWithBytes_length(bytes, length);
    free(bytes);
    return rank;
}

Ref<ZWRank> ZWRank::newRankBetweenRank_andRank(ZWRank* lower, ZWRank* upper) {
    NSUInteger longer = std::max(lengthOf(lower), lengthOf(upper));
    // Equal ranks differ nowhere; the search then ends one past the longer length, where both
    // digits are 0, and the new rank goes deeper below them.
    NSUInteger first = 0;
    while (first <= longer && digitOf(lower, first) == digitOf(upper, first))
        ++first;
    int low = digitOf(lower, first);
    int high = digitOf(upper, first);
    if (high - low >= 2) {
        Digits digits = leadingDigits(lower, first + 1);
        digits[first] = static_cast<int8_t>((low + high) / 2);
        return rankOfDigits(digits);
    }
    NSUInteger run = 0;
    while (digitOf(lower, first + 1 + run) == 127)
        ++run;
    int end = digitOf(lower, first + 1 + run);
    Digits digits = leadingDigits(lower, first + run + 2);
    int middle = (end + 127) / 2;
    digits[first + run + 1] = static_cast<int8_t>(middle > end ? middle : end + 1);
    return rankOfDigits(digits);
}

Ref<ZWRank> ZWRank::newRankBeforeRank(ZWRank* rank) { return stepped(rank, -128, -1); }

Ref<ZWRank> ZWRank::newRankAfterRank(ZWRank* rank) { return stepped(rank, 127, 1); }

NSComparisonResult ZWRank::compareToRank(ZWRank* other) const {
    if (!other)
        return NSOrderedAscending;
    const auto* mine = reinterpret_cast<const int8_t*>(bytes());
    const auto* theirs = reinterpret_cast<const int8_t*>(other->bytes());
    NSUInteger myLength = length(), theirLength = other->length();
    NSUInteger shorter = std::min(myLength, theirLength);
    for (NSUInteger position = 0; position < shorter; ++position) {
        if (mine[position] != theirs[position])
            return mine[position] < theirs[position] ? NSOrderedAscending : NSOrderedDescending;
    }
    // The shorter rank goes on with zeros: the first other digit of the longer one decides.
    const int8_t* rest = myLength > shorter ? mine : theirs;
    for (NSUInteger position = shorter; position < std::max(myLength, theirLength); ++position) {
        if (rest[position] != 0) {
            bool restIsMine = rest == mine;
            return (rest[position] > 0) == restIsMine ? NSOrderedDescending : NSOrderedAscending;
        }
    }
    return NSOrderedSame;
}

Ref<NSString> ZWRank::description() {
    Ref<NSMutableString> text = NSMutableString::string();
    text->appendFormat(NS("<%s:%p "), objectClass()->name().c_str(), static_cast<void*>(this));
    for (NSUInteger position = 0; position < length(); ++position)
        text->appendFormat(position == 0 ? NS("%d") : NS(", %d"), digitAt(position));
    text->appendString(NS(">"));
    return text;
}
