/*
 * Runs comparison predicates, alone and joined with AND, OR and NOT, against a sample dictionary
 * and checks each three-valued answer, then the printed notation, other kinds of expression, and
 * equality. Small helpers build nearly all the predicates, with a key path on the left and a
 * constant on the right. That shape matters, because the key path gives the constant its affinity
 * and a null constant turns equality into a test for a missing value.
 */
#include "platform/Foundation/NSComparisonPredicate.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSCompoundPredicate.h"

namespace {

// Options are the raw bits: 1 ignores case, 2 ignores diacritics and 3 does both. The value may be
// null, which builds a constant expression holding no value.
Ref<NSPredicate> compare(NSString* keyPath, NSPredicateOperatorType type, NSObject* value, NSUInteger options = 0,
                         NSComparisonPredicateModifier modifier = NSDirectPredicateModifier) {
    return NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
        NSExpression::expressionForKeyPath(keyPath), NSExpression::expressionForConstantValue(value), modifier, type,
        options);
}

// Joins two predicates under three-valued logic: a false side makes the result false, even beside
// an unknown one, and true with unknown stays unknown.
Ref<NSPredicate> both(NSPredicate* a, NSPredicate* b) {
    return NSCompoundPredicate::andPredicateWithSubpredicates(NSArray::arrayWithObjects({a, b}));
}
// The mirror of the AND helper: one true side is enough, even when the other is unknown.
Ref<NSPredicate> either(NSPredicate* a, NSPredicate* b) {
    return NSCompoundPredicate::orPredicateWithSubpredicates(NSArray::arrayWithObjects({a, b}));
}
// Negation swaps true and false but leaves unknown as it is.
Ref<NSPredicate> negation(NSPredicate* a) { return NSCompoundPredicate::notPredicateWithSubpredicate(a); }

Ref<NSNumber> integer(int value) { return NSNumber::numberWithInt(value); }

// Turns an answer into a word for the failure message, so that a failed case shows which of the
// three truths came back.
const char* name(PredicateTruth truth) {
    switch (truth) {
    case PredicateTruth::True: return "true";
    case PredicateTruth::False: return "false";
    default: return "unknown";
    }
}

}  // namespace

TEST(NSComparisonPredicate, EvaluatesLikeSQLWithThreeValuedAnswers) {
    const PredicateTruth T = PredicateTruth::True, F = PredicateTruth::False, U = PredicateTruth::Unknown;
    // The key "note" is left out while "empty" holds NSNull, so the cases meet both kinds of
    // missing value. "code" and "price" hold digits as text, to show a number constant being
    // turned into text beside them. "big" is 2^53, where doubles can no longer tell neighbouring
    // integers apart: 2^53 + 1 rounded to a double would equal it, so the cases on it pass only if
    // the comparison is exact.
    auto item = NSDictionary::dictionaryWithPairs({
        {NS("name"), NS("Buy Milk")},
        {NS("dessert"), NS("Cr\u00e8me br\u00fbl\u00e9e")},
        {NS("rank"), integer(3)},
        {NS("done"), NSNumber::numberWithBool(false)},
        {NS("due"), NSDate::dateWithTimeIntervalSinceReferenceDate(100)},
        {NS("tags"), NSArray::arrayWithObjects({NS("a"), NS("b")})},
        {NS("empty"), NSNull::null()},
        {NS("code"), NS("10")},
        {NS("price"), NS("2.5")},
        {NS("big"), NSNumber::numberWithDouble(9007199254740992.0)},
    });
    // An empty collection, for the case where even a missing left value gets a definite false from
    // IN.
    auto none = NSArray::array();
    // Each row pairs a predicate with its answer on the item above. Some rows sit close together
    // to pin a boundary. An empty BEGINSWITH pattern is true without options but false with the
    // case option. Rank 3 in {1, 3} is true, while in {1, null} it is unknown. "code" is less than
    // 5 because text is compared by character, and "1" comes before "5". ANY over the tags "a" and
    // "b" finds "b", while ALL fails on "a".
    struct Case {
        Ref<NSPredicate> predicate;
        PredicateTruth expected;
    } cases[] = {
        {compare(NS("name"), NSEqualToPredicateOperatorType, NS("Buy Milk")), T},
        {compare(NS("name"), NSEqualToPredicateOperatorType, NS("buy milk")), F},
        {compare(NS("name"), NSEqualToPredicateOperatorType, NS("buy milk"), NSCaseInsensitivePredicateOption), T},
        {compare(NS("note"), NSEqualToPredicateOperatorType, nullptr), T},
        {compare(NS("empty"), NSEqualToPredicateOperatorType, NSNull::null()), T},
        {compare(NS("note"), NSNotEqualToPredicateOperatorType, nullptr), F},
        {compare(NS("note"), NSEqualToPredicateOperatorType, NS("x")), U},
        {compare(NS("note"), NSNotEqualToPredicateOperatorType, NS("x")), U},
        {compare(NS("rank"), NSLessThanPredicateOperatorType, integer(4)), T},
        {compare(NS("rank"), NSGreaterThanOrEqualToPredicateOperatorType, integer(3)), T},
        {compare(NS("rank"), NSGreaterThanPredicateOperatorType, integer(3)), F},
        {compare(NS("rank"), NSLessThanPredicateOperatorType, NS("a")), T},  // numbers order before text
        // Beside a number, text that reads as a number is that number; beside text, a number is
        // its text; as a column's affinity makes SQLite compare them.
        {compare(NS("rank"), NSLessThanPredicateOperatorType, NS("1")), F},
        {compare(NS("rank"), NSEqualToPredicateOperatorType, NS(" +3 ")), T},
        {compare(NS("rank"), NSEqualToPredicateOperatorType, NS("3.0")), T},
        {compare(NS("rank"), NSEqualToPredicateOperatorType, NS("3e0x")), F},
        {compare(NS("rank"), NSInPredicateOperatorType, NSArray::arrayWithObjects({NS("1"), NS("3")})), T},
        {compare(NS("due"), NSEqualToPredicateOperatorType, NS("1e2")), T},
        {compare(NS("code"), NSLessThanPredicateOperatorType, integer(5)), T},  // "10" < "5"
        {compare(NS("price"), NSEqualToPredicateOperatorType, NSNumber::numberWithDouble(2.5)), T},
        {compare(NS("code"), NSEqualToPredicateOperatorType, NSNumber::numberWithDouble(10)), F},  // "10.0"
        // Integers against floating values compare exactly, beyond 2^53 too.
        {compare(NS("big"), NSLessThanPredicateOperatorType, NSNumber::numberWithLongLong(9007199254740993LL)), T},
        {compare(NS("big"), NSEqualToPredicateOperatorType, NSNumber::numberWithLongLong(9007199254740993LL)), F},
        {compare(NS("note"), NSLessThanPredicateOperatorType, integer(4)), U},
        {compare(NS("due"), NSGreaterThanPredicateOperatorType, NSDate::dateWithTimeIntervalSinceReferenceDate(50)), T},
        {compare(NS("due"), NSLessThanPredicateOperatorType, integer(200)), T},  // dates are their seconds
        {compare(NS("done"), NSEqualToPredicateOperatorType, integer(0)), T},
        {compare(NS("name"), NSBeginsWithPredicateOperatorType, NS("buy")), T},  // ASCII letters fold always
        {compare(NS("name"), NSContainsPredicateOperatorType, NS("MILK")), T},
        {compare(NS("name"), NSBeginsWithPredicateOperatorType, NS("")), T},
        {compare(NS("note"), NSContainsPredicateOperatorType, NS("")), F},
        {compare(NS("dessert"), NSContainsPredicateOperatorType, NS("CREME"), 3), T},
        {compare(NS("dessert"), NSContainsPredicateOperatorType, NS("Creme")), F},
        {compare(NS("dessert"), NSContainsPredicateOperatorType, NS("BR\u00dbL"), NSCaseInsensitivePredicateOption), T},
        {compare(NS("dessert"), NSBeginsWithPredicateOperatorType, NS(""), NSCaseInsensitivePredicateOption), F},
        {compare(NS("rank"), NSInPredicateOperatorType, NSArray::arrayWithObjects({integer(1), integer(3)})), T},
        {compare(NS("rank"), NSInPredicateOperatorType, NSSet::setWithObjects({integer(1), NSNull::null()})), U},
        {compare(NS("rank"), NSInPredicateOperatorType, integer(3)), T},
        {compare(NS("note"), NSInPredicateOperatorType, none), F},
        {compare(NS("note"), NSInPredicateOperatorType, NSArray::arrayWithObject(integer(1))), U},
        {compare(NS("name"), NSEndsWithPredicateOperatorType, NS("milk")), F},
        {compare(NS("name"), NSEndsWithPredicateOperatorType, NS("milk"), NSCaseInsensitivePredicateOption), T},
        {compare(NS("name"), NSLikePredicateOperatorType, NS("b?y*"), NSCaseInsensitivePredicateOption), T},
        {compare(NS("name"), NSLikePredicateOperatorType, NS("b?y*")), F},
        {compare(NS("name"), NSMatchesPredicateOperatorType, NS("B.y M[a-z]+")), T},
        {compare(NS("name"), NSMatchesPredicateOperatorType, NS("Buy")), F},  // the whole text must match
        {compare(NS("rank"), NSBetweenPredicateOperatorType, NSArray::arrayWithObjects({integer(1), integer(3)})), T},
        {compare(NS("tags"), NSEqualToPredicateOperatorType, NS("b"), 0, NSAnyPredicateModifier), T},
        {compare(NS("tags"), NSEqualToPredicateOperatorType, NS("b"), 0, NSAllPredicateModifier), F},
        {negation(compare(NS("note"), NSEqualToPredicateOperatorType, NS("x"))), U},
        {negation(compare(NS("rank"), NSGreaterThanPredicateOperatorType, integer(3))), T},
        {either(compare(NS("note"), NSEqualToPredicateOperatorType, NS("x")),
                compare(NS("rank"), NSEqualToPredicateOperatorType, integer(3))), T},
        {both(compare(NS("note"), NSEqualToPredicateOperatorType, NS("x")),
              compare(NS("rank"), NSEqualToPredicateOperatorType, integer(3))), U},
        {both(compare(NS("note"), NSEqualToPredicateOperatorType, NS("x")),
              compare(NS("rank"), NSEqualToPredicateOperatorType, integer(4))), F},
        {NSPredicate::predicateWithValue(true), T},
        {NSPredicate::predicateWithValue(false), F},
    };
    for (const Case& c : cases) {
        // Asks for the three-valued answer first, since the plain boolean below cannot tell false
        // from unknown.
        PredicateTruth truth = c.predicate->truthWithObject(item);
        EXPECT_EQ(truth, c.expected) << c.predicate->description()->UTF8String() << " answered " << name(truth);
        // The boolean form is true only for a true answer; unknown must come out as false, like a
        // row that a WHERE clause leaves out.
        EXPECT_EQ(c.predicate->evaluateWithObject(item), c.expected == T);
    }
}

TEST(NSComparisonPredicate, DescribesItselfInPredicateNotation) {
    // Nests an OR and a NOT inside an AND to show where parentheses go. The 3 sets both text
    // options and prints as [cd], and the null constant is expected as nil.
    auto predicate = both(either(compare(NS("name"), NSBeginsWithPredicateOperatorType, NS("a\"b"), 3),
                                 compare(NS("rank"), NSInPredicateOperatorType,
                                         NSArray::arrayWithObjects({integer(1), integer(2)}))),
                          negation(compare(NS("note"), NSEqualToPredicateOperatorType, nullptr, 0, NSAnyPredicateModifier)));
    // The quote inside the constant must come out escaped, and the array is written in braces. The
    // inner groups get parentheses, but the outermost AND has none.
    EXPECT_EQ(predicate->description()->UTF8String(),
              "(name BEGINSWITH[cd] \"a\\\"b\" OR rank IN {1, 2}) AND (NOT ANY note == nil)");
}

TEST(NSComparisonPredicate, EvaluatedObjectAndVariableExpressions) {
    // The left side is the evaluated object itself and not a key path, so no affinity is applied
    // and the two strings are compared as they are.
    auto self = NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
        NSExpression::expressionForEvaluatedObject(), NSExpression::expressionForConstantValue(NS("x")),
        NSDirectPredicateModifier, NSEqualToPredicateOperatorType, 0);
    EXPECT_TRUE(self->evaluateWithObject(NS("x")));
    EXPECT_FALSE(self->evaluateWithObject(NS("y")));

    // The variable "v" has no value here, because the predicate evaluates its expressions with a
    // null context.
    auto variable = NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
        NSExpression::expressionForVariable(NS("v")), NSExpression::expressionForConstantValue(NS("x")),
        NSDirectPredicateModifier, NSEqualToPredicateOperatorType, 0);
    // Evaluation must raise instead of treating the unbound variable as a missing value, which
    // would quietly give unknown.
    EXPECT_THROW(variable->evaluateWithObject(NS("x")), NSException);
}

TEST(NSComparisonPredicate, PredicatesBuiltAlikeAreEqual) {
    // Builds a fresh tree on every call, so the checks below compare structure and cannot pass
    // through shared pointers.
    auto flaggedAndNamed = [](NSObject* flag, NSString* name) {
        return both(compare(NS("flagged"), NSEqualToPredicateOperatorType, flag),
                    compare(NS("name"), NSBeginsWithPredicateOperatorType, name, 1));
    };
    Ref<NSPredicate> predicate = flaggedAndNamed(NSNumber::numberWithBool(true), NS("a"));
    EXPECT_TRUE(predicate->isEqual(flaggedAndNamed(NSNumber::numberWithBool(true), NS("a"))));
    // Equal predicates must hash alike, or hashed collections would not find them.
    EXPECT_EQ(predicate->hash(), flaggedAndNamed(NSNumber::numberWithBool(true), NS("a"))->hash());
    // A change in a single constant, first the flag and then the name, must break equality for the
    // whole compound.
    EXPECT_FALSE(predicate->isEqual(flaggedAndNamed(NSNumber::numberWithBool(false), NS("a"))));
    EXPECT_FALSE(predicate->isEqual(flaggedAndNamed(NSNumber::numberWithBool(true), NS("b"))));
    // Here the two comparisons are joined with OR instead of AND, which must also tell the
    // predicates apart.
    EXPECT_FALSE(predicate->isEqual(either(compare(NS("flagged"), NSEqualToPredicateOperatorType, integer(1)),
                                           compare(NS("name"), NSBeginsWithPredicateOperatorType, NS("a"), 1))));
    // Only the case option differs. The hash does not cover the options, so equality has to tell
    // these two apart.
    EXPECT_FALSE(compare(NS("name"), NSBeginsWithPredicateOperatorType, NS("a"), 1)
                     ->isEqual(compare(NS("name"), NSBeginsWithPredicateOperatorType, NS("a"), 0)));
    // A null constant and an NSNull constant mean the same missing value and must compare equal.
    EXPECT_TRUE(compare(NS("note"), NSEqualToPredicateOperatorType, nullptr)
                    ->isEqual(compare(NS("note"), NSEqualToPredicateOperatorType, NSNull::null())));
    // Two tests for a missing value on different key paths must stay distinct, although their
    // constants are the same.
    EXPECT_FALSE(compare(NS("note"), NSEqualToPredicateOperatorType, nullptr)
                     ->isEqual(compare(NS("name"), NSEqualToPredicateOperatorType, nullptr)));
}
