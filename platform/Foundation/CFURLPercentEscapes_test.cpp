#include "platform/Foundation/CFURLPercentEscapes.h"

#include <gtest/gtest.h>

#include <string>

TEST(CFURLCreateStringByReplacingPercentEscapes, LeavesTheChosenCharactersEscaped) {
    struct Case {
        const char* text;
        const char* leave;
        std::string expected;
    };
    const Case cases[] = {
        {"a%2Fb%20c", "", "a/b c"},           {"a%2Fb%20c", "/", "a%2Fb c"},
        {"%C3%A9%2F", "\xC3\xA9", "%C3%A9/"}, {"%F0%9F%98%80!", "", "\xF0\x9F\x98\x80!"},
        {"%00x", "", std::string("\0x", 2)},
    };
    for (const Case& c : cases) {
        Ref<NSString> result = CFURLCreateStringByReplacingPercentEscapes(NSString::stringWithUTF8String(c.text),
                                                                          NSString::stringWithUTF8String(c.leave));
        ASSERT_TRUE(result) << c.text;
        EXPECT_EQ(result->UTF8String(), c.expected) << c.text;
    }
    for (const char* malformed : {"%", "%g0", "a%2", "%C3", "%C3%28", "%80"})
        EXPECT_FALSE(CFURLCreateStringByReplacingPercentEscapes(NSString::stringWithUTF8String(malformed), NS("")))
            << malformed;
    Ref<NSString> untouched = NS("%41");
    EXPECT_EQ(CFURLCreateStringByReplacingPercentEscapes(untouched, nullptr).get(), untouched);
}
