/*
 * Changes a mutable array in place through free functions, each of which does nothing when the
 * array is null. Sorted insertion and removal ask the NSArray helpers for a position and then act
 * on it, so the array must already be sorted by the same comparison. Bulk insertion, replacement
 * and reversal prepare the new content aside and install it with one setArray. The two sorts hand
 * a comparator to sortUsingComparator.
 */
#include "foundation/OpenStepExtensions/NSMutableArray+TQExtensions.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/CoreFoundationExtensions/TQCFCallbacks.h"
#include "foundation/OpenStepExtensions/TQArrayWalk.h"
#include "foundation/OpenStepExtensions/TQNullTerminatedList.h"
#include "platform/Foundation/CFMutableDictionary.h"
#include "platform/Foundation/RangeCheck.h"

namespace {

// NSNotFound in the unsigned type of the indexes, so that the test in removeAt compares like with
// like.
constexpr NSUInteger kNotFound = static_cast<NSUInteger>(NSNotFound);

// The last step of both sorted removals. A failed search must stop here, since its result is not a
// valid index to remove.
void removeAt(NSMutableArray* self, NSUInteger index) {
    if (index != kNotFound)
        self->removeObjectAtIndex(index);
}

}  // namespace

void insertObject_inArraySortedUsingSelector(NSMutableArray* self, NSObject* object, SEL selector) {
    if (self)
        self->insertObject_atIndex(object, indexWhereObjectWouldBelong_inArraySortedUsingSelector(self, object, selector));
}

void insertObject_inArraySortedUsingFunction_context(NSMutableArray* self, NSObject* object,
                                                     TQComparisonFunction comparator, void* context) {
    if (!self)
        return;
    self->insertObject_atIndex(
        object, indexWhereObjectWouldBelong_inArraySortedUsingFunction_context(self, object, comparator, context));
}

void removeObjectIdenticalTo_fromArraySortedUsingSelector(NSMutableArray* self, NSObject* object, SEL selector) {
    if (self)
        removeAt(self, indexOfObjectIdenticalTo_inArraySortedUsingSelector(self, object, selector));
}

void removeObjectIdenticalTo_fromArraySortedUsingFunction_context(NSMutableArray* self, NSObject* object,
                                                                  TQComparisonFunction comparator, void* context) {
    // The true argument asks for the identical object, so another object that merely compares as
    // equal stays in the array.
    if (self)
        removeAt(self, indexOfObject_identical_inArraySortedUsingFunction_context(self, object, true, comparator, context));
}

void insertObjectsFromArray_atIndex(NSMutableArray* self, NSArray* array, NSUInteger index) {
    if (!self || !array)
        return;
    // The position is checked as an empty range, because the iterator arithmetic below has no
    // bounds check of its own. An index equal to the count appends.
    NSCheckRange(self, "insertObjectsFromArray:atIndex:", NSMakeRange(index, 0), self->count());
    // The insertion works on a copy, so the source iterators stay valid even when array is self.
    std::vector<id> objects = self->objects();
    objects.insert(objects.begin() + index, array->begin(), array->end());
    self->setArray(make<NSArray>(std::move(objects)));
}

void addObjects(NSMutableArray* self, std::initializer_list<NSObject*> objects) {
    if (self)
        TQForEachUpToNull(objects, [self](NSObject* object) { self->addObject(object); });
}

void addObjectsFromSet(NSMutableArray* self, NSSet* set) {
    if (!self || !set)
        return;
    // The members are appended in the set's iteration order, so callers should not count on a
    // particular sequence.
    for (const id& member : *set)
        self->addObject(member);
}

bool addObjectIfAbsent(NSMutableArray* self, NSObject* object) {
    if (!self || self->containsObject(object))
        return false;
    self->addObject(object);
    return true;
}

void removeObjectsInSet(NSMutableArray* self, NSSet* set) {
    if (!self || !set)
        return;
    // Going backwards keeps the indexes still to be visited unchanged by a removal. With a count
    // of 3 it visits 2, 1 and 0; testing before the decrement ends the loop at zero and also
    // covers an empty array.
    for (NSUInteger i = self->count(); i-- > 0;) {
        if (set->containsObject(self->objectAtIndex(i)))
            self->removeObjectAtIndex(i);
    }
}

// Matches by pointer, so an equal but distinct object is kept, unlike in removeObjectsInSet.
void removeIdenticalObjectsFromArray(NSMutableArray* self, NSArray* array) {
    if (!self || !array)
        return;
    for (const id& object : *array)
        self->removeObjectIdenticalTo(object);
}

void replaceObjectsInRange_byApplyingSelector(NSMutableArray* self, NSRange range, SEL selector) {
    if (!self)
        return;
    NSCheckRange(self, "replaceObjectsInRange:byApplyingSelector:", range, self->count());
    // Every answer is gathered before the first replacement, so a failure leaves the array whole.
    std::vector<id> answers;
    TQWalkArray(self, range.location, NSMaxRange(range), [&](NSObject* element, NSUInteger index) {
        id answer = sendMessage<id>(element, selector);
        if (!answer) {
            KZRaiseInvalidCall(self, "replaceObjectsInRange:byApplyingSelector:", __FILE__, __LINE__,
                               NS("Object at index %lu returned nil from %@"), index, NSStringFromSelector(selector));
        }
        answers.push_back(std::move(answer));
    });
    std::vector<id> objects = self->objects();
    // The answers lie in element order, so they overwrite the slots from range.location on;
    // elements outside the range keep their places.
    std::copy(answers.begin(), answers.end(), objects.begin() + range.location);
    self->setArray(make<NSArray>(std::move(objects)));
}

void reverse(NSMutableArray* self) {
    if (self)
        self->setArray(reversedArray(self));
}

void sortOnAttribute_usingSelector(NSMutableArray* self, SEL attribute, SEL comparison) {
    if (!self)
        return;
    // Both attributes are asked for again at each comparison, so the attribute operation should be
    // cheap and give the same answer throughout the sort.
    self->sortUsingComparator([&](NSObject* a, NSObject* b) {
        return sendMessage<NSComparisonResult>(sendMessage<id>(a, attribute), comparison, sendMessage<id>(b, attribute));
    });
}

void sortBasedOnOrderInArray_identical_unknownAtFront(NSMutableArray* self, NSArray* order, bool identical,
                                                      bool unknownAtFront) {
    if (!self)
        return;
    // Maps each object of the reference array to its index. Bare pointer keys make the lookup go
    // by identity. A null order leaves the map empty, and then all elements tie.
    auto positions = CFMutableDictionary::create(identical ? &TQBarePointerKeyCallBacks : &TQCountedObjectKeyCallBacks,
                                                 &TQPlainIntegerValueCallBacks);
    if (order) {
        TQWalkArray(order, [&](NSObject* object, NSUInteger index) {
            // addValue leaves an existing key alone, so for the order A, B, A the position of A
            // stays 0.
            positions->addValue(object, TQIntegerToPointer(static_cast<NSInteger>(index)));
        });
    }
    // The result when the first operand is known and the second is not. Descending puts the known
    // element later, and so the unknown ones in front.
    const NSComparisonResult knownAgainstUnknown = unknownAtFront ? NSOrderedDescending : NSOrderedAscending;
    self->sortUsingComparator([&](NSObject* a, NSObject* b) {
        // The same object may occur twice in the array; without this test it would compare as
        // descending against itself.
        if (a == b)
            return NSOrderedSame;
        const void* aPosition = nullptr;
        const void* bPosition = nullptr;
        // Presence is asked for separately from the value, because position 0 is a real position
        // and must not be taken for absence.
        bool aKnown = positions->getValueIfPresent(a, &aPosition);
        bool bKnown = positions->getValueIfPresent(b, &bPosition);
        if (aKnown && bKnown)
            return TQPointerToInteger(aPosition) < TQPointerToInteger(bPosition) ? NSOrderedAscending
                                                                                 : NSOrderedDescending;
        // Exactly one is known. Negating the constant swaps ascending (-1) and descending (1), so
        // exchanging the operands gives the mirrored answer.
        if (aKnown != bKnown)
            return aKnown ? knownAgainstUnknown : static_cast<NSComparisonResult>(-knownAgainstUnknown);
        return NSOrderedSame;
    });
}
