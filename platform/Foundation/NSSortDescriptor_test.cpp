#include "platform/Foundation/NSSortDescriptor.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

namespace {

Ref<NSDictionary> person(const char* name, int age) {
    return NSDictionary::dictionaryWithPairs(
        {{NS("name"), NSString::stringWithUTF8String(name)}, {NS("age"), NSNumber::numberWithInt(age)}});
}

std::string names(NSArray* people) {
    std::string text;
    for (const id& person : *people)
        text += cast<NSString>(cast<NSDictionary>(person)->objectForKey(NS("name")))->UTF8String() + std::string(" ");
    return text;
}

}  // namespace

TEST(NSSortDescriptor, OrdersByKeysInTurn) {
    auto people = NSArray::arrayWithObjects({person("bo", 30), person("Al", 30), person("cy", 20), person("al", 40)});
    auto byAge = NSSortDescriptor::sortDescriptorWithKey_ascending(NS("age"), true);
    auto byName = NSSortDescriptor::sortDescriptorWithKey_ascending_selector(NS("name"), false, "caseInsensitiveCompare:");
    EXPECT_EQ(names(people->sortedArrayUsingDescriptors(NSArray::arrayWithObjects({byAge, byName}))), "cy bo Al al ");
    EXPECT_EQ(names(people->sortedArrayUsingDescriptors(NSArray::arrayWithObjects({byName->reversedSortDescriptor()}))),
              "Al al bo cy ");
    EXPECT_EQ(names(people->sortedArrayUsingDescriptors(nullptr)), "bo Al cy al ");

    auto mutablePeople = NSMutableArray::arrayWithArray(people);
    mutablePeople->sortUsingDescriptors(NSArray::arrayWithObject(byAge->reversedSortDescriptor()));
    EXPECT_EQ(names(mutablePeople), "al bo Al cy ");
}

TEST(NSSortDescriptor, ComparesObjectsThemselvesWithoutAKey) {
    auto descriptor = make<NSSortDescriptor>(nullptr, true);
    EXPECT_EQ(descriptor->compareObject_toObject(NS("a"), NS("b")), NSOrderedAscending);
    // Nothing sorts before everything, whichever side it is on.
    EXPECT_EQ(descriptor->compareObject_toObject(nullptr, NS("b")), NSOrderedAscending);
    EXPECT_EQ(descriptor->compareObject_toObject(NS("b"), nullptr), NSOrderedDescending);
    EXPECT_EQ(descriptor->compareObject_toObject(nullptr, nullptr), NSOrderedSame);
    EXPECT_TRUE(descriptor->isEqual(make<NSSortDescriptor>(nullptr, true)));
    EXPECT_FALSE(descriptor->isEqual(descriptor->reversedSortDescriptor()));
}
