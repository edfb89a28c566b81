/*
 * Exercises the scanner on two strings, each read continuing from where the one before left off,
 * so the order of the statements matters and a changed read shifts what later ones see. The first
 * test covers matching, case and failed reads; the second covers integer limits and a replaced
 * skip set.
 */
#include "platform/Foundation/NSScanner.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSCharacterSet.h"
#include "platform/Foundation/NSException.h"

namespace {

std::string text(NSString* string) { return string ? string->UTF8String() : "(null)"; }

}  // namespace

TEST(NSScanner, ReadsTextsSetsAndIntegersAfterSkippingWhiteSpace) {
    Ref<NSScanner> scanner = NSScanner::scannerWithString(NS("  Next 12 MONTHS, -7 x"));
    Ref<NSString> read;
    EXPECT_FALSE(scanner->scanString_intoString(NS("Nest"), &read));
    EXPECT_EQ(scanner->scanLocation(), 0u) << "a failed read leaves the location";
    EXPECT_TRUE(scanner->scanString_intoString(NS("next"), &read));
    EXPECT_EQ(text(read), "Next") << "the text as it stands in the string";
    int32_t number = 0;
    EXPECT_TRUE(scanner->scanInt(&number));
    EXPECT_EQ(number, 12);
    EXPECT_TRUE(scanner->scanCharactersFromSet_intoString(NSCharacterSet::letterCharacterSet(), &read));
    EXPECT_EQ(text(read), "MONTHS");
    EXPECT_FALSE(scanner->scanInt(&number));
    // The run stops at the first digit and so takes the minus sign with it, which is why the next
    // integer is 7 and not -7.
    EXPECT_TRUE(scanner->scanUpToCharactersFromSet_intoString(NSCharacterSet::decimalDigitCharacterSet(), &read));
    EXPECT_EQ(text(read), ", -");
    EXPECT_TRUE(scanner->scanInt(&number));
    EXPECT_EQ(number, 7);
    EXPECT_FALSE(scanner->isAtEnd());
    scanner->setCaseSensitive(true);
    EXPECT_FALSE(scanner->scanString_intoString(NS("X"), nullptr));
    EXPECT_TRUE(scanner->scanString_intoString(NS("x"), nullptr));
    EXPECT_TRUE(scanner->isAtEnd());
    // The string has 22 units, so 99 is out of range.
    EXPECT_THROW(scanner->setScanLocation(99), NSException);
}

TEST(NSScanner, ClampsIntegersAndSkipsOnlyWhatItIsTold) {
    Ref<NSScanner> scanner = NSScanner::scannerWithString(NS("99999999999 -99999999999 +5 \t-"));
    int32_t number = 0;
    EXPECT_TRUE(scanner->scanInt(&number));
    EXPECT_EQ(number, INT32_MAX);
    EXPECT_TRUE(scanner->scanInt(&number));
    EXPECT_EQ(number, INT32_MIN);
    EXPECT_TRUE(scanner->scanInt(&number));
    EXPECT_EQ(number, 5);
    scanner->setCharactersToBeSkipped(nullptr);
    EXPECT_FALSE(scanner->isAtEnd());
    EXPECT_FALSE(scanner->scanInt(&number)) << "a sign alone is no number";
    // With nothing skipped the read begins at the space after 5, so the minus matches only as part
    // of a text that includes the space and tab.
    EXPECT_FALSE(scanner->scanString_intoString(NS("-"), nullptr));
    EXPECT_TRUE(scanner->scanString_intoString(NS(" \t-"), nullptr));
    EXPECT_TRUE(scanner->isAtEnd());
}
