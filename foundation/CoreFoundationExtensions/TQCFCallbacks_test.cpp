/*
 * Builds real dictionaries, arrays and sets on the callback tables and checks what each table
 * decides: whether a stored object is retained, when two keys or elements count as the same, and
 * what description() prints. Ownership is judged through retainCount(), mostly against a figure
 * read before insertion. Equality is judged by looking up a second string with the same
 * characters, made by the text helper, which a content-comparing table finds and an
 * address-comparing one does not.
 */
#include "foundation/CoreFoundationExtensions/TQCFCallbacks.h"

#include <gtest/gtest.h>

#include "foundation/CoreFoundationExtensions/TQNonOwnedCollections.h"
#include "platform/Foundation/CFMutableArray.h"
#include "platform/Foundation/CFMutableDictionary.h"
#include "platform/Foundation/CFMutableSet.h"
#include "platform/Foundation/Foundation.h"

namespace {

Ref<NSString> text(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

}  // namespace

TEST(TQCFCallbacks, CountedTablesHoldWhileStoredAndReleaseOnRemoval) {
    auto value = text("value");
    auto key = NSMutableString::stringWithString(NS("key"));
    // The later checks are differences from this figure, so they hold whatever count a new string
    // starts with.
    int32_t before = value->retainCount();
    {
        auto dictionary = CFMutableDictionary::create(&TQCountedObjectKeyCallBacks, &TQCountedObjectValueCallBacks);
        dictionary->setValue(key.get(), value.get());
        EXPECT_EQ(value->retainCount(), before + 1);
        EXPECT_EQ(dictionary->getValue(text("key").get()), value.get());  // equal keys find the entry
        // Storing under an equal key replaces the value and releases the old one, which brings the
        // count back to the baseline while the dictionary still has one entry.
        dictionary->setValue(text("key").get(), NS("other"));
        EXPECT_EQ(value->retainCount(), before);
        EXPECT_EQ(dictionary->count(), 1);

        auto array = CFMutableArray::create(&TQCountedObjectArrayCallBacks);
        // The array retains once per slot, not once per distinct object: two appends add 2, and
        // removing index 0 leaves 1. That last reference goes when the scope ends and the array is
        // destroyed, which the check after the block relies on.
        array->appendValue(value.get());
        array->appendValue(value.get());
        EXPECT_EQ(value->retainCount(), before + 2);
        EXPECT_EQ(array->firstIndexOfValue(text("value").get()), 0);
        array->removeValueAtIndex(0);
        EXPECT_EQ(value->retainCount(), before + 1);
    }
    EXPECT_EQ(value->retainCount(), before);
}

TEST(TQCFCallbacks, CopiedKeysDoNotFollowTheCallersChanges) {
    auto key = NSMutableString::stringWithString(NS("a"));
    NSString* value = NS("1");
    auto dictionary = CFMutableDictionary::create(&TQCopiedObjectKeyCallBacks, &TQCountedObjectValueCallBacks);
    dictionary->setValue(key.get(), value);
    // The caller's string is now "ab" while the dictionary's copy is still "a", so "a" finds the
    // entry and the caller's own key finds nothing.
    key->appendString(NS("b"));
    EXPECT_EQ(dictionary->getValue(NS("a")), value);
    EXPECT_EQ(dictionary->getValue(key.get()), nullptr);
}

TEST(TQCFCallbacks, IdentityTablesKeepEqualObjectsApart) {
    auto first = text("same");
    auto second = text("same");
    for (const CFDictionaryKeyCallBacks* keys : {&TQBarePointerKeyCallBacks, &TQCountedObjectIdentityKeyCallBacks}) {
        // The values here are integers in pointer slots, so the value table has to be one that
        // does not retain; an object table would treat 1 and 2 as addresses.
        auto dictionary = CFMutableDictionary::create(keys, &TQBarePointerValueCallBacks);
        dictionary->setValue(first.get(), TQIntegerToPointer(1));
        dictionary->setValue(second.get(), TQIntegerToPointer(2));
        EXPECT_EQ(dictionary->count(), 2);
        EXPECT_EQ(TQPointerToInteger(dictionary->getValue(second.get())), 2);
    }
    auto bare = CFMutableDictionary::create(&TQBarePointerKeyCallBacks, &TQBarePointerValueCallBacks);
    bare->setValue(first.get(), second.get());
    // The addresses differ from run to run, so the expected text is put together from the same
    // "%p" format.
    std::string expected = "{\n    <" + std::string(NSString::stringWithFormat(NS("%p"), first.get())->UTF8String()) +
                           "> = <" + NSString::stringWithFormat(NS("%p"), second.get())->UTF8String() + ">;\n}";
    EXPECT_EQ(bare->description()->UTF8String(), expected);

    auto identity = CFMutableArray::create(&TQCountedObjectIdentityArrayCallBacks);
    identity->appendValue(first.get());
    EXPECT_FALSE(identity->containsValue(second.get()));
    EXPECT_TRUE(identity->containsValue(first.get()));
}

TEST(TQCFCallbacks, PlainIntegersCompareByValueAndDescribeAsNumbers) {
    auto dictionary = CFMutableDictionary::create(&TQPlainIntegerKeyCallBacks, &TQPlainIntegerValueCallBacks);
    // The integer 0 becomes a null pointer, so this pair and the next show that a null key and a
    // null value are stored as ordinary entries.
    dictionary->setValue(TQIntegerToPointer(0), TQIntegerToPointer(-7));
    dictionary->setValue(TQIntegerToPointer(12), TQIntegerToPointer(0));
    // Starting from 99 shows that the 0 read below was written by the lookup. getValue would not
    // do here, since it returns null both for a missing key and for a stored 0.
    const void* found = TQIntegerToPointer(99);
    EXPECT_TRUE(dictionary->getValueIfPresent(TQIntegerToPointer(12), &found));
    EXPECT_EQ(TQPointerToInteger(found), 0);
    EXPECT_EQ(dictionary->description()->UTF8String(), std::string("{\n    0 = -7;\n    12 = 0;\n}"));
    dictionary->removeValue(TQIntegerToPointer(0));
    EXPECT_FALSE(dictionary->containsKey(TQIntegerToPointer(0)));

    auto stack = TQCreateIntegerArray();
    stack->appendValue(TQIntegerToPointer(2));
    stack->appendValue(TQIntegerToPointer(-1));
    EXPECT_EQ(stack->description()->UTF8String(), std::string("(\n    2,\n    -1\n)"));
    EXPECT_EQ(stack->firstIndexOfValue(TQIntegerToPointer(-1)), 1);
}

TEST(TQCFCallbacks, NonOwnedCollectionsLeaveCountsAlone) {
    auto object = text("x");
    int32_t before = object->retainCount();
    auto array = TQCreateNonOwnedPointerArray();
    auto set = TQCreateNonOwnedPointerSet();
    array->appendValue(object.get());
    set->addValue(object.get());
    set->addValue(object.get());
    // The set holds no reference to this temporary, so the address may outlast the string; the
    // bare-pointer callbacks compare addresses without reading through them.
    set->addValue(text("x").get());  // equal, but another object
    EXPECT_EQ(object->retainCount(), before);
    EXPECT_EQ(set->count(), 2);
    EXPECT_EQ(set->getValue(object.get()), object.get());
    set->removeValue(object.get());
    EXPECT_FALSE(set->containsValue(object.get()));

    auto counted = CFMutableSet::create(&TQCountedObjectSetCallBacks);
    counted->addValue(object.get());
    // This string equals the stored one, so the set keeps its first element: the count stays 1 and
    // only that object gains a reference.
    counted->addValue(text("x").get());
    EXPECT_EQ(counted->count(), 1);
    EXPECT_EQ(object->retainCount(), before + 1);
}

TEST(TQCFCallbacks, CFTypeValuesUseTheGenericOperations) {
    auto dictionary = CFMutableDictionary::create(&TQCountedObjectKeyCallBacks, &TQCFTypeValueCallBacks);
    auto value = NSNumber::numberWithInt(5);
    dictionary->setValue(NS("k"), value.get());
    // One reference belongs to the local variable and one to the dictionary; removeAllValues gives
    // the second back.
    EXPECT_EQ(value->retainCount(), 2);
    EXPECT_EQ(dictionary->description()->UTF8String(), std::string("{\n    k = 5;\n}"));
    dictionary->removeAllValues();
    EXPECT_EQ(value->retainCount(), 1);
}
