// Random pairs of ranks: a rank made between two must lie strictly between them, ranks made
// before and after must lie on their side, and none may end in a zero digit or grow past the
// longer of its inputs by more than a few digits.
#include <algorithm>
#include <cstdlib>

#include "outline-types/DataTypes/ZWRank.h"

namespace {

void check(bool condition) {
    if (!condition)
        abort();
}

void checkTrimmed(ZWRank* rank, NSUInteger limit) {
    check(rank->length() <= limit);
    check(rank->length() == 0 || rank->digitAt(rank->length() - 1) != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t* rest = data + 1;
    size_t restSize = size - 1;
    size_t split = data[0] % (restSize + 1);
    Ref<ZWRank> a = ZWRank::newRankWithBytes_length(rest, static_cast<NSUInteger>(split));
    Ref<ZWRank> b = ZWRank::newRankWithBytes_length(rest + split, static_cast<NSUInteger>(restSize - split));
    NSUInteger longer = std::max(a->length(), b->length());

    Ref<ZWRank> before = ZWRank::newRankBeforeRank(a);
    Ref<ZWRank> after = ZWRank::newRankAfterRank(a);
    check(before->compareToRank(a) == NSOrderedAscending);
    check(a->compareToRank(after) == NSOrderedAscending);
    checkTrimmed(before, a->length() + 2);
    checkTrimmed(after, a->length() + 2);

    NSComparisonResult order = a->compareToRank(b);
    check(b->compareToRank(a) == -order);
    check((order == NSOrderedSame) == a->isEqual(b));
    Ref<ZWRank> lower = order == NSOrderedDescending ? b : a;
    Ref<ZWRank> upper = order == NSOrderedDescending ? a : b;
    Ref<ZWRank> middle = ZWRank::newRankBetweenRank_andRank(lower, upper);
    checkTrimmed(middle, longer + 3);
    if (order != NSOrderedSame) {
        check(lower->compareToRank(middle) == NSOrderedAscending);
        check(middle->compareToRank(upper) == NSOrderedAscending);
    }
    return 0;
}
