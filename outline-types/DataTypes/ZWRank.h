#pragma once
// A rank orders items without renumbering: a string of signed digits (-128 to 127), read as if
// it went on with zeros for ever, so that a new rank fits between any two different ranks,
// before any rank and after any rank. Trailing zero digits say nothing and every factory drops
// them, which keeps equality of the bytes the same as equality in the order. The zero rank has
// no digits and sits in the middle: ranks starting with a positive digit above it, ranks
// starting with a negative digit below it.
//
// A rank is also a data value (its digits are its bytes), immutable, and compares, hashes and
// copies as data does. A digit past the end of a rank always reads as 0: the arithmetic never
// reads or writes outside a rank's digits and never carries a digit out of its range.
#include "platform/Foundation/NSData.h"

class ZWRank : public NSData {
    VORN_DECLARE_CLASS(ZWRank)
public:
    // The shared rank without digits.
    static ZWRank* zero();
    // A rank of those digits without its trailing zeros; the bytes are copied.
    static Ref<ZWRank> newRankWithBytes_length(const void* bytes, NSUInteger length);
    // The same, for a buffer made with malloc that the rank takes over and frees.
    static Ref<ZWRank> newRankWithBytesNoCopy_length(void* bytes, NSUInteger length);
    // A rank strictly between the two when lower is below upper. It is no longer than their
    // common prefix plus one digit when the digits at their first difference are two or more
    // apart; otherwise it goes deeper below lower.
    static Ref<ZWRank> newRankBetweenRank_andRank(ZWRank* lower, ZWRank* upper);
    static Ref<ZWRank> newRankBeforeRank(ZWRank* rank);
    static Ref<ZWRank> newRankAfterRank(ZWRank* rank);

    // The digit at the position, 0 past the end.
    int digitAt(NSUInteger position) const {
        return position < length() ? static_cast<int8_t>(bytes()[position]) : 0;
    }

    // -1, 0 or 1 digit by digit; against nothing -1 (the receiver sorts first).
    NSComparisonResult compareToRank(ZWRank* other) const;

    // "<ZWRank:0x... 5, -3>": the digits as signed numbers.
    Ref<NSString> description() override;
    id copy() override { return this; }

    explicit ZWRank(std::vector<uint8_t> digits) : NSData(std::move(digits)) {}
};
