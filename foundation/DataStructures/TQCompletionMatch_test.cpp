/*
 * Checks the placements, scores, ordering and markup of completion matches. The fixture registers
 * its own weights before its tests run, because the first matching call of the process reads them
 * and later calls reuse them. The tests then compare index paths as text and scores as sums of
 * awards, with a brute-force walk supplying the expected placements for random strings. The last
 * test looks at the registered defaults themselves instead of scores, so it does not depend on
 * which weights were read.
 */
#include "foundation/DataStructures/TQCompletionMatch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/Preferences/NSUserDefaults+TQExtensions.h"
#include "foundation/Preferences/TQBundleRegistry.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "platform/Foundation/NSAttributedString.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUserDefaults.h"

namespace {

// Each setting a power of two, so that a score shows which awards made it up.
enum Award : int32_t {
    // Given when filter and string are equally long, which a placement can only meet by matching
    // every character.
    FullMatch = 1,
    // Given for a match at index 0, in place of WordStart.
    PhraseStart = 2,
    // Given when the last match is the string's last character, and also for an empty filter in an
    // empty string.
    PhraseEnd = 4,
    // Given when a match sits one index after the previous match.
    ConsecutiveCharacter = 8,
    // Added to WordStart when the word follows the previously matched one; a word start further on
    // costs 1 instead.
    ConsecutiveWord = 16,
    // Given for a match that starts a word anywhere but at index 0.
    WordStart = 32,
    // Judged on the original string, since the lowered copy used for matching has lost the case.
    CapitalLetter = 64,
};

// Null becomes visible text, so a missing string fails a comparison instead of crashing the test.
std::string text(NSString* string) { return string ? string->UTF8String() : "(null)"; }

Ref<NSString> string(const std::string& utf8) { return NSString::stringWithUTF8String(utf8); }

// The pointer is borrowed: the array has to outlive its use.
TQCompletionMatch* matchAt(NSArray* matches, NSUInteger index) {
    return cast<TQCompletionMatch>(matches->objectAtIndex(index));
}

// Returns an owning reference because the array holding the match is released on return. Null
// means no placement.
Ref<TQCompletionMatch> firstMatch(NSString* filter, NSString* candidate) {
    Ref<NSArray> matches = TQCompletionMatch::matchesForFilter_inString(filter, candidate);
    return matches->count() ? matchAt(matches, 0) : nullptr;
}

class CompletionMatch : public ::testing::Test {
protected:
    // The scores are read once per process, at the first matching call: every test here
    // registers the same settings first.
    static void SetUpTestSuite() {
        // The enum values become the weights under the keys the search reads, so expected scores
        // can be written as sums of awards.
        NSUserDefaults_TQExtensions::registerItemName_bundle_description(
            NS("defaultsDictionary"), nullptr,
            NSDictionary::dictionaryWithPairs({
                {TQCompletionMatchScoreForFullMatchKey, NSNumber::numberWithInt(FullMatch)},
                {TQCompletionMatchScoreForPhraseStartKey, NSNumber::numberWithInt(PhraseStart)},
                {TQCompletionMatchScoreForPhraseEndKey, NSNumber::numberWithInt(PhraseEnd)},
                {TQCompletionMatchScoreForConsecutiveCharacterKey, NSNumber::numberWithInt(ConsecutiveCharacter)},
                {TQCompletionMatchScoreForConsecutiveWordKey, NSNumber::numberWithInt(ConsecutiveWord)},
                {TQCompletionMatchScoreForWordStartKey, NSNumber::numberWithInt(WordStart)},
                {TQCompletionMatchScoreForCapitalLetterKey, NSNumber::numberWithInt(CapitalLetter)},
            }));
    }
};

// Every placement of the filter by brute force: increasing index tuples whose lower-cased
// characters spell the filter, in lexicographic order.
std::vector<std::string> allPlacements(const std::string& filter, const std::string& candidate) {
    std::vector<std::string> found;
    std::vector<size_t> indexes;
    // The lambda takes itself as a parameter because it cannot name itself while being defined.
    auto walk = [&](auto& self, size_t k, size_t from) -> void {
        if (k == filter.size()) {
            std::string path;
            for (size_t i = 0; i < indexes.size(); ++i)
                path += (i ? "." : "") + std::to_string(indexes[i]);
            found.push_back(path);
            return;
        }
        // Trying indexes upwards at each depth yields lexicographic order, the order the search
        // promises: "ab" in "aab" gives "0.2", then "1.2".
        for (size_t i = from; i < candidate.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(candidate[i])) == filter[k]) {
                indexes.push_back(i);
                self(self, k + 1, i + 1);
                // Undone so that the next candidate index extends the same prefix.
                indexes.pop_back();
            }
    };
    walk(walk, 0, 0);
    return found;
}

}  // namespace

TEST_F(CompletionMatch, ScoresEachPlacementByItsAwards) {
    struct Case {
        const char* filter;
        const char* candidate;
        std::vector<std::string> characterPaths;
        std::vector<std::string> wordPaths;
        std::vector<int32_t> scores;
    };
    // Worked example: "ac" in "a b c" earns PhraseStart (2) at index 0. The c starts word 3 while
    // the previous match was in word 1, so it earns 32 - 1, and ending the string adds 4, for 37
    // in all. In "apPle" both placements of "pe" end the phrase, but only the one through index 2
    // meets a capital. An upper-case filter finds nothing, because it is compared with lowered
    // text.
    const Case cases[] = {
        {"ab", "Apple Banana", {"0.6"}, {"1.2"}, {PhraseStart + CapitalLetter + ConsecutiveWord + WordStart + CapitalLetter}},
        {"ab", "ab", {"0.1"}, {"1.1"}, {PhraseStart + ConsecutiveCharacter + PhraseEnd + FullMatch}},
        {"b", "a b c b", {"2", "6"}, {"2", "4"}, {WordStart, WordStart + PhraseEnd}},
        {"ac", "a b c", {"0.4"}, {"1.3"}, {PhraseStart + WordStart - 1 + PhraseEnd}},
        {"ba", "ab", {}, {}, {}},
        {"A", "apple", {}, {}, {}},
        {"", "", {""}, {""}, {PhraseEnd + FullMatch}},
        {"", "abc", {""}, {""}, {0}},
        {"pe", "apPle", {"1.4", "2.4"}, {"1.1", "1.1"}, {PhraseEnd, CapitalLetter + PhraseEnd}},
        {"x", "\tx", {"1"}, {"1"}, {WordStart + PhraseEnd}},
    };
    for (const Case& c : cases) {
        Ref<NSArray> matches = TQCompletionMatch::matchesForFilter_inString(string(c.filter), string(c.candidate));
        // Has to stop the test on a mismatch, since the loop below indexes the expected lists by
        // match number.
        ASSERT_EQ(matches->count(), c.scores.size()) << c.filter << " in " << c.candidate;
        for (NSUInteger i = 0; i < matches->count(); ++i) {
            TQCompletionMatch* match = matchAt(matches, i);
            EXPECT_EQ(text(match->characterIndexPath()->description()), c.characterPaths[i]) << c.filter << " in " << c.candidate;
            EXPECT_EQ(text(match->wordIndexPath()->description()), c.wordPaths[i]) << c.filter << " in " << c.candidate;
            EXPECT_EQ(match->score(), c.scores[i]) << c.filter << " in " << c.candidate << " #" << i;
            EXPECT_EQ(match->string()->UTF8String(), c.candidate);
        }
    }
}

TEST_F(CompletionMatch, FindsEveryPlacementThatBruteForceFinds) {
    // The fixed seed repeats the same cases from run to run, so a failure can be reproduced.
    std::mt19937 random(15);
    // Few letters in both cases plus a space make repeated matches, capitals and word breaks
    // frequent.
    const std::string alphabet = "abA B";
    for (int round = 0; round < 400; ++round) {
        std::string candidate, filter;
        for (int i = std::uniform_int_distribution<int>(0, 9)(random); i > 0; --i)
            candidate += alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        for (int i = std::uniform_int_distribution<int>(1, 3)(random); i > 0; --i)
            filter += "ab "[std::uniform_int_distribution<int>(0, 2)(random)];
        std::vector<std::string> expected = allPlacements(filter, candidate);
        // The search stops at 100 results; cutting the tail is right because both lists have the
        // same order.
        if (expected.size() > 100)
            expected.resize(100);
        Ref<NSArray> matches = TQCompletionMatch::matchesForFilter_inString(string(filter), string(candidate));
        std::vector<std::string> found;
        for (NSUInteger i = 0; i < matches->count(); ++i)
            found.push_back(text(matchAt(matches, i)->characterIndexPath()->description()));
        EXPECT_EQ(found, expected) << "'" << filter << "' in '" << candidate << "'";
    }
}

TEST_F(CompletionMatch, CollectsAtMostOneHundredPlacements) {
    std::string many;
    for (int i = 0; i < 150; ++i)
        many += "a ";
    EXPECT_EQ(TQCompletionMatch::matchesForFilter_inString(NS("a"), string(many))->count(), 100u);

    Ref<NSArray> strings = NSArray::arrayWithObjects({string(many), NS("a")});
    // The cap counts one shared array: the second string adds nothing.
    Ref<NSArray> all = TQCompletionMatch::matchesForFilter_inArray_shouldSort_shouldUnique(NS("a"), strings, false, false);
    EXPECT_EQ(all->count(), 100u);
    // With shouldUnique the limit applies to each string's own search, so the second string still
    // gets its match.
    Ref<NSArray> best = TQCompletionMatch::matchesForFilter_inArray_shouldSort_shouldUnique(NS("a"), strings, false, true);
    ASSERT_EQ(best->count(), 2u);
    EXPECT_EQ(text(matchAt(best, 1)->string()), "a");
}

TEST_F(CompletionMatch, PicksAndSortsByScore) {
    Ref<NSArray> placements = TQCompletionMatch::matchesForFilter_inString(NS("b"), NS("a b c b"));
    // The b at index 2 scores 32; the one at index 6 also ends the phrase and scores 36, so it
    // wins.
    EXPECT_EQ(TQCompletionMatch::bestOfMatches(placements), matchAt(placements, 1));
    Ref<TQCompletionMatch> first = TQCompletionMatch::completionMatchWithString(NS("one"));
    Ref<TQCompletionMatch> second = TQCompletionMatch::completionMatchWithString(NS("two"));
    EXPECT_EQ(TQCompletionMatch::bestOfMatches(NSArray::arrayWithObjects({first, second})), first.get());
    EXPECT_FALSE(TQCompletionMatch::bestOfMatches(NSArray::array()));

    // "Box" earns 2 + 64, "a box" a word start of 32, and "b" 2 + 4 + 1. The b in "xbox" earns
    // nothing but still counts as a match, while "nothing" has no b and drops out.
    Ref<NSArray> strings = NSArray::arrayWithObjects({NS("xbox"), NS("Box"), NS("a box"), NS("b"), NS("nothing")});
    Ref<NSArray> sorted = TQCompletionMatch::matchesForFilter_inArray_shouldSort_shouldUnique(NS("b"), strings, true, true);
    std::vector<std::string> order;
    for (NSUInteger i = 0; i < sorted->count(); ++i)
        order.push_back(text(matchAt(sorted, i)->string()) + "=" + std::to_string(matchAt(sorted, i)->score()));
    EXPECT_EQ(order, (std::vector<std::string>{"Box=66", "a box=32", "b=7", "xbox=0"}));
}

TEST_F(CompletionMatch, MarksMatchedRuns) {
    Ref<TQCompletionMatch> apple = firstMatch(NS("ab"), NS("Apple Banana"));
    EXPECT_EQ(text(apple->debugString()), "[A]pple [B]anana");

    // The filter lands on indexes 2, 3 and 5. The first two are adjacent and share one span, while
    // the unmatched "<" at index 4 splits off the T. The text is quoted but the span tags are not.
    Ref<TQCompletionMatch> team = firstMatch(NS("d t"), NS("R&D <Team>"));
    EXPECT_EQ(text(team->xmlStringWithMatchingSpanClass(NS("hit"))),
              "R&amp;<span class=\"hit\">D </span>&lt;<span class=\"hit\">T</span>eam&gt;");
    EXPECT_EQ(text(TQCompletionMatch::completionMatchWithString(NS("a<b"))->xmlStringWithMatchingSpanClass(NS("hit"))),
              "a&lt;b");
    // Each emoji takes two UTF-16 units, so x is at index 2; quoting must not split the pairs
    // around it.
    Ref<TQCompletionMatch> emoji = firstMatch(NS("x"), string("\xF0\x9F\x98\x80x\xF0\x9F\x98\x80"));
    EXPECT_EQ(text(emoji->xmlStringWithMatchingSpanClass(NS("k"))),
              "\xF0\x9F\x98\x80<span class=\"k\">x</span>\xF0\x9F\x98\x80");
    // The transform reaches unmatched characters as well as matched ones.
    EXPECT_EQ(text(apple->stringBySurroundingMatchRangesWithPrefix_suffix_transformSubstrings(
                  NS("<"), NS(">"), [](NSString* piece) { return piece->uppercaseString(); })),
              "<A>PPLE <B>ANANA");

    Ref<NSMutableAttributedString> attributed = make<NSMutableAttributedString>(NS("> Apple Banana"));
    Ref<NSDictionary> bold = NSDictionary::dictionaryWithObject_forKey(NS("bold"), NS("weight"));
    // Start index 2 skips the "> " prefix, so matches 0 and 6 land on 2 and 8. The p at index 3
    // must stay without attributes.
    apple->setAttributes_onAttributedString_startingAtIndex(bold, attributed, 2);
    NSRange run;
    EXPECT_TRUE(attributed->attributesAtIndex_effectiveRange(2, &run)->isEqual(bold));
    EXPECT_EQ(run, NSMakeRange(2, 1));
    EXPECT_TRUE(attributed->attributesAtIndex_effectiveRange(8, &run)->isEqual(bold));
    EXPECT_EQ(attributed->attributesAtIndex_effectiveRange(3, &run)->count(), 0u);
}

TEST_F(CompletionMatch, DescribesItselfAndRefusesPlainInitialization) {
    Ref<TQCompletionMatch> apple = firstMatch(NS("ab"), NS("Apple Banana"));
    Ref<NSMutableDictionary> debug = apple->debugDictionary();
    EXPECT_EQ(text(cast<NSString>(debug->objectForKey(NS("debugString")))), "[A]pple [B]anana");
    EXPECT_EQ(text(cast<NSString>(debug->objectForKey(NS("_string")))), "Apple Banana");
    EXPECT_EQ(text(debug->objectForKey(NS("_characterIndexPath"))->description()), "0.6");
    EXPECT_EQ(cast<NSNumber>(debug->objectForKey(NS("_score")))->intValue(), apple->score());
    EXPECT_EQ(apple->lastCharacterIndex(), 6u);
    EXPECT_EQ(apple->lastWordIndex(), 2u);

    // Stays empty if nothing is thrown, so a constructor that returns normally fails the check
    // too.
    std::string raised;
    try {
        Ref<TQCompletionMatch> unusable = make<TQCompletionMatch>();
    } catch (const NSException& exception) {
        raised = exception.name()->UTF8String();
    }
    EXPECT_EQ(raised, "KZUnusedImplementation");
}

TEST(CompletionMatchDefaults, TheFoundationBundleRegistersTheSevenScores) {
    Ref<NSBundle> resources = NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources"));
    ASSERT_TRUE(resources);
    TQBundleRegistry::readConfigDictionary();
    TQBundleRegistry::registerDictionary_forBundle(NSDictionary::dictionary(),
                                                   NSDictionary::dictionaryWithObject_forKey(resources, NS("bundle")));
    for (NSString* key : {TQCompletionMatchScoreForFullMatchKey, TQCompletionMatchScoreForPhraseStartKey,
                          TQCompletionMatchScoreForPhraseEndKey, TQCompletionMatchScoreForConsecutiveCharacterKey,
                          TQCompletionMatchScoreForConsecutiveWordKey, TQCompletionMatchScoreForWordStartKey,
                          TQCompletionMatchScoreForCapitalLetterKey}) {
        // Asserted before use, because the next line calls through the value.
        Ref<NSNumber> value = cast<NSNumber>(NSUserDefaults::standardUserDefaults()->objectForKey(key));
        ASSERT_TRUE(value) << key->UTF8String();
        EXPECT_GT(value->intValue(), 0) << key->UTF8String();
    }
}
