/*
 * Builds comparison and compound predicates and filters arrays with them in memory. The equality
 * and boolean helpers all end in the one general comparison, so its modifier and options hold for
 * each of them.
 */
#include "object-database/VYVPredicateBuilding.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSNumber.h"

Ref<NSPredicate> VYVKeyPathCompareToValue(NSString* keyPath, NSPredicateOperatorType type, NSObject* value) {
    return NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
        NSExpression::expressionForKeyPath(keyPath), NSExpression::expressionForConstantValue(value),
        NSDirectPredicateModifier, type, 0);
}

Ref<NSPredicate> VYVKeyPathEqualToValue(NSString* keyPath, NSObject* value) {
    return VYVKeyPathCompareToValue(keyPath, NSEqualToPredicateOperatorType, value);
}

Ref<NSPredicate> VYVKeyPathIsTrue(NSString* keyPath) {
    return VYVKeyPathEqualToValue(keyPath, NSNumber::numberWithBool(true));
}

Ref<NSPredicate> VYVKeyPathIsFalse(NSString* keyPath) {
    return VYVKeyPathEqualToValue(keyPath, NSNumber::numberWithBool(false));
}

Ref<NSPredicate> VYVCompoundOfPredicates(NSCompoundPredicateType type, std::initializer_list<NSPredicate*> predicates) {
    // The size is tested first, since the first element of an empty list must not be read.
    if (predicates.size() == 0 || !*predicates.begin())
        KZRaiseInvalidCall(nullptr, "VYVAndPredicates/VYVOrPredicates", __FILE__, __LINE__,
                           NS("the list of predicates must start with a predicate"));
    auto members = NSMutableArray::array();
    for (NSPredicate* predicate : predicates) {
        // A null ends the list and is not skipped: a, null, b gives a compound of a alone.
        if (!predicate)
            break;
        members->addObject(predicate);
    }
    return make<NSCompoundPredicate>(type, members);
}

// The members go into a new array, so the given one stays unchanged. An empty array gives an empty
// result, not null.
Ref<NSMutableArray> VYVFilterArrayWithPredicate(NSArray* array, NSPredicate* predicate) {
    auto kept = NSMutableArray::array();
    for (const id& member : *array) {
        if (predicate->evaluateWithObject(member))
            kept->addObject(member);
    }
    return kept;
}
