#pragma once
// NSMutableArray(TQExtensions): sorted insertion and removal, bulk changes, in-place reversal
// and sorts by an attribute or by the order of another array.
#include <initializer_list>

#include "foundation/OpenStepExtensions/NSArray+TQExtensions.h"

void insertObject_inArraySortedUsingSelector(NSMutableArray* self, NSObject* object, SEL selector);
void insertObject_inArraySortedUsingFunction_context(NSMutableArray* self, NSObject* object,
                                                     TQComparisonFunction comparator, void* context);
// Nothing when the identical object is not found.
void removeObjectIdenticalTo_fromArraySortedUsingSelector(NSMutableArray* self, NSObject* object, SEL selector);
void removeObjectIdenticalTo_fromArraySortedUsingFunction_context(NSMutableArray* self, NSObject* object,
                                                                  TQComparisonFunction comparator, void* context);
void insertObjectsFromArray_atIndex(NSMutableArray* self, NSArray* array, NSUInteger index);
// The objects up to the first null.
void addObjects(NSMutableArray* self, std::initializer_list<NSObject*> objects);
void addObjectsFromSet(NSMutableArray* self, NSSet* set);
// Unless an equal object is present; answers whether it added.
bool addObjectIfAbsent(NSMutableArray* self, NSObject* object);
void removeObjectsInSet(NSMutableArray* self, NSSet* set);
void removeIdenticalObjectsFromArray(NSMutableArray* self, NSArray* array);
// Replaces each element of the range by its answer to the operation. An element answering
// null raises the invalid-call report and leaves the array as it was.
void replaceObjectsInRange_byApplyingSelector(NSMutableArray* self, NSRange range, SEL selector);
void reverse(NSMutableArray* self);
// Two elements compare as their answers to the attribute operation, the first answer receiving
// the comparison operation with the second.
void sortOnAttribute_usingSelector(NSMutableArray* self, SEL attribute, SEL comparison);
// By each element's first position in the reference array; elements absent from it go first
// when unknownAtFront, else last.
void sortBasedOnOrderInArray_identical_unknownAtFront(NSMutableArray* self, NSArray* order, bool identical,
                                                      bool unknownAtFront);
