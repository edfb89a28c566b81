/*
 * Checks rank moves against hand-worked digits and against a plain list model. The small tests
 * read ranks back as text for the front, the end, an empty receiver and a gap between neighbours,
 * and cover repair and key sorting. The long test makes seeded random moves, re-sorts its own list
 * by the new ranks and compares snapshots with a Python script that replays the same moves by list
 * slicing.
 */
#include "outline-types/DataTypes/NSArray+ZWExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "foundation/TestSupport/PythonOracle.h"
#include "outline-types/DataTypes/ZWRank.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSDictionary.h"

namespace {

class TestRankedItem : public NSObject {
    VORN_DECLARE_CLASS(TestRankedItem)
public:
    TestRankedItem() = default;
    explicit TestRankedItem(int identifier) : identifier(identifier) {}

    // Handed out unowned; the item's Ref keeps the rank alive until the next setRank().
    ZWRank* rank() const { return _rank; }
    void setRank(ZWRank* rank) { _rank = rank; }

    int identifier = 0;

private:
    Ref<ZWRank> _rank;
};

// An item that keeps its rank out of the order's repair.
class TestPinnedItem : public TestRankedItem {
    VORN_DECLARE_CLASS(TestPinnedItem)
public:
    bool canByRankedByKey(NSString*) const { return false; }
};

}  // namespace

// The code under test reads and writes ranks by key, so the accessors are published as the
// property "rank". The pinned item's answer has to go into the method table, because
// canByRankedByKey() finds it by message and the C++ member is not virtual.
VORN_DEFINE_CLASS(TestRankedItem, NSObject)
VORN_PROPERTIES(TestRankedItem, VORN_PROPERTY(rank, &TestRankedItem::rank, &TestRankedItem::setRank))
VORN_DEFINE_CLASS(TestPinnedItem, TestRankedItem)
[[maybe_unused]] static const bool pinnedRegistered =
    registerMethod<&TestPinnedItem::canByRankedByKey>(TestPinnedItem::classObject(), "canByRankedByKey:");

namespace {

// Digits are narrowed to int8_t, so they must lie within -128 to 127.
Ref<ZWRank> rank(std::vector<int> digits) {
    std::vector<int8_t> bytes(digits.begin(), digits.end());
    return ZWRank::newRankWithBytes_length(bytes.data(), static_cast<NSUInteger>(bytes.size()));
}

template <class Item = TestRankedItem>
Ref<Item> item(std::vector<int> digits) {
    Ref<Item> made = make<Item>();
    made->setRank(rank(std::move(digits)));
    return made;
}

Ref<NSArray> array(std::initializer_list<id> objects) { return NSArray::arrayWithObjects(objects); }

// A rank with digits 5 and -1 reads "[5 -1]", and one without digits reads "[]". The item must
// have a rank.
std::string digits(TestRankedItem* item) {
    std::string text = "[";
    for (NSUInteger position = 0; position < item->rank()->length(); ++position)
        text += (position ? " " : "") + std::to_string(item->rank()->digitAt(position));
    return text + "]";
}

}  // namespace

TEST(NSArray_ZWExtensions, MovedObjectsTakeRanksBesideTheirNeighbours) {
    // To the front, before the first unmoved rank.
    Ref<TestRankedItem> first = item({}), second = item({}), anchor = item({5});
    moveObjects_toIndex_inArraySortedByRankKey(array({anchor}), array({first, second}), 0, NS("rank"));
    // The last moved object is ranked first, one step before 5; the first object then goes one
    // step before that.
    EXPECT_EQ(digits(second), "[5 -1]");
    EXPECT_EQ(digits(first), "[5 -2]");

    // Into an empty array.
    Ref<TestRankedItem> a = item({9}), b = item({9}), c = item({9});
    moveObjects_toIndex_inArraySortedByRankKey(NSArray::array(), array({a, b, c}), 0, NS("rank"));
    // With no neighbour on either side the first object takes the zero rank, which has no digits,
    // and the others follow it. The old ranks of 9 play no part.
    EXPECT_EQ(digits(a) + digits(b) + digits(c), "[][0 1][0 2]");
    moveObjects_toIndex_inArraySortedByRankKey(NSArray::array(), array({a}), 0, NS("rank"));
    EXPECT_EQ(digits(a), "[]");

    // Between two neighbours, the middle object first; the moved objects' old places do not count.
    Ref<TestRankedItem> low = item({1}), high = item({9}), x = item({0}), y = item({3}), z = item({20});
    // Index 2 counts places in the array as passed, moved objects included. Looking back from it
    // finds low at once; looking forward passes over y and finds high. So y gets 5, halfway
    // between 1 and 9, then x gets 3 and z gets 7.
    moveObjects_toIndex_inArraySortedByRankKey(array({x, low, y, high, z}), array({x, y, z}), 2, NS("rank"));
    EXPECT_EQ(digits(x) + digits(y) + digits(z), "[3][5][7]");

    // To the end, after the last unmoved rank.
    Ref<TestRankedItem> last = item({});
    moveObjects_toIndex_inArraySortedByRankKey(array({low, high}), array({last}), 2, NS("rank"));
    EXPECT_EQ(digits(last), "[9 1]");

    // The array itself in its own order: nothing to do.
    moveObjects_toIndex_inArraySortedByRankKey(array({low, high}), array({low, high}), 0, NS("rank"));
    EXPECT_EQ(digits(low) + digits(high), "[1][9]");
}

TEST(NSArray_ZWExtensions, RepairSkipsPinnedAndRanklessObjects) {
    Ref<TestRankedItem> a = item({3}), b = item({2}), pinned = item<TestPinnedItem>({0}), rankless = item({}), d = item({1});
    rankless->setRank(nullptr);
    // With nothing to move, the call does the repair and stops.
    moveObjects_toIndex_inArraySortedByRankKey(array({a, pinned, b, rankless, d}), NSArray::array(), 0, NS("rank"));
    // The pinned item is skipped and does not become the previous rank, so b is compared with a: 2
    // is not above 3 and becomes [3 1]. The missing rank then clears the comparison, which is why
    // d keeps 1.
    EXPECT_EQ(digits(a) + digits(pinned) + digits(b) + digits(d), "[3][][3 1][1]");
    EXPECT_EQ(rankless->rank(), nullptr);
}

TEST(NSArray_ZWExtensions, SortsByKey) {
    auto entry = [](NSString* name, int size) {
        return NSDictionary::dictionaryWithPairs({{NS("name"), name}, {NS("size"), NSNumber::numberWithInt(size)}});
    };
    Ref<NSArray> sorted = arraySortedByKey(array({entry(NS("pear"), 4), entry(NS("fig"), 3), entry(NS("apple"), 5)}),
                                           NS("size"));
    std::string names;
    for (const id& entry : *sorted)
        names += cast<NSString>(entry->valueForKey(NS("name")))->UTF8String() + " ";
    // Sizes 3, 4 and 5 give an order that differs from both the input order and the alphabetical
    // one.
    EXPECT_EQ(names, "fig pear apple ");
}

// Random insertions and moves of runs of objects: after each move the rank order must equal a
// plain list driven by the same moves, and no rank may grow past the bound.
TEST(NSArray_ZWExtensions_Integration, RankOrderFollowsAPlainListThroughRandomMoves) {
    constexpr int kMoves = 10000;
    constexpr int kSnapshotEvery = 100;
    constexpr size_t kListSize = 64;
    // Each move halves the gap it lands in, and a digit holds about seven halvings: these moves
    // reach about 15 digits. Growth on every move, or gaps that stop closing, would pass 24.
    constexpr NSUInteger kRankLengthBound = 24;
    // The fixed seed makes a failing move number reproducible.
    std::mt19937 random(20240616);
    std::vector<Ref<TestRankedItem>> items;
    std::vector<Ref<TestRankedItem>> receiver;
    std::vector<std::string> lines;
    std::vector<std::string> snapshots;
    NSUInteger longest = 0;

    auto before = [](const Ref<TestRankedItem>& a, const Ref<TestRankedItem>& b) {
        return a->rank()->compareToRank(b->rank()) == NSOrderedAscending;
    };
    for (int move = 1; move <= kMoves; ++move) {
        std::vector<Ref<TestRankedItem>> moving;
        // At least three items must exist before a move, since up to three are picked. From there
        // a coin toss decides between inserting and moving until the list holds 64; after that
        // there are only moves.
        if (items.size() < 3 || (items.size() < kListSize && random() % 2 == 0)) {
            items.push_back(make<TestRankedItem>(static_cast<int>(items.size())));
            moving.push_back(items.back());
        } else {
            std::vector<Ref<TestRankedItem>> pool = items;
            std::shuffle(pool.begin(), pool.end(), random);
            // Taking one to three from the front of a shuffled copy gives distinct objects in
            // random order.
            moving.assign(pool.begin(), pool.begin() + 1 + random() % 3);
        }
        // The extra 1 lets the index equal the size, which means the end of the list.
        auto index = static_cast<NSUInteger>(random() % (receiver.size() + 1));
        std::string line = "move " + std::to_string(index);
        for (const auto& object : moving)
            line += " " + std::to_string(object->identifier);
        lines.push_back(line);
        moveObjects_toIndex_inArraySortedByRankKey(make<NSArray>(std::vector<id>(receiver.begin(), receiver.end())),
                                                    make<NSArray>(std::vector<id>(moving.begin(), moving.end())),
                                                    index, NS("rank"));

        // Only the moved objects change ranks: they leave their places and are put back where their
        // new ranks belong; the whole list must then be in strictly ascending rank order.
        std::erase_if(receiver, [&](const Ref<TestRankedItem>& object) {
            return std::find(moving.begin(), moving.end(), object) != moving.end();
        });
        for (const auto& object : moving)
            receiver.insert(std::upper_bound(receiver.begin(), receiver.end(), object, before), object);
        for (size_t i = 0; i < receiver.size(); ++i) {
            // Measured after every move, so a rank that grows long and is later replaced still
            // counts.
            longest = std::max(longest, receiver[i]->rank()->length());
            if (i > 0)
                ASSERT_EQ(receiver[i - 1]->rank()->compareToRank(receiver[i]->rank()), NSOrderedAscending)
                    << "move " << move;
        }
        if (move % kSnapshotEvery == 0) {
            std::string order;
            for (const auto& object : receiver)
                order += (order.empty() ? "" : " ") + std::to_string(object->identifier);
            snapshots.push_back(order);
        }
    }
    // The model cuts the list at the index before dropping the moved objects, so the index counts
    // them as the real call does. Moving 1 to index 2 in 0 1 2 3 leaves 0 before and 2 3 after,
    // and the order stays the same.
    std::vector<std::string> python = vorn_test::runPython(
        "import sys\n"
        "order = []\n"
        "for number, line in enumerate(sys.stdin, 1):\n"
        "    words = line.split()\n"
        "    index, moving = int(words[1]), [int(w) for w in words[2:]]\n"
        "    before = [x for x in order[:index] if x not in moving]\n"
        "    after = [x for x in order[index:] if x not in moving]\n"
        "    order = before + moving + after\n"
        "    if number % " + std::to_string(kSnapshotEvery) + " == 0:\n"
        "        print(' '.join(map(str, order)))\n",
        lines);
    // Stops on a count mismatch, which would otherwise let the loop index past the end of the
    // Python output.
    ASSERT_EQ(python.size(), snapshots.size());
    for (size_t i = 0; i < snapshots.size(); ++i)
        ASSERT_EQ(snapshots[i], python[i]) << "after move " << (i + 1) * kSnapshotEvery;
    EXPECT_LT(longest, kRankLengthBound);
}
