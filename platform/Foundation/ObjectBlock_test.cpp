#include "platform/Foundation/ObjectBlock.h"

#include <gtest/gtest.h>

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

// An object whose operator new takes the first place of a block when one is offered, as objects
// of classes known only at run time are placed.
class Placed : public Probe {
public:
    using Probe::Probe;
    static void* operator new(size_t size) {
        void* place = offered ? offered->placeFirst(size) : nullptr;
        return place ? place : ::operator new(size);
    }
    static void operator delete(void* place) { ::operator delete(place); }
    static inline ObjectBlock* offered = nullptr;
};

// The placed member and one made after it die in either order; a second placement, a member too
// large and one made outside the block are refused or left alone.
TEST(ObjectBlock, PlacesAFirstMemberThatItsOwnOperatorNewMakes) {
    for (bool placedDiesFirst : {true, false}) {
        int deaths = 0;
        id placed, companion;
        {
            ObjectBlock block(ObjectBlock::roomFor(sizeof(Probe)));
            Placed::offered = &block;
            placed = id(Ref<Placed>::adopt(new Placed(&deaths)));
            Placed::offered = nullptr;
            block.adopt(placed);
            EXPECT_EQ(block.placeFirst(8), nullptr);
            companion = id(block.make<Probe>(&deaths));
            EXPECT_EQ(reinterpret_cast<char*>(companion.get()) - reinterpret_cast<char*>(placed.get()),
                      static_cast<ptrdiff_t>(ObjectBlock::roomFor(sizeof(Placed))));
        }
        (placedDiesFirst ? placed : companion) = nullptr;
        (placedDiesFirst ? companion : placed) = nullptr;
        EXPECT_EQ(deaths, 2);
    }
    int deaths = 0;
    ObjectBlock block(0);
    EXPECT_EQ(block.placeFirst(ObjectBlock::maximumCapacity + 1), nullptr);
    Ref<Placed> own = Ref<Placed>::adopt(new Placed(&deaths));
    block.adopt(own);
    own = nullptr;
    EXPECT_EQ(deaths, 1);
}

TEST(ObjectBlock, RefusesMoreThanItsMembersCanFindTheirPlaceIn) {
    EXPECT_NO_THROW(ObjectBlock{ObjectBlock::maximumCapacity});
    EXPECT_THROW(ObjectBlock{ObjectBlock::maximumCapacity + 1}, std::length_error);
}

}  // namespace
