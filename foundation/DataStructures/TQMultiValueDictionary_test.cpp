/*
 * Checks the multi-value dictionary from outside: value order, removal of emptied keys, key
 * comparison, copying, grouping and the errors for null input. Most expectations go through
 * contentsOf, which flattens a dictionary into one string so that key order, value order and
 * missing keys show in a single comparison. Grouping needs objects that answer named operations,
 * so a small item class is defined and its methods are registered during static initialization,
 * before the tests run.
 */
#include "foundation/DataStructures/TQMultiValueDictionary.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/OpenStepExtensions/NSArray+TQMultiValueDictionary.h"
#include "platform/Foundation/NSEnumerator.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/TestSupport/RaisedReason.h"
#include "platform/Foundation/NSMutableString.h"

namespace {

// An item that answers its kind, and its kind with a suffix, to named operations.
class TQMultiValueDictionaryTestItem : public NSObject {
    VORN_DECLARE_CLASS(TQMultiValueDictionaryTestItem)
public:
    TQMultiValueDictionaryTestItem() = default;
    TQMultiValueDictionaryTestItem(NSString* name, NSString* kind) : name(name), kind(kind) {}
    // Null for an item made without a kind, which the error cases use to get an element without a
    // key.
    id kindOf() { return kind; }
    id kindWithSuffix(NSObject* suffix) {
        // A null kind stays null instead of being sent a message, so such an item has no suffixed
        // key either.
        return kind ? kind->stringByAppendingString(cast<NSString>(suffix)) : nullptr;
    }

    Ref<NSString> name, kind;
};

VORN_DEFINE_CLASS(TQMultiValueDictionaryTestItem, NSObject)

bool registered = [] {
    // The operation is named "kind" while the method is kindOf, because the field already takes
    // the name kind in the class.
    registerMethod<&TQMultiValueDictionaryTestItem::kindOf>(TQMultiValueDictionaryTestItem::classObject(), "kind");
    // The colon is part of the name and stands for the one argument.
    registerMethod<&TQMultiValueDictionaryTestItem::kindWithSuffix>(TQMultiValueDictionaryTestItem::classObject(),
                                                                    "kindWithSuffix:");
    return true;
}();

// Builds the string at run time, which lets a test ask for two equal strings and check that they
// are separate objects.
Ref<NSString> text(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

// "key=value,value;key=value" in key order, for comparing whole dictionaries at a glance.
std::string contentsOf(TQMultiValueDictionary* dictionary) {
    std::string contents;
    Ref<NSArray> keys = dictionary->allKeys();
    for (const id& key : *keys) {
        // The separator goes before every key but the first, so an empty dictionary gives an empty
        // string.
        if (!contents.empty())
            contents += ";";
        contents += key->description()->UTF8String() + "=";
        Ref<NSString> joined = dictionary->arrayForKey(key)->componentsJoinedByString(NS(","));
        contents += joined->UTF8String();
    }
    return contents;
}

}  // namespace

TEST(TQMultiValueDictionary, KeepsValuesInTheOrderTheyCame) {
    auto dictionary = make<TQMultiValueDictionary>();
    // The calls alternate between the keys on purpose: "a" grows to 1, 2, 1 while "b" is filled in
    // between, and the repeated 1 must be kept.
    dictionary->addObject_forKey(NS("1"), NS("a"));
    dictionary->addObjects_forKey(NSArray::arrayWithObjects({NS("x"), NS("y")}), NS("b"));
    dictionary->addObject_forKey(NS("2"), NS("a"));
    dictionary->addObject_forKey(NS("1"), NS("a"));
    // An empty array must not create "c", which the string below and the null first object both
    // confirm.
    dictionary->addObjects_forKey(NSArray::array(), NS("c"));
    dictionary->insertObject_forKey_atIndex(NS("0"), NS("a"), 0);
    // Index 2 equals the count of x, y, so this insertion appends.
    dictionary->insertObject_forKey_atIndex(NS("z"), NS("b"), 2);
    EXPECT_EQ(contentsOf(dictionary), "a=0,1,2,1;b=x,y,z");
    EXPECT_TRUE(dictionary->firstObjectForKey(NS("a"))->isEqual(NS("0")));
    EXPECT_TRUE(dictionary->lastObjectForKey(NS("a"))->isEqual(NS("1")));
    EXPECT_FALSE(dictionary->firstObjectForKey(NS("c")));
    EXPECT_FALSE(dictionary->arrayForKey(nullptr));
    EXPECT_EQ(dictionary->allValues()->componentsJoinedByString(NS(""))->UTF8String(), "0121xyz");
    EXPECT_EQ(dictionary->keyEnumerator()->allObjects()->componentsJoinedByString(NS(""))->UTF8String(), "ab");
    // The list holds three values, so index 9 is beyond the last allowed position, 3.
    EXPECT_THROW(dictionary->insertObject_forKey_atIndex(NS("9"), NS("b"), 9), NSException);

    // The list is the dictionary's own: what is added later shows in it.
    NSMutableArray* list = dictionary->arrayForKey(NS("b"));
    dictionary->addObject_forKey(NS("w"), NS("b"));
    // The pointer was fetched while the list was x, y, z; the fourth value shows without asking
    // for the list again.
    EXPECT_EQ(list->count(), 4u);

    // Keys are copied when inserted.
    auto key = NSMutableString::stringWithString(NS("m"));
    dictionary->addObject_forKey(NS("v"), key);
    // The caller's string now reads "mutated", yet the entry must still be found under "m".
    key->appendString(NS("utated"));
    EXPECT_TRUE(dictionary->firstObjectForKey(NS("m")));
}

TEST(TQMultiValueDictionary, AKeyGoesWithItsLastValue) {
    auto dictionary = make<TQMultiValueDictionary>();
    Ref<NSString> first = text("same"), second = text("same");
    // The identity checks below prove something only if the two equal strings are different
    // objects.
    ASSERT_NE(first.get(), second.get());
    dictionary->addObjects_forKey(NSArray::arrayWithObjects({first, NS("other"), second}), NS("k"));

    EXPECT_TRUE(dictionary->removeObjectIdenticalTo_forKey(second, NS("k")));
    // The list was first, other, second. Removal by equality would have taken the first entry, so
    // finding it still at index 0 shows that identity was used.
    EXPECT_EQ(dictionary->arrayForKey(NS("k"))->objectAtIndex(0), first.get());
    // A fresh string equals the remaining entry but is not the same object, so nothing is removed;
    // the next line removes that entry by equality.
    EXPECT_FALSE(dictionary->removeObjectIdenticalTo_forKey(text("same"), NS("k")));
    EXPECT_TRUE(dictionary->removeObject_forKey(text("same"), NS("k")));
    EXPECT_FALSE(dictionary->removeObject_forKey(NS("missing"), NS("k")));
    EXPECT_FALSE(dictionary->removeObject_forKey(NS("other"), NS("no such key")));
    // "other" is the last value left, so the key has to go with it.
    EXPECT_TRUE(dictionary->removeObject_forKey(NS("other"), NS("k")));
    EXPECT_FALSE(dictionary->arrayForKey(NS("k")));
    EXPECT_EQ(dictionary->allKeys()->count(), 0u);

    auto values = NSMutableArray::arrayWithArray(NSArray::arrayWithObjects({NS("1"), NS("2")}));
    dictionary->setObjects_forKey(values, NS("s"));
    // The caller's array grows to three values after the call, while the stored list must keep its
    // two.
    values->addObject(NS("3"));
    EXPECT_EQ(contentsOf(dictionary), "s=1,2");
    dictionary->setObjects_forKey(NSArray::array(), NS("s"));
    EXPECT_EQ(contentsOf(dictionary), "");
    dictionary->addObject_forKey(NS("1"), NS("t"));
    // A null array removes "t" just as the empty one removed "s", so only "u" is left for
    // removeAllObjects.
    dictionary->setObjects_forKey(nullptr, NS("t"));
    dictionary->addObject_forKey(NS("1"), NS("u"));
    dictionary->removeAllObjects();
    EXPECT_EQ(dictionary->dictionary()->count(), 0);
}

TEST(TQMultiValueDictionary, ComparesKeysAsMadeAndCopiesWithDefaultKeys) {
    auto folded = make<TQMultiValueDictionary>(true);
    folded->addObject_forKey(NS("1"), NS("Content-Type"));
    folded->addObject_forKey(NS("2"), NS("content-type"));
    // Both spellings share one entry, and the spelling that came first stays as the key.
    EXPECT_EQ(contentsOf(folded), "Content-Type=1,2");
    EXPECT_TRUE(folded->firstObjectForKey(NS("CONTENT-TYPE")));

    Ref<TQMultiValueDictionary> copy = cast<TQMultiValueDictionary>(folded->mutableCopy());
    ASSERT_TRUE(copy);
    // The copy compares keys exactly, so a spelling the original accepts is not found, and the
    // next line adds a second key instead of extending the first list.
    EXPECT_FALSE(copy->firstObjectForKey(NS("CONTENT-TYPE")));
    copy->addObject_forKey(NS("3"), NS("content-type"));
    EXPECT_EQ(contentsOf(copy), "Content-Type=1,2;content-type=3");
    EXPECT_EQ(contentsOf(folded), "Content-Type=1,2") << "the copy's lists are its own";

    auto same = make<TQMultiValueDictionary>();
    same->addObjects_forKey(NSArray::arrayWithObjects({NS("1"), NS("2")}), NS("Content-Type"));
    // The dictionaries compare keys differently, but the spelling matches here, so equal lists
    // make them equal.
    EXPECT_TRUE(same->isEqual(folded));
    // Both still have one key, so the count check passes and the lists, 1, 2, 1 against 1, 2, have
    // to tell them apart.
    same->addObject_forKey(NS("1"), NS("Content-Type"));
    EXPECT_FALSE(same->isEqual(folded));
    // An object of another class fails the cast and is unequal whatever it contains.
    EXPECT_FALSE(same->isEqual(NSDictionary::dictionary()));
    EXPECT_TRUE(same->debugDictionary()->objectForKey(NS("dictionary")));
}

TEST(TQMultiValueDictionary, GroupsElementsByTheKeyTheyAnswer) {
    auto call = make<TQMultiValueDictionaryTestItem>(NS("call"), NS("phone"));
    auto mail = make<TQMultiValueDictionaryTestItem>(NS("mail"), NS("desk"));
    auto text = make<TQMultiValueDictionaryTestItem>(NS("text"), NS("phone"));
    Ref<NSArray> items = NSArray::arrayWithObjects({call, mail, text});

    Ref<TQMultiValueDictionary> byKind = groupBySelector(items, "kind");
    // Keys come in order of first appearance: the phone items stand at both ends of the array, yet
    // "phone" is listed once, ahead of "desk".
    EXPECT_EQ(byKind->allKeys()->componentsJoinedByString(NS(","))->UTF8String(), "phone,desk");
    EXPECT_TRUE(byKind->arrayForKey(NS("phone"))->isEqualToArray(NSArray::arrayWithObjects({call, text})));
    Ref<TQMultiValueDictionary> bySuffixed = groupBySelector_withObject(items, "kindWithSuffix:", NS("!"));
    EXPECT_TRUE(bySuffixed->arrayForKey(NS("desk!"))->isEqualToArray(NSArray::arrayWithObject(mail)));

    auto keyed = make<TQMultiValueDictionary>();
    keyed->addObjects_keyedBySelector(items, "kind");
    // Grouping in one call and adding by the same operation must give the same keys and lists.
    EXPECT_TRUE(keyed->isEqual(byKind));
}

TEST(TQMultiValueDictionary, NullKeysAndValuesAreProgrammerErrors) {
    auto dictionary = make<TQMultiValueDictionary>();
    auto keyless = make<TQMultiValueDictionaryTestItem>(NS("keyless"), nullptr);
    struct Case {
        std::function<void()> operation;
        const char* reason;
    };
    const Case cases[] = {
        {[&] { dictionary->addObject_forKey(NS("v"), nullptr); }, "Attempt to insert nil key"},
        {[&] { dictionary->addObject_forKey(nullptr, NS("k")); }, "Attempt to insert nil value"},
        {[&] { dictionary->addObjects_forKey(NSArray::arrayWithObject(NS("v")), nullptr); },
         "Attempt to insert nil key"},
        {[&] { dictionary->insertObject_forKey_atIndex(nullptr, NS("k"), 0); }, "Attempt to insert nil value"},
        {[&] { dictionary->addObjects_keyedBySelector(NSArray::arrayWithObject(keyless), "kind"); },
         "Attempt to insert value with nil key"},
        {[&] { groupBySelector(NSArray::arrayWithObject(keyless), "kind"); }, "Attempt to insert nil key"},
    };
    for (const Case& c : cases) {
        std::string reason = vorn_test::raisedReason(c.operation);
        // The reason is searched for the phrase instead of compared whole, so the text around it
        // may vary.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    // Every failed call must leave the dictionary without a key, including those that gave a valid
    // key with a null value.
    EXPECT_EQ(dictionary->allKeys()->count(), 0u);
}
