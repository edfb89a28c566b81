#include "platform/Foundation/ObjectBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"

namespace {

// Counts its deaths, so that a test sees each member's destructor run exactly once.
class Probe : public NSObject {
public:
    explicit Probe(int* deaths) : _deaths(deaths) {}
    ~Probe() override { ++*_deaths; }

private:
    int* _deaths;
};

// Members die in every order, some before the block is closed and a later member is made in it;
// the sanitizers catch a block freed too early or never.
TEST(ObjectBlock, MembersDieInAnyOrderBeforeOrAfterTheBlockCloses) {
    struct Case {
        std::vector<int> releaseOrder;
        // How many of releaseOrder go before the third member is made.
        size_t releasedWhileFilling;
    };
    const Case cases[] = {
        {{0, 1, 2}, 0}, {{2, 1, 0}, 0}, {{1, 2, 0}, 0}, {{0, 1, 2}, 2}, {{1, 0, 2}, 1}, {{0, 1, 2}, 1},
    };
    for (const Case& test : cases) {
        int deaths = 0;
        std::vector<id> members(3);
        {
            ObjectBlock block(2 * ObjectBlock::roomFor(sizeof(Probe)) + ObjectBlock::roomFor(sizeof(NSString)));
            members[0] = id(block.make<Probe>(&deaths));
            members[1] = id(NSString::stringWithUTF8String_inBlock("text in the block", block));
            for (size_t index = 0; index < test.releasedWhileFilling; ++index)
                members[test.releaseOrder[index]] = nullptr;
            members[2] = id(block.make<Probe>(&deaths));
        }
        if (members[1])
            EXPECT_TRUE(static_cast<NSString*>(members[1].get())->isEqual(NS("text in the block")));
        for (int index : test.releaseOrder)
            members[index] = nullptr;
        EXPECT_EQ(deaths, 2);
    }
}

TEST(ObjectBlock, MakesObjectsOfTheirOwnOnceFull) {
    int deaths = 0;
    id first, second, number;
    {
        ObjectBlock block(ObjectBlock::roomFor(sizeof(Probe)));
        first = id(block.make<Probe>(&deaths));
        second = id(block.make<Probe>(&deaths));
        number = id(block.make<NSNumber>(7LL, 4));
    }
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(static_cast<NSNumber*>(number.get())->intValue(), 7);
    first = nullptr;
    second = nullptr;
    EXPECT_EQ(deaths, 2);
}

// An object whose operator new takes a place in a block when one is offered, as objects of
// classes known only at run time are placed.
class Placed : public Probe {
public:
    using Probe::Probe;
    static void* operator new(size_t size) {
        void* place = offered ? offered->place(size) : nullptr;
        return place ? place : ::operator new(size);
    }
    static void operator delete(void* place) { ::operator delete(place); }
    static inline ObjectBlock* offered = nullptr;
};

Ref<Placed> makePlaced(ObjectBlock& block, int* deaths) {
    Placed::offered = &block;
    Ref<Placed> placed = Ref<Placed>::adopt(new Placed(deaths));
    Placed::offered = nullptr;
    block.adopt(placed);
    return placed;
}

// A first member placed grows the block, whose capacity counts its companions only; the placed
// member and one made after it die in either order. A member too large and one made outside the
// block are refused or left alone.
TEST(ObjectBlock, PlacesAFirstMemberThatItsOwnOperatorNewMakes) {
    for (bool placedDiesFirst : {true, false}) {
        int deaths = 0;
        id placed, companion;
        {
            ObjectBlock block(ObjectBlock::roomFor(sizeof(Probe)));
            placed = id(makePlaced(block, &deaths));
            companion = id(block.make<Probe>(&deaths));
            EXPECT_EQ(reinterpret_cast<char*>(companion.get()) - reinterpret_cast<char*>(placed.get()),
                      static_cast<ptrdiff_t>(ObjectBlock::roomFor(sizeof(Placed))));
            EXPECT_EQ(block.place(8), nullptr);
        }
        (placedDiesFirst ? placed : companion) = nullptr;
        (placedDiesFirst ? companion : placed) = nullptr;
        EXPECT_EQ(deaths, 2);
    }
    int deaths = 0;
    ObjectBlock block(0);
    EXPECT_EQ(block.place(ObjectBlock::maximumCapacity + 1), nullptr);
    Ref<Placed> own = Ref<Placed>::adopt(new Placed(&deaths));
    block.adopt(own);
    own = nullptr;
    EXPECT_EQ(deaths, 1);
}

// Rows of a placed member and two made ones, as a fetch makes them: each row lies whole in one
// block, a block holds as many rows as fit, and a row that does not fit starts the next block,
// which may be larger. Members die in closed blocks and in the open one; the sanitizers catch a
// block freed too early or never.
TEST(ObjectBlock, KeepsEachReservedRowWholeInBlocksOfManyRows) {
    const size_t placedRoom = ObjectBlock::roomFor(sizeof(Placed));
    const size_t madeRoom = 2 * ObjectBlock::roomFor(sizeof(Probe));
    const size_t rowRoom = placedRoom + madeRoom;
    struct Case {
        // Each block grows by its first placed member.
        size_t capacity;
        size_t largestCapacity;
        std::vector<size_t> blockStarts;
    };
    const Case cases[] = {
        // Three rows and the made members of a fourth, which must not start there.
        {3 * rowRoom - placedRoom + madeRoom, 3 * rowRoom - placedRoom + madeRoom, {0, 3, 6}},
        // A first block of one row, then blocks of four.
        {rowRoom, 4 * rowRoom, {0, 1, 5}},
    };
    for (const Case& test : cases) {
        int deaths = 0;
        std::vector<std::vector<id>> rows;
        {
            ObjectBlock block(test.capacity, test.largestCapacity);
            for (size_t row = 0; row < 9; ++row) {
                block.reserve(madeRoom);
                rows.push_back(
                    {id(makePlaced(block, &deaths)), id(block.make<Probe>(&deaths)), id(block.make<Probe>(&deaths))});
                auto start = [&rows](size_t row, size_t member) { return reinterpret_cast<char*>(rows[row][member].get()); };
                EXPECT_EQ(start(row, 2) - start(row, 0),
                          static_cast<ptrdiff_t>(rowRoom - ObjectBlock::roomFor(sizeof(Probe))));
                bool startsBlock = std::find(test.blockStarts.begin(), test.blockStarts.end(), row) != test.blockStarts.end();
                if (row > 0)
                    EXPECT_NE(start(row, 0) - start(row - 1, 0) == static_cast<ptrdiff_t>(rowRoom), startsBlock)
                        << "row " << row;
            }
            rows[3].clear();
            rows[8].clear();
        }
        rows.clear();
        EXPECT_EQ(deaths, 3 * 9);
    }
}

TEST(ObjectBlock, RefusesMoreThanItsMembersCanFindTheirPlaceIn) {
    EXPECT_NO_THROW(ObjectBlock{ObjectBlock::maximumCapacity});
    EXPECT_THROW(ObjectBlock{ObjectBlock::maximumCapacity + 1}, std::length_error);
    EXPECT_THROW((ObjectBlock{8, ObjectBlock::maximumCapacity + 1}), std::length_error);
    EXPECT_THROW((ObjectBlock{16, 8}), std::length_error);
}

}  // namespace
