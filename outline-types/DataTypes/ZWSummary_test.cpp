/*
 * Tests the summary kinds first through bare callbacks, then the registry, the generated keys and
 * reading by key path. The helpers at the top feed a kind from a plain vector, so most cases need
 * no tree or row objects. Results are compared as text where the value matters and by pointer
 * where the very same object must come back. The registry is shared by the whole process, so its
 * expectations hold only while no other test registers a kind.
 */
#include "outline-types/DataTypes/ZWSummary.h"

#include <gtest/gtest.h>

#include <regex>

#include "outline-types/DataTypes/ZWAverageSummary.h"
#include "outline-types/DataTypes/ZWDecimalAverage.h"
#include "outline-types/DataTypes/ZWHiddenSummary.h"
#include "outline-types/DataTypes/ZWMaximumSummary.h"
#include "outline-types/DataTypes/ZWMinimumSummary.h"
#include "outline-types/DataTypes/ZWPopulation.h"
#include "outline-types/DataTypes/ZWStateSummary.h"
#include "outline-types/DataTypes/ZWTotalSummary.h"
#include "platform/Foundation/Foundation.h"

namespace {

// The children are captured by reference, which is sound because the callbacks are used only
// during this call. The own value defaults to nothing.
id summarize(const ZWConcreteSummary* kind, std::vector<id> children, id own = nullptr) {
    ZWSummaryCallbacks callbacks{[own] { return own; }, [&children](NSUInteger index) { return children[index]; }};
    return kind->createSummarizedValueWithCallbacks_objectCount(callbacks, NSUIntegerFromSize(children.size()));
}

id population(uint64_t count, uint64_t total) { return ZWPopulation::newPopulation_ofTotal(count, total); }
id number(double value) { return NSNumber::numberWithDouble(value); }
// A missing result becomes a readable word, so a failed comparison prints it instead of calling
// through null.
std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "nothing"; }

// A space follows every name, the last one too, which is why the expected strings end in a space.
std::string names(const std::vector<const ZWConcreteSummary*>& kinds) {
    std::string joined;
    for (const ZWConcreteSummary* kind : kinds)
        joined += kind->xmlName()->UTF8String() + std::string(" ");
    return joined;
}

}  // namespace

TEST(ZWSummary, StateAddsTheChildrensPopulations) {
    const ZWConcreteSummary* state = ZWStateSummary::kind();
    // The counts add to 1 + 0 + 2 = 3 and the totals to 1 + 1 + 3 = 5, which is partly done.
    Ref<ZWPopulation> sum = cast<ZWPopulation>(summarize(state, {population(1, 1), population(0, 1), population(2, 3)}));
    EXPECT_TRUE(sum->isEqual(population(3, 5)));
    EXPECT_EQ(sum->populationState(), ZWPopulationStateSome);
    // Empty children and values that are no populations are left out.
    EXPECT_TRUE(summarize(state, {population(0, 0), NSNull::null(), nullptr, population(1, 1)})->isEqual(population(1, 1)));

    Ref<ZWPopulation> own = cast<ZWPopulation>(population(2, 7));
    // Children with a total of 0 are not counted, so the row's own 3 of 3 stands.
    EXPECT_TRUE(summarize(state, {population(0, 0), population(0, 0)}, population(3, 3))->isEqual(population(3, 3)));
    // An own value of 2 of 7 is "some", and with no children to back it, it turns into 0 of 1. The
    // pointer comparison also requires the shared instance.
    EXPECT_EQ(summarize(state, {}, own).get(), ZWZeroOfOnePopulation::shared());
    EXPECT_EQ(summarize(state, {}, population(0, 0)).get(), ZWZeroOfZeroPopulation::shared());
    // An own value with a total of 0 is returned before the children are read, so the child's 1 of
    // 1 has no effect.
    EXPECT_EQ(summarize(state, {population(1, 1)}, population(0, 0)).get(), ZWZeroOfZeroPopulation::shared());
    EXPECT_EQ(summarize(state, {}), nullptr);
}

TEST(ZWSummary, TotalsMinimaMaximaAndNothing) {
    EXPECT_EQ(text(summarize(ZWTotalSummary::kind(), {number(1), nullptr, number(2.5)})), "3.5");
    // The sum is made in decimal; in binary doubles 0.1 + 0.2 alone would already leave a tail,
    // 0.30000000000000004.
    EXPECT_EQ(text(summarize(ZWTotalSummary::kind(), {NSNumber::numberWithInt(3), number(0.1), number(0.2)})), "3.3");
    EXPECT_EQ(summarize(ZWTotalSummary::kind(), {}), nullptr);
    // A child without a number gives nothing, not a total of 0.
    EXPECT_EQ(summarize(ZWTotalSummary::kind(), {NSNull::null()}), nullptr);

    EXPECT_EQ(text(summarize(ZWMaximumSummary::kind(), {number(3), number(7), number(1)})), "7");
    EXPECT_EQ(text(summarize(ZWMinimumSummary::kind(), {number(3), NSNull::null(), number(1), number(2)})), "1");
    EXPECT_EQ(summarize(ZWMinimumSummary::kind(), {NSNull::null(), NSNull::null()}), nullptr);
    // The minimum also works on strings, in line with the kinds listed for NSString further down.
    EXPECT_EQ(text(summarize(ZWMinimumSummary::kind(), {NS("pear"), NS("apple")})), "apple");
    // Of equal extremes the one at the highest index stays.
    id first = number(7), second = number(7);
    // Both sevens are equal, so only the pointer shows which was kept. Children are visited from
    // the last to the first, so the later one is met first.
    EXPECT_EQ(summarize(ZWMaximumSummary::kind(), {first, number(2), second}).get(), second.get());

    // Nothing comes back even though both a child value and an own value are there.
    EXPECT_EQ(summarize(ZWHiddenSummary::kind(), {number(1)}, number(2)), nullptr);
}

TEST(ZWSummary, AverageCountsEveryLeafOnce) {
    // The average keeps its total 6 and count 2 beside the value 3, so that a level above can
    // weigh it correctly.
    Ref<ZWDecimalAverage> inner = cast<ZWDecimalAverage>(summarize(ZWAverageSummary::kind(), {number(2), number(4)}));
    ASSERT_TRUE(inner);
    EXPECT_EQ(text(inner), "3");
    EXPECT_DOUBLE_EQ(inner->doubleValue(), 3);
    NSDecimal total;
    NSUInteger count;
    inner->getTotal_count(&total, &count);
    EXPECT_EQ(text(make<NSDecimalNumber>(total)), "6");
    EXPECT_EQ(count, 2u);

    // The inner average enters as total 6 over 2 leaves: (6 + 6) / (2 + 1) = 4. Averaging the
    // averages would give (3 + 6) / 2 = 4.5.
    Ref<ZWDecimalAverage> outer = cast<ZWDecimalAverage>(summarize(ZWAverageSummary::kind(), {inner, number(6), nullptr}));
    EXPECT_EQ(text(outer), "4");
    outer->getTotal_count(&total, &count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(text(summarize(ZWAverageSummary::kind(), {number(1), number(2), number(2)})),
              "1.6666666666666666666666666666666666667");
    EXPECT_EQ(summarize(ZWAverageSummary::kind(), {}), nullptr);
    EXPECT_EQ(summarize(ZWAverageSummary::kind(), {NSNull::null()}), nullptr);
    EXPECT_EQ(ZWAverageSummary::valueClass(), ZWDecimalAverage::classObject());
}

TEST(ZWSummary, TheRegistryNamesOrdersAndFindsTheKinds) {
    EXPECT_EQ(names(ZWSummary::summaries()), "hidden state minimum maximum average sum ");
    // The total is registered last but comes first by its display order. The state kind is missing
    // because it accepts only populations.
    EXPECT_EQ(names(ZWSummary::validSummariesForValueClass(NSNumber::classObject())), "sum minimum maximum average hidden ");
    EXPECT_EQ(names(ZWSummary::validSummariesForValueClass(ZWPopulation::classObject())), "state hidden ");
    // Strings can be ordered but not added, so the total and the average drop out.
    EXPECT_EQ(names(ZWSummary::validSummariesForValueClass(NSString::classObject())), "minimum maximum hidden ");

    EXPECT_EQ(ZWSummary::summaryForXMLName(NS("sum")), ZWTotalSummary::kind());
    EXPECT_EQ(ZWSummary::summaryForXMLName(NS("median")), nullptr);
    EXPECT_EQ(ZWSummary::summaryForScriptCode(ZWFourCharCode("Wkx3")), ZWTotalSummary::kind());
    // The first character fills the highest byte: 'W' is 0x57 and '3', the last, is 0x33.
    EXPECT_EQ(ZWFourCharCode("Wkx3"), 0x576b7833u);
    EXPECT_EQ(ZWSummary::summaryForScriptCode(0), nullptr);
    EXPECT_EQ(text(ZWAverageSummary::kind()->humanReadableName()), "Average Leaves");
}

TEST(ZWSummary, KeysNameTheKindThePathAndASerialNumber) {
    // The two summaries must be made back to back, because the check below expects consecutive
    // serial numbers.
    Ref<ZWSummary> first = ZWTotalSummary::kind()->newSummaryWithModelKeyPath(NS("a.b"));
    Ref<ZWSummary> second = ZWStateSummary::kind()->newSummaryWithModelKeyPath(NS("done"));
    std::smatch match;
    std::string key = first->key()->UTF8String();
    ASSERT_TRUE(std::regex_match(key, match, std::regex("\\$summary_ZWTotalSummary_a_b_([0-9]+)"))) << key;
    // The counter runs through the whole process, so the first serial is read from its key rather
    // than assumed.
    EXPECT_EQ(second->key()->UTF8String(), "$summary_ZWStateSummary_done_" + std::to_string(std::stoul(match[1]) + 1));
    EXPECT_TRUE(first->modelKeyPath()->isEqual(NS("a.b")));
    EXPECT_EQ(first->summaryKind(), ZWTotalSummary::kind());
    EXPECT_TRUE(ZWIsSummaryKey(first->key()));
    EXPECT_FALSE(ZWIsSummaryKey(NS("summary")));
}

TEST(ZWSummary, ReadsTheObjectAndItsChildrenByKeyPath) {
    auto row = [](NSObject* value) { return NSDictionary::dictionaryWithPairs({{NS("$summary_x"), value}}); };
    Ref<NSArray> children = NSArray::arrayWithObjects({row(number(2)), row(number(5))});
    // The own value 9 sits behind the path "a.b". The total does not read it, so the expected
    // result is 2 + 5 = 7.
    Ref<NSDictionary> object =
        NSDictionary::dictionaryWithPairs({{NS("a"), NSDictionary::dictionaryWithPairs({{NS("b"), number(9)}})}});
    EXPECT_EQ(text(ZWTotalSummary::kind()->createSummaryForObject_summaryKeyPath_modelKeyPath_childObjects(
                  object, NS("$summary_x"), NS("a.b"), children)),
              "7");
}
