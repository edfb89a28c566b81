/*
 * Checks the pointer collections with default callbacks, where addresses and small integers serve
 * as values or keys without being owned. The array test covers order and index limits; the
 * dictionary test covers the null key and removal.
 */
#include "platform/Foundation/CFMutableArray.h"

#include <gtest/gtest.h>

#include "platform/Foundation/CFMutableDictionary.h"
#include "platform/Foundation/Foundation.h"

TEST(CFMutableArray, KeepsOrderAndRefusesIndexesOutside) {
    int a = 0, b = 0, c = 0;
    auto array = make<CFMutableArray>();
    array->appendValue(&a);
    array->insertValueAtIndex(0, &b);
    // The index equals the count of two, so this appends; the array is now b, a, c, and the next
    // call overwrites a.
    array->setValueAtIndex(2, &c);
    array->setValueAtIndex(1, nullptr);
    EXPECT_EQ(array->values(), (std::vector<const void*>{&b, nullptr, &c}));
    EXPECT_EQ(array->firstIndexOfValue(nullptr), 1);
    EXPECT_EQ(array->firstIndexOfValue(&a), -1);
    EXPECT_THROW(array->valueAtIndex(3), NSException);
    EXPECT_THROW(array->valueAtIndex(-1), NSException);
    // With three values, 3 would still be a valid place to insert, so 4 is the first index
    // refused.
    EXPECT_THROW(array->insertValueAtIndex(4, &a), NSException);
    EXPECT_THROW(array->removeValueAtIndex(3), NSException);
    array->removeValueAtIndex(0);
    EXPECT_EQ(array->valueAtIndex(1), &c);
    array->removeAllValues();
    EXPECT_EQ(array->count(), 0);
}

TEST(CFMutableDictionary, AddsReplacesAndRemovesIncludingTheNullKey) {
    int one = 1, two = 2;
    auto dictionary = make<CFMutableDictionary>();
    dictionary->addValue(nullptr, &one);
    // Adding under a present key changes nothing, so the first value stays.
    dictionary->addValue(nullptr, &two);
    EXPECT_EQ(dictionary->getValue(nullptr), &one);
    dictionary->replaceValue(nullptr, &two);
    // Replacing under an absent key adds no entry.
    dictionary->replaceValue(&one, &one);
    EXPECT_EQ(dictionary->getValue(nullptr), &two);
    EXPECT_FALSE(dictionary->containsKey(&one));
    for (int i = 0; i < 40; ++i)
        dictionary->setValue(reinterpret_cast<const void*>(static_cast<intptr_t>(i + 100)), &one);
    // Removes keys 100 to 138 of 100 to 139, leaving 139 beside the null key, still in insertion
    // order.
    for (int i = 0; i < 39; ++i)
        dictionary->removeValue(reinterpret_cast<const void*>(static_cast<intptr_t>(i + 100)));
    EXPECT_EQ(dictionary->count(), 2);
    std::vector<const void*> keys;
    dictionary->forEach([&](const CFMutableDictionary::Entry& entry) { keys.push_back(entry.key); });
    EXPECT_EQ(keys, (std::vector<const void*>{nullptr, reinterpret_cast<const void*>(static_cast<intptr_t>(139))}));
}
