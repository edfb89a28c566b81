/*
 * Pins down how the collections compare, order, count and print their members. Equal but separate
 * objects, mostly mutable strings with the same text, tell equality from identity, and numbers of
 * different kinds check that equality goes by value. The description tests compare whole strings,
 * so a change of indent, quoting or member order breaks them.
 */
#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSCountedSet.h"

TEST(NSArray, IdentityAndEqualityLookUpsDiffer) {
    // Two mutable strings are two objects with equal text, so the equality search stops at index 0
    // while the identity search goes on to 1.
    Ref<NSString> a = NSMutableString::stringWithString(NS("same"));
    Ref<NSString> b = NSMutableString::stringWithString(NS("same"));
    Ref<NSArray> array = NSArray::arrayWithObjects({a, b});
    EXPECT_EQ(array->indexOfObject(b), 0u);
    EXPECT_EQ(array->indexOfObjectIdenticalTo(b), 1u);
    EXPECT_EQ(array->indexOfObjectIdenticalTo(NS("same")), static_cast<NSUInteger>(NSNotFound));
    EXPECT_THROW(array->objectAtIndex(2), NSException);
    Ref<NSMutableArray> mutableArray = NSMutableArray::array();
    EXPECT_THROW(mutableArray->addObject(nullptr), NSException);
    // Index 1 lies past the end of an empty array, so even an insertion there must raise.
    EXPECT_THROW(mutableArray->insertObject_atIndex(NS("x"), 1), NSException);
}

TEST(NSArray, DescriptionNestsWithIndent) {
    Ref<NSArray> array = NSArray::arrayWithObjects(
        {NS("plain"), NS("two words"), NSArray::arrayWithObjects({NSNumber::numberWithInt(1)}), NSArray::array()});
    // The nested array opens at its siblings' indent with its member four spaces deeper, while an
    // empty array stays on one line.
    EXPECT_EQ(array->description()->UTF8String(), "(\n    plain,\n    \"two words\",\n    (\n        1\n    ),\n    ()\n)");
}

TEST(NSDictionary, KeepsInsertionOrderAndCopiesKeys) {
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    Ref<NSMutableString> key = NSMutableString::stringWithString(NS("b"));
    dictionary->setObject_forKey(NSNumber::numberWithInt(1), key);
    dictionary->setObject_forKey(NSNumber::numberWithInt(2), NS("a"));
    dictionary->setObject_forKey(NSNumber::numberWithInt(3), NS("c"));
    key->appendString(NS("x"));  // must not disturb the stored key
    EXPECT_TRUE(dictionary->objectForKey(NS("b")));
    EXPECT_FALSE(dictionary->objectForKey(NS("bx")));
    dictionary->setObject_forKey(NSNumber::numberWithInt(4), NS("b"));  // replaces in place
    // The key "b" keeps its first place although its value was replaced last, and the value 4
    // appears in that same place.
    EXPECT_EQ(dictionary->allKeys()->componentsJoinedByString(NS(","))->UTF8String(), "b,a,c");
    EXPECT_EQ(dictionary->allValues()->componentsJoinedByString(NS(","))->UTF8String(), "4,2,3");
    dictionary->removeObjectForKey(NS("a"));
    EXPECT_EQ(dictionary->count(), 2u);
    EXPECT_THROW(dictionary->setObject_forKey(nullptr, NS("k")), NSException);
}

TEST(NSDictionary, SurvivesManyRemovalsAndReinsertions) {
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 200; ++i)
            dictionary->setObject_forKey(NSNumber::numberWithInt(i + round), NSNumber::numberWithInt(i));
        // The even keys go and come back in the next round, so the table must reuse or clear out
        // removed entries while the odd keys stay findable. The last round leaves the 100 odd
        // keys.
        for (int i = 0; i < 200; i += 2)
            dictionary->removeObjectForKey(NSNumber::numberWithInt(i));
    }
    EXPECT_EQ(dictionary->count(), 100u);
    // The last round, number 2, stored i + 2, so key 1 must hold 3.
    for (int i = 1; i < 200; i += 2)
        ASSERT_TRUE(dictionary->objectForKey(NSNumber::numberWithInt(i))->isEqual(NSNumber::numberWithInt(i + 2)));
    // Numbers of different kinds are the same key.
    EXPECT_TRUE(dictionary->objectForKey(NSNumber::numberWithDouble(3.0)));
}

TEST(NSDictionary, EqualityAndDescription) {
    Ref<NSDictionary> a = NSDictionary::dictionaryWithPairs({{NS("k"), NS("v")}, {NS("n"), NSNumber::numberWithInt(1)}});
    // The pairs come in the other order and 1 is a double here, yet the dictionaries must be
    // equal.
    Ref<NSDictionary> b = NSDictionary::dictionaryWithPairs({{NS("n"), NSNumber::numberWithDouble(1)}, {NS("k"), NS("v")}});
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->description()->UTF8String(), "{\n    k = v;\n    n = 1;\n}");
}

TEST(NSSet, MembersAreDistinctByEquality) {
    Ref<NSMutableSet> set = NSMutableSet::set();
    NSString* first = NS("a");
    set->addObject(first);
    set->addObject(NSMutableString::stringWithString(NS("a")));
    set->addObject(NS("b"));
    EXPECT_EQ(set->count(), 2u);
    // The set must give back the object added first, which shows that adding an equal one did not
    // replace it.
    EXPECT_EQ(set->member(NSMutableString::stringWithString(NS("a"))), first);
    Ref<NSSet> other = NSSet::setWithObjects({NS("b"), NS("c")});
    EXPECT_TRUE(set->intersectsSet(other));
    // Taking {b, c} from {a, b} leaves {a}; the absent "c" is passed over.
    set->minusSet(other);
    EXPECT_TRUE(set->isEqual(NSSet::setWithObject(NS("a"))));
    EXPECT_EQ(NSSet::setWithObjects({NS("x"), NS("y")})->description()->UTF8String(), "{(\n    x,\n    y\n)}");
}

TEST(NSCountedSet, CountsOccurrencesAndDropsAMemberWithItsLast) {
    Ref<NSCountedSet> set = NSCountedSet::set();
    set->addObject(NS("a"));
    set->addObject(NSMutableString::stringWithString(NS("a")));
    set->addObject(NS("a"));
    set->addObject(NS("b"));
    EXPECT_EQ(set->count(), 2u);
    EXPECT_EQ(set->countForObject(NS("a")), 3u);
    EXPECT_EQ(set->countForObject(NS("c")), 0u);

    // The copy is taken while "a" counts 3, so the check near the end shows that later removals do
    // not reach it.
    Ref<NSCountedSet> copy = cast<NSCountedSet>(set->copy());
    set->removeObject(NS("a"));
    set->removeObject(NS("a"));
    EXPECT_EQ(set->countForObject(NS("a")), 1u);
    set->removeObject(NS("a"));
    // Removing an object that is not in the set must do nothing rather than raise.
    set->removeObject(NS("c"));
    EXPECT_FALSE(set->containsObject(NS("a")));
    EXPECT_EQ(set->count(), 1u);
    set->addObject(NS("a"));
    // Counting starts again at 1, as nothing of the earlier three occurrences remains.
    EXPECT_EQ(set->countForObject(NS("a")), 1u);

    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->countForObject(NS("a")), 3u);
    EXPECT_THROW(set->addObject(nullptr), NSException);
}
