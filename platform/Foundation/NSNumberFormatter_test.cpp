/*
 * Checks the formatter against real ICU locales: the text it writes, the numbers it reads from the
 * start of a text, and whether its settings survive archiving and copying. The helpers turn
 * results into plain strings, so one comparison covers both the number and the length it took, as
 * in "1.5/3". The expected texts follow ICU's conventions for en_US and de_DE.
 */
#include "platform/Foundation/NSNumberFormatter.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSArchiver.h"
#include "platform/Foundation/NSDecimalNumber.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSLocale.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUnarchiver.h"

namespace {

// Null gets a text of its own, so a missing result shows up as a failed comparison and not as a
// crash.
std::string formattedText(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

Ref<NSNumberFormatter> decimalFormatter(const char* locale) {
    Ref<NSNumberFormatter> formatter = make<NSNumberFormatter>();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier(NSString::stringWithUTF8String(locale)));
    formatter->setNumberStyle(NSNumberFormatterDecimalStyle);
    return formatter;
}

// The number read at the start of the text and the length it took, or "none".
std::string prefix(NSNumberFormatter* formatter, const char* utf8) {
    Ref<NSString> string = NSString::stringWithUTF8String(utf8);
    // Offers the whole text; the call narrows the range, and its length afterwards is what the
    // returned string reports.
    NSRange range = NSMakeRange(0, string->length());
    id number;
    Ref<NSError> error;
    if (!formatter->getObjectValue_forString_range_error(&number, string, &range, &error))
        return "none";
    return formattedText(number) + "/" + std::to_string(range.length);
}

}  // namespace

TEST(NSNumberFormatter, WritesInTheLocalesConventions) {
    Ref<NSNumberFormatter> english = decimalFormatter("en_US");
    EXPECT_EQ(formattedText(english->stringFromNumber(NSNumber::numberWithDouble(1920.25))), "1,920.25");
    // The decimal style stops at three fraction digits, which also hides the widening error of
    // 0.1f in the next check.
    EXPECT_EQ(formattedText(english->stringFromNumber(NSNumber::numberWithDouble(1.0 / 3))), "0.333");
    EXPECT_EQ(formattedText(english->stringFromNumber(NSNumber::numberWithFloat(0.1f))), "0.1");
    // A signed integer takes the int64 path in stringFromNumber, not the double one.
    EXPECT_EQ(formattedText(english->stringFromNumber(NSNumber::numberWithLongLong(-12345678901LL))), "-12,345,678,901");
    EXPECT_EQ(formattedText(decimalFormatter("de_DE")->stringFromNumber(NSNumber::numberWithDouble(1920.25))), "1.920,25");
    EXPECT_FALSE(english->stringFromNumber(NSNumber::numberWithDouble(0.0 / 0.0)));
    english->setZeroSymbol(NS("none"));
    // -0.0 equals 0, so the symbol is written and no "-0" appears.
    EXPECT_EQ(formattedText(english->stringFromNumber(NSNumber::numberWithDouble(-0.0))), "none");
    // The decimal format has been built and used by now, so this also checks that a new style
    // replaces it; the old one would write "1,920.6".
    english->setNumberStyle(NSNumberFormatterNoStyle);
    EXPECT_EQ(formattedText(english->stringFromNumber(NSNumber::numberWithDouble(1920.6))), "1921");
}

TEST(NSNumberFormatter, ReadsTheLongestNumberAtTheStart) {
    Ref<NSNumberFormatter> english = decimalFormatter("en_US");
    english->setZeroSymbol(NS("zero"));
    struct Case {
        const char* text;
        const char* expected;
    };
    // The number after the slash counts the characters taken: "1,920 h" gives 5 with the comma,
    // and "2 1/2" gives 1 because reading ends at the space. "zero" is read through the zero
    // symbol, and "NaN" is refused for not being finite.
    const Case cases[] = {
        {"1.5h", "1.5/3"}, {"2 1/2", "2/1"}, {"1,920 h", "1920/5"}, {".25", "0.25/3"},
        {"zero", "0/4"},   {"h", "none"},    {"", "none"},          {"NaN", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prefix(english, c.text), c.expected) << c.text;
    EXPECT_EQ(formattedText(english->numberFromString(NS("42"))), "42");
    // The same kind of text passes as a prefix above but fails here, where the whole text has to
    // be a number.
    EXPECT_FALSE(english->numberFromString(NS("42h")));
    english->setGeneratesDecimalNumbers(true);
    Ref<NSNumber> decimal = english->numberFromString(NS("0.1"));
    EXPECT_TRUE(cast<NSDecimalNumber>(decimal));
    EXPECT_EQ(formattedText(decimal), "0.1");
}

TEST(NSNumberFormatter, ArchivesAndCopiesItsSettings) {
    Ref<NSNumberFormatter> formatter = decimalFormatter("de_DE");
    formatter->setFormatterBehavior(NSNumberFormatterBehavior10_4);
    formatter->setZeroSymbol(NS("0"));
    Ref<NSArchiver> archiver = make<NSArchiver>();
    formatter->encodeWithCoder(archiver);

    // Starts with no style, the default behaviour and no zero symbol, so the values compared below
    // must come from the archive.
    Ref<NSNumberFormatter> decoded = make<NSNumberFormatter>();
    Ref<NSUnarchiver> unarchiver = make<NSUnarchiver>(archiver->archiverData());
    ASSERT_TRUE(decoded->initWithCoder(unarchiver));
    // Being at the end shows that decoding consumed everything encoding wrote; a field written but
    // not read would be left over.
    EXPECT_TRUE(unarchiver->isAtEnd());
    EXPECT_EQ(formattedText(decoded->locale()->localeIdentifier()), "de_DE");
    EXPECT_EQ(decoded->numberStyle(), NSNumberFormatterDecimalStyle);
    EXPECT_EQ(decoded->formatterBehavior(), NSNumberFormatterBehavior10_4);
    EXPECT_EQ(formattedText(decoded->zeroSymbol()), "0");

    Ref<NSNumberFormatter> copy = cast<NSNumberFormatter>(formatter->copy());
    // "2,5" needs both settings in the copy: the comma comes from de_DE, and without the decimal
    // style no fraction would be written.
    EXPECT_EQ(formattedText(copy->stringFromNumber(NSNumber::numberWithDouble(2.5))), "2,5");
}
