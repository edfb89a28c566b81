#pragma once
// NSArray(TQExtensions): sorted search and insertion points by binary search, lookups by key,
// identity tests, mapping and filtering by named operation or block, and deep mutable copies.
// "Equal" is isEqual, "identical" the same object; a lookup that finds nothing answers
// NSNotFound.
#include <functional>

#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSSet.h"

// Compares an object with an element: negative, zero or positive as the object belongs before,
// with or after the element.
using TQComparisonFunction = NSComparisonResult (*)(NSObject* object, NSObject* element, void* context);
using TQApplierFunction = void (*)(NSObject* element, void* context);

// The first element, or null when empty.
NSObject* anyObject(NSArray* self);

// Where the object belongs in an array sorted by the comparison: after every element it
// compares above and before every element it compares below; at an equal or identical element
// met while probing, that element's index.
NSUInteger indexWhereObjectWouldBelong_inArraySortedUsingFunction_context(NSArray* self, NSObject* object,
                                                                          TQComparisonFunction comparator,
                                                                          void* context);
// The comparison sends the operation to the object with the element as argument.
NSUInteger indexWhereObjectWouldBelong_inArraySortedUsingSelector(NSArray* self, NSObject* object, SEL selector);
NSUInteger indexWhereObjectWouldBelong_inArraySortedUsingSortDescriptors(NSArray* self, NSObject* object,
                                                                         NSArray* sortDescriptors);
// An equal (or the identical) element anywhere in the run of elements comparing the same.
NSUInteger indexOfObject_identical_inArraySortedUsingFunction_context(NSArray* self, NSObject* object, bool identical,
                                                                      TQComparisonFunction comparator, void* context);
NSUInteger indexOfObject_inArraySortedUsingSelector(NSArray* self, NSObject* object, SEL selector);
NSUInteger indexOfObjectIdenticalTo_inArraySortedUsingSelector(NSArray* self, NSObject* object, SEL selector);
bool isSortedUsingFunction_context(NSArray* self, TQComparisonFunction comparator, void* context);
bool isSortedUsingSelector(NSArray* self, SEL selector);

// The first string element that the string compares the same with under the options, within
// the range of the string; elements that are not strings are skipped.
NSUInteger indexOfString(NSArray* self, NSString* string);
NSUInteger indexOfString_options(NSArray* self, NSString* string, NSUInteger options);
NSUInteger indexOfString_options_range(NSArray* self, NSString* string, NSUInteger options, NSRange range);
// The first element whose value for the key is identical to the value, both null or NSNull,
// or equal to it.
NSUInteger indexOfFirstObjectWithValueForKey_equalTo(NSArray* self, NSString* key, NSObject* value);
NSObject* firstObjectWithValueForKey_equalTo(NSArray* self, NSString* key, NSObject* value);
bool containsObjectIdenticalTo(NSArray* self, NSObject* object);
bool isIdenticalToArray(NSArray* self, NSArray* other);
// Whether the other array's objects occur here, identical and in the same order, not
// necessarily next to each other.
bool containsObjectsInOrder(NSArray* self, NSArray* other);
// The positions of the elements that are members of the set; null when there is none.
Ref<NSMutableIndexSet> copyIndexesOfObjectsInSet(NSArray* self, NSSet* set);

Ref<NSString> componentsJoinedByComma(NSArray* self);
// "%lu. %@" per element: its index and its answer to the operation.
Ref<NSArray> numberedArrayDescribedBySelector(NSArray* self, SEL selector);
Ref<NSArray> arrayByRemovingObject(NSArray* self, NSObject* object);
Ref<NSArray> arrayByRemovingObjectIdenticalTo(NSArray* self, NSObject* object);
Ref<NSArray> reversedArray(NSArray* self);
// Elements that answer deepMutableCopy are copied deeply, those with a mutable form get their
// mutable copy, the others are shared.
Ref<NSMutableArray> deepMutableCopy(NSArray* self);

// The non-null object answers of the elements, in order.
Ref<NSMutableArray> arrayByPerformingSelector(NSArray* self, SEL selector);
Ref<NSMutableArray> arrayByPerformingSelector_withObject(NSArray* self, SEL selector, NSObject* object);
Ref<NSMutableArray> arrayByPerformingBlock(NSArray* self, const std::function<id(NSObject*)>& block);
Ref<NSSet> setByPerformingSelector(NSArray* self, SEL selector);
Ref<NSSet> setByPerformingBlock(NSArray* self, const std::function<id(NSObject*)>& block);
// Each element under its non-null answer; a later element wins a shared key.
Ref<NSDictionary> indexBySelector(NSArray* self, SEL selector);
Ref<NSDictionary> indexBySelector_withObject(NSArray* self, SEL selector, NSObject* object);
Ref<NSDictionary> indexByBlock(NSArray* self, const std::function<id(NSObject*)>& block);

Ref<NSMutableArray> select(NSArray* self, const std::function<bool(NSObject*)>& predicate);
Ref<NSMutableArray> reject(NSArray* self, const std::function<bool(NSObject*)>& predicate);
// The elements whose satisfiesCondition_withObject answers true.
Ref<NSMutableArray> objectsSatisfyingCondition(NSArray* self, SEL selector);
Ref<NSMutableArray> objectsSatisfyingCondition_withObject(NSArray* self, SEL selector, NSObject* object);
// The first or last element that the predicate accepts, held: a predicate may remove it from
// the array, which would otherwise free it.
id first(NSArray* self, const std::function<bool(NSObject*)>& predicate);
id firstInRange_that(NSArray* self, NSRange range, const std::function<bool(NSObject*)>& predicate);
id last(NSArray* self, const std::function<bool(NSObject*)>& predicate);
id lastInRange_that(NSArray* self, NSRange range, const std::function<bool(NSObject*)>& predicate);
bool anyObjectSatisfiesCondition(NSArray* self, SEL selector);
bool anyObjectSatisfiesCondition_withObject(NSArray* self, SEL selector, NSObject* object);
bool anyObjectSatisfiesPredicate(NSArray* self, const std::function<bool(NSObject*)>& predicate);

void makeObjectsPerformSelector_withObject_withObject(NSArray* self, SEL selector, NSObject* first, NSObject* second);
void makeObjectsPerformSelector_withBool(NSArray* self, SEL selector, bool flag);
void applyFunction_context(NSArray* self, TQApplierFunction function, void* context);
