/*
 * Feeds short literal texts to the parser and checks the object tree that comes back, or that an
 * NSException leaves the call. Results are cast to the class they should have before their
 * contents are compared.
 */
#include "platform/Foundation/OpenStepPropertyList.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

namespace {

id parse(const char* text) { return propertyListFromOpenStepText(NSString::stringWithUTF8String(text)); }

}  // namespace

TEST(OpenStepPropertyList, ReadsEveryKindOfValue) {
    id value = parse("{ name = \"Two words\\n\"; list = (a, \"b\", <0a0B 0c>, ()); /* note */ nested = { k = v; }; // end\n}");
    auto* dictionary = cast<NSDictionary>(value);
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(cast<NSString>(dictionary->objectForKey(NS("name")))->UTF8String(), "Two words\n");
    auto* list = cast<NSArray>(dictionary->objectForKey(NS("list")));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 4u);
    EXPECT_EQ(cast<NSString>(list->objectAtIndex(0))->UTF8String(), "a");
    EXPECT_EQ(cast<NSData>(list->objectAtIndex(2))->byteVector(), (std::vector<uint8_t>{0x0a, 0x0b, 0x0c}));
    EXPECT_EQ(cast<NSArray>(list->objectAtIndex(3))->count(), 0u);
    EXPECT_TRUE(cast<NSDictionary>(dictionary->objectForKey(NS("nested"))));

    // The text holds \U00e9, four hex digits for é, then \101, octal for 65, which is A. The
    // expected literal is split because \xA9A would read as one hex escape.
    EXPECT_EQ(cast<NSString>(parse("\"\\U00e9\\101\""))->UTF8String(), "\xC3\xA9" "A");
    EXPECT_EQ(cast<NSArray>(parse("(1, 2,)"))->count(), 2u);
    Ref<NSDictionary> body = cast<NSDictionary>(parse("a = 1; b = 2;"));  // a dictionary without its braces
    ASSERT_TRUE(body);
    EXPECT_EQ(body->count(), 2u);
}

TEST(OpenStepPropertyList, ReadsTheXMLFormToo) {
    Ref<NSDictionary> dictionary = cast<NSDictionary>(parse(
        "  <?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><integer>3</integer></dict></plist>"));
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(cast<NSNumber>(dictionary->objectForKey(NS("a")))->intValue(), 3);
    EXPECT_THROW(parse("<plist><dict><key>a</key></plist>"), NSException);
}

TEST(OpenStepPropertyList, RaisesForMalformedText) {
    // "{ a = 1 }" lacks the semicolon after its value, and "<abc>" has an odd number of hex
    // digits.
    for (const char* bad : {"{ a = 1 }", "(a b)", "\"open", "<0g>", "<abc>", "{ a = 1;", "a = 1; b", "/* open"})
        EXPECT_THROW(parse(bad), NSException) << bad;
    // So many open arrays must also end in an exception: a reader that recursed for each without a
    // bound could run out of stack first.
    std::string deep(100000, '(');
    EXPECT_THROW(parse(deep.c_str()), NSException);
}
