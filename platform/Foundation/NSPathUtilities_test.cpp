/*
 * Checks the path functions with tables of inputs and expected texts, and then with real folders
 * and a symbolic link on disk. Each table row goes through several functions at once, and the path
 * is printed with a failed expectation to show which row it was. The last test changes HOME for
 * the whole process and puts it back before it touches the disk.
 */
#include "platform/Foundation/NSPathUtilities.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

TEST(NSPathUtilities, SplitsAndJoinsComponents) {
    struct Case {
        const char* path;
        const char* components;
        const char* joined;
        const char* parent;
    };
    // The components are written joined by "|", so "/|tmp|a" stands for the three components "/",
    // "tmp" and "a". The joined column differs from the input where doubled or trailing slashes
    // were dropped.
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
    // An empty first part must not leave a slash in front, which would make the path absolute.
    EXPECT_EQ(stringByAppendingPathComponent(NS(""), NS("x"))->UTF8String(), std::string("x"));
    EXPECT_TRUE(isAbsolutePath(NS("/x")));
    EXPECT_FALSE(isAbsolutePath(NS("x")));
}

TEST(NSPathUtilities, TakesNamesAndExtensionsApart) {
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* withoutExtension;
    };
    // The rows cover a name with two dots, where only the last counts, a trailing slash, a leading
    // dot, a dot in a folder's name, a dot at the end, the root and the empty path.
    for (const Case& c : std::vector<Case>{{"/tmp/a.tar.gz", "a.tar.gz", "gz", "/tmp/a.tar"},
                                           {"dir.bundle/", "dir.bundle", "bundle", "dir"},
                                           {"/tmp/.profile", ".profile", "", "/tmp/.profile"},
                                           {"a.b/c", "c", "", "a.b/c"},
                                           {"name.", "name.", "", "name."},
                                           {"/", "/", "", "/"},
                                           {"", "", "", ""}}) {
        Ref<NSString> path = NSString::stringWithUTF8String(c.path);
        EXPECT_EQ(lastPathComponent(path)->UTF8String(), std::string(c.last)) << c.path;
        EXPECT_EQ(pathExtension(path)->UTF8String(), std::string(c.extension)) << c.path;
        EXPECT_EQ(stringByDeletingPathExtension(path)->UTF8String(), std::string(c.withoutExtension)) << c.path;
    }
}

TEST(NSPathUtilities, StandardizesExpandsAndResolvesPaths) {
    vorn_test::TemporaryFolder folder;
    // An unset HOME is remembered as an empty string and put back as one, which the home folder
    // lookup treats like an unset one.
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    struct Case {
        const char* path;
        const char* standardized;
    };
    // The last two rows go to the user database: an unknown name leaves the path alone, and the
    // row for root expects a system where that user's home is /root.
    for (const Case& c : std::vector<Case>{{"~", "/home/someone"},
                                           {"~/a/./b//", "/home/someone/a/b"},
                                           {"/a/b/../../../c", "/c"},
                                           {"a/../b", "a/../b"},
                                           {"~no-such-user-here/x", "~no-such-user-here/x"},
                                           {"~root/x", "/root/x"}}) {
        EXPECT_EQ(stringByStandardizingPath(NSString::stringWithUTF8String(c.path))->UTF8String(),
                  std::string(c.standardized))
            << c.path;
    }
    setenv("HOME", home.c_str(), 1);

    std::filesystem::create_directory(folder.path("real"));
    std::filesystem::create_directory_symlink(folder.path("real"), folder.path("link"));
    // The temporary folder may itself lie behind a symbolic link, so the expected path is made
    // canonical too.
    std::string real = std::filesystem::canonical(folder.path("real")).string();
    EXPECT_EQ(stringByResolvingSymlinksInPath(NSString::stringWithUTF8String(folder.path("link/./")))->UTF8String(),
              real);
    // "link" and ".." cancel out as text before the disk is asked, which leaves "missing" directly
    // in the folder.
    EXPECT_EQ(stringByResolvingSymlinksInPath(NSString::stringWithUTF8String(folder.path("link/../missing")))
                  ->UTF8String(),
              folder.path("missing"))
        << "a missing item is only standardized";
}
