/*
 * Exercises the lookup, mapping, filtering and sorting helpers for arrays, with the related
 * helpers for mutable arrays and sets, on small hand-built collections. Most arrays hold numbers
 * made by a helper and are checked as text, which shows order and content at once; identity is
 * checked by comparing pointers. Where an operation has to be sent by name, the elements are
 * objects of a small class whose methods are registered under operation names while the program's
 * globals are initialized, before the tests send them. The tests share no mutable state: each
 * builds its own collections, but within a test later checks often depend on what earlier calls
 * left in the array.
 */
#include "foundation/OpenStepExtensions/NSArray+TQExtensions.h"

#include <gtest/gtest.h>

#include "foundation/OpenStepExtensions/NSMutableArray+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSMutableSet+TQExtensions.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSSortDescriptor.h"

namespace {

// An element with a tag (possibly null) that it answers by name, and a record of the
// operations sent to it.
class TestTaggedElement : public NSObject {
    VORN_DECLARE_CLASS(TestTaggedElement)
public:
    explicit TestTaggedElement(NSObject* tag = nullptr, const char* name = "e") : tag(tag), name(name) {}
    Ref<NSObject> tagValue() { return tag; }
    // A null tag yields the fallback, so every element answers something as long as the fallback
    // is not null; plain tagValue lets untagged elements drop out of a mapping.
    Ref<NSObject> tagOr(NSObject* fallback) { return tag ? tag : Ref<NSObject>(fallback); }
    void setPair(NSObject* first, NSObject* second) {
        // Both arguments end up in one array, so a single text check shows that they arrived and
        // in which order.
        pair = NSArray::arrayWithObjects({first, second});
    }
    void setFlag(bool value) { flag = value; }
    // The test for a null tag comes first, so an untagged element answers false instead of sending
    // isEqual to null.
    bool tagEquals(NSObject* other) { return tag && tag->isEqual(other); }
    // Answers the name and not the tag, so the joined text tells whether an array holds the
    // elements themselves or the tags that replaced them.
    Ref<NSString> description() override { return NSString::stringWithUTF8String(name); }

    Ref<NSObject> tag;
    std::string name;
    Ref<NSArray> pair;
    bool flag = false;
};

VORN_DEFINE_CLASS(TestTaggedElement, NSObject)

bool registered = [] {
    // The tests send operations by these strings, so each name must match the one used in the
    // tests exactly, with one colon per argument.
    Class* cls = TestTaggedElement::classObject();
    registerMethod<&TestTaggedElement::tagValue>(cls, "tag");
    registerMethod<&TestTaggedElement::tagOr>(cls, "tagOr:");
    registerMethod<&TestTaggedElement::setPair>(cls, "setPair:and:");
    registerMethod<&TestTaggedElement::setFlag>(cls, "setFlag:");
    registerMethod<&TestTaggedElement::tagEquals>(cls, "tagEquals:");
    return true;
}();

// The tests count on a new object from each call: n(2) is equal to a 2 already in an array but
// never identical to it.
Ref<NSNumber> n(int value) { return NSNumber::numberWithInt(value); }

Ref<NSMutableArray> numbers(const std::vector<int>& values) {
    auto array = NSMutableArray::array();
    for (int value : values)
        array->addObject(n(value));
    return array;
}

// Joins the descriptions with a space after each one, the last included, so expected strings end
// in a space and an empty array gives an empty string.
std::string text(NSArray* array) {
    std::string joined;
    for (const id& element : *array)
        joined += element->description()->UTF8String() + std::string(" ");
    return joined;
}

NSComparisonResult compareNumbers(NSObject* object, NSObject* element, void* context) {
    // Search functions must recognize the identical element by its pointer before they call the
    // comparison; this check fails in any test where they do not.
    EXPECT_NE(object, element) << "the comparison saw the object and itself";
    auto order = cast<NSNumber>(object)->compare(cast<NSNumber>(element));
    // Any non-null context flips the sign. Comparing 3 with 9 gives -1, and with a context 1, so 3
    // then belongs after 9.
    return context ? static_cast<NSComparisonResult>(-order) : order;
}

// Lookups return an unsigned index, so the constant is converted once here to compare like with
// like.
constexpr NSUInteger kNotFound = static_cast<NSUInteger>(NSNotFound);
// Only the address is used, as a non-null context; the value is never read.
int descending = 1;

}  // namespace

TEST(NSArray_TQExtensions, FindsWhereAnObjectBelongsByBinarySearch) {
    struct Case {
        std::vector<int> sorted;
        int value;
        NSUInteger index;
    };
    // The rows cover an empty array, a run of equal elements, values past either end, a gap in the
    // middle and a single equal element. For the run the answer is 2, an index inside it and not
    // its start at 1, because the search stops at the first equal element it probes.
    for (const Case& c : std::vector<Case>{{{}, 5, 0},
                                           {{1, 2, 2, 2, 3}, 2, 2},
                                           {{1, 2, 3}, 4, 3},
                                           {{1, 2, 3}, 0, 0},
                                           {{1, 3}, 2, 1},
                                           {{1, 2, 3, 4}, 5, 4},
                                           {{1}, 1, 0}}) {
        auto array = numbers(c.sorted);
        EXPECT_EQ(indexWhereObjectWouldBelong_inArraySortedUsingSelector(array, n(c.value), "compare:"), c.index);
        EXPECT_EQ(indexWhereObjectWouldBelong_inArraySortedUsingFunction_context(array, n(c.value), compareNumbers,
                                                                                 nullptr),
                  c.index);
        // A descriptor with a null key compares the elements themselves, here ascending, so it
        // must agree with the two other ways of comparing.
        auto byValue = NSArray::arrayWithObject(make<NSSortDescriptor>(nullptr, true));
        EXPECT_EQ(indexWhereObjectWouldBelong_inArraySortedUsingSortDescriptors(array, n(c.value), byValue), c.index);
    }
    // The context reverses the order: the array is sorted descending.
    EXPECT_EQ(indexWhereObjectWouldBelong_inArraySortedUsingFunction_context(numbers({9, 5, 1}), n(3), compareNumbers,
                                                                             &descending),
              2u);
    // The identical element answers its index without being compared.
    auto array = numbers({1, 2, 3});
    EXPECT_EQ(indexWhereObjectWouldBelong_inArraySortedUsingFunction_context(array, array->objectAtIndex(2),
                                                                             compareNumbers, nullptr),
              2u);
}

TEST(NSArray_TQExtensions, InsertsAndFindsWithinRunsOfEqualElements) {
    auto array = numbers({1, 2, 2, 2, 3});
    auto added = n(2);
    // The new 2 goes in at the index of the equal element met while probing, here 2, and pushes
    // that element and those after it one place up.
    insertObject_inArraySortedUsingSelector(array, added, "compare:");
    EXPECT_EQ(text(array), "1 2 2 2 2 3 ");
    EXPECT_EQ(array->objectAtIndex(2), added.get());

    NSObject* firstOfRun = array->objectAtIndex(1);
    NSObject* lastOfRun = array->objectAtIndex(4);
    // The probe may land anywhere in the run of 2s at indexes 1 to 4, so finding its first and its
    // last element shows that the search spreads out from there in both directions.
    EXPECT_EQ(indexOfObjectIdenticalTo_inArraySortedUsingSelector(array, firstOfRun, "compare:"), 1u);
    EXPECT_EQ(indexOfObjectIdenticalTo_inArraySortedUsingSelector(array, lastOfRun, "compare:"), 4u);
    // This 2 compares the same as four elements but is none of them, so the identity search fails
    // where the search by equality succeeds.
    EXPECT_EQ(indexOfObjectIdenticalTo_inArraySortedUsingSelector(array, n(2), "compare:"), kNotFound);
    EXPECT_EQ(indexOfObject_inArraySortedUsingSelector(array, n(2), "compare:"), 4u);  // probes 4, met at once
    EXPECT_EQ(indexOfObject_inArraySortedUsingSelector(array, n(0), "compare:"), kNotFound);
    // 2.5 belongs between the last 2 and the 3, so a valid insertion point exists but no element
    // there is equal.
    EXPECT_EQ(indexOfObject_inArraySortedUsingSelector(array, NSNumber::numberWithDouble(2.5), "compare:"), kNotFound);
    EXPECT_EQ(indexOfObject_inArraySortedUsingSelector(array, n(9), "compare:"), kNotFound);

    removeObjectIdenticalTo_fromArraySortedUsingSelector(array, lastOfRun, "compare:");
    // The 3 passed here is a new object, so nothing is identical to it and the 3 in the array
    // stays; only the previous call shortens the array.
    removeObjectIdenticalTo_fromArraySortedUsingFunction_context(array, n(3), compareNumbers, nullptr);
    EXPECT_EQ(text(array), "1 2 2 2 3 ");
    EXPECT_NE(array->objectAtIndex(3), lastOfRun);

    insertObject_inArraySortedUsingFunction_context(array, n(0), compareNumbers, nullptr);
    EXPECT_TRUE(isSortedUsingSelector(array, "compare:"));
    EXPECT_TRUE(isSortedUsingFunction_context(numbers({3, 1}), compareNumbers, &descending));
    EXPECT_FALSE(isSortedUsingSelector(numbers({1, 3, 2}), "compare:"));
    EXPECT_TRUE(isSortedUsingSelector(NSArray::array(), "compare:"));
}

TEST(NSArray_TQExtensions, LooksUpStringsKeyValuesAndIdentity) {
    // A number comes first to show that elements which are not strings are passed over: even a
    // search for "1" does not match it.
    auto strings = NSArray::arrayWithObjects({n(1), NS("Alpha"), NS("beta"), NS("BETA")});
    EXPECT_EQ(indexOfString(strings, NS("BETA")), 3u);
    // Ignoring case, both "beta" and "BETA" match, and the earlier one at index 2 wins; the exact
    // search above reaches index 3.
    EXPECT_EQ(indexOfString_options(strings, NS("BETA"), NSCaseInsensitiveSearch), 2u);
    // The range picks "alpha" out of "xalpha" by skipping one character and taking five; it
    // applies to the string searched for, not to the elements.
    EXPECT_EQ(indexOfString_options_range(strings, NS("xalpha"), NSCaseInsensitiveSearch, NSMakeRange(1, 5)), 1u);
    EXPECT_EQ(indexOfString(strings, NS("1")), kNotFound);
    EXPECT_EQ(indexOfString(NSArray::array(), NS("a")), kNotFound);

    auto rows = NSArray::arrayWithObjects({NSDictionary::dictionaryWithPairs({{NS("k"), n(1)}}),
                                           NSDictionary::dictionaryWithPairs({{NS("other"), n(2)}}),
                                           NSDictionary::dictionaryWithPairs({{NS("k"), NSNull::null()}})});
    // The second row lacks the key and so yields null, while the third holds NSNull. Both count as
    // null, so a search for either stops at index 1.
    EXPECT_EQ(indexOfFirstObjectWithValueForKey_equalTo(rows, NS("k"), nullptr), 1u);
    EXPECT_EQ(indexOfFirstObjectWithValueForKey_equalTo(rows, NS("k"), NSNull::null()), 1u);
    EXPECT_EQ(indexOfFirstObjectWithValueForKey_equalTo(rows, NS("k"), n(1)), 0u);
    EXPECT_EQ(firstObjectWithValueForKey_equalTo(rows, NS("k"), n(3)), nullptr);
    EXPECT_EQ(firstObjectWithValueForKey_equalTo(rows, NS("other"), n(2)), rows->objectAtIndex(1));

    auto a = make<TestTaggedElement>(), b = make<TestTaggedElement>(), c = make<TestTaggedElement>();
    auto abc = NSArray::arrayWithObjects({a, b, c});
    struct Case {
        std::vector<id> wanted;
        bool inOrder;
    };
    // Each wanted object must be found after the previous match. With {c, a}, c uses up the array
    // and a is no longer ahead; with {c, c}, one element cannot serve twice. An empty list is
    // contained trivially.
    for (const Case& order : std::vector<Case>{{{a, c}, true}, {{c, a}, false}, {{}, true}, {{a, b, c}, true},
                                               {{c, c}, false}, {{make<TestTaggedElement>()}, false}}) {
        EXPECT_EQ(containsObjectsInOrder(abc, make<NSArray>(order.wanted)), order.inOrder);
    }
    EXPECT_TRUE(containsObjectIdenticalTo(abc, b));
    EXPECT_FALSE(containsObjectIdenticalTo(abc, make<TestTaggedElement>()));
    EXPECT_TRUE(isIdenticalToArray(abc, NSArray::arrayWithObjects({a, b, c})));
    EXPECT_FALSE(isIdenticalToArray(numbers({1}), numbers({1})));
    EXPECT_FALSE(isIdenticalToArray(abc, nullptr));
    EXPECT_EQ(anyObject(abc), a.get());
    EXPECT_EQ(anyObject(NSArray::array()), nullptr);

    // The set needs only equal members: 5 matches at indexes 1 and 3, and 7, which is not in the
    // array, adds nothing.
    Ref<NSMutableIndexSet> indexes = copyIndexesOfObjectsInSet(numbers({4, 5, 6, 5}), NSSet::setWithObjects({n(5), n(7)}));
    ASSERT_TRUE(indexes);
    EXPECT_EQ(indexes->description()->UTF8String(), std::string("(1, 3)"));
    EXPECT_FALSE(copyIndexesOfObjectsInSet(numbers({4}), NSSet::setWithObject(n(5))));
}

TEST(NSArray_TQExtensions, MapsAnswersIntoArraysSetsAndIndexes) {
    auto shared = n(1);
    // The first and third elements share one tag object and the second has none, so a single
    // fixture covers dropped null answers, merged set members and colliding keys.
    auto elements = NSArray::arrayWithObjects({make<TestTaggedElement>(shared, "a"), make<TestTaggedElement>(nullptr, "b"),
                                               make<TestTaggedElement>(shared, "c")});
    EXPECT_EQ(text(arrayByPerformingSelector(elements, "tag")), "1 1 ");
    EXPECT_EQ(text(arrayByPerformingSelector_withObject(elements, "tagOr:", NS("none"))), "1 none 1 ");
    EXPECT_EQ(setByPerformingSelector(elements, "tag")->count(), 1u);
    EXPECT_EQ(setByPerformingSelector(NSArray::arrayWithObject(make<TestTaggedElement>()), "tag")->count(), 0u);
    auto distinct = setByPerformingBlock(elements, [](NSObject* element) -> id {
        return cast<TestTaggedElement>(element)->description();
    });
    EXPECT_EQ(distinct->count(), 3u);
    // Equal answers that are different objects meet in one set member.
    EXPECT_EQ(setByPerformingBlock(numbers({1, 2, 3}), [](NSObject*) -> id { return n(7); })->count(), 1u);

    Ref<NSDictionary> index = indexBySelector(elements, "tag");
    // Elements "a" and "c" both answer 1 as their key and "b" has none, so one entry remains, and
    // it holds "c", the later of the two.
    EXPECT_EQ(index->count(), 1u);
    EXPECT_EQ(index->objectForKey(shared)->description()->UTF8String(), std::string("c"));
    EXPECT_EQ(indexByBlock(elements, [](NSObject* e) -> id { return e->description(); })->count(), 3u);
    // With the fallback, "b" gets the key "none" beside the shared key 1, which makes two entries
    // for three elements.
    EXPECT_EQ(indexBySelector_withObject(elements, "tagOr:", NS("none"))->count(), 2u);

    EXPECT_EQ(text(arrayByPerformingBlock(numbers({1, 2}), [](NSObject* e) -> id {
                  return cast<NSNumber>(e)->intValue() == 1 ? nullptr : id(e);
              })),
              "2 ");
    Ref<NSArray> described = numberedArrayDescribedBySelector(NSArray::arrayWithObjects({NS("p"), NS("q")}), "description");
    EXPECT_EQ(text(described), "0. p 1. q ");
    EXPECT_EQ(componentsJoinedByComma(numbers({1, 2, 3}))->UTF8String(), std::string("1, 2, 3"));
}

TEST(NSArray_TQExtensions, FiltersAndFindsWithBlocksAndConditions) {
    auto values = numbers({1, 2, 3, 4});
    auto even = [](NSObject* e) { return cast<NSNumber>(e)->intValue() % 2 == 0; };
    EXPECT_EQ(text(select(values, even)), "2 4 ");
    EXPECT_EQ(text(reject(values, even)), "1 3 ");
    EXPECT_EQ(first(values, even), values->objectAtIndex(1));
    EXPECT_EQ(last(values, even), values->objectAtIndex(3));
    // The range covers the values 3 and 4, and the result is the element itself, not an index
    // relative to the range.
    EXPECT_EQ(firstInRange_that(values, NSMakeRange(2, 2), even), values->objectAtIndex(3));
    EXPECT_EQ(lastInRange_that(values, NSMakeRange(0, 3), even), values->objectAtIndex(1));
    // An empty range inside the array finds nothing and is no error, whereas the next range
    // reaches index 5 in an array of four and throws.
    EXPECT_EQ(lastInRange_that(values, NSMakeRange(2, 0), even), nullptr);
    EXPECT_THROW(firstInRange_that(values, NSMakeRange(3, 2), even), NSException);
    // A predicate that takes the match out of the array leaves the caller holding it, not a freed object.
    for (auto find : {first, last}) {
        Ref<NSMutableArray> owned = NSMutableArray::array();
        owned->addObject(NSString::stringWithFormat(NS("only %d"), 1));
        // Nothing else in the test keeps this string, so once the predicate removes it from the
        // array, the held result is what keeps it alive for the checks below.
        id found = find(owned, [&](NSObject* e) {
            owned->removeObject(e);
            return true;
        });
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(std::string(cast<NSString>(found)->UTF8String()), "only 1");
        EXPECT_EQ(owned->count(), 0u);
    }
    EXPECT_TRUE(anyObjectSatisfiesPredicate(values, even));
    EXPECT_FALSE(anyObjectSatisfiesPredicate(NSArray::array(), even));

    auto elements = NSArray::arrayWithObjects({make<TestTaggedElement>(n(1)), make<TestTaggedElement>(n(2))});
    EXPECT_EQ(objectsSatisfyingCondition_withObject(elements, "tagEquals:", n(2))->count(), 1u);
    // Sent without an object to compare with, the condition holds for neither element, since both
    // have a tag.
    EXPECT_TRUE(objectsSatisfyingCondition(elements, "tagEquals:")->count() == 0);
    EXPECT_TRUE(anyObjectSatisfiesCondition_withObject(elements, "tagEquals:", n(1)));
    EXPECT_FALSE(anyObjectSatisfiesCondition(elements, "tagEquals:"));

    makeObjectsPerformSelector_withObject_withObject(elements, "setPair:and:", NS("x"), NS("y"));
    makeObjectsPerformSelector_withBool(elements, "setFlag:", true);
    for (const id& element : *elements) {
        EXPECT_EQ(text(cast<TestTaggedElement>(element)->pair), "x y ");
        EXPECT_TRUE(cast<TestTaggedElement>(element)->flag);
    }
    int sum = 0;
    // A lambda without captures converts to the plain function pointer required here, so the
    // running total has to travel through the context pointer.
    applyFunction_context(values, [](NSObject* e, void* total) { *static_cast<int*>(total) += cast<NSNumber>(e)->intValue(); },
                          &sum);
    EXPECT_EQ(sum, 10);
}

TEST(NSArray_TQExtensions, AWalkSurvivesABlockThatEmptiesTheArray) {
    auto values = numbers({1, 2, 3});
    // The block empties the array during its first call. The walk must hold the current element
    // and check the count again before moving on; the 1 is therefore kept and the 2 and 3 are
    // never visited.
    auto kept = select(values, [&](NSObject*) {
        values->removeAllObjects();
        return true;
    });
    EXPECT_EQ(text(kept), "1 ");
}

TEST(NSArray_TQExtensions, CopiesWithoutElementsReversedAndDeeply) {
    auto shared = n(1);
    // Holds three equal 1s, two of them the same object. Removal by equality takes all three,
    // while removal by identity leaves the separate 1 at index 2.
    auto array = NSArray::arrayWithObjects({shared, n(2), n(1), shared});
    EXPECT_EQ(text(arrayByRemovingObject(array, n(1))), "2 ");
    EXPECT_EQ(text(arrayByRemovingObjectIdenticalTo(array, shared)), "2 1 ");
    EXPECT_EQ(text(reversedArray(numbers({1, 2, 3}))), "3 2 1 ");
    // Even when nothing matches, the result is an immutable array; the cast yields null for an
    // object that is not mutable.
    EXPECT_FALSE(cast<NSMutableArray>(arrayByRemovingObject(array, n(9))));

    auto inner = NSArray::arrayWithObject(NS("leaf"));
    // One element of each kind: an array to be copied deeply, a string that has a mutable form,
    // and a number that has none and stays shared.
    auto nested = NSArray::arrayWithObjects({inner, NS("text"), shared});
    Ref<NSMutableArray> copy = deepMutableCopy(nested);
    auto* innerCopy = cast<NSMutableArray>(copy->objectAtIndex(0));
    ASSERT_TRUE(innerCopy);
    EXPECT_NE(innerCopy, inner.get());
    EXPECT_TRUE(cast<NSMutableString>(innerCopy->objectAtIndex(0)));
    EXPECT_TRUE(cast<NSMutableString>(copy->objectAtIndex(1)));
    EXPECT_EQ(copy->objectAtIndex(2), shared.get());
}

TEST(NSMutableArray_TQExtensions, ChangesInBulk) {
    auto array = numbers({1, 2});
    insertObjectsFromArray_atIndex(array, numbers({8, 9}), 1);
    EXPECT_EQ(text(array), "1 8 9 2 ");
    EXPECT_THROW(insertObjectsFromArray_atIndex(array, numbers({7}), 5), NSException);
    // The list ends at its first null: 5 is added and 6 is not. The next call starts with a null
    // and adds nothing.
    addObjects(array, {n(5), nullptr, n(6)});
    addObjects(array, {nullptr, n(6)});
    EXPECT_EQ(text(array), "1 8 9 2 5 ");
    // Presence is judged by equality, so a new 8 counts as already there, and the result tells
    // whether the array grew.
    EXPECT_FALSE(addObjectIfAbsent(array, n(8)));
    EXPECT_TRUE(addObjectIfAbsent(array, n(3)));
    removeObjectsInSet(array, NSSet::setWithObjects({n(8), n(9), n(4)}));
    EXPECT_EQ(text(array), "1 2 5 3 ");
    addObjectsFromSet(array, NSSet::setWithObjects({n(2), n(7)}));
    NSObject* two = array->objectAtIndex(1);
    // Only the 2 fetched from index 1 goes; the equal 2 just added from the set stays, as does the
    // 7, since the 7 passed here is a different object. The expected text also relies on the set
    // handing over 2 before 7.
    removeIdenticalObjectsFromArray(array, NSArray::arrayWithObjects({two, n(7)}));
    EXPECT_EQ(text(array), "1 5 3 2 7 ");
    reverse(array);
    EXPECT_EQ(text(array), "7 2 3 5 1 ");
    // The attribute is compared as text, which gives the numeric order here because every value
    // has a single digit.
    sortOnAttribute_usingSelector(array, "description", "compare:");
    EXPECT_EQ(text(array), "1 2 3 5 7 ");
}

TEST(NSMutableArray_TQExtensions, ReplacesByAnswersOrNotAtAll) {
    auto elements = NSMutableArray::array();
    elements->addObject(make<TestTaggedElement>(NS("a")));
    elements->addObject(make<TestTaggedElement>(NS("b")));
    elements->addObject(make<TestTaggedElement>(nullptr, "untagged"));
    // The range leaves out the third element, whose null answer would make the call throw.
    replaceObjectsInRange_byApplyingSelector(elements, NSMakeRange(0, 2), "tag");
    EXPECT_EQ(text(elements), "a b untagged ");

    // The names differ from the tags, so the text tells untouched elements (a, b) from replaced
    // ones (x, y).
    elements->setArray(NSArray::arrayWithObjects({make<TestTaggedElement>(NS("x"), "a"), make<TestTaggedElement>(NS("y"), "b"),
                                                  make<TestTaggedElement>(nullptr, "untagged")}));
    try {
        replaceObjectsInRange_byApplyingSelector(elements, NSMakeRange(0, 3), "tag");
        FAIL() << "no exception";
    } catch (const NSException& exception) {
        EXPECT_TRUE(exception.name()->isEqualToString(NSInvalidArgumentException));
        EXPECT_TRUE(exception.reason()->hasSuffix(NS("Object at index 2 returned nil from tag")));
    }
    // The first two elements had usable answers but are still in place, so all answers must be
    // gathered before the first replacement is stored.
    EXPECT_EQ(text(elements), "a b untagged ");
    EXPECT_THROW(replaceObjectsInRange_byApplyingSelector(elements, NSMakeRange(3, 2), "tag"), NSException);
}

TEST(NSMutableArray_TQExtensions, SortsByPositionsInAReferenceArray) {
    auto a = make<TestTaggedElement>(nullptr, "a"), c = make<TestTaggedElement>(nullptr, "c");
    auto x = make<TestTaggedElement>(nullptr, "x"), y = make<TestTaggedElement>(nullptr, "y");
    // The reference lists c twice and its first position counts: c ranks 0 and a ranks 1. Ranking
    // c by its last position, 2, would put a first.
    auto reference = NSArray::arrayWithObjects({c, a, c});
    struct Case {
        bool unknownAtFront;
        const char* sorted;
    };
    // x and y are missing from the reference; they go to the chosen end and keep the order they
    // had in the array.
    for (const Case& order : {Case{true, "x y c a "}, Case{false, "c a x y "}}) {
        auto array = NSMutableArray::arrayWithArray(NSArray::arrayWithObjects({a, x, c, y}));
        sortBasedOnOrderInArray_identical_unknownAtFront(array, reference, true, order.unknownAtFront);
        EXPECT_EQ(text(array), order.sorted);
    }

    // Equal numbers share one position, so two of them compare "greater" both ways; the sort
    // stays defined and keeps every element.
    auto values = numbers({3, 1, 3, 2, 3, 1, 9});
    // The reference ranks 1 first, then 3, then 2, and matches by equality. The 9 is not in it and
    // goes last because unknown elements are placed at the end.
    sortBasedOnOrderInArray_identical_unknownAtFront(values, numbers({1, 3, 2}), false, false);
    EXPECT_EQ(text(values), "1 1 3 3 3 2 9 ");
    auto sameValue = numbers({5, 5});
    // Matching is by identity, and the 5 in the reference is neither of the two in the array, so
    // both are unknown.
    sortBasedOnOrderInArray_identical_unknownAtFront(sameValue, numbers({5}), true, true);
    EXPECT_EQ(sameValue->count(), 2u);
}

TEST(NSMutableSet_TQExtensions, AddsRemovesAndDisjoins) {
    auto set = NSMutableSet::setWithArray(numbers({1, 2}));
    // Keeps what is in exactly one of the two sets: the shared 2 goes, 1 stays and 3 comes in.
    exclusiveDisjoinSet(set, NSSet::setWithArray(numbers({2, 3})));
    EXPECT_TRUE(set->isEqualToSet(NSSet::setWithArray(numbers({1, 3}))));
    // Here the argument is the set being changed. Every member is shared, so the result must be
    // empty even though the set changes while it also serves as the input.
    exclusiveDisjoinSet(set, set);
    EXPECT_EQ(set->count(), 0u);
    addObjects(set, {n(4), n(4), n(5), nullptr, n(6)});
    EXPECT_TRUE(set->isEqualToSet(NSSet::setWithArray(numbers({4, 5}))));
    // The 7 is not a member and is ignored, so only the 5 goes.
    removeObjectsFromArray(set, numbers({5, 7}));
    EXPECT_TRUE(set->isEqualToSet(NSSet::setWithObject(n(4))));
}
