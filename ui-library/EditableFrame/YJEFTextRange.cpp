/*
 * Builds ranges from pairs of positions and answers containment, stretching and equality through
 * YJEFTextPosition::compare, so affinity and generation play no part in the answers. Stretching
 * never alters a range: it answers the receiver or a new one.
 */
#include "ui-library/EditableFrame/YJEFTextRange.h"

VORN_DEFINE_CLASS(YJEFTextRange, UITextRange)

YJEFTextRange::YJEFTextRange(NSObject* start, NSObject* end)
    : UITextRange(NSInteger(YJEFRequireTextPosition(start, "initWithStart:end:")->index()),
                  NSInteger(YJEFRequireTextPosition(end, "initWithStart:end:")->index())),
      _start(cast<YJEFTextPosition>(start)),
      _end(cast<YJEFTextPosition>(end)) {}

// Location 5 with length 3 gives positions 5 and 8; with length 0 the same object serves as both
// ends, so a change to its affinity shows at both.
YJEFTextRange::Positions YJEFTextRange::positionsForRange(NSRange range, uint32_t generation) {
    Ref<YJEFTextPosition> start = YJEFTextPosition::initWithIndex(range.location);
    start->setGeneration(generation);
    if (range.length == 0)
        return {start, start};
    Ref<YJEFTextPosition> end = YJEFTextPosition::initWithIndex(NSMaxRange(range));
    end->setGeneration(generation);
    return {start, end};
}

Ref<YJEFTextRange> YJEFTextRange::initWithRange_generation(NSRange range, uint32_t generation) {
    return make<YJEFTextRange>(range, generation);
}

bool YJEFTextRange::includesPosition(YJEFTextPosition* position) const {
    return position && _start->compare(position) != NSOrderedDescending && _end->compare(position) != NSOrderedAscending;
}

Ref<YJEFTextRange> YJEFTextRange::rangeOfSameClass(YJEFTextPosition* start, YJEFTextPosition* end) {
    return make<YJEFTextRange>(start, end);
}

// For 5..8, position 3 gives 3..8, position 10 gives 5..10, and 6 or 8 gives the receiver itself.
// A null position changes nothing.
Ref<YJEFTextRange> YJEFTextRange::rangeIncludingPosition(YJEFTextPosition* position) {
    if (!position)
        return this;
    if (position->compare(_start.get()) == NSOrderedAscending)
        return rangeOfSameClass(position, _end.get());
    if (position->compare(_end.get()) == NSOrderedDescending)
        return rangeOfSameClass(_start.get(), position);
    return this;
}

bool YJEFTextRange::isEqualToRange(YJEFTextRange* other) const {
    return other && _start->compare(other->start()) == NSOrderedSame && _end->compare(other->end()) == NSOrderedSame;
}

// The class check has to come before the static_cast, which checks nothing itself.
bool YJEFTextRange::isEqual(NSObject* other) {
    return other && other->isKindOfClass(objectClass()) && isEqualToRange(static_cast<YJEFTextRange*>(other));
}

// Multiplication binds before the exclusive or: 5..8 gives 155 ^ 8 = 147.
NSUInteger YJEFTextRange::hash() { return _start->index() * 31u ^ _end->index(); }

Ref<NSString> YJEFTextRange::description() {
    return NSString::stringWithFormat(NS("%@..%@"), _start->description().get(), _end->description().get());
}
