/*
 * Checks the containment questions and the encoding searches on short texts whose UTF-16 positions
 * can be counted by hand. Non-ASCII input is written as UTF-8 escapes, so one character may take
 * several bytes in the source but one or two units in the expected ranges.
 */
#include "foundation/OpenStepExtensions/NSString+TQSimpleMatching.h"

#include <gtest/gtest.h>

namespace {

Ref<NSString> matchString(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

}  // namespace

TEST(NSStringTQSimpleMatching, Containment) {
    EXPECT_TRUE(NSString_TQSimpleMatching::isEmptyString(nullptr));
    EXPECT_TRUE(NSString_TQSimpleMatching::isEmptyString(NS("")));
    EXPECT_FALSE(NSString_TQSimpleMatching::isEmptyString(NS(" ")));

    // The empty receiver matters as well: empty text still contains the empty string and a missing
    // one.
    for (NSString* receiver : {NS(""), NS("abc")}) {
        EXPECT_TRUE(containsString(receiver, NS("")));
        EXPECT_TRUE(containsString(receiver, nullptr));
    }
    EXPECT_TRUE(containsString(NS("Hello"), NS("ell")));
    EXPECT_FALSE(containsString(NS("Hello"), NS("ELL")));
    EXPECT_TRUE(containsString_options(NS("Hello"), NS("ELL"), NSCaseInsensitiveSearch));

    Ref<TQCharacterSet> punctuation = TQCharacterSet::characterSetWithString(NS(".,;"));
    EXPECT_TRUE(containsCharacterInTQCharacterSet(NS("a;b"), punctuation));
    EXPECT_FALSE(containsCharacterInTQCharacterSet(NS("ab"), punctuation));
    EXPECT_FALSE(containsCharacterInTQCharacterSet(NS(""), punctuation));
    // The set holds one character beyond U+FFFF, so it is found only if the surrogate pair is read
    // as a whole.
    EXPECT_TRUE(containsCharacterInSet(matchString("x\xF0\x9F\x98\x80"), NSCharacterSet::characterSetWithRange(NSMakeRange(0x1F600, 1))));
    EXPECT_FALSE(containsCharacterInSet(NS("abc"), NSCharacterSet::decimalDigitCharacterSet()));

    for (const char* leading : {" a", "\ta", "\na", "\ra"})
        EXPECT_TRUE(hasLeadingWhitespace(matchString(leading))) << leading;
    // Empty text, a space that is not first, a no-break space and a vertical tab all fall outside
    // the four accepted characters.
    for (const char* notLeading : {"", "a ", "\xC2\xA0" "a", "\va"})
        EXPECT_FALSE(hasLeadingWhitespace(matchString(notLeading))) << notLeading;
}

TEST(NSStringTQSimpleMatching, CharactersAnEncodingCannotWrite) {
    // "Everything converts" is reported as an empty range at the end of the text, here at 2 for
    // "ab".
    const NSRange none{2, 0};
    EXPECT_EQ(rangeOfCharactersNotRepresentableInCFEncoding(NS("ab"), kCFStringEncodingASCII), none);
    // The two accented letters sit at 1 and 2; the space at 3 converts and ends the run.
    EXPECT_EQ(rangeOfCharactersNotRepresentableInCFEncoding(matchString("a\xC3\xA9\xC3\xA9 b"), kCFStringEncodingASCII),
              NSMakeRange(1, 2));
    EXPECT_EQ(rangeOfCharactersNotRepresentableInCFEncoding(matchString("a\xC3\xA9\xC3\xA9 b"), kCFStringEncodingISOLatin1),
              NSMakeRange(5, 0));
    // A composed character whose first part converts ends the run: "e" with a combining accent.
    EXPECT_EQ(rangeOfCharactersNotRepresentableInCFEncoding(matchString("\xE2\x82\xAC" "e\xCC\x81"), kCFStringEncodingASCII),
              NSMakeRange(0, 1));
    // A surrogate pair is one character.
    EXPECT_EQ(rangeOfCharactersNotRepresentableInCFEncoding(matchString("x\xF0\x9F\x98\x80y"), kCFStringEncodingISOLatin1),
              NSMakeRange(1, 2));

    // By index the text is 1, euro, space, 2, euro, so the euro signs are at 1 and 4.
    Ref<NSString> euro = matchString("1\xE2\x82\xAC 2\xE2\x82\xAC");
    EXPECT_EQ(indexOfCharacterNotRepresentableInCFEncoding(euro, kCFStringEncodingISOLatin1), 1u);
    EXPECT_EQ(indexOfCharacterNotRepresentableInCFEncoding(euro, kCFStringEncodingWindowsLatin1), NSUInteger(NSNotFound));
    // The result is an index into the whole text, not into the range: two units after location 2
    // convert, giving 4.
    EXPECT_EQ(indexOfCharacterNotRepresentableInCFEncoding_range(euro, kCFStringEncodingISOLatin1, NSMakeRange(2, 3)), 4u);
    // The range stops just before the second euro sign, so nothing in it fails.
    EXPECT_EQ(indexOfCharacterNotRepresentableInCFEncoding_range(euro, kCFStringEncodingISOLatin1, NSMakeRange(2, 2)),
              NSUInteger(NSNotFound));
    EXPECT_EQ(indexOfCharacterNotRepresentableInCFEncoding(euro, kCFStringEncodingUTF8), NSUInteger(NSNotFound));
}
