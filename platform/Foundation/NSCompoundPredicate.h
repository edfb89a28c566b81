#pragma once
// "and", "or" or "not" over a list of subpredicates. "not" negates its last subpredicate.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSPredicate.h"

enum NSCompoundPredicateType : NSUInteger {
    NSNotPredicateType = 0,
    NSAndPredicateType = 1,
    NSOrPredicateType = 2,
};

class NSCompoundPredicate : public NSPredicate {
    VORN_DECLARE_CLASS(NSCompoundPredicate)
public:
    // Raises NSInvalidArgumentException when a member of the list is not a predicate.
    NSCompoundPredicate(NSCompoundPredicateType type, NSArray* subpredicates);

    [[nodiscard]] static Ref<NSCompoundPredicate> andPredicateWithSubpredicates(NSArray* subpredicates) {
        return make<NSCompoundPredicate>(NSAndPredicateType, subpredicates);
    }
    [[nodiscard]] static Ref<NSCompoundPredicate> orPredicateWithSubpredicates(NSArray* subpredicates) {
        return make<NSCompoundPredicate>(NSOrPredicateType, subpredicates);
    }
    [[nodiscard]] static Ref<NSCompoundPredicate> notPredicateWithSubpredicate(NSPredicate* predicate);

    NSCompoundPredicateType compoundPredicateType() const { return _type; }
    NSArray* subpredicates() const { return _subpredicates; }

    // "and" of nothing holds, "or" of nothing does not, "not" of nothing holds.
    PredicateTruth truthWithObject(NSObject* object) override;
    Ref<NSString> description() override;
    // Equal when of one type with equal subpredicates in the same order.
    bool isEqual(NSObject* other) override;
    NSUInteger hash() override;

private:
    NSCompoundPredicateType _type;
    Ref<NSArray> _subpredicates;
};
