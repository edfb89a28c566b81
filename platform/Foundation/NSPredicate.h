#pragma once
// A condition on an object. Answers are three-valued inside: a comparison with a missing operand
// is unknown, "not" of unknown stays unknown, "and" and "or" follow the usual three-valued rules,
// and an unknown answer counts as false at the top. A database that evaluates the same
// conditions in SQL answers NULL comparisons the same way, so an object is selected alike
// whether it is tested in memory or stored.
#include <optional>

#include "platform/Foundation/NSObject.h"

enum class PredicateTruth { False, True, Unknown };

PredicateTruth PredicateTruthNot(PredicateTruth value);
inline PredicateTruth PredicateTruthFromBool(bool value) { return value ? PredicateTruth::True : PredicateTruth::False; }

class NSPredicate : public NSObject {
    VORN_DECLARE_CLASS(NSPredicate)
public:
    // The always-true or the always-false predicate: one shared instance each.
    [[nodiscard]] static Ref<NSPredicate> predicateWithValue(bool value);

    // True only when the predicate holds for the object.
    bool evaluateWithObject(NSObject* object) { return truthWithObject(object) == PredicateTruth::True; }
    // The three-valued answer.
    virtual PredicateTruth truthWithObject(NSObject* object);
    // The value of the always-true or always-false predicate; empty for every other predicate.
    std::optional<bool> constantValue() const { return _constantValue; }

    // "TRUEPREDICATE" or "FALSEPREDICATE"; the other kinds describe themselves in the same notation.
    Ref<NSString> description() override;
    // Predicates are immutable.
    id copy() override { return this; }

protected:
    NSPredicate() = default;
    explicit NSPredicate(bool value) : _constantValue(value) {}

private:
    std::optional<bool> _constantValue;
};
