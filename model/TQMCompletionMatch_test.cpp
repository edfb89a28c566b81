/*
 * Checks completion matching from single placements up to sorted picker options. Short filters are
 * compared with exact indexes and scores, then several strings are matched at once to check
 * ranking, marking and the shared limit. A very long filter runs on a small stack, and a small
 * subclass feeds matches into TQMCompletionSorting. The expected numbers all rest on the
 * registered weights, so changing a weight means working them out again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/TQMCompletionMatch.h"
#include "model/TQMCompletionSorting.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/TestSupport/SmallStack.h"

namespace {

// The registered weights: full 20, phrase start 10, phrase end 2, consecutive character 3,
// consecutive word 4, word start 5, capital letter 1.
class TQMCompletionMatchTest : public ::testing::Test {
protected:
    // The weights are kept from the first search in the process, so this runs before every test,
    // whichever comes first.
    void SetUp() override { TQMUseSourceTreeResources(); }

    // Gives text such as "0.2 21": the matched indexes joined by dots, a space, then the score. An
    // empty placement has no indexes, so its text begins with the space.
    static std::string placement(TQMCompletionMatch* match) {
        return match->characterIndexPath()->description()->UTF8String() + std::string(" ") + std::to_string(match->score());
    }
    static std::vector<std::string> placements(NSArray* matches) {
        std::vector<std::string> found;
        for (NSObject* match : *matches)
            found.push_back(placement(static_cast<TQMCompletionMatch*>(match)));
        return found;
    }
};

TEST_F(TQMCompletionMatchTest, PlacementsAndScores) {
    struct Case {
        const char* filter;
        const char* string;
        // Placements are listed in the order the search finds them, by increasing indexes and not
        // by score. "abcd" earns 10 + 3 x 3 + 2 + 20 = 41. In "a b c" the c earns 5 - 1 for its
        // word start and 2 for the phrase end, which with the first 10 makes 16. An empty filter
        // has one empty placement: it scores 0 in "text", but in an empty string it is at the end
        // and a full match, so 2 + 20 = 22.
        std::vector<std::string> expected;
    } cases[] = {
        // Phrase start, then a word start in the next word, and two capitals.
        {"ab", "A Big Apple", {"0.2 21"}},
        // Phrase start, three consecutive characters, phrase end, full match.
        {"abcd", "abcd", {"0.1.2.3 41"}},
        {"ba", "ab", {}},
        {"", "text", {" 0"}},
        {"", "", {" 22"}},
        // A word start that does not follow the last matched word directly scores one less.
        {"ac", "a b c", {"0.4 16"}},
        {"a", "banana", {"1 0", "3 0", "5 2"}},
    };
    for (const Case& c : cases) {
        // Names the filter and string in a failure, since all cases share one check.
        SCOPED_TRACE(std::string(c.filter) + " in " + c.string);
        Ref<NSArray> matches = TQMCompletionMatch::matchesForFilter_inString(NSString::stringWithUTF8String(c.filter),
                                                                            NSString::stringWithUTF8String(c.string));
        EXPECT_EQ(placements(matches), c.expected);
    }
}

TEST_F(TQMCompletionMatchTest, PickerResultsAndMarking) {
    Ref<NSArray> strings =
        NSArray::arrayWithObjects({NS("Errands"), NS("Home Office"), NS("nothing here"), NS("Office")});
    // "Office" scores 10 + 1 + 3 = 14 and "Home Office" at best 5 + 1 + 3 = 9, so sorting puts the
    // later string first. The other two have no f after an o and drop out.
    Ref<NSArray> unique = TQMCompletionMatch::matchesForFilter_inArray_shouldSort_shouldUnique(NS("of"), strings, true, true);
    ASSERT_EQ(unique->count(), 2u);
    auto* best = static_cast<TQMCompletionMatch*>(unique->objectAtIndex(0));
    EXPECT_TRUE(best->string()->isEqualToString(NS("Office")));
    EXPECT_EQ(best->debugString()->UTF8String(), std::string("[Of]fice"));
    // "Home Office" could also match from the o in "Home", but that placement scores 0. The
    // marking shows that the better one was kept.
    EXPECT_EQ(static_cast<TQMCompletionMatch*>(unique->objectAtIndex(1))->xmlStringWithMatchingSpanClass(NS("m"))->UTF8String(),
              std::string("Home <span class=\"m\">Of</span>fice"));

    // Without unique results every string shares one array and its cap of 100.
    Ref<NSMutableArray> many = NSMutableArray::array();
    // Two letters fit into twenty equal ones in 20 x 19 / 2 = 190 ways, so the first string alone
    // reaches the limit.
    for (int i = 0; i < 3; ++i)
        many->addObject(NS("aaaaaaaaaaaaaaaaaaaa"));
    EXPECT_EQ(TQMCompletionMatch::matchesForFilter_inArray_shouldSort_shouldUnique(NS("aa"), many, false, false)->count(),
              100u);
    EXPECT_EQ(TQMCompletionMatch::bestOfMatches(NSArray::array()), nullptr);
}

TEST_F(TQMCompletionMatchTest, AHundredThousandCharacterFilterEndsOnASmallStack) {
    // The filter is as long as the string it is first matched against, which leaves exactly one
    // placement.
    std::u16string units(100000, u'a');
    Ref<NSString> text = NSString::stringWithCharacters_length(units.data(), static_cast<NSUInteger>(units.size()));
    // Joining two copies with a space gives 200,001 characters, far more room than the filter
    // needs.
    Ref<NSString> longer = NSString::stringWithFormat(NS("%@ %@"), text.get(), text.get());
    // The matches are released when the lambda ends, so the count and the score are copied out for
    // the checks after it.
    size_t count = 0;
    int32_t score = 0;
    vorn_test::runOnSmallStack([&] {
        Ref<NSArray> matches = TQMCompletionMatch::matchesForFilter_inString(text, text);
        count = matches->count();
        // Reading the first match only when there is one lets an empty result fail in the checks
        // below instead of raising here.
        score = count ? static_cast<TQMCompletionMatch*>(matches->objectAtIndex(0))->score() : 0;
        // A string with room to spare produces its cap of placements.
        EXPECT_EQ(TQMCompletionMatch::matchesForFilter_inString(text, longer)->count(), 100u);
    });
    EXPECT_EQ(count, 1u);
    // 10 + 99,999 x 3 + 2 + 20.
    EXPECT_EQ(score, 300029);
}

// Matches option strings and answers them with their match and no object.
class TestCompletionSorting : public TQMCompletionSorting {
    VORN_DECLARE_CLASS(TestCompletionSorting)
public:
    // Answers null for an option that does not match, and otherwise a dictionary with the option
    // under "name". With a null filter no search is made and every option is answered, without a
    // "match" entry.
    id _optionMatches_filter_nullFilter(NSObject* option, NSString* filter, bool nullFilter) override {
        auto* text = cast<NSString>(option);
        Ref<NSArray> matches = nullFilter ? NSArray::array() : TQMCompletionMatch::matchesForFilter_inString(filter, text);
        TQMCompletionMatch* best = TQMCompletionMatch::bestOfMatches(matches);
        // A missing best match means rejection only when something was typed; with a null filter
        // the matches are empty on purpose.
        if (!nullFilter && !best)
            return nullptr;
        Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
        result->setObject_forKey(text, NS("name"));
        // The entry is set only for a real match, because a dictionary cannot hold null.
        if (best)
            result->setObject_forKey(best, NS("match"));
        return result;
    }
};
VORN_DEFINE_CLASS(TestCompletionSorting, TQMCompletionSorting)

TEST_F(TQMCompletionMatchTest, SortingKeepsMatchingOptionsByScore) {
    Ref<NSArray> options = NSArray::arrayWithObjects({NS("Errands"), NS("Office"), NS("Home Office"), NS("Garden")});
    // The class object is passed instead of an instance, so the sorting has to reach the override
    // above through the class.
    Ref<NSArray> sorted = TQMCompletionSorting::matchesFromOptions_filter(TestCompletionSorting::classObject(), options, NS("of"));
    std::vector<std::string> names;
    for (NSObject* result : *sorted)
        names.push_back(cast<NSString>(result->valueForKey(NS("name")).get())->UTF8String());
    // The scores are 14 and 9, and "Errands" and "Garden" are gone because the override answered
    // null for them.
    EXPECT_EQ(names, (std::vector<std::string>{"Office", "Home Office"}));
    // Nothing typed: every option, from the last to the first.
    EXPECT_EQ(TQMCompletionSorting::matchesFromOptions_filter(TestCompletionSorting::classObject(), options, NS(""))->count(),
              4u);
}

}  // namespace
