/*
 * Runs queries through the parser and compares the resulting dictionary, flattened to one line of
 * text, with the expected line. A second test asks the dictionary itself for the first and last
 * value of a repeated key.
 */
#include "foundation/OpenStepExtensions/NSString+TQMultiValueDictionary.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSNull.h"

namespace {

// "key=value,value&key=value" in key order, NSNull written as "<null>".
std::string parametersOf(const char* query) {
    Ref<TQMultiValueDictionary> parameters = parametersFromQueryString(NSString::stringWithUTF8String(query));
    std::string contents;
    Ref<NSArray> keys = parameters->allKeys();
    for (const id& key : *keys) {
        contents += (contents.empty() ? "" : "&") + key->description()->UTF8String() + "=";
        bool first = true;
        for (const id& value : *parameters->arrayForKey(key)) {
            // NSNull gets a visible mark, so a parameter without a value can be told from one that
            // holds text.
            contents += (first ? "" : ",") +
                        (value == NSNull::null() ? std::string("<null>") : value->description()->UTF8String());
            first = false;
        }
    }
    return contents;
}

}  // namespace

TEST(NSString_TQMultiValueDictionary, SplitsAQueryIntoDecodedParameters) {
    struct Case {
        const char* query;
        const char* parameters;
    };
    // The escape rows show that one bad escape leaves the whole token as written, and "%FF" shows
    // that bytes which aren't valid UTF-8 are treated the same way. The "&=&=&" row has three
    // pairs without a key and yields nothing.
    const Case cases[] = {
        {"name=Call%20Bob&note=today", "name=Call Bob&note=today"},
        {"a", "a=<null>"},
        {"a=", "a=<null>"},
        {"a=b=c", "a=b=c"},
        {"a=1&b=2&a=3", "a=1,3&b=2"},
        {"A=1&a=2", "A=1&a=2"},
        {"%41=%62", "A=b"},
        {"q=%E2%82%AC", "q=\xE2\x82\xAC"},
        {"q=%zz", "q=%zz"},
        {"q=100%", "q=100%"},
        {"q=%4", "q=%4"},
        {"q=%FF", "q=%FF"},
        {"q=%41%zz", "q=%41%zz"},
        {"q=x+y", "q=x+y"},
        {"?a=1", "?a=1"},
        {"", ""},
        // Pairs without a key are skipped rather than stopping the program.
        {"=x", ""},
        {"a&&b", "a=<null>&b=<null>"},
        {"&=&=&", ""},
        {"=&k=v", "k=v"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parametersOf(c.query), c.parameters) << c.query;
}

TEST(NSString_TQMultiValueDictionary, RepeatedKeysKeepTheirValuesInQueryOrder) {
    Ref<TQMultiValueDictionary> parameters = parametersFromQueryString(NS("tag=a&x=1&tag=b&tag=c"));
    EXPECT_TRUE(parameters->firstObjectForKey(NS("tag"))->isEqual(NS("a")));
    EXPECT_TRUE(parameters->lastObjectForKey(NS("tag"))->isEqual(NS("c")));
    // The key differs only in case, so the lookup finds nothing and gives null.
    EXPECT_FALSE(parameters->firstObjectForKey(NS("TAG")));
}
