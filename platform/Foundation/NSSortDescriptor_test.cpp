/*
 * Checks sorting through NSSortDescriptor by fixed expected orders, by read counts and by
 * comparison with a reference sort. The small tests build dictionaries or TestSortRecord objects,
 * sort them and join the resulting names into one string, so a single comparison shows the whole
 * order. TestSortRecord counts the reads of its sort keys, which shows how often a sort asks for a
 * value. The last test builds hundreds of rows and holds NSSortDescriptorsSortedObjects against a
 * stable sort that calls NSSortDescriptorsCompare for each pair.
 */
#include "platform/Foundation/NSSortDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/KeyValueCoding.h"

namespace {

Ref<NSDictionary> person(const char* name, int age) {
    return NSDictionary::dictionaryWithPairs(
        {{NS("name"), NSString::stringWithUTF8String(name)}, {NS("age"), NSNumber::numberWithInt(age)}});
}

// A record that counts how often its sort keys are read.
class TestSortRecord : public NSObject {
    VORN_DECLARE_CLASS(TestSortRecord)
public:
    TestSortRecord(const char* name, NSNumber* rank, NSNumber* group)
        : _name(NSString::stringWithUTF8String(name)), _rank(rank), _group(group) {}
    NSString* name() const { return _name; }
    // The comma operator counts the read before the value is returned, and a null rank is counted
    // like any other.
    NSNumber* rank() const { return ++rankReads, _rank.get(); }
    NSNumber* group() const { return ++groupReads, _group.get(); }

    // Mutable because the getters that count are const. The counts are never set back, so a test
    // needs fresh records for each sort it measures.
    mutable int rankReads = 0, groupReads = 0;

private:
    Ref<NSString> _name;
    Ref<NSNumber> _rank, _group;
};

// The properties make the counting getters reachable by key, so a descriptor for "rank" or "group"
// is counted when it reads a value.
VORN_DEFINE_CLASS(TestSortRecord, NSObject)
VORN_PROPERTIES(TestSortRecord, VORN_READONLY_PROPERTY(name, &TestSortRecord::name),
                VORN_READONLY_PROPERTY(rank, &TestSortRecord::rank),
                VORN_READONLY_PROPERTY(group, &TestSortRecord::group))

std::string recordNames(NSArray* records) {
    std::string text;
    for (const id& record : *records)
        text += cast<TestSortRecord>(record)->name()->UTF8String() + std::string(" ");
    return text;
}

std::string names(NSArray* people) {
    std::string text;
    for (const id& person : *people)
        text += cast<NSString>(cast<NSDictionary>(person)->objectForKey(NS("name")))->UTF8String() + std::string(" ");
    return text;
}

// Orders names by their length, whatever the comparison operation would say.
class TestLengthSortDescriptor : public NSSortDescriptor {
    VORN_DECLARE_CLASS(TestLengthSortDescriptor)
public:
    // The key stays "name", so the values handed to the comparison below are the name strings, not
    // the dictionaries.
    TestLengthSortDescriptor() : NSSortDescriptor(NS("name"), true) {}
    NSComparisonResult compareSortValue_toSortValue(NSObject* first, NSObject* second) const override {
        NSUInteger a = cast<NSString>(first)->length(), b = cast<NSString>(second)->length();
        return a < b ? NSOrderedAscending : a > b ? NSOrderedDescending : NSOrderedSame;
    }
};

VORN_DEFINE_CLASS(TestLengthSortDescriptor, NSSortDescriptor)

}  // namespace

TEST(NSSortDescriptor, ASubclassSortsByItsOwnRule) {
    // Lengths 3, 2, 4 and 1 give y, zz, ccc, bbbb. Order by text would start with bbbb, so the
    // expected string can only come from the overridden comparison.
    auto people = NSArray::arrayWithObjects({person("ccc", 1), person("zz", 2), person("bbbb", 3), person("y", 4)});
    EXPECT_EQ(names(people->sortedArrayUsingDescriptors(NSArray::arrayWithObject(make<TestLengthSortDescriptor>()))),
              "y zz ccc bbbb ");
}

TEST(NSSortDescriptor, OrdersByKeysInTurn) {
    auto people = NSArray::arrayWithObjects({person("bo", 30), person("Al", 30), person("cy", 20), person("al", 40)});
    auto byAge = NSSortDescriptor::sortDescriptorWithKey_ascending(NS("age"), true);
    auto byName = NSSortDescriptor::sortDescriptorWithKey_ascending_selector(NS("name"), false, "caseInsensitiveCompare:");
    // Age puts cy (20) first and al (40) last. bo and Al tie at 30, and the descending name order
    // then puts bo before Al.
    EXPECT_EQ(names(people->sortedArrayUsingDescriptors(NSArray::arrayWithObjects({byAge, byName}))), "cy bo Al al ");
    // Reversed, the name order is ascending. Al and al are equal without regard to case, so they
    // stay in the order of the input.
    EXPECT_EQ(names(people->sortedArrayUsingDescriptors(NSArray::arrayWithObjects({byName->reversedSortDescriptor()}))),
              "Al al bo cy ");
    // With no descriptors the order of the input is kept.
    EXPECT_EQ(names(people->sortedArrayUsingDescriptors(nullptr)), "bo Al cy al ");

    auto mutablePeople = NSMutableArray::arrayWithArray(people);
    // Sorting by falling age leaves bo before Al, as in the input: reversing a descriptor does not
    // reverse ties.
    mutablePeople->sortUsingDescriptors(NSArray::arrayWithObject(byAge->reversedSortDescriptor()));
    EXPECT_EQ(names(mutablePeople), "al bo Al cy ");
}

TEST(NSSortDescriptor, ComparesObjectsThemselvesWithoutAKey) {
    // A null key makes the descriptor compare the two objects and not a property of them.
    auto descriptor = make<NSSortDescriptor>(nullptr, true);
    EXPECT_EQ(descriptor->compareObject_toObject(NS("a"), NS("b")), NSOrderedAscending);
    // Nothing sorts before everything, whichever side it is on.
    EXPECT_EQ(descriptor->compareObject_toObject(nullptr, NS("b")), NSOrderedAscending);
    EXPECT_EQ(descriptor->compareObject_toObject(NS("b"), nullptr), NSOrderedDescending);
    EXPECT_EQ(descriptor->compareObject_toObject(nullptr, nullptr), NSOrderedSame);
    EXPECT_TRUE(descriptor->isEqual(make<NSSortDescriptor>(nullptr, true)));
    // The direction counts in equality: the reversed descriptor differs in nothing else.
    EXPECT_FALSE(descriptor->isEqual(descriptor->reversedSortDescriptor()));
}

TEST(NSSortDescriptor, SortsReadingEachValueOnceStablyWithMissingValuesFirst) {
    struct Row {
        const char* name;
        int rank;  // 0: missing
        int group;
    };
    // Equal ranks (b1, b2, b3) fall to the group, equal in both (b1, b3) keep their order; the
    // missing ranks come first, and equal in both (none1, none2) keep their order too.
    const Row rows[] = {{"c", 30, 0}, {"b1", 20, 2}, {"none1", 0, 1}, {"b2", 20, 1}, {"a", 10, 5},
                        {"b3", 20, 2}, {"none2", 0, 1}, {"d", 40, 0}, {"e", 50, 0}, {"f", 60, 0}};
    // Makes new records at each call, so that every sort below starts with read counts of zero.
    auto build = [&] {
        Ref<NSMutableArray> records = NSMutableArray::array();
        for (const Row& row : rows)
            records->addObject(make<TestSortRecord>(row.name, row.rank ? NSNumber::numberWithInt(row.rank) : nullptr,
                                                    NSNumber::numberWithInt(row.group)));
        return records;
    };
    // The string in the middle is not a descriptor. The expected order holds only if the sort
    // passes over it and still uses the group after the rank.
    Ref<NSArray> descriptors =
        NSArray::arrayWithObjects({NSSortDescriptor::sortDescriptorWithKey_ascending(NS("rank"), true), NS("not one"),
                                   NSSortDescriptor::sortDescriptorWithKey_ascending(NS("group"), true)});
    const std::string expected = "none1 none2 a b2 b1 b3 c d e f ";

    Ref<NSMutableArray> records = build();
    // The sorted array holds the same record objects as the source, so the reads made here can be
    // checked through records further down.
    EXPECT_EQ(recordNames(records->sortedArrayUsingDescriptors(descriptors)), expected);
    Ref<NSMutableArray> sortedInPlace = build();
    sortedInPlace->sortUsingDescriptors(descriptors);
    EXPECT_EQ(recordNames(sortedInPlace), expected);
    for (NSMutableArray* sorted : {records.get(), sortedInPlace.get()})
        for (const id& each : *sorted) {
            auto* record = cast<TestSortRecord>(each);
            // Ten records need more comparisons than one each, so a count of exactly one shows
            // that ranks are kept and not read again for each comparison.
            EXPECT_EQ(record->rankReads, 1) << record->name()->UTF8String();
            // The group matters only where ranks tie, so a record may never be asked for it, but
            // it must not be asked twice.
            EXPECT_LE(record->groupReads, 1) << record->name()->UTF8String();
        }
}

// Sorts large enough to compare dates and numbers read ahead give the order that comparing the
// values themselves gives, ties, missing values and both directions included, and fall back
// whole when a column holds values of another kind.
TEST(NSSortDescriptor, LargeSortsByDatesAndNumbersOrderAsTheValuesCompare) {
    constexpr int count = 300;
    // Doubles near 2^60 lie 256 apart, while the test adds only 0 to 10. Converted to double, all
    // eleven values would be equal and the second key would decide nothing.
    constexpr long long big = 1LL << 60;  // neighbours that a double cannot tell apart
    struct Case {
        const char* name;
        std::function<id(int)> first, second;
    };
    // The small moduli make many rows tie on the first key, so the second key and the stability of
    // the sort are both put to use.
    const Case cases[] = {
        {"dates then integers",
         [](int i) -> id { return i % 7 == 0 ? nullptr : id(NSDate::dateWithTimeIntervalSinceReferenceDate(i % 5)); },
         [](int i) -> id { return NSNumber::numberWithLongLong(big + (i * 37) % 11); }},
        {"booleans then integers", [](int i) -> id { return NSNumber::numberWithBool(i % 3 == 0); },
         [](int i) -> id { return i % 4 == 0 ? nullptr : id(NSNumber::numberWithInt((i * 13) % 17 - 8)); }},
        {"a double among the integers",
         [](int i) -> id {
             // One double in row 150 falls between the integers 2 and 3. Cutting it to an integer
             // would make it tie with the rows that hold 2.
             return i == 150 ? id(NSNumber::numberWithDouble(2.5)) : id(NSNumber::numberWithInt(i % 6));
         },
         [](int i) -> id { return NSNumber::numberWithInt(-i); }},
        {"text then integers",
         [](int i) -> id { return NSString::stringWithFormat(NS("t%d"), i % 8); },
         [](int i) -> id { return NSNumber::numberWithInt(i % 9); }},
    };
    for (const Case& c : cases)
        for (bool ascending : {true, false}) {
            // Names the case and direction in a failure message, since the assertions below are
            // shared by all of them.
            SCOPED_TRACE(std::string(c.name) + (ascending ? " ascending" : " descending"));
            std::vector<id> rows;
            for (int i = 0; i < count; ++i) {
                Ref<NSMutableDictionary> row = NSMutableDictionary::dictionary();
                row->setObject_forKey(NSNumber::numberWithInt(i), NS("index"));
                // A null value leaves its key out of the row, which is how a missing value comes
                // about.
                if (id value = c.first(i))
                    row->setObject_forKey(value, NS("first"));
                if (id value = c.second(i))
                    row->setObject_forKey(value, NS("second"));
                rows.push_back(row);
            }
            // The second key runs against the first, so each pass mixes an ascending and a
            // descending column.
            Ref<NSArray> descriptors =
                NSArray::arrayWithObjects({NSSortDescriptor::sortDescriptorWithKey_ascending(NS("first"), ascending),
                                           NSSortDescriptor::sortDescriptorWithKey_ascending(NS("second"), !ascending)});
            std::vector<id> expected = rows;
            // The reference order. Only a strictly ascending pair counts as less, so equal rows
            // give false both ways and the stable sort keeps them in input order.
            std::stable_sort(expected.begin(), expected.end(), [&](const id& a, const id& b) {
                return NSSortDescriptorsCompare(descriptors, a, b) == NSOrderedAscending;
            });
            std::vector<id> sorted = NSSortDescriptorsSortedObjects(rows, descriptors);
            ASSERT_EQ(sorted.size(), expected.size());
            // Compares object identity, not content, so two tied rows that changed places are
            // noticed too.
            for (size_t i = 0; i < sorted.size(); ++i)
                ASSERT_EQ(sorted[i].get(), expected[i].get()) << "at " << i;
        }
}
