#pragma once
// Building the predicates that fetches and filters use, and filtering arrays in memory.
#include <initializer_list>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSComparisonPredicate.h"
#include "platform/Foundation/NSCompoundPredicate.h"
#include "platform/Foundation/NSMutableArray.h"

// The key path compared with the constant under the operator: no options, direct modifier.
Ref<NSPredicate> VYVKeyPathCompareToValue(NSString* keyPath, NSPredicateOperatorType type, NSObject* value);
Ref<NSPredicate> VYVKeyPathEqualToValue(NSString* keyPath, NSObject* value);
// The key path equal to the boolean true (false) number.
Ref<NSPredicate> VYVKeyPathIsTrue(NSString* keyPath);
Ref<NSPredicate> VYVKeyPathIsFalse(NSString* keyPath);

// A compound of the predicates in order, up to the first null one. The first must be a
// predicate; a single one gives a compound of one.
Ref<NSPredicate> VYVCompoundOfPredicates(NSCompoundPredicateType type, std::initializer_list<NSPredicate*> predicates);
template <class... Rest>
Ref<NSPredicate> VYVAndPredicates(NSPredicate* first, const Rest&... rest) {
    return VYVCompoundOfPredicates(NSAndPredicateType, {first, static_cast<NSPredicate*>(rest)...});
}
template <class... Rest>
Ref<NSPredicate> VYVOrPredicates(NSPredicate* first, const Rest&... rest) {
    return VYVCompoundOfPredicates(NSOrPredicateType, {first, static_cast<NSPredicate*>(rest)...});
}

// The members for which the predicate holds in memory, in the array's order.
Ref<NSMutableArray> VYVFilterArrayWithPredicate(NSArray* array, NSPredicate* predicate);
