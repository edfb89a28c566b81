/*
 * Exercises key-value coding from declaration to use, on a small class whose properties cover the
 * kinds of value the coding treats differently. The class's table is registered at load time, and
 * the tests then go through valueForKey, setValue_forKey and valueForKeyPath. They cover boxing
 * and unboxing, inheritance of the table, paths through objects and dictionaries, and the
 * exceptions for refused keys and values.
 */
#include "platform/Foundation/KeyValueCoding.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

namespace {

class TestKVCItem : public NSObject {
    VORN_DECLARE_CLASS(TestKVCItem)
public:
    NSString* name() const { return _name; }
    void setName(NSString* name) { _name = name; }
    bool flagged() const { return _flagged; }
    void setFlagged(bool flagged) { _flagged = flagged; }
    int32_t rank() const { return _rank; }
    void setRank(int32_t rank) { _rank = rank; }
    double estimate() const { return _estimate; }
    void setEstimate(double estimate) { _estimate = estimate; }
    // The getter returns a Ref while the setter takes a plain pointer. The table accepts the pair
    // because the types of the two functions are worked out separately.
    Ref<TestKVCItem> parent() const { return _parent; }
    void setParent(TestKVCItem* parent) { _parent = parent; }
    NSUInteger childCount() const { return 3; }

private:
    Ref<NSString> _name;
    bool _flagged = false;
    int32_t _rank = 0;
    double _estimate = 0;
    Ref<TestKVCItem> _parent;
};

class TestKVCSpecialItem : public TestKVCItem {
    VORN_DECLARE_CLASS(TestKVCSpecialItem)
};

VORN_DEFINE_CLASS(TestKVCItem, NSObject)
VORN_DEFINE_CLASS(TestKVCSpecialItem, TestKVCItem)

VORN_PROPERTIES(TestKVCItem,
    VORN_PROPERTY(name, &TestKVCItem::name, &TestKVCItem::setName),
    VORN_PROPERTY(flagged, &TestKVCItem::flagged, &TestKVCItem::setFlagged),
    VORN_PROPERTY(rank, &TestKVCItem::rank, &TestKVCItem::setRank),
    VORN_PROPERTY(estimate, &TestKVCItem::estimate, &TestKVCItem::setEstimate),
    VORN_PROPERTY(parent, &TestKVCItem::parent, &TestKVCItem::setParent),
    VORN_READONLY_PROPERTY(childCount, &TestKVCItem::childCount))

bool raisesNamed(NSString* name, const std::function<void()>& action) {
    // An NSException of another name gives false, just as no exception does, while an exception of
    // another type passes through and fails the test by itself.
    try {
        action();
    } catch (const NSException& exception) {
        return exception.name()->isEqualToString(name);
    }
    return false;
}

}  // namespace

TEST(KeyValueCoding, ReadsAndSetsDeclaredPropertiesWithScalarsAsNumbers) {
    auto item = make<TestKVCSpecialItem>();  // the table is inherited
    item->setValue_forKey(NS("Buy milk"), NS("name"));
    item->setValue_forKey(NSNumber::numberWithBool(true), NS("flagged"));
    item->setValue_forKey(NSNumber::numberWithInt(-7), NS("rank"));
    item->setValue_forKey(NSNumber::numberWithDouble(1.5), NS("estimate"));

    EXPECT_TRUE(item->name()->isEqualToString(NS("Buy milk")));
    EXPECT_TRUE(item->flagged());
    EXPECT_EQ(item->rank(), -7);
    EXPECT_EQ(item->estimate(), 1.5);

    auto flagged = cast<NSNumber>(item->valueForKey(NS("flagged")));
    ASSERT_TRUE(flagged);
    // bool is also an integral type, so boxKeyValue must test for it first; otherwise the flag
    // would come back as a plain number.
    EXPECT_TRUE(flagged->isBoolean());
    EXPECT_TRUE(item->valueForKey(NS("rank"))->isEqual(NSNumber::numberWithInt(-7)));
    // The getter's result is unsigned and the expected number is made from an int, so equality has
    // to go by value and not by the stored type.
    EXPECT_TRUE(item->valueForKey(NS("childCount"))->isEqual(NSNumber::numberWithInt(3)));
    // A null object property reads as null and does not raise.
    EXPECT_EQ(item->valueForKey(NS("parent")).get(), nullptr);
}

TEST(KeyValueCoding, FollowsKeyPathsThroughObjectsAndDictionaries) {
    auto parent = make<TestKVCItem>();
    parent->setName(NS("Errands"));
    auto item = make<TestKVCItem>();
    item->setParent(parent);
    EXPECT_TRUE(item->valueForKeyPath(NS("parent.name"))->isEqual(NS("Errands")));
    // A null in the middle of a path ends it with null; the rest of the path is not looked up on
    // anything.
    EXPECT_EQ(make<TestKVCItem>()->valueForKeyPath(NS("parent.name")).get(), nullptr);

    auto dictionary = NSDictionary::dictionaryWithPairs({{NS("item"), item}});
    EXPECT_TRUE(dictionary->valueForKeyPath(NS("item.parent.name"))->isEqual(NS("Errands")));
    // A dictionary answers null for a key it lacks, where an object with a property table raises.
    EXPECT_EQ(dictionary->valueForKey(NS("missing")).get(), nullptr);
}

TEST(KeyValueCoding, RefusesUnknownKeysNullScalarsAndWrongClasses) {
    auto item = make<TestKVCItem>();
    EXPECT_TRUE(raisesNamed(NSUndefinedKeyException, [&] { item->valueForKey(NS("nothing")); }));
    item->setName(NS("text"));
    // The path gets as far as the string and fails there: a key has to be declared as a property
    // to be found.
    EXPECT_TRUE(raisesNamed(NSUndefinedKeyException, [&] { item->valueForKeyPath(NS("name.length")); }));
    EXPECT_TRUE(raisesNamed(NSUndefinedKeyException, [&] { item->setValue_forKey(NS("x"), NS("nothing")); }));
    // The property is read-only, so the key itself is refused; null for the writable scalar below
    // raises a different exception.
    EXPECT_TRUE(raisesNamed(NSUndefinedKeyException, [&] { item->setValue_forKey(nullptr, NS("childCount")); }));
    EXPECT_TRUE(raisesNamed(NSInvalidArgumentException, [&] { item->setValue_forKey(nullptr, NS("rank")); }));
    // A string is not parsed into a number, even when its text is one.
    EXPECT_TRUE(raisesNamed(NSInvalidArgumentException, [&] { item->setValue_forKey(NS("3"), NS("rank")); }));
    EXPECT_TRUE(raisesNamed(NSInvalidArgumentException, [&] { item->setValue_forKey(NS("x"), NS("parent")); }));
    // Null is a proper value for an object property: unboxKeyValue refuses a failed cast only when
    // the value was not null.
    item->setValue_forKey(nullptr, NS("name"));
    EXPECT_EQ(item->name(), nullptr);
}
