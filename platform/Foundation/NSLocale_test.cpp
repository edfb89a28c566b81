/*
 * Checks the decimal separator of several locales, one of them outside ASCII, and that an
 * unsupported key gives null.
 */
#include "platform/Foundation/NSLocale.h"

#include <gtest/gtest.h>

TEST(NSLocale, DecimalSeparatorOfEachLocale) {
    struct Case {
        const char* identifier;
        const char* separator;
    };
    for (Case c : {Case{"en_US", "."}, Case{"de_DE", ","}, Case{"ja_JP", "."}, Case{"ar_EG", "\xd9\xab"}}) {
        Ref<NSLocale> locale = NSLocale::localeWithLocaleIdentifier(NSString::stringWithUTF8String(c.identifier));
        Ref<NSString> separator = cast<NSString>(locale->objectForKey(NSLocaleDecimalSeparator));
        // Stops here on a null separator, since the next line dereferences it.
        ASSERT_TRUE(separator) << c.identifier;
        EXPECT_EQ(separator->UTF8String(), c.separator) << c.identifier;
    }
    EXPECT_FALSE(NSLocale::currentLocale()->objectForKey(NS("NSLocaleCalendar")));
}
