/*
 * Checks appending, replacement and run rewriting by comparing the styled runs of the resulting
 * text. The mutator upperCaseBold doubles as a recorder: it writes each call into a Calls object
 * passed as the context, so the tests can check the ranges offered as well as the result. Editing
 * depth is read during and after the walk to show that batches open once and close again.
 */
#include "foundation/OpenStepExtensions/NSMutableAttributedString+TQExtensions.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/TestSupport/StyledRuns.h"

namespace {

using vorn_test::style;

std::string runs(NSAttributedString* string) { return vorn_test::styledRuns(string); }

// Filled by upperCaseBold. The depth is the greatest seen in any call, so a fresh Calls is needed
// before each walk.
struct Calls {
    std::vector<std::string> seen;
    NSUInteger depthDuringCall = 0;
};

// Upper-cases the runs styled "b"; records each call as "replace-range/run".
Ref<NSAttributedString> upperCaseBold(NSMutableAttributedString* string, NSDictionary* attributes, NSRange replace,
                                      NSRange run, bool* editingBegun, void* context) {
    auto* calls = static_cast<Calls*>(context);
    calls->seen.push_back(std::to_string(replace.location) + "+" + std::to_string(replace.length) + "/" +
                          std::to_string(run.location) + "+" + std::to_string(run.length) +
                          (*editingBegun ? " editing" : ""));
    calls->depthDuringCall = std::max(calls->depthDuringCall, string->editingDepth());
    // The attributes are those at the start of the range, so a match beginning in a "b" run is
    // upper-cased as a whole.
    if (!attributes->objectForKey(NS("style"))->isEqual(NS("b")))
        return nullptr;
    Ref<NSString> text = string->attributedSubstringFromRange(replace)->string()->uppercaseString();
    // The added "!" makes the text longer, which forces the walk to shift its end and later
    // positions.
    return make<NSAttributedString>(text->stringByAppendingString(NS("!")), attributes);
}

}  // namespace

TEST(NSMutableAttributedString_TQExtensions, AppendsWithTheLastAttributes) {
    auto text = make<NSMutableAttributedString>();
    appendString(text, NS("plain"));
    EXPECT_EQ(runs(text), "plain[]");
    appendString_attributes(text, NS("bold"), style("b"));
    appendString(text, NS("er"));
    // "er" took the style of the "d" before it, so it joins the bold run.
    EXPECT_EQ(runs(text), "plain[]bolder[b]");
}

TEST(NSMutableAttributedString_TQExtensions, ReplacesEveryMatchWithPlainText) {
    auto text = make<NSMutableAttributedString>(NS("a"), style("x"));
    appendString_attributes(text, NS("X"), style("y"));
    appendString_attributes(text, NS("a"), style("x"));
    // The first replacement moves the second "a" from 2 to 3, outside the original range of 3
    // units, so it is found only because the end moves too.
    EXPECT_TRUE(replaceString_withString_inRange(text, NS("a"), NS("bb"), NSMakeRange(0, 3)));
    EXPECT_EQ(runs(text), "bb[]X[y]bb[]");
    EXPECT_EQ(text->editingDepth(), 0u);
    EXPECT_FALSE(replaceString_withString_inRange(text, NS("q"), NS("z"), NSMakeRange(0, text->length())));
    EXPECT_FALSE(replaceString_withString_inRange(text, NS(""), NS("z"), NSMakeRange(0, text->length())));
    // Only matches wholly inside the range count; the replacement may contain the target.
    EXPECT_TRUE(replaceString_withString_inRange(text, NS("b"), NS("bb"), NSMakeRange(1, 3)));
    // In "bbXbb" the range from 1 up to 4 holds one "b" on each side of the "X". Each becomes
    // "bb", so each side gains one letter.
    EXPECT_EQ(runs(text), "bbb[]X[y]bbb[]");
}

TEST(NSMutableAttributedString_TQExtensions, RewritesRunsThroughTheMutator) {
    auto text = make<NSMutableAttributedString>(NS("ab"), style("p"));
    appendString_attributes(text, NS("cd"), style("b"));
    appendString_attributes(text, NS("ef"), style("p"));
    Calls calls;
    EXPECT_TRUE(mutateRanges_inRange_matchingString_context(text, upperCaseBold, NSMakeRange(1, 5), nullptr, &calls));
    EXPECT_EQ(runs(text), "ab[p]CD![b]ef[p]");
    // The range starts inside the first run, which is therefore offered from 1. The last run is
    // offered at 5 instead of 4, since "cd" became three units, and only that call comes after
    // editing began.
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"1+1/1+1", "2+2/2+2", "5+2/5+2 editing"}));
    EXPECT_EQ(calls.depthDuringCall, 1u);
    EXPECT_EQ(text->editingDepth(), 0u);

    calls = Calls();
    EXPECT_TRUE(mutateRanges_matchingString_context(text, upperCaseBold, NS("D!e"), &calls));
    // The match starts in the "b" run, which is cut to the match and reaches only two units in.
    EXPECT_EQ(runs(text), "ab[p]CD!E![b]f[p]");
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"3+3/3+2"}));

    calls = Calls();
    // The match is offered once but has style "p", so the mutator declines it and the walk reports
    // no change.
    EXPECT_FALSE(mutateRanges_matchingString_context(text, upperCaseBold, NS("ab"), &calls));
    EXPECT_EQ(calls.seen.size(), 1u);
}
