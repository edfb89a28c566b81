#pragma once
// NSSet(TQExtensions): mapping by named operation, sorting into an array, applying a function,
// and finding and filtering with blocks. Members are visited in the set's order.
#include <functional>

#include "foundation/OpenStepExtensions/NSArray+TQExtensions.h"

// The non-null answers; a lone answer (every member answering the same object) gives a
// one-member set.
Ref<NSSet> setByPerformingSelector(NSSet* self, SEL selector);
// The members, each inserted in order by the comparison operation.
Ref<NSMutableArray> sortedArrayUsingSelector(NSSet* self, SEL comparison);
void applyFunction_context(NSSet* self, TQApplierFunction function, void* context);
// The first member for which the block answers true, or null.
NSObject* any(NSSet* self, const std::function<bool(NSObject*)>& predicate);
Ref<NSMutableSet> select(NSSet* self, const std::function<bool(NSObject*)>& predicate);
