/*
 * Checks, orders and prints positions; compare and isEqual pass the other object through
 * YJEFRequireTextPosition first, so a foreign object raises an error instead of counting as
 * unequal.
 */
#include "ui-library/EditableFrame/YJEFTextPosition.h"

#include "foundation/Base/KZProgrammerErrors.h"

VORN_DEFINE_CLASS(YJEFTextPosition, UITextPosition)

YJEFTextPosition* YJEFRequireTextPosition(NSObject* object, const char* operation) {
    auto* position = cast<YJEFTextPosition>(object);
    if (!position)
        KZRaiseInvalidCall(nullptr, operation, __FILE__, __LINE__, NS("%@ is not a text position of the editable frame"),
                           object ? object->description().get() : NS("nil"));
    return position;
}

NSComparisonResult YJEFTextPosition::compare(NSObject* other) const {
    // The indexes are compared, not subtracted, because they are unsigned: 2 - 5 would wrap to a
    // huge number.
    const uint32_t index = YJEFRequireTextPosition(other, "compare:")->index();
    return _index < index ? NSOrderedAscending : _index > index ? NSOrderedDescending : NSOrderedSame;
}

bool YJEFTextPosition::isEqual(NSObject* other) { return YJEFRequireTextPosition(other, "isEqual:")->index() == _index; }

// The casts match the 32-bit fields to what %lu reads.
Ref<NSString> YJEFTextPosition::description() {
    return NSString::stringWithFormat(NS("%lu%c/%lu"), (unsigned long)_index, _affinity == 0 ? '+' : '-',
                                      (unsigned long)_generation);
}
