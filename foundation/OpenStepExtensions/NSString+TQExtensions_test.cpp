/*
 * Checks the string extensions against exact expected texts, mostly through tables of inputs and
 * results walked in a loop. The text and texts helpers turn platform strings into std::string, so
 * that gtest compares contents and prints both sides on failure. Where an unchanged receiver must
 * come back, the raw pointers are compared instead, since equal contents would also pass for a
 * copy. Expected exceptions go through raisedReason, which makes their reason an ordinary text to
 * compare. Each test builds its own inputs, so the tests can run in any order.
 */
#include "foundation/OpenStepExtensions/NSString+TQExtensions.h"

#include <gtest/gtest.h>

#include <thread>

#include "foundation/CoreFoundationExtensions/TQByteCharacters.h"
#include "foundation/RegularExpressions/TQRegularExpression.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// Takes C strings from table rows, and also makes the named strings whose pointers are compared
// later.
Ref<NSString> nsString(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

// Null becomes "(null)", so a table row can expect a null result as plain text and a null never
// reaches UTF8String.
std::string text(NSString* string) { return string ? string->UTF8String() : std::string("(null)"); }

// The array must not be null and must hold only strings; order and empty components are kept, so
// both are part of the comparison.
std::vector<std::string> texts(NSArray* array) {
    std::vector<std::string> result;
    for (NSUInteger i = 0; i < array->count(); ++i)
        result.push_back(text(cast<NSString>(array->objectAtIndex(i))));
    return result;
}

// Runs the call, drops its result and gives the reason of the NSException it throws. A call that
// returns normally gives "no exception", which then fails the comparison with a readable text.
// Exceptions of other types pass through to gtest.
template <class F>
std::string raisedReason(F call) {
    try {
        call();
    } catch (const NSException& exception) {
        return text(exception.reason());
    }
    return "no exception";
}

}  // namespace

TEST(NSStringTQExtensions, EncodingTexts) {
    struct Case {
        const char* value;
        CFStringEncoding encoding;
    };
    // A bare number is a platform encoding, not a CF one: 4 is UTF-8. The row 2147486210 is
    // 0x80000A02, and the encoding expected from it is the number without its top bit, 0x0A02.
    // Malformed and empty texts must give the invalid encoding and not some default.
    const Case cases[] = {
        {"iana utf-8", kCFStringEncodingUTF8},   {"iana ISO-8859-7", 0x0207},  {"cf 1536", 1536},
        {"0", kCFStringEncodingInvalidId},       {"4", kCFStringEncodingUTF8}, {"2147486210", 0x0A02},
        {"tarvel 7", kCFStringEncodingInvalidId}, {"iana nonsense", kCFStringEncodingInvalidId},
        {"", kCFStringEncodingInvalidId},
    };
    // The input is streamed into the failure message because every row fails at the same source
    // line.
    for (const Case& c : cases)
        EXPECT_EQ(NSString_TQExtensions::cfStringEncodingForDefaultValue(nsString(c.value)), c.encoding) << c.value;

    EXPECT_EQ(text(NSString_TQExtensions::defaultValueForCFStringEncoding(kCFStringEncodingInvalidId)), "0");
    EXPECT_EQ(text(NSString_TQExtensions::defaultValueForCFStringEncoding(kCFStringEncodingUTF8)), "iana utf-8");
    // This encoding takes the "cf" form, with the number in decimal: 0x0B01 is 2817. The
    // unassigned 0x7777 below falls back the same way, to 30583.
    EXPECT_EQ(text(NSString_TQExtensions::defaultValueForCFStringEncoding(kCFStringEncodingNextStepLatin)), "cf 2817");
    EXPECT_EQ(text(NSString_TQExtensions::defaultValueForCFStringEncoding(0x7777)), "cf 30583");
    // What is written reads back.
    for (CFStringEncoding encoding : {kCFStringEncodingUTF8, kCFStringEncodingKOI8_R, kCFStringEncodingNextStepLatin})
        EXPECT_EQ(NSString_TQExtensions::cfStringEncodingForDefaultValue(
                      NSString_TQExtensions::defaultValueForCFStringEncoding(encoding)),
                  encoding);
}

TEST(NSStringTQExtensions, AmountsForPeople) {
    // The unit is chosen by the rounded figure. 999949 is 999.949 kB and prints as 999.9, but
    // 999950 would round to "1000.0 kB" and so moves on to "1.0 MB". Nothing follows PB, so the
    // largest row keeps growing in that unit to 2000.0.
    const std::pair<uint64_t, const char*> bytes[] = {
        {0, "0 bytes"},           {999, "999 bytes"},      {1000, "1.0 kB"},           {999949, "999.9 kB"},
        {999950, "1.0 MB"},       {1500000000, "1.5 GB"},  {2000000000000000000ull, "2000.0 PB"},
    };
    for (const auto& [count, expected] : bytes)
        EXPECT_EQ(text(NSString_TQExtensions::abbreviatedStringForBytes(count)), expected) << count;

    // The limits are lower than those for bytes: 990 is the last value in Hz and 999900 the last
    // in KHz. 999901 already becomes "1.0 MHz", although in KHz it would still print as 999.9.
    const std::pair<uint64_t, const char*> hertz[] = {
        {990, "990 Hz"},         {991, "1.0 KHz"},       {999900, "999.9 KHz"}, {999901, "1.0 MHz"},
        {2400000000, "2.4 GHz"}, {1000000000000, "1.0 THz"},
    };
    for (const auto& [count, expected] : hertz)
        EXPECT_EQ(text(NSString_TQExtensions::abbreviatedStringForHertz(count)), expected) << count;

    // 2 lies below the limit of 2.5 seconds and gives null, while 3 is rounded up to 5 seconds.
    // Hours carry one decimal: 3960 / 3600 is 1.1.
    const std::pair<double, const char*> durations[] = {
        {2, "(null)"},          {3, "about 5 seconds"},  {62, "about a minute"},   {100, "about 1 minutes"},
        {600, "about 10 minutes"}, {3600, "about an hour"}, {3960, "about 1.1 hours"}, {7200, "about 2.0 hours"},
    };
    for (const auto& [seconds, expected] : durations)
        EXPECT_EQ(text(NSString_TQExtensions::approximateStringForTimeInterval(seconds)), expected) << seconds;
}

// Four threads ask for growing lengths at once, from 3 up to 5049, so short requests overlap with
// ones that need a much longer shared run.
TEST(NSStringTQExtensions, SharedSpacesFromManyThreads) {
    std::vector<std::thread> threads;
    // Atomic because all the threads add to it. They count correct results here, and the only
    // expectation on the count runs after the joins.
    std::atomic<int> right{0};
    for (NSUInteger length : {3u, 40u, 700u, 5000u})
        threads.emplace_back([&, length] {
            for (int i = 0; i < 50; ++i) {
                // The length changes with each pass, so a thread does not keep asking for the same
                // string.
                Ref<NSString> spaces = NSString_TQExtensions::spacesOfLength(length + NSUInteger(i));
                // The comparison and the search join into one bool before the addition, so a pass
                // adds 1 only when both the length and the contents are right.
                right += spaces->length() == length + NSUInteger(i) &&
                         spaces->characters().find_first_not_of(u' ') == std::u16string_view::npos;
            }
        });
    // Joining must come before the count is read and before the vector is destroyed, because
    // destroying a thread that is still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads with 50 passes each make 200.
    EXPECT_EQ(right, 200);
    EXPECT_EQ(NSString_TQExtensions::spacesOfLength(0)->length(), 0u);
    EXPECT_EQ(text(NSString_TQExtensions::stringWithStrings({NS("a"), NS("b"), nullptr, NS("c")})), "ab");
}

TEST(NSStringTQExtensions, SmallQuestionsAndChanges) {
    // "50%x" counts as a percentage because nothing after the percent sign is looked at; "5 %"
    // below fails on the space before it.
    for (const char* yes : {"50%", "2.5%", "%", "50%x"})
        EXPECT_TRUE(isPercentage(nsString(yes))) << yes;
    for (const char* no : {"50", "a%", "5 %", ""})
        EXPECT_FALSE(isPercentage(nsString(no))) << no;

    EXPECT_EQ(firstCharacter(NS("ab")), u'a');
    EXPECT_EQ(lastCharacter(NS("ab")), u'b');
    EXPECT_EQ(firstCharacter(NS("")), 0);
    EXPECT_EQ(text(lowercaseFirst(NS("ABC"))), "aBC");
    EXPECT_EQ(text(uppercaseFirst(NS("\u00E9t\u00E9"))), "\u00C9t\u00E9");
    EXPECT_EQ(text(uppercaseFirst(NS(""))), "");

    EXPECT_EQ(text(stringByPaddingToLength(NS("abc"), 5)), "abc  ");
    EXPECT_EQ(text(stringByPaddingToLength(NS("abc"), 2)), "ab");
    Ref<NSString> same = nsString("abc");
    EXPECT_EQ(stringByPaddingToLength(same, 3).get(), same.get());

    EXPECT_EQ(text(stringByRemovingWhitespace(NS(" a\tb\r\nc "))), "abc");
    // Both CR and LF go, but the space stays, unlike in the whitespace removal above.
    EXPECT_EQ(text(stringByRemovingReturns(NS("a\r\nb c"))), "ab c");
    EXPECT_EQ(text(stringByRemovingCharactersInTQCharacterSet(NS("a-b-c"), TQCharacterSet::characterSetWithString(NS("-")))),
              "abc");
    // The closing bracket and the braces stay without a backslash in the expected text.
    EXPECT_EQ(text(regularExpressionForLiteralString(NS("a.b*(c)[d]{e}|^$?+\\"))),
              "a\\.b\\*\\(c\\)\\[d]{e}\\|\\^\\$\\?\\+\\\\");
    EXPECT_EQ(text(substringStartingWithString(NS("key=value"), NS("="))), "=value");
    EXPECT_EQ(text(substringStartingAfterString(NS("key=value"), NS("="))), "value");
    EXPECT_FALSE(substringStartingAfterString(NS("key"), NS("=")));

    // The low bytes of the two characters, C3 and A9, are the UTF-8 form of one letter, so they
    // have to be decoded together; the ordinary "caf" before them is kept.
    auto bytes = make<NSString>(u"caf\uFAC3\uFAA9");
    EXPECT_EQ(text(stringByApplyingDeferredCFEncoding(bytes, kCFStringEncodingUTF8)), "caf\u00E9");
    EXPECT_EQ(text(stringByApplyingDeferredCFEncoding(NS("plain"), kCFStringEncodingUTF8)), "plain");
}

TEST(NSStringTQExtensions, UnderscoresCaseChanges) {
    // In a run of capitals the last one starts the next word when a lowercase letter follows:
    // "URLString" splits before the S, while "fooBAR" has no break inside BAR. A run of digits is
    // a word of its own, so "anHTMLPage2Go" gives five words.
    const std::pair<const char*, const char*> cases[] = {
        {"fooBar", "FOO_BAR"},       {"URLString", "URL_STRING"}, {"abc123def", "ABC_123_DEF"},
        {"ABC1", "ABC_1"},           {"fooBAR", "FOO_BAR"},       {"X", "X"},
        {"anHTMLPage2Go", "AN_HTML_PAGE_2_GO"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(text(stringByUppercasingAndUnderscoringCaseChanges(nsString(input))), expected) << input;
    EXPECT_FALSE(stringByUppercasingAndUnderscoringCaseChanges(NS("")));
    // The underscore is itself refused, so text that was already converted cannot be passed in
    // again. The index in the reason counts from 0.
    EXPECT_EQ(raisedReason([] { stringByUppercasingAndUnderscoringCaseChanges(NS("foo_bar")); }),
              "Character: _, at index: 3, not found in lowercase, uppercase, or decimal digit character sets");
}

TEST(NSStringTQExtensions, NormalizesTextAndPaths) {
    Ref<NSLocale> english = NSLocale::localeWithLocaleIdentifier(NS("en_US"));
    EXPECT_EQ(text(stringByNormalizingWithOptions_locale(NS("Cr\u00E8me Br\u00FBl\u00E9e!"),
                                                         TQStringNormalizationLowercase |
                                                             TQStringNormalizationStripDiacritics |
                                                             TQStringNormalizationRemovePunctuation,
                                                         english)),
              "creme brulee");
    // Turkish rules turn i into a dotted capital, which shows that the given locale is used and
    // not fixed rules.
    EXPECT_EQ(text(stringByNormalizingWithOptions_locale(NS("istanbul"), TQStringNormalizationUppercase,
                                                         NSLocale::localeWithLocaleIdentifier(NS("tr_TR")))),
              "\u0130STANBUL");
    Ref<NSString> unchanged = nsString("plain text");
    EXPECT_EQ(stringByNormalizingWithOptions_locale(unchanged, TQStringNormalizationLowercase, english).get(),
              unchanged.get());

    // In "a/b/../../../c" the first two ".." remove b and a, and the third is dropped. In
    // "/a/../.." the second ".." takes away the leading slash too, which leaves the empty text and
    // not "/".
    const std::pair<const char*, const char*> paths[] = {
        {"a/./b/../c", "a/c"}, {"../x", "x"}, {"/a/../..", ""}, {"a/b/../../../c", "c"}, {"/a/b/..", "/a"},
    };
    for (const auto& [path, expected] : paths)
        EXPECT_EQ(text(stringByNormalizingPath(nsString(path))), expected) << path;
}

TEST(NSStringTQExtensions, RegularExpressionRemovalAndReplacement) {
    Ref<TQRegularExpression> digits = TQRegularExpression::initWithString(NS("\\d+"));
    // The first match is "1", and both places where it occurs go at once; the next match is "22".
    EXPECT_EQ(text(stringByRemovingRegularExpression(NS("a1b22c1"), digits)), "abc");
    Ref<NSString> none = nsString("abc");
    EXPECT_EQ(stringByRemovingRegularExpression(none, digits).get(), none.get());

    EXPECT_EQ(text(stringByReplacingAllOccurrencesOfRegularExpressionString_withString(NS("a1b22c"), NS("\\d+"), NS("#"))),
              "a#b#c");
    // The dot is read as a pattern and matches all three characters, while "$0" is inserted as it
    // stands and not as a group reference.
    EXPECT_EQ(text(stringByReplacingAllOccurrencesOfRegularExpressionString_withString(NS("a.b"), NS("."), NS("$0"))),
              "$0$0$0");
    EXPECT_EQ(stringByReplacingAllOccurrencesOfRegularExpressionString_withString(none, NS("x"), NS("y")).get(),
              none.get());
    // An expression that matches the empty text stops after three such matches in a row.
    EXPECT_EQ(text(stringByReplacingAllOccurrencesOfRegularExpressionString_withString(NS("ab"), NS("x*"), NS("-"))),
              "--ab");

    // The number shows that objects other than strings are inserted through their description.
    auto objects = NSArray::arrayWithObjects({NS("one"), NSNumber::numberWithInt(2)});
    EXPECT_EQ(text(stringByReplacingOccurancesOfString_withObjectsFromArray(NS("? and ?"), NS("?"), objects)),
              "one and 2");
    // Three marks meet two objects. Only the first 88 characters, the length of the expected text,
    // are compared, so the rest of the reason is left open.
    EXPECT_EQ(raisedReason([&] { stringByReplacingOccurancesOfString_withObjectsFromArray(NS("???"), NS("?"), objects); })
                  .substr(0, 88),
              "The string being scanned has more occurrances of the target string than the source array");
}

TEST(NSStringTQExtensions, SplitsAndGroups) {
    // Counting from the end puts the short group first: 7 characters leave 1 over, then come 234
    // and 567. Counting from the beginning puts it last.
    EXPECT_EQ(text(stringBySeparatingSubstringsOfLength_withString_startingFromBeginning(NS("1234567"), 3, NS(","), false)),
              "1,234,567");
    EXPECT_EQ(text(stringBySeparatingSubstringsOfLength_withString_startingFromBeginning(NS("1234567"), 3, NS(" "), true)),
              "123 456 7");
    // A length that divides evenly must not give an empty first group with a separator before it.
    EXPECT_EQ(text(stringBySeparatingSubstringsOfLength_withString_startingFromBeginning(NS("123456"), 3, NS(","), false)),
              "123,456");
    Ref<NSString> shortText = nsString("123");
    EXPECT_EQ(stringBySeparatingSubstringsOfLength_withString_startingFromBeginning(shortText, 3, NS(","), true).get(),
              shortText.get());
    EXPECT_EQ(raisedReason([] {
                  stringBySeparatingSubstringsOfLength_withString_startingFromBeginning(NS("1"), 0, NS(","), true);
              }),
              "-[NSString stringBySeparatingSubstringsOfLength:withString:startingFromBeginning:], substringLength must "
              "be non-zero.");

    // A maximum of 2 allows one split, so the second comma stays in the last component.
    EXPECT_EQ(texts(componentsSeparatedByString_maximum(NS("a,b,c"), NS(","), 2)), (std::vector<std::string>{"a", "b,c"}));
    EXPECT_EQ(texts(componentsSeparatedByString_maximum(NS("a,"), NS(","), 3)), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(texts(componentsSeparatedByString_maximum(NS("a,b"), NS(","), 1)), (std::vector<std::string>{"a,b"}));
    EXPECT_EQ(texts(componentsSeparatedByString_maximum(NS(""), NS(","), 4)), (std::vector<std::string>{""}));

    Ref<NSCharacterSet> commas = NSCharacterSet::characterSetWithCharactersInString(NS(","));
    // Runs at either end give an empty component, but the double comma inside gives none between a
    // and b.
    EXPECT_EQ(texts(componentsSeparatedByCharactersFromSet(NS(",a,,b,"), commas)),
              (std::vector<std::string>{"", "a", "b", ""}));
    EXPECT_EQ(texts(componentsSeparatedByCharactersFromSet(NS("ab"), commas)), (std::vector<std::string>{"ab"}));
}

TEST(NSStringTQExtensions, IndentsAndWraps) {
    struct Case {
        const char* input;
        NSInteger indent, width, firstLineIndent;
        const char* expected;
    };
    // The width includes the indent. In the third row the first line has 8 - 4 = 4 characters of
    // room and holds only "one"; later lines have 8 - 2 = 6, too few for "two three". Empty lines
    // are indented too, CR LF ends one line, a final newline adds no empty line, and negative
    // indents count as 0.
    const Case cases[] = {
        {"one two three", 0, 8, 0, "one two\nthree\n"},
        {"one two three", 2, 8, 0, "one two\n  three\n"},
        {"one two three", 2, 8, 4, "    one\n  two\n  three\n"},
        {"abcdefghij", 0, 4, 0, "abcd\nefgh\nij\n"},
        {"a\n\nb\r\nc", 1, 80, 1, " a\n \n b\n c\n"},
        {"tail\n", 0, 10, 0, "tail\n"},
        {"", 2, 10, 2, ""},
        // An indent as wide as the lines leaves one character of room.
        {"abc", 3, 3, 3, "  a\n  b\n  c\n"},
        {"ab", -4, 5, -1, "ab\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(stringByIndenting_andWordWrapping_withFirstLineIndent(nsString(c.input), c.indent, c.width,
                                                                             c.firstLineIndent)),
                  c.expected)
            << c.input;
    EXPECT_FALSE(stringByWordWrapping(NS("a"), 0));
    EXPECT_EQ(text(stringByIndenting(NS("a b\nc"), 2)), "  a b\n  c\n");
    EXPECT_EQ(text(stringByWordWrapping(NS("aa bb"), 3)), "aa\nbb\n");
    EXPECT_EQ(text(stringByIndenting_andWordWrapping(NS("aa bb"), 1, 4)), " aa\n bb\n");
}

TEST(NSStringTQExtensions, FindsWithWrapAndWordRanges) {
    // The words start at 0, 4, 8 and 12; the expected ranges below follow from that.
    Ref<NSString> line = nsString("cat dog cat dog");
    EXPECT_EQ(findString_selectedRange_options_wrap(line, NS("cat"), NSMakeRange(0, 3), 0, false), NSMakeRange(8, 3));
    EXPECT_EQ(findString_selectedRange_options_wrap(line, NS("cat"), NSMakeRange(8, 3), 0, false),
              NSMakeRange(NSNotFound, 0));
    // Nothing follows the selection, so the search goes on in the text before it and finds the
    // first "cat".
    EXPECT_EQ(findString_selectedRange_options_wrap(line, NS("cat"), NSMakeRange(8, 3), 0, true), NSMakeRange(0, 3));
    EXPECT_EQ(findString_selectedRange_options_wrap(line, NS("dog"), NSMakeRange(8, 3), NSBackwardsSearch, false),
              NSMakeRange(4, 3));
    // Backwards, wrapping continues from the end of the text, so the last "dog" is found and not
    // the one at 4.
    EXPECT_EQ(findString_selectedRange_options_wrap(line, NS("dog"), NSMakeRange(0, 3), NSBackwardsSearch, true),
              NSMakeRange(12, 3));
    EXPECT_EQ(findString_selectedRange_options_wrap(line, NS("DOG"), NSMakeRange(0, 0), NSCaseInsensitiveSearch, false),
              NSMakeRange(4, 3));

    // "one" covers 0 to 2, the spaces 3 and 4, and "two,three" 5 to 13.
    Ref<NSString> words = nsString("one  two,three");
    EXPECT_EQ(rangeOfWordContainingCharacter(words, 1), NSMakeRange(0, 3));
    EXPECT_EQ(rangeOfWordContainingCharacter(words, 3), NSMakeRange(3, 2));
    // Only white space ends a word here, so the comma stays inside and the range is 9 long.
    EXPECT_EQ(rangeOfWordContainingCharacter(words, 6), NSMakeRange(5, 9));
    EXPECT_EQ(rangeOfCharactersAtIndex_delimitedBy(words, 10, NSCharacterSet::characterSetWithCharactersInString(NS(","))),
              NSMakeRange(9, 5));
    // The range covers indexes 1 to 5. Index 5 is the first letter of "two,three", so the result
    // reaches to the end of that word.
    EXPECT_EQ(rangeOfWordsIntersectingRange(words, NSMakeRange(1, 5)), NSMakeRange(0, 14));
    // An empty range selects no word, even though index 1 lies inside "one".
    EXPECT_EQ(rangeOfWordsIntersectingRange(words, NSMakeRange(1, 0)), NSMakeRange(0, 0));
}
