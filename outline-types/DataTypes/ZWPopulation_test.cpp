/*
 * Pins down how a population and its total become an object: which class is picked, when a shared
 * instance comes back and which pairs throw. The later tests build on that factory to cover
 * adding, equality, ordering and reduction to a rational. Class names and pointers are compared as
 * well as counts, so a changed choice of class fails here even when the numbers stay right. Many
 * of the expected numbers sit at the edges of 8, 16, 31 and 32 bits.
 */
#include "outline-types/DataTypes/ZWPopulation.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSSortDescriptor.h"

namespace {

// Returns the reason of the exception thrown for the pair, so that a test can compare the whole
// message.
std::string reasonOf(uint64_t population, uint64_t total) {
    try {
        ZWPopulation::newPopulation_ofTotal(population, total);
    } catch (const NSException& exception) {
        // A wrong name is recorded as a failure without leaving the function, so the reason is
        // still returned and compared.
        EXPECT_TRUE(exception.name()->isEqual(NSInvalidArgumentException));
        return exception.reason()->UTF8String();
    }
    return "";
}

}  // namespace

TEST(ZWPopulation, TheCommonestValuesAreSharedInstances) {
    // The second round asks again after the references of the first were released, so it would
    // show an instance that had not outlived them.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ZWPopulation::newPopulation_ofTotal(0, 0).get(), ZWZeroOfZeroPopulation::shared());
        EXPECT_EQ(ZWPopulation::newPopulation_ofTotal(0, 1).get(), ZWZeroOfOnePopulation::shared());
        EXPECT_EQ(ZWPopulation::newPopulation_ofTotal(1, 1).get(), ZWOneOfOnePopulation::shared());
    }
    EXPECT_EQ(ZWZeroOfZeroPopulation::shared()->populationState(), ZWPopulationStateEmpty);
    EXPECT_EQ(ZWZeroOfOnePopulation::shared()->populationState(), ZWPopulationStateNone);
    EXPECT_EQ(ZWOneOfOnePopulation::shared()->populationState(), ZWPopulationStateAll);
    // Nothing can make another instance of a shared class by name.
    EXPECT_EQ(Class::named("ZWZeroOfZeroPopulation")->createInstance(), nullptr);

    // State 3 maps to one of one, 0 to zero of zero and 2 to no object, so callers must allow for
    // null. The other values tried, 1, 7 and -1, give zero of one.
    EXPECT_EQ(ZWPopulation::newPopulationWithState(3), ZWOneOfOnePopulation::shared());
    EXPECT_EQ(ZWPopulation::newPopulationWithState(2), nullptr);
    EXPECT_EQ(ZWPopulation::newPopulationWithState(0), ZWZeroOfZeroPopulation::shared());
    EXPECT_EQ(ZWPopulation::newPopulationWithState(1), ZWZeroOfOnePopulation::shared());
    EXPECT_EQ(ZWPopulation::newPopulationWithState(7), ZWZeroOfOnePopulation::shared());
    EXPECT_EQ(ZWPopulation::newPopulationWithState(-1), ZWZeroOfOnePopulation::shared());
}

TEST(ZWPopulation, TheClassFollowsTheTotal) {
    // The total alone picks the width: 255 still fits 8 bits, 256 needs 16 and 65536 needs 32,
    // even where the population is as small as 0 or 3. A population equal to its total picks the
    // Unity class of that width, so 255 of 255 and 254 of 255 differ in class but not in width.
    const struct {
        uint64_t population, total;
        const char* className;
        ZWPopulationState state;
    } cases[] = {
        {2, 2, "ZWUnityPopulation_uint8_t", ZWPopulationStateAll},
        {255, 255, "ZWUnityPopulation_uint8_t", ZWPopulationStateAll},
        {256, 256, "ZWUnityPopulation_uint16_t", ZWPopulationStateAll},
        {65536, 65536, "ZWUnityPopulation_uint32_t", ZWPopulationStateAll},
        {4294967295, 4294967295, "ZWUnityPopulation_uint32_t", ZWPopulationStateAll},
        {254, 255, "ZWPopulation_uint8_t", ZWPopulationStateSome},
        {0, 256, "ZWPopulation_uint16_t", ZWPopulationStateNone},
        {3, 65536, "ZWPopulation_uint32_t", ZWPopulationStateSome},
        {0, 5, "ZWPopulation_uint8_t", ZWPopulationStateNone},
        {2, 5, "ZWPopulation_uint8_t", ZWPopulationStateSome},
        {5, 5, "ZWUnityPopulation_uint8_t", ZWPopulationStateAll},
    };
    for (const auto& c : cases) {
        Ref<ZWPopulation> population = ZWPopulation::newPopulation_ofTotal(c.population, c.total);
        EXPECT_EQ(population->objectClass()->name(), c.className) << c.population << " of " << c.total;
        // The counts must read back whole from the narrow classes; a total of 256 kept in 8 bits
        // would come back as 0.
        EXPECT_EQ(population->population(), c.population);
        EXPECT_EQ(population->totalPopulation(), c.total);
        EXPECT_EQ(population->populationState(), c.state) << c.population << " of " << c.total;
    }
    EXPECT_EQ(ZWPopulation::newPopulation_ofTotal(2, 5)->missingPopulation(), 3u);
}

TEST(ZWPopulation, RefusesCountsThatNoClassHolds) {
    EXPECT_EQ(reasonOf(1, 0), "Population '1' is greater than total population '0'");
    EXPECT_EQ(reasonOf(6, 5), "Population '6' is greater than total population '5'");
    // 4294967296 is 2 to the power 32, one more than 32 bits can hold.
    EXPECT_EQ(reasonOf(4294967296, 4294967296),
              "Value '4294967296' is too large for the available population classes");
    // The population of 3 would fit, so the total has to be checked in its own right.
    EXPECT_EQ(reasonOf(3, 4294967296), "Value '4294967296' is too large for the available population classes");
}

TEST(ZWPopulation, AddsCountsAndTotals) {
    // 0 of 1 plus 0 of 0 is 0 of 1, and the sum goes back to the shared instance.
    EXPECT_EQ(ZWZeroOfOnePopulation::shared()->newPopulationByAddingPopulation(ZWZeroOfZeroPopulation::shared()).get(),
              ZWZeroOfOnePopulation::shared());
    Ref<ZWPopulation> two = ZWOneOfOnePopulation::shared()->newPopulationByAddingPopulation(ZWOneOfOnePopulation::shared());
    EXPECT_EQ(two->objectClass()->name(), "ZWUnityPopulation_uint8_t");
    EXPECT_EQ(two->population(), 2u);
    // 1 of 1 plus 0 of 1 gives 1 of 2: the sum no longer fills its total, so it leaves the Unity
    // classes.
    Ref<ZWPopulation> half = ZWOneOfOnePopulation::shared()->newPopulationByAddingPopulation(ZWZeroOfOnePopulation::shared());
    EXPECT_EQ(half->objectClass()->name(), "ZWPopulation_uint8_t");
    EXPECT_EQ(half->populationState(), ZWPopulationStateSome);
    // The sum meets the same checks as any new population.
    Ref<ZWPopulation> large = ZWPopulation::newPopulation_ofTotal(4294967295, 4294967295);
    // Adding 1 to 4294967295 gives 4294967296, which must throw and not wrap round to 0.
    EXPECT_THROW(large->newPopulationByAddingPopulation(ZWOneOfOnePopulation::shared()), NSException);
}

TEST(ZWPopulation, EqualityHashingAndComparisons) {
    Ref<ZWPopulation> threeOfFive = ZWPopulation::newPopulation_ofTotal(3, 5);
    EXPECT_TRUE(threeOfFive->isEqual(ZWPopulation::newPopulation_ofTotal(3, 5)));
    EXPECT_EQ(threeOfFive->hash(), ZWPopulation::newPopulation_ofTotal(3, 5)->hash());
    // The total counts towards equality, not just the population.
    EXPECT_FALSE(threeOfFive->isEqual(ZWPopulation::newPopulation_ofTotal(3, 6)));
    EXPECT_FALSE(threeOfFive->isEqual(NSNumber::numberWithInt(3)));
    EXPECT_FALSE(ZWOneOfOnePopulation::shared()->isEqual(NSNumber::numberWithInt(1)));
    // Equal counts in classes of different widths are one set member.
    Ref<NSSet> set = NSSet::setWithObjects({threeOfFive, ZWPopulation::newPopulation_ofTotal(3, 5)});
    EXPECT_EQ(set->count(), 1u);
    // Copying hands back the receiver, for ordinary and shared instances alike.
    EXPECT_EQ(threeOfFive->copy().get(), threeOfFive.get());
    EXPECT_EQ(ZWOneOfOnePopulation::shared()->copy().get(), ZWOneOfOnePopulation::shared());

    Ref<ZWPopulation> twoOfFive = ZWPopulation::newPopulation_ofTotal(2, 5);
    Ref<ZWPopulation> threeOfFour = ZWPopulation::newPopulation_ofTotal(3, 4);
    // 2 of 5 against 3 of 4 tells the three orders apart: the populations are 2 < 3, the totals 5
    // > 4 and the missing counts 3 > 1.
    EXPECT_EQ(twoOfFive->compareByPopulation(threeOfFour), NSOrderedAscending);
    EXPECT_EQ(twoOfFive->compareByTotalPopulation(threeOfFour), NSOrderedDescending);
    EXPECT_EQ(twoOfFive->compareByMissingPopulation(threeOfFour), NSOrderedDescending);
    EXPECT_EQ(twoOfFive->compareByPopulation(twoOfFive), NSOrderedSame);
    // A string and null both sort after the receiver in each of the three orders, and neither may
    // throw.
    for (NSObject* stranger : {static_cast<NSObject*>(NS("3 of 5")), static_cast<NSObject*>(nullptr)}) {
        EXPECT_EQ(twoOfFive->compareByPopulation(stranger), NSOrderedAscending);
        EXPECT_EQ(twoOfFive->compareByTotalPopulation(stranger), NSOrderedAscending);
        EXPECT_EQ(twoOfFive->compareByMissingPopulation(stranger), NSOrderedAscending);
    }

    // Sort descriptors reach the comparisons by name.
    Ref<NSArray> sorted = NSArray::arrayWithObjects({threeOfFour, twoOfFive, ZWOneOfOnePopulation::shared()})
                              ->sortedArrayUsingDescriptors(NSArray::arrayWithObject(
                                  NSSortDescriptor::sortDescriptorWithKey_ascending_selector(nullptr, true,
                                                                                              "compareByMissingPopulation:")));
    // The missing counts are 0 for 1 of 1, 1 for 3 of 4 and 3 for 2 of 5, which fixes this order.
    EXPECT_EQ(sorted->objectAtIndex(0), ZWOneOfOnePopulation::shared());
    EXPECT_EQ(sorted->objectAtIndex(2), twoOfFive.get());

    // 2/5 is below 3/4, while 2 of 4 and 3 of 6 tie because both reduce to 1/2.
    EXPECT_EQ(twoOfFive->compareByFractionFull(threeOfFour), NSOrderedAscending);
    EXPECT_EQ(ZWPopulation::newPopulation_ofTotal(2, 4)->compareByFractionFull(ZWPopulation::newPopulation_ofTotal(3, 6)),
              NSOrderedSame);
    // A total of 0 has no fraction of its own, yet it ties with 0 of 1 and raises nothing.
    EXPECT_EQ(ZWZeroOfOnePopulation::shared()->compareByFractionFull(ZWZeroOfZeroPopulation::shared()), NSOrderedSame);
    EXPECT_EQ(twoOfFive->compareByFractionFull(NS("half")), NSOrderedAscending);

    std::string description = threeOfFive->description()->UTF8String();
    // The address changes from run to run, so only its hexadecimal form is matched.
    EXPECT_TRUE(std::regex_match(description, std::regex("<ZWPopulation_uint8_t: 0x[0-9a-f]+ -- 3 of 5>"))) << description;
}

TEST(ZWPopulation, RationalValuesStopAt31Bits) {
    TQRationalNumberStruct half = ZWPopulation::newPopulation_ofTotal(3, 6)->rationalValue();
    EXPECT_EQ(half.numerator, 1u);
    EXPECT_EQ(half.denominator, 2u);
    // A population of 0 comes back as 0 over 0, not 0 over 7, so callers must not divide by this
    // denominator unchecked.
    TQRationalNumberStruct zero = ZWPopulation::newPopulation_ofTotal(0, 7)->rationalValue();
    EXPECT_EQ(zero.numerator, 0u);
    EXPECT_EQ(zero.denominator, 0u);
    TQRationalNumberStruct whole = ZWPopulation::newPopulation_ofTotal(2147483647, 2147483647)->rationalValue();
    EXPECT_EQ(whole.numerator, 1u);

    // Construction sits inside the try block too, but the pairs used below fit 32 bits, so the
    // reason comes from the conversion.
    auto reasonOfRational = [](uint64_t population, uint64_t total) {
        try {
            ZWPopulation::newPopulation_ofTotal(population, total)->rationalValue();
        } catch (const NSException& exception) {
            return std::string(exception.reason()->UTF8String());
        }
        return std::string();
    };
    // Both counts are over the limit and the message names the population, so that one is checked
    // first.
    EXPECT_EQ(reasonOfRational(2147483648, 2147483648),
              "Cannot convert population of 2147483648 (which is greater than 2147483647) to a rational");
    EXPECT_EQ(reasonOfRational(5, 2147483648),
              "Cannot convert population total of 2147483648 (which is greater than 2147483647) to a rational");
    // Comparing by fraction keeps the same limit: it throws instead of giving an order for a total
    // over 31 bits.
    EXPECT_THROW(ZWPopulation::newPopulation_ofTotal(5, 2147483648)->compareByFractionFull(ZWOneOfOnePopulation::shared()),
                 NSException);
}
