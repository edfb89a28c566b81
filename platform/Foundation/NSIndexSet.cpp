/*
 * Keeps a set of indexes as ranges in ascending order that neither overlap nor touch. Additions
 * and removals go through addRange and removeRange, which build a fresh vector in one pass and
 * then swap it in. The lookups, the printed text and equality rely on that normal form.
 */
#include "platform/Foundation/NSIndexSet.h"

#include <algorithm>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSMutableString.h"

VORN_DEFINE_CLASS(NSIndexSet, NSObject)
VORN_DEFINE_CLASS(NSMutableIndexSet, NSIndexSet)

namespace {

constexpr NSUInteger kNotFound = static_cast<NSUInteger>(NSNotFound);

// Ends are worked out in 64 bits, so that a range reaching the top of the index space does not
// wrap; a range reaching beyond it is cut there.
uint64_t end(NSRange range) {
    return std::min<uint64_t>(static_cast<uint64_t>(range.location) + range.length, uint64_t(1) << 32);
}

}  // namespace

NSIndexSet::NSIndexSet(NSRange range) { addRange(range); }

Ref<NSIndexSet> NSIndexSet::indexSet() { return make<NSIndexSet>(); }

Ref<NSIndexSet> NSIndexSet::indexSetWithIndex(NSUInteger index) { return make<NSIndexSet>(NSMakeRange(index, 1)); }

Ref<NSIndexSet> NSIndexSet::indexSetWithIndexesInRange(NSRange range) { return make<NSIndexSet>(range); }

NSUInteger NSIndexSet::count() const {
    NSUInteger total = 0;
    for (const NSRange& range : _ranges)
        total += range.length;
    return total;
}

// Finds the first range that starts above the index; only the range before it can hold the index.
// With 1-3 and 5, index 4 lands on 5, and 1-3 does not hold it.
bool NSIndexSet::containsIndex(NSUInteger index) const {
    auto after = std::upper_bound(_ranges.begin(), _ranges.end(), index,
                                  [](NSUInteger value, const NSRange& range) { return value < range.location; });
    return after != _ranges.begin() && NSLocationInRange(index, *(after - 1));
}

NSUInteger NSIndexSet::firstIndex() const { return _ranges.empty() ? kNotFound : _ranges.front().location; }

NSUInteger NSIndexSet::lastIndex() const {
    return _ranges.empty() ? kNotFound : static_cast<NSUInteger>(end(_ranges.back()) - 1);
}

NSUInteger NSIndexSet::indexGreaterThanIndex(NSUInteger index) const {
    for (const NSRange& range : _ranges) {
        if (range.location > index)
            return range.location;
        // True when index + 1 is still inside this range. The sum is made in 64 bits so that the
        // highest index does not wrap to 0. With 1 and 6-9, index 7 gives 8, while 9 finds
        // nothing.
        if (end(range) > static_cast<uint64_t>(index) + 1)
            return index + 1;
    }
    return kNotFound;
}

// Ranges before the new one are kept, those that overlap or touch it are absorbed, and it is
// placed before the first range beyond it.
void NSIndexSet::addRange(NSRange range) {
    if (range.length == 0)
        return;
    uint64_t first = range.location, last = end(range);
    std::vector<NSRange> merged;
    bool placed = false;
    for (const NSRange& existing : _ranges) {
        // Strictly less, so a range that merely touches is merged: adding 4 to 1-3 and 5 widens
        // the new range to 1-5.
        if (end(existing) < first) {
            merged.push_back(existing);
        } else if (existing.location > last) {
            if (!placed)
                merged.push_back(NSMakeRange(static_cast<NSUInteger>(first), static_cast<NSUInteger>(last - first)));
            placed = true;
            merged.push_back(existing);
        } else {
            first = std::min<uint64_t>(first, existing.location);
            last = std::max(last, end(existing));
        }
    }
    // No existing range lay beyond the new one, so it goes last; this also covers an empty set.
    if (!placed)
        merged.push_back(NSMakeRange(static_cast<NSUInteger>(first), static_cast<NSUInteger>(last - first)));
    _ranges = std::move(merged);
}

void NSIndexSet::removeRange(NSRange range) {
    // Without this, an empty range inside a run would cut it into two touching runs.
    if (range.length == 0)
        return;
    uint64_t first = range.location, last = end(range);
    std::vector<NSRange> kept;
    for (const NSRange& existing : _ranges) {
        if (end(existing) <= first || existing.location >= last) {
            kept.push_back(existing);
            continue;
        }
        // Both this test and the next can hold for one range, which splits it: taking 3-4 out of
        // 0-19 leaves 0-2 and 5-19.
        if (existing.location < first)
            kept.push_back(NSMakeRange(existing.location, static_cast<NSUInteger>(first - existing.location)));
        if (end(existing) > last)
            kept.push_back(NSMakeRange(static_cast<NSUInteger>(last), static_cast<NSUInteger>(end(existing) - last)));
    }
    _ranges = std::move(kept);
}

Ref<NSString> NSIndexSet::description() {
    auto text = NSMutableString::string();
    text->appendString(NS("("));
    for (size_t i = 0; i < _ranges.size(); ++i) {
        if (i)
            text->appendString(NS(", "));
        if (_ranges[i].length == 1)
            text->appendFormat(NS("%u"), _ranges[i].location);
        else
            text->appendFormat(NS("%u-%u"), _ranges[i].location, static_cast<NSUInteger>(end(_ranges[i]) - 1));
    }
    text->appendString(NS(")"));
    return text;
}

bool NSIndexSet::isEqual(NSObject* other) {
    auto* set = cast<NSIndexSet>(other);
    return set && isEqualToIndexSet(set);
}

// Equal sets have equal counts, as a hash requires; different sets of the same size share a hash.
NSUInteger NSIndexSet::hash() { return count(); }

// An immutable set can stand for its own copy; the mutable class overrides this with a real one.
id NSIndexSet::copy() { return this; }

id NSIndexSet::mutableCopy() { return make<NSMutableIndexSet>(this); }

Ref<NSMutableIndexSet> NSMutableIndexSet::indexSet() { return make<NSMutableIndexSet>(); }

void NSMutableIndexSet::addIndexes(NSIndexSet* other) {
    if (!other)
        return;
    for (const NSRange& range : other->ranges())
        addRange(range);
}

// The new set has its own ranges, so later changes to this one do not reach it.
id NSMutableIndexSet::copy() { return make<NSIndexSet>(this); }
