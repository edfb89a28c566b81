#pragma once
// The characters from one position up to, not including, another of an editable frame's text.
// A range of no length holds one position as both its start and its end. Ranges are values:
// copying one shares it.
#include "ui-library/EditableFrame/YJEFTextPosition.h"

class YJEFTextRange : public UITextRange {
    VORN_DECLARE_CLASS(YJEFTextRange)
public:
    // Both must be positions of the editable frame; anything else stops the program.
    YJEFTextRange(NSObject* start, NSObject* end);
    static Ref<YJEFTextRange> initWithStart_end(NSObject* start, NSObject* end) { return make<YJEFTextRange>(start, end); }
    // Both positions stamped with the generation.
    static Ref<YJEFTextRange> initWithRange_generation(NSRange range, uint32_t generation);
    YJEFTextRange(NSRange range, uint32_t generation) : YJEFTextRange(positionsForRange(range, generation)) {}

    YJEFTextPosition* start() const { return _start.get(); }
    YJEFTextPosition* end() const { return _end.get(); }
    NSRange range() const { return NSMakeRange(_start->index(), _end->index() - _start->index()); }
    bool isEmpty() const { return _start->compare(_end.get()) == NSOrderedSame; }
    // Both ends count: a range includes the position just past its last character.
    bool includesPosition(YJEFTextPosition* position) const;
    // The range stretched to the position, of the receiver's class; the receiver when it already
    // holds it.
    Ref<YJEFTextRange> rangeIncludingPosition(YJEFTextPosition* position);
    bool isEqualToRange(YJEFTextRange* other) const;
    // Only ranges of the receiver's class (or a subclass of it) can be equal to it.
    bool isEqual(NSObject* other) override;
    // From the indexes, so that equal ranges hash alike.
    NSUInteger hash() override;
    // "start..end" with the positions' descriptions.
    Ref<NSString> description() override;
    id copy() override { return this; }

protected:
    // A range of the receiver's class from the start to the end (for rangeIncludingPosition).
    virtual Ref<YJEFTextRange> rangeOfSameClass(YJEFTextPosition* start, YJEFTextPosition* end);

    // The positions the range is made of: one shared position for no length.
    struct Positions {
        Ref<YJEFTextPosition> start, end;
    };
    static Positions positionsForRange(NSRange range, uint32_t generation);
    explicit YJEFTextRange(const Positions& positions) : YJEFTextRange(positions.start.get(), positions.end.get()) {}

private:
    Ref<YJEFTextPosition> _start;
    Ref<YJEFTextPosition> _end;
};
