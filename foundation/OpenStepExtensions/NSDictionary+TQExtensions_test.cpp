/*
 * Checks the dictionary getters, changed copies and deep copies, together with the setters for
 * mutable dictionaries that write what the getters read. Each test builds its own dictionaries, so
 * the tests can run in any order. Pointer comparison is used where the very same object must come
 * back, and isEqual or a text comparison where only the contents matter. A small recording class,
 * registered by selector name, stands at the receiving end of the operations sent to values.
 */
#include "foundation/OpenStepExtensions/NSDictionary+TQExtensions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/OpenStepExtensions/NSDictionary+TQDeprecatedExtensions.h"
#include "foundation/OpenStepExtensions/NSMutableDictionary+TQExtensions.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSValue.h"

namespace {

Ref<NSNumber> number(int value) { return NSNumber::numberWithInt(value); }

// The deep copy test expects enumeration to begin with the first pair listed here.
Ref<NSDictionary> dictionary(std::initializer_list<NSDictionary::Pair> pairs) {
    return NSDictionary::dictionaryWithPairs(pairs);
}

// Records the objects it was sent, to see an operation reach every value.
class TestRecorder : public NSObject {
    VORN_DECLARE_CLASS(TestRecorder)
public:
    // A null argument is recorded too, so the length of the list equals the number of calls.
    void record(NSObject* argument) { received.push_back(argument); }
    std::vector<id> received;
};
// The operation is sent by name, so the method has to be registered under "record:", colon
// included, before a recorder can receive it.
VORN_DEFINE_CLASS(TestRecorder, NSObject)
[[maybe_unused]] const bool recorderRegistered = registerMethod<&TestRecorder::record>(TestRecorder::classObject(), "record:");

}  // namespace

TEST(NSDictionaryTQExtensions, TypedGettersReadStringsAndNumbers) {
    // The kinds are mixed on purpose: "one" and "big" are numbers, "date" is neither number nor
    // string, and the rest are strings. "big" is 2^40, which does not fit in 32 bits.
    Ref<NSDictionary> values = dictionary({
        {NS("yes"), NS("yes")},
        {NS("one"), number(1)},
        {NS("no"), NS("no")},
        {NS("zero"), NS("0")},
        {NS("two"), NS("2")},
        {NS("date"), NSDate::dateWithTimeIntervalSinceReferenceDate(0)},
        {NS("text"), NS("12.75")},
        {NS("minus"), NS("-1")},
        {NS("big"), NSNumber::numberWithUnsignedLongLong(1ULL << 40)},
    });
    EXPECT_TRUE(boolForKey(values, NS("yes")));
    EXPECT_TRUE(boolForKey(values, NS("one")));
    // The string "2" reads as false although it is a nonzero number, and a missing key takes the
    // false default.
    for (NSString* key : {NS("no"), NS("zero"), NS("two"), NS("missing")})
        EXPECT_FALSE(boolForKey(values, key)) << key->UTF8String();
    // Both defaults are tried on the date, which shows that the answer comes from the default and
    // not from the value.
    EXPECT_TRUE(boolForKey_defaultValue(values, NS("date"), true));
    EXPECT_FALSE(boolForKey_defaultValue(values, NS("date"), false));
    EXPECT_TRUE(boolForKey_defaultValue(values, NS("missing"), true));

    EXPECT_FLOAT_EQ(floatForKey(values, NS("text")), 12.75f);
    EXPECT_DOUBLE_EQ(doubleForKey(values, NS("text")), 12.75);
    // The same text that gives 12.75 as a float or double loses its fraction as an integer.
    EXPECT_EQ(intForKey(values, NS("text")), 12);
    EXPECT_EQ(integerForKey(values, NS("one")), 1);
    // The string "-1" wraps to 2^32 - 1.
    EXPECT_EQ(unsignedIntForKey(values, NS("minus")), 4294967295u);
    EXPECT_EQ(unsignedLongLongForKey(values, NS("big")), 1ULL << 40);
    // The default 7 differs from the zero that the shorter getter would give, so it must have been
    // passed through.
    EXPECT_EQ(intForKey_defaultValue(values, NS("missing"), 7), 7);
    // A null dictionary behaves like one without the key, even though "text" exists in the table.
    EXPECT_DOUBLE_EQ(doubleForKey(nullptr, NS("text")), 0);
    // A value that is neither number nor string is the caller's error.
    EXPECT_THROW(intForKey(values, NS("date")), NSException);
}

TEST(NSDictionaryTQExtensions, StringGettersCheckTheKind) {
    Ref<NSArray> strings = NSArray::arrayWithObjects({NS("a"), NS("b")});
    // A single number among the strings is enough to make the array unfit for the string array
    // getter.
    Ref<NSArray> mixed = NSArray::arrayWithObjects({NS("a"), number(1)});
    Ref<NSArray> empty = NSArray::array();
    Ref<NSDictionary> values = dictionary({{NS("s"), NS("text")}, {NS("n"), number(3)}, {NS("strings"), strings},
                                           {NS("mixed"), mixed}, {NS("empty"), empty}});
    NSString* fallback = NS("fallback");
    EXPECT_EQ(stringForKey(values, NS("s"))->UTF8String(), "text");
    // The number 3 is not turned into the text "3"; a value of another kind gives the fallback
    // itself.
    EXPECT_EQ(stringForKey_defaultValue(values, NS("n"), fallback), fallback);
    EXPECT_FALSE(stringForKey(values, NS("n")));
    // Identity is checked because the getter hands back the stored array, not a filtered copy.
    EXPECT_EQ(stringArrayForKey(values, NS("strings")), strings.get());
    EXPECT_EQ(stringArrayForKey_defaultValue(values, NS("mixed"), empty), empty.get());
    // The default here is the filled array, so getting the empty one proves that an empty array
    // counts as a valid value.
    EXPECT_EQ(stringArrayForKey_defaultValue(values, NS("empty"), strings), empty.get());
    EXPECT_FALSE(stringArrayForKey(values, NS("s")));
    EXPECT_EQ(objectForKey_defaultObject(values, NS("missing"), fallback), fallback);
    // The older name must find the same object as a direct lookup and leave the fallback unused.
    EXPECT_EQ(valueForKey_defaultValue(values, NS("s"), fallback), values->objectForKey(NS("s")));
}

TEST(NSDictionaryTQExtensions, GeometryRoundTripsThroughItsTextForm) {
    Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
    // The fractions 2.5 and 0.125 are exact in binary, so the later comparisons need no tolerance.
    setPointValue_forKey(values, CGPointMake(1, 2.5), NS("point"));
    setSizeValue_forKey(values, CGSizeMake(-3, 0.125), NS("size"));
    setRectValue_forKey(values, CGRectMake(1, 2, 3, 4), NS("rect"));
    // The cast shows that the setter stored a string and not a boxed value, and the comparison
    // fixes its exact spacing and braces.
    EXPECT_EQ(cast<NSString>(values->objectForKey(NS("point")))->UTF8String(), "{1, 2.5}");
    EXPECT_EQ(cast<NSString>(values->objectForKey(NS("rect")))->UTF8String(), "{{1, 2}, {3, 4}}");
    EXPECT_TRUE(CGPointEqualToPoint(pointForKey(values, NS("point")), CGPointMake(1, 2.5)));
    EXPECT_TRUE(CGSizeEqualToSize(sizeForKey(values, NS("size")), CGSizeMake(-3, 0.125)));
    EXPECT_TRUE(CGRectEqualToRect(rectForKey(values, NS("rect")), CGRectMake(1, 2, 3, 4)));

    // These four entries take the geometry reader's different ways: an empty string, a parsable
    // string, a boxed point and a value of an unsuitable kind.
    values->setObject_forKey(NS(""), NS("empty"));
    values->setObject_forKey(NS("{1, 2}"), NS("written"));
    values->setObject_forKey(NSValue::valueWithCGPoint(CGPointMake(5, 6)), NS("boxed"));
    values->setObject_forKey(number(4), NS("number"));
    // The point (9, 9) equals neither zero nor a stored point, so a result that matches it can
    // only be the fallback.
    CGPoint fallback = CGPointMake(9, 9);
    EXPECT_TRUE(CGPointEqualToPoint(pointForKey_defaultValue(values, NS("empty"), fallback), fallback));
    EXPECT_TRUE(CGPointEqualToPoint(pointForKey_defaultValue(values, NS("written"), fallback), CGPointMake(1, 2)));
    EXPECT_TRUE(CGPointEqualToPoint(pointForKey_defaultValue(values, NS("boxed"), fallback), CGPointMake(5, 6)));
    // A plain number gives the fallback and does not raise, in contrast to a date read by
    // intForKey.
    EXPECT_TRUE(CGPointEqualToPoint(pointForKey_defaultValue(values, NS("number"), fallback), fallback));
    EXPECT_TRUE(CGPointEqualToPoint(pointForKey(values, NS("missing")), CGPointZero));
}

TEST(NSDictionaryTQExtensions, SettersWithDefaultsLeaveNoKeyForTheDefault) {
    Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
    setIntValue_forKey(values, 5, NS("count"));
    // Writing the default value has to remove the 5 stored just before, not merely skip the write.
    setIntValue_forKey_defaultValue(values, 0, NS("count"), 0);
    EXPECT_FALSE(values->objectForKey(NS("count")));
    // The value 3 differs from the default 0, so the key comes back.
    setIntValue_forKey_defaultValue(values, 3, NS("count"), 0);
    EXPECT_EQ(intForKey(values, NS("count")), 3);

    setObject_forKey_defaultObject(values, NS("a"), NS("name"), NS("b"));
    EXPECT_TRUE(values->objectForKey(NS("name")));
    // A null object removes the key even though the default is "b" and not null.
    setObject_forKey_defaultObject(values, nullptr, NS("name"), NS("b"));
    EXPECT_FALSE(values->objectForKey(NS("name")));
    // The default is a separately built "b", so equal text is expected to count as the default.
    // The key was already absent, and it must stay so.
    setObject_forKey_defaultObject(values, NS("b"), NS("name"), NSString::stringWithUTF8String("b"));
    EXPECT_FALSE(values->objectForKey(NS("name")));

    setBoolValue_forKey_defaultValue(values, true, NS("flag"), false);
    // The flag must be boxed as a boolean, not as the integer 1, which boolForKey alone could not
    // tell apart.
    EXPECT_TRUE(cast<NSNumber>(values->objectForKey(NS("flag")))->isBoolean());
    setBoolValue_forKey_defaultValue(values, false, NS("flag"), false);
    EXPECT_FALSE(values->objectForKey(NS("flag")));

    setDoubleValue_forKey_defaultValue(values, NAN, NS("nan"), NAN);  // a NaN never equals its default
    // A NaN is unequal even to itself, so the check needs isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(doubleForKey(values, NS("nan"))));
    setFloatValue_forKey_defaultValue(values, 0.5f, NS("half"), 0.5f);
    EXPECT_FALSE(values->objectForKey(NS("half")));
    setUnsignedLongLongValue_forKey_defaultValue(values, 1ULL << 40, NS("big"), 0);
    EXPECT_EQ(unsignedLongLongForKey(values, NS("big")), 1ULL << 40);

    // One coordinate away from the default is enough for the point to be stored; writing the zero
    // point afterwards removes it.
    setPointValue_forKey_defaultValue(values, CGPointMake(1, 0), NS("p"), CGPointZero);
    EXPECT_TRUE(values->objectForKey(NS("p")));
    setPointValue_forKey_defaultValue(values, CGPointZero, NS("p"), CGPointZero);
    EXPECT_FALSE(values->objectForKey(NS("p")));
    setRectValue_forKey_defaultValue(values, CGRectMake(0, 0, 1, 1), NS("r"), CGRectMake(0, 0, 1, 1));
    EXPECT_FALSE(values->objectForKey(NS("r")));

    setObject_forKeys(values, NS("same"), NSArray::arrayWithObjects({NS("k1"), NS("k2")}));
    // Both keys must lead to the same object, not to two equal ones.
    EXPECT_EQ(values->objectForKey(NS("k1")), values->objectForKey(NS("k2")));
}

TEST(NSDictionaryTQExtensions, ChangedCopies) {
    // The numbers are held in variables so that the same object can be passed again below, which
    // the identity shortcut in dictionaryWithObject_forKey depends on.
    Ref<NSNumber> one = number(1), two = number(2), three = number(3);
    Ref<NSDictionary> ab = dictionary({{NS("a"), one}, {NS("b"), two}});

    Ref<NSDictionary> withoutA = dictionaryWithObject_forKey(ab, nullptr, NS("a"));
    EXPECT_TRUE(withoutA->isEqual(dictionary({{NS("b"), two}})));
    // This sets the object already stored under the key, so the function copies the source without
    // rebuilding it.
    Ref<NSDictionary> same = dictionaryWithObject_forKey(ab, one, NS("a"));
    EXPECT_TRUE(same->isEqual(ab));
    // This takes the rebuilding path: b is carried over and a gets the new value.
    Ref<NSDictionary> changed = dictionaryWithObject_forKey(ab, three, NS("a"));
    EXPECT_TRUE(changed->isEqual(dictionary({{NS("b"), two}, {NS("a"), three}})));
    EXPECT_TRUE(ab->isEqual(dictionary({{NS("a"), one}, {NS("b"), two}})));  // unchanged
    // Removing a key from an empty dictionary gives an empty dictionary, not null.
    EXPECT_EQ(dictionaryWithObject_forKey(NSDictionary::dictionary(), nullptr, NS("a"))->count(), 0u);
    // With a as the only key, the result is built directly from the new pair.
    EXPECT_TRUE(dictionaryWithObject_forKey(dictionary({{NS("a"), one}}), two, NS("a"))->isEqual(dictionary({{NS("a"), two}})));
    // The source is mutable and the value unchanged, so this guards the shortcut: returning the
    // source itself would make the cast succeed.
    Ref<NSMutableDictionary> mutableSource = NSMutableDictionary::dictionaryWithDictionary(ab);
    EXPECT_FALSE(cast<NSMutableDictionary>(dictionaryWithObject_forKey(mutableSource, one, NS("a"))));

    // The key a is on both sides and takes the other's 2, while b exists only in the other and is
    // added.
    Ref<NSDictionary> merged = dictionaryByAddingObjectsFromDictionary(dictionary({{NS("a"), one}}),
                                                                       dictionary({{NS("a"), two}, {NS("b"), three}}));
    EXPECT_TRUE(merged->isEqual(dictionary({{NS("a"), two}, {NS("b"), three}})));
    EXPECT_TRUE(dictionaryByAddingObjectsFromDictionary(ab, nullptr)->isEqual(ab));
    // Both hold the same value objects, so the merge changes nothing and copies its source, which
    // must still come out immutable.
    EXPECT_FALSE(cast<NSMutableDictionary>(dictionaryByAddingObjectsFromDictionary(mutableSource, ab)));
}

TEST(NSDictionaryTQExtensions, DeepCopiesKeysAndValueOperations) {
    Ref<NSMutableDictionary> inner = NSMutableDictionary::dictionary();
    inner->setObject_forKey(NS("v"), NS("k"));
    Ref<NSNumber> one = number(1);
    // Each value takes a different branch of the deep copy: the dictionary has its own deep form,
    // the string only a mutable form, and the number neither.
    Ref<NSDictionary> outer = dictionary({{NS("inner"), inner}, {NS("text"), NS("t")}, {NS("number"), one}});

    Ref<NSMutableDictionary> deep = deepMutableCopy(outer);
    auto* innerCopy = cast<NSMutableDictionary>(deep->objectForKey(NS("inner")));
    // The assertion stops the test here, since a null inner copy would be dereferenced below.
    ASSERT_TRUE(innerCopy);
    EXPECT_NE(innerCopy, inner.get());
    // Changing the copy and then reading the original shows that the nested dictionary is not
    // shared.
    innerCopy->setObject_forKey(NS("changed"), NS("k"));
    EXPECT_EQ(cast<NSString>(inner->objectForKey(NS("k")))->UTF8String(), "v");
    EXPECT_TRUE(cast<NSMutableString>(deep->objectForKey(NS("text"))));
    // The number is expected to be the same object in both dictionaries.
    EXPECT_EQ(deep->objectForKey(NS("number")), one.get());

    EXPECT_EQ(anyObject(outer), inner.get());
    EXPECT_FALSE(anyObject(NSDictionary::dictionary()));
    // The value is found through a number built for the call, so a match by contents has to
    // suffice.
    EXPECT_TRUE(keyForObjectEqualTo(outer, number(1))->isEqual(NS("number")));
    EXPECT_FALSE(keyForObjectEqualTo(outer, number(2)));
    EXPECT_EQ(copyKeys(outer)->count(), 3u);
    EXPECT_TRUE(copyKeySet(outer)->containsObject(NS("text")));
    // The additions go to temporary collections; the count of 3 afterwards shows that neither
    // writes through to the dictionary.
    mutableCopyKeys(outer)->addObject(NS("extra"));
    mutableCopyKeySet(outer)->addObject(NS("extra"));
    EXPECT_EQ(outer->count(), 3u);

    Ref<TestRecorder> first = make<TestRecorder>(), second = make<TestRecorder>();
    Ref<NSDictionary> recorders = dictionary({{NS("1"), first}, {NS("2"), second}});
    // The first call passes the number and the second passes null, so each recorder should hold
    // two entries in that order.
    makeValuesPerformSelector_withObject(recorders, "record:", one);
    makeValuesPerformSelector(recorders, "record:");
    // The size is asserted before the entries are indexed, so a lost message ends the test and
    // does not read past the end.
    ASSERT_EQ(first->received.size(), 2u);
    EXPECT_EQ(first->received[0].get(), one.get());
    EXPECT_FALSE(first->received[1]);
    EXPECT_EQ(second->received.size(), 2u);
}
