#include "platform/Foundation/NSPathUtilities.h"

#include <gtest/gtest.h>

#include "platform/Foundation/Foundation.h"

TEST(NSPathUtilities, SplitsAndJoinsComponents) {
    struct Case {
        const char* path;
        const char* components;
        const char* joined;
        const char* parent;
    };
    for (const Case& c : std::vector<Case>{{"/tmp/a", "/|tmp|a", "/tmp/a", "/tmp"},
                                           {"tmp//a/", "tmp|a", "tmp/a", "tmp"},
                                           {"/", "/", "/", "/"},
                                           {"/a", "/|a", "/a", "/"},
                                           {"a", "a", "a", ""},
                                           {"", "", "", ""}}) {
        Ref<NSArray> components = pathComponents(NSString::stringWithUTF8String(c.path));
        EXPECT_EQ(components->componentsJoinedByString(NS("|"))->UTF8String(), std::string(c.components)) << c.path;
        EXPECT_EQ(NSString_pathWithComponents(components)->UTF8String(), std::string(c.joined)) << c.path;
        EXPECT_EQ(stringByDeletingLastPathComponent(NSString::stringWithUTF8String(c.path))->UTF8String(),
                  std::string(c.parent))
            << c.path;
    }
    EXPECT_EQ(stringByAppendingPathComponent(NS("/tmp/"), NS("/x"))->UTF8String(), std::string("/tmp/x"));
    EXPECT_EQ(stringByAppendingPathComponent(NS(""), NS("x"))->UTF8String(), std::string("x"));
    EXPECT_TRUE(isAbsolutePath(NS("/x")));
    EXPECT_FALSE(isAbsolutePath(NS("x")));
}
