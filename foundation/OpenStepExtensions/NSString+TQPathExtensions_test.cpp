/*
 * Checks the path functions through tables of plain texts. Each pair of paths is tried for both
 * its relative path and its common root, because the two treat their first argument differently.
 * The counter test covers names with and without a number to split off.
 */
#include "foundation/OpenStepExtensions/NSString+TQPathExtensions.h"

#include <gtest/gtest.h>

namespace {

Ref<NSString> pathString(const char* utf8) { return NSString::stringWithUTF8String(utf8); }

std::string pathsText(NSString* string) { return string ? string->UTF8String() : std::string("(null)"); }

}  // namespace

TEST(NSStringTQPathExtensions, PrettyPaths) {
    EXPECT_EQ(pathsText(prettyPathString(pathString("/Users/a/docs/notes.txt"))), "notes.txt \u2014 /Users/a/docs");
    EXPECT_EQ(pathsText(prettyPathString(pathString("/notes.txt"))), "notes.txt \u2014 /");
    Ref<NSString> bare = pathString("notes.txt");
    // Expects the same object back, not an equal copy.
    EXPECT_EQ(prettyPathString(bare).get(), bare.get());
    EXPECT_EQ(NSString_TQPathExtensions::pathSeparator(), u'/');
}

TEST(NSStringTQPathExtensions, CommonRootsAndRelativePaths) {
    struct Case {
        const char* from;
        const char* to;
        const char* relative;
        const char* commonRoot;
    };
    // In the "/a/./b" row the relative path is "c", since both sides are standardized, while the
    // root stops at "/a", since the first path keeps its ".". In the last row ".." leaves the
    // shared "x", so there is no relative path, yet the root is still found.
    const Case cases[] = {
        {"/a/b/c", "/a/d/e", "../../d/e", "/a"},
        {"/a/b", "/a/b/c/d", "c/d", "/a/b"},
        {"/a/b/", "/a/b/c", "c", "/a/b"},
        {"/a/./b", "/a/x/../b/c", "c", "/a"},
        {"/a", "/a", "", "/a"},
        {"x/y", "/a/b", "/a/b", "(null)"},
        {"x/../y", "x/z", "(null)", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pathsText(relativePathToFilename(pathString(c.from), pathString(c.to))), c.relative) << c.from << " " << c.to;
        EXPECT_EQ(pathsText(NSString_TQPathExtensions::commonRootPathOfFilename_andFilename(pathString(c.from), pathString(c.to))),
                  c.commonRoot)
            << c.from << " " << c.to;
    }
}

TEST(NSStringTQPathExtensions, SplitsTrailingCounters) {
    struct Case {
        const char* input;
        const char* name;
        NSInteger counter;
    };
    const Case cases[] = {
        {"Report 12", "Report", 12}, {"Copy 2", "Copy", 2},     {"Copy 002", "Copy", 2}, {"Report12", "Report12", 0},
        {"Report ", "Report ", 0},   {"12", "12", 0},            {"a b 3", "a b", 3},     {"", "", 0},
    };
    for (const Case& c : cases) {
        Ref<NSString> name;
        // Starts at a value that no row expects, so a counter left unwritten shows up as a
        // failure.
        NSInteger counter = -1;
        splitName_andCounter(pathString(c.input), &name, &counter);
        EXPECT_EQ(pathsText(name), c.name) << c.input;
        EXPECT_EQ(counter, c.counter) << c.input;
    }
}
