/*
 * Checks key collection from predicates and sort descriptors by flattening the collected set into
 * one string. The cases run from plain comparisons to a nested compound, and a predicate class
 * defined here drives the path that raises.
 */
#include "outline-types/DataTypes/NSPredicate+ZWExtensions.h"

#include <gtest/gtest.h>

#include "outline-types/DataTypes/NSSortDescriptor+ZWExtensions.h"
#include "platform/Foundation/Foundation.h"

namespace {

// A predicate kind that the key collection does not know.
class TestOpaquePredicate : public NSPredicate {
    VORN_DECLARE_CLASS(TestOpaquePredicate)
};

// Puts a space after each key, so a and b give "a b " and an empty set gives an empty string. The
// expected texts therefore fix the enumeration order of the set as well.
std::string keysOf(NSMutableSet* keys) {
    std::string text;
    for (const id& key : *keys)
        text += cast<NSString>(key.get())->UTF8String() + std::string(" ");
    return text;
}

// Modifier, operator and options are fixed, since the collection reads only the two expressions.
Ref<NSComparisonPredicate> comparison(NSExpression* left, NSExpression* right) {
    return NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
        left, right, NSDirectPredicateModifier, NSEqualToPredicateOperatorType, 0);
}

}  // namespace

VORN_DEFINE_CLASS(TestOpaquePredicate, NSPredicate)

TEST(NSPredicate_ZWExtensions, CollectsTheKeyPathsThatAConditionReads) {
    auto keyPath = [](const char* path) { return NSExpression::expressionForKeyPath(NSString::stringWithUTF8String(path)); };
    // In the compound case "a" occurs twice, once inside the negation, but is expected once
    // because the keys go into a set.
    const struct {
        Ref<NSPredicate> predicate;
        const char* keys;
    } cases[] = {
        {comparison(keyPath("due"), keyPath("project.start")), "due project.start "},
        {comparison(keyPath("name"), NSExpression::expressionForConstantValue(NS("x"))), "name "},
        {comparison(NSExpression::expressionForEvaluatedObject(), NSExpression::expressionForVariable(NS("v"))), ""},
        {NSCompoundPredicate::andPredicateWithSubpredicates(NSArray::arrayWithObjects(
             {comparison(keyPath("a"), keyPath("b")),
              NSCompoundPredicate::notPredicateWithSubpredicate(comparison(keyPath("c"), keyPath("a"))),
              NSPredicate::predicateWithValue(true)})),
         "a b c "},
        {NSPredicate::predicateWithValue(false), ""},
    };
    for (const auto& c : cases) {
        // A fresh set for each case, so that keys left from one cannot satisfy the next.
        Ref<NSMutableSet> keys = NSMutableSet::set();
        addReferencedKeys(c.predicate.get(), keys);
        EXPECT_EQ(keysOf(keys), c.keys) << c.predicate->description()->UTF8String();
    }

    Ref<NSMutableSet> keys = NSMutableSet::set();
    EXPECT_THROW(addReferencedKeys(make<TestOpaquePredicate>().get(), keys), NSException);
}

// Both calls share one set: the descriptor without a key must leave it empty, so the "rank" found
// afterwards comes from the second alone.
TEST(NSSortDescriptor_ZWExtensions, AddsItsKeyWhenItHasOne) {
    Ref<NSMutableSet> keys = NSMutableSet::set();
    addReferencedKeys(NSSortDescriptor::sortDescriptorWithKey_ascending(nullptr, true), keys);
    EXPECT_EQ(keysOf(keys), "");
    addReferencedKeys(NSSortDescriptor::sortDescriptorWithKey_ascending(NS("rank"), false), keys);
    EXPECT_EQ(keysOf(keys), "rank ");
}
