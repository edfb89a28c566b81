/*
 * Checks parsing, ordering, the revision display, the debug dictionary and the release tests of
 * TQVersionNumber, mainly through tables of input and expected answer. Two helpers turn C text
 * into a version and a version back into a vector, so that a table row can hold plain values. The
 * release tests keep their first answer for the life of the process, so each of their cases runs
 * in a child process with its own VORNIX_SYSTEM_VERSION.
 */
#include "foundation/DataStructures/TQVersionNumber.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSNumber.h"

namespace {

Ref<TQVersionNumber> version(const char* text) {
    return TQVersionNumber::initWithVersionString(NSString::stringWithUTF8String(text));
}

std::vector<uint32_t> componentsOf(TQVersionNumber* version) {
    std::vector<uint32_t> components;
    // The count has to bound the loop: componentAtIndex answers 0 past the end, which looks the
    // same as a real zero component.
    for (NSUInteger i = 0; i < version->componentCount(); ++i)
        components.push_back(version->componentAtIndex(i));
    return components;
}

}  // namespace

TEST(TQVersionNumber, ParsesDottedDecimalComponents) {
    struct Case {
        const char* text;
        std::vector<uint32_t> components;
        const char* clean;
    };
    // Ten digits are read at most, so the eleventh of "12345678901" ends the parse. Ten digits can
    // still exceed 32 bits: 9999999999 less twice 4294967296 leaves 1410065407. 4294967295 is the
    // largest value that is kept whole.
    const Case cases[] = {
        {"1.2.3", {1, 2, 3}, "1.2.3"},
        {"v1.2.3", {1, 2, 3}, "1.2.3"},
        {"V1.2.3", {1, 2, 3}, "1.2.3"},
        {"1.", {1}, "1"},
        {"1..2", {1}, "1"},
        {"1.2b3", {1, 2}, "1.2"},
        {"1.x", {1}, "1"},
        {"01.2", {1, 2}, "1.2"},
        {"12345678901", {1234567890}, "1234567890"},
        {"9999999999", {1410065407}, "1410065407"},
        {"4294967295.0", {4294967295u, 0}, "4294967295.0"},
    };
    for (const Case& c : cases) {
        Ref<TQVersionNumber> parsed = version(c.text);
        // An assertion rather than an expectation, because the lines after it dereference the
        // result.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(componentsOf(parsed), c.components) << c.text;
        EXPECT_EQ(parsed->cleanVersionString()->UTF8String(), c.clean) << c.text;
        EXPECT_EQ(parsed->originalVersionString()->UTF8String(), c.text);
    }
    // One "v" at most is skipped and a digit must follow at once, so "vv1", a leading space and a
    // sign all give null.
    for (const char* text : {"", ".1", " 1", "v", "vv1", "-1", "x1"})
        EXPECT_FALSE(version(text)) << "'" << text << "'";
    EXPECT_FALSE(TQVersionNumber::initWithVersionString(nullptr));
    EXPECT_FALSE(TQVersionNumber::initWithVersionString(NSNumber::numberWithInt(1)));

    Ref<NSString> text = NSString::stringWithUTF8String("1.2.3");
    // Compares pointers, not contents: the version must hold the very string it was given.
    EXPECT_EQ(TQVersionNumber::initWithVersionString(text)->cleanVersionString(), text.get())
        << "a text already in normal form is kept, not copied";
    EXPECT_EQ(version("1.2")->componentAtIndex(2), 0u);
    EXPECT_EQ(version("1.2")->componentAtIndex(NSUIntegerMax), 0u);
}

TEST(TQVersionNumber, ComparesWithMissingComponentsAsZero) {
    struct Case {
        const char* a;
        const char* b;
        NSComparisonResult order;
    };
    // Components compare as numbers, so 1.10 is above 1.9, and the first difference decides, so 2
    // is above 1.99.99.
    const Case cases[] = {
        {"1.0", "1", NSOrderedSame},           {"1", "1.0.0", NSOrderedSame},
        {"1.10", "1.9", NSOrderedDescending},  {"1.9", "1.10", NSOrderedAscending},
        {"2", "1.99.99", NSOrderedDescending}, {"1.0.1", "1", NSOrderedDescending},
        {"v5.1", "5.1.0", NSOrderedSame},
    };
    for (const Case& c : cases) {
        Ref<TQVersionNumber> a = version(c.a), b = version(c.b);
        EXPECT_EQ(a->compareToVersionNumber(b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(a->compare(b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(a->compare(NSString::stringWithUTF8String(c.b)), c.order) << c.a << " vs the text " << c.b;
        EXPECT_EQ(a->isEqual(b), c.order == NSOrderedSame) << c.a << " vs " << c.b;
        // Equal versions must hash alike even when their texts differ, as "1.0" and "1" do.
        if (c.order == NSOrderedSame)
            EXPECT_EQ(a->hash(), b->hash()) << c.a << " vs " << c.b;
    }
    Ref<TQVersionNumber> one = version("1");
    EXPECT_EQ(one->compareToVersionNumber(nullptr), NSOrderedAscending);
    EXPECT_EQ(one->compare(nullptr), NSOrderedAscending);
    EXPECT_EQ(one->compare(NS("not a version")), NSOrderedAscending);
    EXPECT_EQ(one->compare(NSNumber::numberWithInt(0)), NSOrderedAscending);
    // Equality does not parse strings, although compare does.
    EXPECT_FALSE(one->isEqual(NS("1")));
    EXPECT_EQ(one->copy().get(), one.get());
}

TEST(TQVersionNumber, ShowsARevisionAfterAZeroComponent) {
    struct Case {
        const char* text;
        const char* pretty;
    };
    // 3.0.150 has a 0 before a last component above 100, so it becomes "3 r150". The others each
    // miss one condition: 100 is not above 100, 0.150 has only two components, and 3.1.150 has no
    // 0 before the last.
    const Case cases[] = {
        {"3.0.150", "3 r150"}, {"1.2.0.345", "1.2 r345"}, {"3.0.100", "3.0.100"},
        {"2.0", "2.0"},        {"0.150", "0.150"},        {"3.1.150", "3.1.150"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(version(c.text)->prettyVersionString()->UTF8String(), c.pretty) << c.text;
}

TEST(TQVersionNumber, DescribesItsTextsAndComponents) {
    Ref<NSMutableDictionary> debug = version("v2.01")->debugDictionary();
    EXPECT_TRUE(debug->objectForKey(NS("originalVersionString"))->isEqual(NS("v2.01")));
    EXPECT_TRUE(debug->objectForKey(NS("cleanVersionString"))->isEqual(NS("2.1")));
    auto* components = cast<NSArray>(debug->objectForKey(NS("components")));
    ASSERT_TRUE(components);
    EXPECT_TRUE(
        components->isEqual(NSArray::arrayWithObjects({NSNumber::numberWithInt(2), NSNumber::numberWithInt(1)})));
    EXPECT_TRUE(debug->objectForKey(NS("__self__")));
}

namespace {

// The release tests' answers as bits, 5.0 first, worked out in a child process so that each
// configured version is read fresh; a second configuration in the same child must change nothing.
int releaseBits(const char* configured) {
    if (configured)
        setenv("VORNIX_SYSTEM_VERSION", configured, 1);
    else
        unsetenv("VORNIX_SYSTEM_VERSION");
    // Shifts bind tighter than |, so each answer lands in its own bit and the result stays within
    // 0 to 31.
    auto bits = [] {
        return TQVersionNumber::isOperatingSystemiOS50OrLater() |
               TQVersionNumber::isOperatingSystemiOS51OrLater() << 1 |
               TQVersionNumber::isOperatingSystemiOS60OrLater() << 2 |
               TQVersionNumber::isOperatingSystemiOS61OrLater() << 3 |
               TQVersionNumber::isOperatingSystemiOS7OrLater() << 4;
    };
    int first = bits();
    setenv("VORNIX_SYSTEM_VERSION", "1.0", 1);
    // 64 lies outside the five answer bits, so a changed answer cannot match an expected exit
    // code.
    return bits() == first ? first : 64;
}

}  // namespace

TEST(TQVersionNumber, ReleaseTestsFollowTheConfiguredSystemVersionOnce) {
    struct Case {
        const char* configured;
        int bits;
    };
    // "5" sets the 5.0 bit because the missing component counts as 0. An unset or unparseable
    // setting must answer like 6.1, below 7.
    const Case cases[] = {
        {"4.3.5", 0b00000}, {"5", 0b00001}, {"5.1", 0b00011},   {"6.0.1", 0b00111},
        {"6.1", 0b01111},   {"7", 0b11111}, {nullptr, 0b01111}, {"not a version", 0b01111},
    };
    for (const Case& c : cases) {
        // The child hands its bits back as the exit status, and its environment changes do not
        // reach this process.
        EXPECT_EXIT(_exit(releaseBits(c.configured)), ::testing::ExitedWithCode(c.bits), "")
            << (c.configured ? c.configured : "(unset)");
    }
}
