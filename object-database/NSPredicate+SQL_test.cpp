/*
 * Tests the translation of predicates into SQL in two ways. Tables of fixed predicates check the
 * exact text, the bound constants and the reasons for refusal. Other tests save tasks as rows,
 * then select with the same predicate in memory and through the database and compare the keys,
 * first for a fixed table and then for randomly built predicates. The tasks in memory and the rows
 * come from the same objects, so a difference in keys means that the two evaluations disagree.
 */
#include "object-database/NSPredicate+SQL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "object-database/TestSupport/VYVTestDatabase.h"
#include "object-database/VYVEntity+SQL.h"
#include "object-database/VYVErrors.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/Foundation.h"

using namespace vorn_test;

namespace {

// The common shape in the tables: key path on the left, constant on the right. Options default to
// none; 1 ignores case, 2 ignores diacritics and 3 does both.
Ref<NSPredicate> compare(NSString* keyPath, NSPredicateOperatorType type, NSObject* value, NSUInteger options = 0) {
    return NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
        NSExpression::expressionForKeyPath(keyPath), NSExpression::expressionForConstantValue(value),
        NSDirectPredicateModifier, type, options);
}

// Puts the evaluated object itself on the left, which the translation writes as the primary-key
// column.
Ref<NSPredicate> selfIn(NSObject* value) {
    return NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
        NSExpression::expressionForEvaluatedObject(), NSExpression::expressionForConstantValue(value),
        NSDirectPredicateModifier, NSInPredicateOperatorType, 0);
}

// Takes both sides as expressions, for what compare cannot build: a constant on the left, or
// columns on both sides. It sets no options.
Ref<NSPredicate> compareExpressions(NSExpression* left, NSPredicateOperatorType type, NSExpression* right) {
    return NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
        left, right, NSDirectPredicateModifier, type, 0);
}

Ref<NSExpression> keyPath(NSString* path) { return NSExpression::expressionForKeyPath(path); }

Ref<NSExpression> constant(NSObject* value) { return NSExpression::expressionForConstantValue(value); }

Ref<NSPredicate> negation(NSPredicate* predicate) { return NSCompoundPredicate::notPredicateWithSubpredicate(predicate); }

Ref<NSNumber> integer(int value) { return NSNumber::numberWithInt(value); }

// The outcome of one translation. After a failure only the reason is filled, and after a success
// the reason is empty, so a test can print whichever side it did not expect.
struct Translation {
    bool translated;
    std::string sql;
    std::string constants;
    std::string reason;
};

// Checks the error code and description of each failure here, so the tables need to state only the
// reason.
Translation translate(NSPredicate* predicate, VYVEntity* entity) {
    auto sql = NSMutableString::string();
    auto constants = NSMutableArray::array();
    Ref<NSError> error;
    if (!_appendSQL_entity_constants_error(predicate, sql, entity, constants, &error)) {
        EXPECT_EQ(error->code(), VYVStatementError);
        EXPECT_TRUE(error->localizedDescription()->isEqualToString(NS("Unable to create SQL query.")));
        // The text and constants may be partly written at this point, so they are dropped and
        // empty strings returned.
        return {false, "", "", error->localizedFailureReason()->UTF8String()};
    }
    // Joining gives "ka,kb,kc" for three bound keys. The classes of the constants are lost in this
    // form, so the affinity test reads the array itself.
    return {true, sql->UTF8String(), constants->componentsJoinedByString(NS(","))->UTF8String(), ""};
}

// Holds the model and builds objects that belong to no editing context, so tests can fill in
// values directly.
class PredicateSQLTest : public ::testing::Test {
protected:
    // Makes a task with the given key. Properties that are neither named in the list nor given a
    // default below stay unset, which is how the tests get missing names, parents and estimates.
    Ref<VYVObject> task(NSString* key, std::initializer_list<std::pair<NSString*, id>> values) {
        VYVEntity* entity = model->entityNamed(NS("Task"));
        Ref<VYVObject> made = make<VYVObject>()->initWithEditingContext_objectID_isFault(nullptr, make<VYVObjectID>(entity, key), false);
        // These three properties get a value in each task; the ones passed in are written
        // afterwards and so replace the defaults, as "rank" does in most of the tasks that are
        // saved below.
        made->setPrimitiveValue_forProperty(NSDate::dateWithTimeIntervalSinceReferenceDate(0), entity->propertyNamed(NS("added")));
        made->setPrimitiveValue_forProperty(NSNumber::numberWithBool(false), entity->propertyNamed(NS("flagged")));
        made->setPrimitiveValue_forProperty(integer(0), entity->propertyNamed(NS("rank")));
        for (const auto& [name, value] : values)
            made->setPrimitiveValue_forProperty(value, entity->propertyNamed(name));
        return made;
    }

    // A context carries nothing but its key, which is all that a task's foreign-key column stores
    // of it.
    Ref<VYVObject> context(NSString* key) {
        return make<VYVObject>()->initWithEditingContext_objectID_isFault(
            nullptr, make<VYVObjectID>(model->entityNamed(NS("Context")), key), false);
    }

    // Must stay above taskEntity: members are initialised in the order of declaration, and the
    // entity is looked up in this model. It is also what keeps the plain entity pointer valid.
    Ref<VYVModel> model = fixtureModel();
    VYVEntity* taskEntity = model->entityNamed(NS("Task"));
};

}  // namespace

// Pins the exact SQL for each supported form. Text that looks like SQL must turn up among the
// constants while the condition stays "name = ?". The OR case shows that the builder's list ends
// at the first null: the comparison with 9 behind it adds neither text nor a constant.
TEST_F(PredicateSQLTest, WritesConditionsWithEveryConstantBound) {
    // The first task serves as the parent constant as well; the other two are there only to give
    // IN three members. None needs a row, since this test opens no database.
    Ref<VYVObject> a = task(NS("ka"), {});
    Ref<VYVObject> b = task(NS("kb"), {});
    Ref<VYVObject> c = task(NS("kc"), {});
    struct Case {
        Ref<NSPredicate> predicate;
        const char* sql;
        const char* constants;
    } cases[] = {
        {NSPredicate::predicateWithValue(true), "1=1", ""},
        {NSPredicate::predicateWithValue(false), "1=0", ""},
        {VYVKeyPathEqualToValue(NS("name"), nullptr), "name IS NULL", ""},
        {VYVKeyPathEqualToValue(NS("name"), NSNull::null()), "name IS NULL", ""},
        {VYVKeyPathCompareToValue(NS("name"), NSNotEqualToPredicateOperatorType, nullptr), "name IS NOT NULL", ""},
        {VYVKeyPathEqualToValue(NS("name"), NS("it's; DROP TABLE Task")), "name = ?", "it's; DROP TABLE Task"},
        {VYVKeyPathCompareToValue(NS("rank"), NSLessThanOrEqualToPredicateOperatorType, integer(3)), "rank <= ?", "3"},
        {VYVKeyPathIsTrue(NS("flagged")), "flagged = ?", "1"},
        {VYVKeyPathEqualToValue(NS("parent"), a), "parent = ?", "ka"},
        {VYVKeyPathEqualToValue(NS("parent.persistentIdentifier"), NS("ka")), "parent = ?", "ka"},
        {selfIn(NSArray::arrayWithObjects({a, b, c})), "persistentIdentifier IN (?, ?, ?)", "ka,kb,kc"},
        {VYVKeyPathCompareToValue(NS("name"), NSInPredicateOperatorType, NSArray::array()), "name IN ()", ""},
        {VYVKeyPathCompareToValue(NS("context.persistentIdentifier"), NSInPredicateOperatorType, NS("one")), "context IN (?)", "one"},
        {compare(NS("name"), NSContainsPredicateOperatorType, NS("milk"), 3), "VYVContains(name, ?, 3)", "milk"},
        {compare(NS("name"), NSBeginsWithPredicateOperatorType, NS("Buy")), "VYVStartsWith(name, ?, 0)", "Buy"},
        {VYVAndPredicates(VYVKeyPathEqualToValue(NS("name"), NS("x")), nullptr), "(name = ?)", "x"},
        {VYVOrPredicates(VYVKeyPathIsFalse(NS("flagged")), VYVKeyPathEqualToValue(NS("rank"), integer(2)), nullptr,
                         VYVKeyPathEqualToValue(NS("rank"), integer(9))),
         "(flagged = ? OR rank = ?)", "0,2"},
        {negation(VYVKeyPathEqualToValue(NS("name"), NS("x"))), "(NOT name = ?)", "x"},
        {NSCompoundPredicate::andPredicateWithSubpredicates(NSArray::array()), "()", ""},
        // The text options compare through the function both sides share; a column that holds
        // no text in memory (a relationship's objects) compares plainly.
        {compare(NS("name"), NSEqualToPredicateOperatorType, NS("abc"), 1), "VYVCompare(name, ?, 1) = 0", "abc"},
        {compare(NS("name"), NSLessThanOrEqualToPredicateOperatorType, NS("abc"), 3), "VYVCompare(name, ?, 3) <= 0", "abc"},
        {compare(NS("parent.persistentIdentifier"), NSNotEqualToPredicateOperatorType, NS("ka"), 2),
         "VYVCompare(parent, ?, 2) != 0", "ka"},
        {compare(NS("parent"), NSEqualToPredicateOperatorType, a, 1), "parent = ?", "ka"},
        {compare(NS("name"), NSEqualToPredicateOperatorType, nullptr, 1), "name IS NULL", ""},
        {compare(NS("name"), NSInPredicateOperatorType, NSArray::arrayWithObjects({NS("x"), NS("y")}), 1),
         "(VYVCompare(name, ?, 1) = 0 OR VYVCompare(name, ?, 1) = 0)", "x,y"},
        {compare(NS("name"), NSInPredicateOperatorType, NSArray::array(), 1), "name IN ()", ""},
    };
    for (const Case& c : cases) {
        // The checks below do not stop the test, so one wrong case does not hide the results of
        // those after it.
        Translation translation = translate(c.predicate, taskEntity);
        EXPECT_TRUE(translation.translated) << translation.reason;
        EXPECT_EQ(translation.sql, c.sql);
        EXPECT_EQ(translation.constants, c.constants);
    }
}

// SQLite converts a constant to the affinity of the column it meets; the translation does so
// itself, by the rule the in-memory evaluation follows, so that both convert alike.
TEST_F(PredicateSQLTest, ConstantsTakeTheAffinityOfTheirColumn) {
    // Pairs each predicate with the class and text of what is bound. For the integer column
    // "rank", " +5 " becomes the number 5 while "5x" stays text; for the text column "name", the
    // number 5 becomes the text "5".
    struct Case {
        Ref<NSPredicate> predicate;
        const char* sql;
        // The class is part of the expectation because the number 5 and the text "5" have the same
        // description.
        std::vector<std::string> constants;  // as "class:value"
    } cases[] = {
        {compare(NS("rank"), NSEqualToPredicateOperatorType, NS(" +5 ")), "rank = ?", {"NSNumber:5"}},
        {compare(NS("added"), NSLessThanPredicateOperatorType, NS("-12")), "added < ?", {"NSNumber:-12"}},
        {compare(NS("rank"), NSEqualToPredicateOperatorType, NS("5x")), "rank = ?", {"NSString:5x"}},
        // A floating literal stays text, which SQLite reads as the same number.
        {compare(NS("estimate"), NSEqualToPredicateOperatorType, NS("2.5")), "estimate = ?", {"NSString:2.5"}},
        {compare(NS("rank"), NSInPredicateOperatorType, NSArray::arrayWithObjects({NS("1"), NS("x")})), "rank IN (?, ?)",
         {"NSNumber:1", "NSString:x"}},
        {compare(NS("name"), NSLessThanPredicateOperatorType, integer(5)), "name < ?", {"NSString:5"}},
        {compare(NS("name"), NSEqualToPredicateOperatorType, NSNumber::numberWithDouble(1e20)), "name = ?",
         {"NSString:1.0e+20"}},
        {compare(NS("name"), NSEqualToPredicateOperatorType, NSDate::dateWithTimeIntervalSinceReferenceDate(100)),
         "name = ?", {"NSString:100.0"}},
        {compare(NS("note"), NSEqualToPredicateOperatorType, NS("5")), "note = ?", {"NSString:5"}},
    };
    for (const Case& c : cases) {
        // Calls the translation directly instead of using translate, whose joined string no longer
        // shows the class of each constant.
        auto sql = NSMutableString::string();
        auto constants = NSMutableArray::array();
        // Stops the test on failure, since the text and constants would then be incomplete and the
        // comparisons below would only add noise.
        ASSERT_TRUE(_appendSQL_entity_constants_error(c.predicate, sql, taskEntity, constants, nullptr));
        EXPECT_EQ(sql->UTF8String(), c.sql);
        std::vector<std::string> bound;
        for (const id& constant : *constants)
            bound.push_back(constant->objectClass()->name() + ":" + constant->description()->UTF8String());
        // The SQL is printed to help find the case, although several cases share the same text and
        // differ only in their constants.
        EXPECT_EQ(bound, c.constants) << c.sql;
    }
}

// Compares the whole reason, with the operator's number, the predicate's description and the
// entity's name. The case with AND also shows that an error from a nested predicate comes up
// unchanged, after an earlier part has already been translated.
TEST_F(PredicateSQLTest, RefusesWhatHasNoSQLForm) {
    struct Case {
        Ref<NSPredicate> predicate;
        std::string reason;
    } cases[] = {
        {compare(NS("name"), NSEndsWithPredicateOperatorType, NS("x")), "Unable convert predicate of type 9 (name ENDSWITH \"x\")."},
        {compare(NS("name"), NSLikePredicateOperatorType, NS("x*")), "Unable convert predicate of type 7 (name LIKE \"x*\")."},
        {compare(NS("name"), NSMatchesPredicateOperatorType, NS(".*")), "Unable convert predicate of type 6 (name MATCHES \".*\")."},
        {NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
             NSExpression::expressionForKeyPath(NS("name")), NSExpression::expressionForKeyPath(NS("note")),
             NSDirectPredicateModifier, NSInPredicateOperatorType, 0),
         "Unable convert IN expression with non-constant value; note."},
        {NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
             NSExpression::expressionForVariable(NS("name")), NSExpression::expressionForConstantValue(NS("x")),
             NSDirectPredicateModifier, NSEqualToPredicateOperatorType, 0),
         "Unable convert expression of type 2 ($name)."},
        // Key paths that name no column of the entity: the hop to another attribute of the
        // destination, a to-many relationship, a transient attribute, unknown and hostile text.
        {VYVKeyPathEqualToValue(NS("parent.name"), NS("x")), "Unable convert key path 'parent.name' to a column of entity 'Task'."},
        {VYVKeyPathEqualToValue(NS("children.persistentIdentifier"), NS("x")),
         "Unable convert key path 'children.persistentIdentifier' to a column of entity 'Task'."},
        {VYVKeyPathEqualToValue(NS("children"), NS("x")), "Unable convert key path 'children' to a column of entity 'Task'."},
        {VYVKeyPathEqualToValue(NS("scratch"), NS("x")), "Unable convert key path 'scratch' to a column of entity 'Task'."},
        {VYVKeyPathEqualToValue(NS("nothing"), NS("x")), "Unable convert key path 'nothing' to a column of entity 'Task'."},
        {VYVKeyPathEqualToValue(NS("name; DROP TABLE Task"), NS("x")),
         "Unable convert key path 'name; DROP TABLE Task' to a column of entity 'Task'."},
        {VYVKeyPathEqualToValue(NS("name = name OR 1=1 --"), NS("x")),
         "Unable convert key path 'name = name OR 1=1 --' to a column of entity 'Task'."},
        {VYVKeyPathEqualToValue(NS("\"name\""), NS("x")), "Unable convert key path '\"name\"' to a column of entity 'Task'."},
        {VYVKeyPathEqualToValue(NS("parent.persistentIdentifier.x"), NS("x")),
         "Unable convert key path 'parent.persistentIdentifier.x' to a column of entity 'Task'."},
        {VYVAndPredicates(VYVKeyPathIsTrue(NS("flagged")), VYVKeyPathEqualToValue(NS("x'"), NS("y"))),
         "Unable convert key path 'x'' to a column of entity 'Task'."},
        // Objects in memory have no order and no text.
        {compare(NS("parent"), NSLessThanPredicateOperatorType, NS("ka")), "Unable convert predicate of type 0 (parent < \"ka\")."},
        {NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
             NSExpression::expressionForEvaluatedObject(), NSExpression::expressionForConstantValue(NS("k")),
             NSDirectPredicateModifier, NSBeginsWithPredicateOperatorType, 0),
         "Unable convert predicate of type 8 (SELF BEGINSWITH \"k\")."},
    };
    for (const Case& c : cases) {
        Translation translation = translate(c.predicate, taskEntity);
        // If a predicate is translated after all, the message shows the SQL that it became.
        EXPECT_FALSE(translation.translated) << translation.sql;
        EXPECT_EQ(translation.reason, c.reason);
    }
    // Ordering against a missing value is tested apart from the table because it raises an
    // exception instead of returning false with an error.
    auto sql = NSMutableString::string();
    EXPECT_THROW((void)_appendSQL_entity_constants_error(VYVKeyPathCompareToValue(NS("rank"), NSLessThanPredicateOperatorType, nullptr),
                                                   sql, taskEntity, NSMutableArray::array(), nullptr),
                 NSException);
}

// One table of predicates, each evaluated in memory on objects and in SQL on their rows: both
// must select the same objects, missing values and text options included.
TEST_F(PredicateSQLTest, InMemoryAndSQLSelectTheSameObjects) {
    // Declared before the database so that it is destroyed after it: locals go in reverse order,
    // and the database file lies in this folder.
    TemporaryFolder folder;
    auto database = make<VYVDatabase>(model);
    ASSERT_TRUE(database->connectToURL_error(folder.url("cache.db"), nullptr));
    // No rows are written for the contexts. The predicates ask only about the keys held in the
    // tasks' own column, so nothing has to be found in a context table.
    Ref<VYVObject> home = context(NS("home")), work = context(NS("work"));
    // The five tasks differ in what they lack: d has no name, a and e have no parent, and b and e
    // have no estimate. Each kind of missing value thus meets the equality, ordering and negation
    // cases below.
    Ref<VYVObject> a = task(NS("a"), {{NS("name"), NS("Buy milk")}, {NS("rank"), integer(1)}, {NS("flagged"), NSNumber::numberWithBool(true)},
                                       {NS("estimate"), NSNumber::numberWithDouble(2.5)}, {NS("context"), home}});
    Ref<VYVObject> b = task(NS("b"), {{NS("name"), NS("BUY BREAD")}, {NS("rank"), integer(3)}, {NS("parent"), a},
                                       {NS("added"), NSDate::dateWithTimeIntervalSinceReferenceDate(500)}});
    Ref<VYVObject> c = task(NS("c"), {{NS("name"), NS("Cr\u00e8me br\u00fbl\u00e9e")}, {NS("rank"), integer(5)}, {NS("parent"), a},
                                       {NS("estimate"), NSNumber::numberWithDouble(30)}});
    // This estimate is 2^53. The table compares it with 2^53 + 1, which a double cannot hold:
    // rounding that constant to a double would make the two equal, and "less than" would then fail
    // for d.
    Ref<VYVObject> d = task(NS("d"), {{NS("rank"), integer(-2)}, {NS("parent"), b}, {NS("context"), work},
                                       {NS("estimate"), NSNumber::numberWithDouble(9007199254740992.0)}});
    Ref<VYVObject> e = task(NS("e"), {{NS("name"), NS("\u00c9t\u00e9 list")}, {NS("rank"), integer(3)}});
    Ref<NSArray> objects = NSArray::arrayWithObjects({a, b, c, d, e});
    // Each task must be in the database before the predicates run, so a failed insert ends the
    // test at once.
    for (const id& object : *objects)
        ASSERT_TRUE(_writeInsert_database_object_error(taskEntity, database->_sqlite(), database, static_cast<VYVObject*>(object.get()), nullptr));

    // The table lists no expected keys, since the in-memory result serves as the expectation. For
    // instance, rank IN (1, 3) keeps a, b and e, and rank equal to the text "3" keeps b and e once
    // the text has been converted to a number.
    Ref<NSPredicate> predicates[] = {
        NSPredicate::predicateWithValue(true),
        NSPredicate::predicateWithValue(false),
        VYVKeyPathEqualToValue(NS("name"), NS("Buy milk")),
        VYVKeyPathCompareToValue(NS("name"), NSNotEqualToPredicateOperatorType, NS("Buy milk")),
        VYVKeyPathEqualToValue(NS("name"), nullptr),
        VYVKeyPathCompareToValue(NS("name"), NSNotEqualToPredicateOperatorType, nullptr),
        negation(VYVKeyPathEqualToValue(NS("name"), NS("Buy milk"))),
        VYVKeyPathCompareToValue(NS("rank"), NSLessThanPredicateOperatorType, integer(3)),
        VYVKeyPathCompareToValue(NS("rank"), NSGreaterThanOrEqualToPredicateOperatorType, integer(3)),
        VYVKeyPathCompareToValue(NS("estimate"), NSLessThanPredicateOperatorType, integer(10)),
        negation(VYVKeyPathCompareToValue(NS("estimate"), NSLessThanPredicateOperatorType, integer(10))),
        VYVKeyPathCompareToValue(NS("added"), NSGreaterThanPredicateOperatorType, NSDate::dateWithTimeIntervalSinceReferenceDate(100)),
        VYVKeyPathIsTrue(NS("flagged")),
        VYVKeyPathIsFalse(NS("flagged")),
        compare(NS("name"), NSBeginsWithPredicateOperatorType, NS("buy")),
        compare(NS("name"), NSContainsPredicateOperatorType, NS("MILK")),
        compare(NS("name"), NSContainsPredicateOperatorType, NS("CREME"), 3),
        compare(NS("name"), NSContainsPredicateOperatorType, NS("creme"), 1),
        compare(NS("name"), NSContainsPredicateOperatorType, NS("Creme"), 2),
        compare(NS("name"), NSContainsPredicateOperatorType, NS("cr\u00e8me")),
        compare(NS("name"), NSBeginsWithPredicateOperatorType, NS("\u00e9t\u00e9"), 1),
        compare(NS("name"), NSBeginsWithPredicateOperatorType, NS(""), 3),
        negation(compare(NS("name"), NSContainsPredicateOperatorType, NS("b"))),
        VYVKeyPathCompareToValue(NS("rank"), NSInPredicateOperatorType, NSArray::arrayWithObjects({integer(1), integer(3)})),
        VYVKeyPathCompareToValue(NS("name"), NSInPredicateOperatorType, NSArray::arrayWithObjects({NS("Buy milk"), NSNull::null()})),
        negation(VYVKeyPathCompareToValue(NS("name"), NSInPredicateOperatorType, NSArray::arrayWithObjects({NS("Buy milk"), NSNull::null()}))),
        VYVKeyPathCompareToValue(NS("rank"), NSInPredicateOperatorType, NSSet::set()),
        VYVKeyPathEqualToValue(NS("parent"), a),
        VYVKeyPathEqualToValue(NS("parent"), nullptr),
        VYVKeyPathCompareToValue(NS("parent"), NSNotEqualToPredicateOperatorType, a),
        VYVKeyPathEqualToValue(NS("parent.persistentIdentifier"), NS("b")),
        VYVKeyPathCompareToValue(NS("parent"), NSInPredicateOperatorType, NSSet::setWithObjects({a, b})),
        selfIn(NSArray::arrayWithObjects({b, d})),
        VYVAndPredicates(VYVKeyPathCompareToValue(NS("context.persistentIdentifier"), NSNotEqualToPredicateOperatorType, NS("home")),
                         VYVKeyPathCompareToValue(NS("rank"), NSGreaterThanPredicateOperatorType, integer(0))),
        VYVOrPredicates(VYVKeyPathEqualToValue(NS("context"), work), VYVKeyPathIsTrue(NS("flagged"))),
        negation(VYVOrPredicates(VYVKeyPathEqualToValue(NS("context.persistentIdentifier"), NS("nowhere")),
                                 VYVKeyPathIsTrue(NS("flagged")))),
        // Text options on comparisons.
        compare(NS("name"), NSEqualToPredicateOperatorType, NS("buy milk"), 1),
        compare(NS("name"), NSLessThanPredicateOperatorType, NS("c"), 1),
        compare(NS("name"), NSEqualToPredicateOperatorType, NS("creme brulee"), 3),
        negation(compare(NS("name"), NSNotEqualToPredicateOperatorType, NS("ETE LIST"), 3)),
        compare(NS("name"), NSInPredicateOperatorType, NSArray::arrayWithObjects({NS("buy bread"), NS("ETE LIST")}), 3),
        // Mixed types.
        VYVKeyPathEqualToValue(NS("rank"), NS("3")),
        VYVKeyPathCompareToValue(NS("name"), NSGreaterThanPredicateOperatorType, integer(5)),
        compare(NS("rank"), NSBeginsWithPredicateOperatorType, NS("3")),
        compare(NS("added"), NSContainsPredicateOperatorType, NS("5")),
        VYVKeyPathCompareToValue(NS("estimate"), NSLessThanPredicateOperatorType, NSNumber::numberWithLongLong(9007199254740993LL)),
        VYVKeyPathEqualToValue(NS("estimate"), NSNumber::numberWithLongLong(9007199254740993LL)),
        // Objects beside objects, with missing members; values beside values through a to-one.
        compareExpressions(keyPath(NS("parent")), NSEqualToPredicateOperatorType, NSExpression::expressionForEvaluatedObject()),
        compareExpressions(NSExpression::expressionForEvaluatedObject(), NSNotEqualToPredicateOperatorType, keyPath(NS("parent"))),
        selfIn(NSArray::arrayWithObjects({b, NSNull::null()})),
        negation(VYVKeyPathCompareToValue(NS("parent"), NSInPredicateOperatorType, NSArray::arrayWithObjects({a, NSNull::null()}))),
        compareExpressions(constant(b), NSEqualToPredicateOperatorType, keyPath(NS("parent"))),
        compareExpressions(keyPath(NS("parent.persistentIdentifier")), NSNotEqualToPredicateOperatorType,
                           keyPath(NS("persistentIdentifier"))),
    };
    for (const Ref<NSPredicate>& predicate : predicates) {
        std::vector<std::string> inMemory;
        // The in-memory side, filtered from the same objects whose rows the query reads.
        Ref<NSMutableArray> kept = VYVFilterArrayWithPredicate(objects, predicate);
        for (const id& object : *kept)
            inMemory.push_back(cast<NSString>(static_cast<VYVObject*>(object.get())->objectID()->primaryKey())->UTF8String());
        // Sorted by key because the filtered array follows the order of the objects. The keys from
        // the query are compared as they come, so they have to arrive in ascending order.
        std::sort(inMemory.begin(), inMemory.end());
        Ref<NSError> error;
        // A refused predicate shows up here too, as a difference in keys with the error added to
        // the message; a refusal would go unnoticed only if memory selected nothing.
        EXPECT_EQ(selectedKeys(database, taskEntity, predicate, &error), inMemory)
            << predicate->description()->UTF8String() << (error ? error->description()->UTF8String() : "");
    }
}

// In memory an object equals no number or text and has no order, where SQL would compare its key:
// a to-one or the evaluated object beside a value, and a value column beside an object, are
// refused rather than answered otherwise than in memory.
TEST_F(PredicateSQLTest, RefusesComparisonsOfObjectsWithValues) {
    // Task a is used both as the parent of b and as the object constant in the table. The row of b
    // would hold "a" in its parent column, so SQL would find "parent != 'a'" false for b, where
    // memory finds it true.
    Ref<VYVObject> a = task(NS("a"), {});
    Ref<VYVObject> b = task(NS("b"), {{NS("parent"), a}});
    // Kept in a variable because the operand is passed as an expression, the form that
    // compareExpressions takes.
    Ref<NSExpression> evaluatedObject = NSExpression::expressionForEvaluatedObject();
    // Covers both directions of the mix, on either side of the operator, inside an IN and under a
    // NOT. In the IN cases a single member of the wrong kind is enough: b fits the evaluated
    // object, but 42 beside it refuses the predicate.
    Ref<NSPredicate> predicates[] = {
        // A to-one beside text: "parent != 'a'" holds for b in memory.
        VYVKeyPathCompareToValue(NS("parent"), NSNotEqualToPredicateOperatorType, NS("a")),
        VYVKeyPathEqualToValue(NS("parent"), NS("a")),
        compareExpressions(constant(NS("a")), NSEqualToPredicateOperatorType, keyPath(NS("parent"))),
        VYVKeyPathCompareToValue(NS("parent"), NSInPredicateOperatorType, NSArray::arrayWithObjects({a, NS("a")})),
        compareExpressions(evaluatedObject, NSEqualToPredicateOperatorType, constant(NS("b"))),
        selfIn(NSArray::arrayWithObjects({b, integer(42)})),
        // A value beside an object constant.
        VYVKeyPathCompareToValue(NS("flagged"), NSGreaterThanPredicateOperatorType, a),
        VYVKeyPathEqualToValue(NS("rank"), a),
        VYVKeyPathCompareToValue(NS("persistentIdentifier"), NSInPredicateOperatorType, NSSet::setWithObjects({a})),
        compare(NS("name"), NSContainsPredicateOperatorType, a),
        // A column beside a to-one.
        compareExpressions(keyPath(NS("persistentIdentifier")), NSEqualToPredicateOperatorType, keyPath(NS("parent"))),
        compareExpressions(keyPath(NS("parent")), NSNotEqualToPredicateOperatorType, keyPath(NS("parent.persistentIdentifier"))),
        negation(compareExpressions(keyPath(NS("parent")), NSEqualToPredicateOperatorType, keyPath(NS("name")))),
    };
    for (const Ref<NSPredicate>& predicate : predicates) {
        Translation translation = translate(predicate, taskEntity);
        EXPECT_FALSE(translation.translated) << predicate->description()->UTF8String() << " became " << translation.sql;
        // Only the start of the reason is checked. It is enough to tell a refused comparison from
        // a key path that names no column, whose reason begins differently.
        EXPECT_TRUE(translation.reason.starts_with("Unable convert predicate of type ")) << translation.reason;
    }
}

namespace {

// Random predicates over a fixed pool of values, for tasks whose values come from the same pool:
// text that reads as numbers and text that does not, letters in both cases and with accents,
// integers at the 32-bit limits and beyond 2^53, floating values, dates, data and missing values.
class RandomPredicates {
public:
    // Mixed, a third of the comparisons set objects beside values, which SQL may refuse.
    RandomPredicates(uint32_t seed, NSArray* tasks, bool mixed = false) : _random(seed), _tasks(tasks), _mixed(mixed) {}

    // The pool is small, so a drawn constant often equals a stored name. It holds variants that
    // become equal only under the options, such as "CREME" and "creme", and text on both sides of
    // the integer rule, such as " 5 " and "5x".
    id text() {
        static const char* const texts[] = {"Buy milk", "buy MILK", "BUY BREAD", "Cr\u00e8me br\u00fbl\u00e9e", "CREME",
                                            "creme", "\u00c9t\u00e9", "ete", "10", "5", " 5 ", "2.5", "1e3", "-3",
                                            "3.0", "5x", "abc", ""};
        return NSString::stringWithUTF8String(pick(texts));
    }
    // Serves both as the rank of a task and as a constant, so equality between the two comes up
    // often. The last two are the limits of a signed 32-bit integer.
    id integer() {
        static const long long integers[] = {0, 1, -1, 3, 5, 10, 2147483647, -2147483648LL};
        return NSNumber::numberWithLongLong(pick(integers));
    }
    // 3.0 and 10.0 equal integers from the other pool, which tests comparisons across number
    // types. The value 2^53 lies right below the constant 2^53 + 1 drawn further down.
    id real() {
        static const double reals[] = {0.5, 2.5, 3.0, -1.0, 10.0, 9007199254740992.0, 1e20};
        return NSNumber::numberWithDouble(pick(reals));
    }
    // The seconds overlap with the integer and text pools, so that a date column meets equal
    // numbers and numeric text, such as -3 and "-3".
    id date() {
        static const double seconds[] = {-3, 0, 5, 100, 500.5};
        return NSDate::dateWithTimeIntervalSinceReferenceDate(pick(seconds));
    }
    id data() {
        static const char* const bytes[] = {"ab", "b", "\xff"};
        const char* chosen = pick(bytes);
        // The length comes from strlen, so an entry added to the pool must not contain a zero
        // byte.
        return NSData::dataWithBytes_length(chosen, static_cast<NSUInteger>(std::strlen(chosen)));
    }
    // Gives null one time in four. The caller has drawn the value already, so the generator
    // advances by the same draws whether or not the value is kept.
    id orMissing(id value) { return chance(4) ? nullptr : value; }
    // True on average once in oneIn calls: chance(4) draws from 0 to 3 and looks for 0. The
    // argument must be at least 1, or the range would be empty.
    bool chance(int oneIn) { return std::uniform_int_distribution<int>(0, oneIn - 1)(_random) == 0; }

    // Builds a tree from the root down. A compound is possible at depths 0 and 1 only, so at depth
    // 2 the result is a comparison and the recursion ends.
    Ref<NSPredicate> predicate(int depth = 0) {
        if (depth < 2 && chance(3)) {
            Ref<NSMutableArray> subpredicates = NSMutableArray::array();
            // One to three subpredicates, so a compound made here is not empty and the last object
            // taken for NOT exists.
            for (int count = 1 + static_cast<int>(index(3)); count > 0; --count)
                subpredicates->addObject(predicate(depth + 1));
            switch (index(3)) {
            // NOT uses the last subpredicate alone. The others were still drawn, which moves the
            // generator on but leaves no trace in the predicate.
            case 0: return NSCompoundPredicate::notPredicateWithSubpredicate(static_cast<NSPredicate*>(subpredicates->lastObject()));
            case 1: return NSCompoundPredicate::andPredicateWithSubpredicates(subpredicates);
            default: return NSCompoundPredicate::orPredicateWithSubpredicates(subpredicates);
            }
        }
        return comparison();
    }

private:
    // Taking the array by reference lets the compiler supply its length, so an entry added to a
    // pool is drawn without any other change.
    template <class T, size_t N>
    T pick(T (&values)[N]) {
        return values[index(N)];
    }
    // The count must be at least 1: it is unsigned, so 0 minus 1 would wrap round to a huge upper
    // bound.
    size_t index(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(_random); }

    // A constant of the kinds that bind: integers, text and dates; floating values too where a
    // text column compares them as their text.
    id constant(bool textColumn) {
        // With a count of 5 the draw ends at case 4, so the default branch with floating values is
        // reached for text columns only.
        switch (index(textColumn ? 6 : 5)) {
        case 0: return text();
        case 1: return integer();
        // The first is 2^53 + 1, which a double would round, and the second is -2^32, which does
        // not fit in 32 bits.
        case 2: return NSNumber::numberWithLongLong(chance(2) ? 9007199254740993LL : -4294967296LL);
        case 3: return date();
        case 4: return NSNumber::numberWithBool(chance(2));
        default: return real();
        }
    }

    // An operand that stands for objects or for values: a to-one, the evaluated object, a task,
    // a column, a constant value.
    Ref<NSExpression> anyOperand() {
        // Each kind has the same chance, so two operands drawn one after the other often pair an
        // object with a value.
        switch (index(5)) {
        case 0: return NSExpression::expressionForKeyPath(NS("parent"));
        case 1: return NSExpression::expressionForEvaluatedObject();
        // Needs at least one task in the array, so predicates must not be drawn before the tasks
        // have been made.
        case 2: return NSExpression::expressionForConstantValue(_tasks->objectAtIndex(static_cast<NSUInteger>(index(_tasks->count()))));
        case 3: {
            static const char* const columns[] = {"name", "rank", "flagged", "persistentIdentifier", "parent.persistentIdentifier"};
            return NSExpression::expressionForKeyPath(NSString::stringWithUTF8String(pick(columns)));
        }
        default: return NSExpression::expressionForConstantValue(chance(2) ? text() : integer());
        }
    }

    // Draws the operands without regard to whether they fit each other. Many results are refused
    // by the translation, and those that are accepted must still agree with memory. The options
    // stay at 0.
    Ref<NSPredicate> mixedComparison() {
        static const NSPredicateOperatorType operators[] = {
            NSEqualToPredicateOperatorType, NSNotEqualToPredicateOperatorType, NSGreaterThanPredicateOperatorType,
            NSInPredicateOperatorType, NSContainsPredicateOperatorType};
        NSPredicateOperatorType type = pick(operators);
        Ref<NSExpression> left = anyOperand();
        // Replaces a constant on the left with the to-one relationship, so the left side of these
        // comparisons names a column or the evaluated object.
        if (left->expressionType() == NSConstantValueExpressionType)
            left = NSExpression::expressionForKeyPath(NS("parent"));
        Ref<NSExpression> right;
        if (type == NSInPredicateOperatorType) {
            Ref<NSMutableArray> members = NSMutableArray::array();
            for (size_t count = 1 + index(3); count > 0; --count) {
                Ref<NSExpression> member = anyOperand();
                // The members of an IN have to be constants. If a key path or the evaluated object
                // was drawn, the null object takes its place, which also puts missing members into
                // the list. Both branches are turned into id because the conditional needs one
                // common type.
                members->addObject(member->expressionType() == NSConstantValueExpressionType ? id(member->constantValue())
                                                                                               : id(NSNull::null()));
            }
            right = NSExpression::expressionForConstantValue(members);
        } else {
            right = anyOperand();
        }
        return NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
            left, right, NSDirectPredicateModifier, type, 0);
    }

    Ref<NSPredicate> comparison() {
        // Without the mixed setting the chance is not drawn at all, so the same seed leads to
        // different predicates in the two modes.
        if (_mixed && chance(3))
            return mixedComparison();
        static const char* const keyPaths[] = {"name", "rank", "flagged", "estimate", "added", "note",
                                               "persistentIdentifier", "parent.persistentIdentifier", "parent"};
        static const NSPredicateOperatorType operators[] = {
            NSLessThanPredicateOperatorType, NSLessThanOrEqualToPredicateOperatorType, NSGreaterThanPredicateOperatorType,
            NSGreaterThanOrEqualToPredicateOperatorType, NSEqualToPredicateOperatorType, NSNotEqualToPredicateOperatorType,
            NSInPredicateOperatorType, NSBeginsWithPredicateOperatorType, NSContainsPredicateOperatorType};
        // Held as a std::string because it is compared with names below, and comparing plain
        // character pointers would test addresses.
        std::string keyPath = pick(keyPaths);
        NSPredicateOperatorType type = pick(operators);
        // A relationship's objects are compared by identity only.
        if (keyPath == "parent" && type != NSNotEqualToPredicateOperatorType && type != NSInPredicateOperatorType)
            type = NSEqualToPredicateOperatorType;
        // Read from the type after the relationship rule above may have changed it, so the choice
        // of constant below fits the operator that is really used.
        bool equality = type == NSEqualToPredicateOperatorType || type == NSNotEqualToPredicateOperatorType;
        bool substring = type == NSBeginsWithPredicateOperatorType || type == NSContainsPredicateOperatorType;
        // These three hold text, the last of them through the parent's key, so they can be
        // compared with a floating constant as text.
        bool textColumn = keyPath == "name" || keyPath == "persistentIdentifier" || keyPath == "parent.persistentIdentifier";
        // Draws one fitting constant per call: a task for the relationship, otherwise a plain
        // value. IN calls it for each member and the other operators once.
        auto one = [&]() -> id {
            if (keyPath == "parent")
                return _tasks->objectAtIndex(static_cast<NSUInteger>(index(_tasks->count())));
            // Begins with and contains get no floating constants even on a text column, because
            // their constants are bound without the column's affinity and so would not become text
            // first.
            return constant(textColumn && !substring);
        };
        id value;
        if (type == NSInPredicateOperatorType) {
            Ref<NSMutableArray> members = NSMutableArray::array();
            // Zero to three members, so empty lists are tested as well. About one member in five
            // is the null object.
            for (size_t count = index(4); count > 0; --count)
                members->addObject(chance(5) ? id(NSNull::null()) : one());
            value = id(members);
        } else {
            // A missing constant is drawn for equality only, since ordering against one raises an
            // exception and would end the run.
            value = equality && chance(5) ? nullptr : one();
        }
        // The options are drawn from 0 to 3, which covers each combination of the case and
        // diacritic options, including on columns that hold no text.
        return NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
            NSExpression::expressionForKeyPath(NSString::stringWithUTF8String(keyPath)),
            NSExpression::expressionForConstantValue(value), NSDirectPredicateModifier, type, index(4));
    }

    // Each draw changes this state, so adding, removing or reordering a draw changes all the
    // predicates that follow for the same seed.
    std::mt19937 _random;
    // Refers to the caller's array and not to a copy. The generator is made while the array is
    // still empty and sees the tasks that are added later.
    Ref<NSArray> _tasks;
    bool _mixed = false;
};

// Brings the filtered objects into the form in which the query's keys are compared: primary keys
// as text, in ascending order.
std::vector<std::string> keysOfObjects(NSArray* objects) {
    std::vector<std::string> keys;
    for (const id& object : *objects)
        keys.push_back(cast<NSString>(static_cast<VYVObject*>(object.get())->objectID()->primaryKey())->UTF8String());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Random predicates, each evaluated in memory on the objects and in SQL on their saved rows: both
// select the same objects, or (where objects meet values) SQL refuses the predicate.
void expectRandomPredicatesAgree(VYVModel* model, VYVEntity* taskEntity, bool mixed,
                                 const std::function<Ref<VYVObject>(NSString*, std::initializer_list<std::pair<NSString*, id>>)>& task) {
    // Each of the 12 seeds gets its own database, ten tasks and 150 predicates, which makes 1800
    // predicates in one full run. The seed is printed with a disagreement so that the case can be
    // found again.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        TemporaryFolder folder;
        auto database = make<VYVDatabase>(model);
        ASSERT_TRUE(database->connectToURL_error(folder.url("cache.db"), nullptr));
        Ref<NSMutableArray> tasks = NSMutableArray::array();
        // One generator makes both the tasks and the predicates, so the seed settles the stored
        // values as well as the questions asked about them.
        RandomPredicates random(seed, tasks, mixed);
        for (int index = 0; index < 10; ++index) {
            // The values stand in a braced list, which C++ evaluates from left to right. The draws
            // therefore happen in a fixed order, which ordinary function arguments would not
            // promise.
            Ref<VYVObject> made = task(NSString::stringWithFormat(NS("t%d"), index),
                                       {{NS("name"), random.orMissing(random.text())},
                                        {NS("rank"), random.integer()},
                                        {NS("flagged"), NSNumber::numberWithBool(random.chance(2))},
                                        {NS("estimate"), random.orMissing(random.real())},
                                        {NS("added"), random.date()},
                                        {NS("note"), random.orMissing(random.data())}});
            // From the second task on, about half get the first task as their parent. The first
            // has none, so missing parents and matching parents both occur.
            if (tasks->count() > 0 && random.chance(2))
                made->setPrimitiveValue_forProperty(tasks->objectAtIndex(0), taskEntity->propertyNamed(NS("parent")));
            // Added after the parent has been chosen, so that the first task cannot become its own
            // parent.
            tasks->addObject(made);
            // Written last, because the row takes the values that the object has at this moment,
            // the parent included.
            ASSERT_TRUE(_writeInsert_database_object_error(taskEntity, database->_sqlite(), database, made, nullptr));
        }
        for (int round = 0; round < 150; ++round) {
            Ref<NSPredicate> predicate = random.predicate();
            Ref<NSError> error;
            std::vector<std::string> inSQL = selectedKeys(database, taskEntity, predicate, &error);
            // Only in mixed mode, and only for the statement error, does a failed query count as
            // an allowed refusal. Any other error falls through to the check below and fails.
            if (mixed && error && error->code() == VYVStatementError)
                continue;
            // Must come before the keys are compared, so that a failed query is reported as an
            // error and not as a difference in the selected keys.
            ASSERT_FALSE(error) << predicate->description()->UTF8String() << ": " << error->description()->UTF8String();
            // An ASSERT leaves the whole function, so the first disagreement also skips the
            // remaining seeds.
            ASSERT_EQ(inSQL, keysOfObjects(VYVFilterArrayWithPredicate(tasks, predicate)))
                << "seed " << seed << ": " << predicate->description()->UTF8String();
        }
    }
}

}  // namespace

// Here the generator pairs the relationship with tasks and the other columns with plain values, so
// no refusal is accepted and each predicate has to be translated.
TEST_F(PredicateSQLTest, RandomPredicatesSelectTheSameObjectsInMemoryAndInSQL) {
    expectRandomPredicatesAgree(model, taskEntity, false,
                                [this](NSString* key, std::initializer_list<std::pair<NSString*, id>> values) { return task(key, values); });
}

// A third of the comparisons now pair operands at random. This catches a mix that is accepted but
// answered differently from memory, which the fixed table of refusals could miss.
TEST_F(PredicateSQLTest, RandomPredicatesMixingObjectsAndValuesAgreeOrAreRefused) {
    expectRandomPredicatesAgree(model, taskEntity, true,
                                [this](NSString* key, std::initializer_list<std::pair<NSString*, id>> values) { return task(key, values); });
}
