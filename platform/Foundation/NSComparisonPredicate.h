#pragma once
// A comparison of two expressions under an operator, with options for text and a modifier for
// collections on the left.
//
// In memory, values compare as SQLite compares the same values (PredicateValueOrder.h): numbers
// and dates by their exact numeric value (a date by its seconds since the reference date), text
// by character code (or under the case and diacritic options), data byte by byte; numbers and
// dates order before text and text before data; a key path's value gives the other operand the
// affinity of its column first ("5" counts as 5 beside a number, 5 as "5" beside a string). A
// missing value (null or NSNull) makes a comparison unknown, except that "equal" and "not equal"
// against a missing constant test for a missing left value.
#include "platform/Foundation/NSExpression.h"
#include "platform/Foundation/NSPredicate.h"

enum NSComparisonPredicateModifier : NSUInteger {
    NSDirectPredicateModifier = 0,
    NSAllPredicateModifier = 1,
    NSAnyPredicateModifier = 2,
};

enum NSPredicateOperatorType : NSUInteger {
    NSLessThanPredicateOperatorType = 0,
    NSLessThanOrEqualToPredicateOperatorType = 1,
    NSGreaterThanPredicateOperatorType = 2,
    NSGreaterThanOrEqualToPredicateOperatorType = 3,
    NSEqualToPredicateOperatorType = 4,
    NSNotEqualToPredicateOperatorType = 5,
    NSMatchesPredicateOperatorType = 6,
    NSLikePredicateOperatorType = 7,
    NSBeginsWithPredicateOperatorType = 8,
    NSEndsWithPredicateOperatorType = 9,
    NSInPredicateOperatorType = 10,
    NSContainsPredicateOperatorType = 99,
    NSBetweenPredicateOperatorType = 100,
};

enum NSComparisonPredicateOptions : NSUInteger {
    NSCaseInsensitivePredicateOption = 1,
    NSDiacriticInsensitivePredicateOption = 2,
};

class NSComparisonPredicate : public NSPredicate {
    VORN_DECLARE_CLASS(NSComparisonPredicate)
public:
    NSComparisonPredicate(NSExpression* left, NSExpression* right, NSComparisonPredicateModifier modifier,
                          NSPredicateOperatorType type, NSUInteger options);

    [[nodiscard]] static Ref<NSComparisonPredicate> predicateWithLeftExpression_rightExpression_modifier_type_options(
        NSExpression* left, NSExpression* right, NSComparisonPredicateModifier modifier, NSPredicateOperatorType type,
        NSUInteger options) {
        return make<NSComparisonPredicate>(left, right, modifier, type, options);
    }

    NSExpression* leftExpression() const { return _left; }
    NSExpression* rightExpression() const { return _right; }
    NSComparisonPredicateModifier comparisonPredicateModifier() const { return _modifier; }
    NSPredicateOperatorType predicateOperatorType() const { return _type; }
    NSUInteger options() const { return _options; }

    // Begins with and contains follow SubstringMatch.h; "in" looks for the left value among the
    // members of an array or set on the right (anything else is one member); "between" takes an
    // array of the two bounds; "like" matches "*" and "?" wildcards and "matches" a regular
    // expression against the whole text. With the "any" or "all" modifier the left value is a
    // collection whose members are compared in turn.
    PredicateTruth truthWithObject(NSObject* object) override;
    // As in the predicate notation: name BEGINSWITH[cd] "a".
    Ref<NSString> description() override;
    // Equal when both sides, the modifier, the operator and the options are equal.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;

private:
    PredicateTruth compare(NSObject* left, NSObject* right);

    Ref<NSExpression> _left;
    Ref<NSExpression> _right;
    NSComparisonPredicateModifier _modifier;
    NSPredicateOperatorType _type;
    NSUInteger _options;
};
