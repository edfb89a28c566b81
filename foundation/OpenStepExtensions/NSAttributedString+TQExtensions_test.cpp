/*
 * Tests the attributed-string helpers, and that TQAlias keeps its own bytes. Results are mostly
 * compared as text from styledRuns, where each run is its characters followed by its style in
 * brackets, so one string checks both content and attributes.
 */
#include "foundation/OpenStepExtensions/NSAttributedString+TQExtensions.h"

#include <gtest/gtest.h>

#include "foundation/DataStructures/TQAlias.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/TestSupport/StyledRuns.h"

namespace {

// "bold" on the units 2 to 4 of "abcdefgh", "italic" on 6 and 7.
Ref<NSMutableAttributedString> styled() {
    auto string = make<NSMutableAttributedString>(NS("abcdefgh"));
    string->setAttributes_range(vorn_test::style("bold"), NSMakeRange(2, 3));
    string->setAttributes_range(vorn_test::style("italic"), NSMakeRange(6, 2));
    return string;
}

std::vector<std::string> piecesOf(NSArray* pieces) {
    std::vector<std::string> texts;
    for (NSUInteger i = 0; i < pieces->count(); ++i)
        texts.push_back(vorn_test::styledRuns(cast<NSAttributedString>(pieces->objectAtIndex(i))));
    return texts;
}

}  // namespace

TEST(NSAttributedStringTQExtensions, OneAttributeOverTheWholeString) {
    Ref<NSAttributedString> string =
        NSAttributedString_TQExtensions::initWithString_attributeName_attributeValue(NS("abc"), NS("style"), NS("x"));
    EXPECT_EQ(vorn_test::styledRuns(string), "abc[x]");
}

TEST(NSAttributedStringTQExtensions, SplitsAtASeparatorKeepingAttributes) {
    auto string = make<NSMutableAttributedString>(NS("a,,b"));
    string->setAttributes_range(vorn_test::style("s"), NSMakeRange(3, 1));
    // The separators at 1 and 2 leave an empty middle piece, and the style on unit 3 has to follow
    // the "b" into a piece where it is unit 0.
    EXPECT_EQ(piecesOf(componentsSeparatedByString(string, NS(","))), (std::vector<std::string>{"a[]", "", "b[s]"}));
    // The separator lies inside the bold run, so both neighbours must stay bold.
    EXPECT_EQ(piecesOf(componentsSeparatedByString(styled(), NS("d"))),
              (std::vector<std::string>{"ab[]c[bold]", "e[bold]f[]gh[italic]"}));
    EXPECT_EQ(piecesOf(componentsSeparatedByString(make<NSAttributedString>(NS(",x,")), NS(","))),
              (std::vector<std::string>{"", "x[]", ""}));
    EXPECT_EQ(piecesOf(componentsSeparatedByString(make<NSAttributedString>(NS("")), NS(","))),
              (std::vector<std::string>{""}));
    EXPECT_EQ(piecesOf(componentsSeparatedByString(make<NSAttributedString>(NS("ab")), NS(""))),
              (std::vector<std::string>{"ab[]"}));
}

TEST(NSAttributedStringTQExtensions, ValuesAndPresenceOfAnAttribute) {
    Ref<NSMutableAttributedString> string = styled();
    // Units 1 to 3 are one plain and two bold, so the set holds NSNull and "bold".
    Ref<NSSet> partial = valuesOfAttribute_inRange(string, NS("style"), NSMakeRange(1, 3));
    EXPECT_EQ(partial->count(), 2u);
    EXPECT_TRUE(partial->containsObject(NS("bold")));
    EXPECT_TRUE(partial->containsObject(NSNull::null()));
    // Wholly inside one run, so only one value is met.
    Ref<NSSet> inside = valuesOfAttribute_inRange(string, NS("style"), NSMakeRange(2, 2));
    EXPECT_TRUE(inside->isEqual(NSSet::setWithObject(NS("bold"))));
    // There are four runs, but the plain ones at 0 to 1 and at 5 share a single NSNull.
    EXPECT_EQ(valuesOfAttribute_inRange(string, NS("style"), NSMakeRange(0, 8))->count(), 3u);
    // Unit 3 is bold, yet an empty range takes no value from it.
    EXPECT_EQ(valuesOfAttribute_inRange(string, NS("style"), NSMakeRange(3, 0))->count(), 0u);

    EXPECT_TRUE(hasAttribute(string, NS("style")));
    EXPECT_FALSE(hasAttribute(string, NS("link")));
    EXPECT_FALSE(hasAttribute(make<NSAttributedString>(NS("")), NS("style")));
}

TEST(TQAlias, KeepsACopyOfItsBytes) {
    auto bytes = make<NSMutableData>(std::vector<uint8_t>{1, 2, 3});
    auto alias = make<TQAlias>(bytes);
    // Emptying the source would show through if the alias shared its storage.
    bytes->setLength(0);
    EXPECT_EQ(alias->data()->byteVector(), (std::vector<uint8_t>{1, 2, 3}));
}
