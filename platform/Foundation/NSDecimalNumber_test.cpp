#include "platform/Foundation/NSDecimalNumber.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSString.h"

TEST(NSDecimalNumber, ReadsDecimalTextExactly) {
    struct Case {
        const char* text;
        const char* written;
        double value;
    };
    const Case cases[] = {
        {"12.50", "12.50", 12.5},
        {"  -0.001", "-0.001", -0.001},
        {"1.5e3", "1500", 1500},
        {"25e-4", "0.0025", 0.0025},
        {"007", "7", 7},
        {"0.000", "0", 0},
        {"-0", "0", 0},
        {"3.x", "3", 3},
        {"12345678901234567890123456789012345678901", "12345678901234567890123456789012345678000", 1.2345678901234568e40},
    };
    for (const Case& c : cases) {
        Ref<NSDecimalNumber> number = NSDecimalNumber::decimalNumberWithString(NSString::stringWithUTF8String(c.text));
        EXPECT_EQ(number->description()->UTF8String(), c.written) << c.text;
        EXPECT_DOUBLE_EQ(number->doubleValue(), c.value) << c.text;
    }
    for (const char* nothing : {"", "abc", "-", ".", "e5"})
        EXPECT_TRUE(NSDecimalNumber::decimalNumberWithString(NSString::stringWithUTF8String(nothing))
                        ->decimalValue()
                        .isNotANumber)
            << nothing;
}
