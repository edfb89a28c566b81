/*
 * Builds documents whose tags lie just at or above the attribute bound and checks whether the
 * scanner accepts them. Every document is scanned twice, once in a single call and once a byte at
 * a time, and both ways must give the same answer. Helpers widen ASCII text to UTF-16, so the same
 * markup can be tried in either byte order.
 */
#include "platform/Foundation/XMLStartTagScanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The names are numbered to keep them distinct: a count of 2 gives a0="v" a1="v", with a space
// before each.
std::string attributes(unsigned count, const std::string& value = "v") {
    std::string text;
    for (unsigned i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"" + value + "\"";
    return text;
}

// Each byte followed by a zero byte: the ASCII text as UTF-16 in little-endian order.
std::string utf16LE(const std::string& text) {
    std::string wide;
    for (char c : text)
        wide += std::string{c, '\0'};
    return wide;
}

// No byte order mark is added, so the scanner has to recognise the width from the "<?" of a
// declaration.
std::string utf16BE(const std::string& text) {
    std::string wide;
    for (char c : text)
        wide += std::string{'\0', c};
    return wide;
}

bool scanWhole(const std::string& bytes) { return XMLStartTagScanner().scan(bytes); }

bool scanByteByByte(const std::string& bytes) {
    XMLStartTagScanner scanner;
    bool accepted = true;
    // scan() stands first in the condition so that it still gets the remaining bytes after a
    // refusal, and one refusal keeps the result false.
    for (char byte : bytes)
        accepted = scanner.scan(std::string_view(&byte, 1)) && accepted;
    return accepted;
}

TEST(XMLStartTagScanner, CountsEachStartTagsAttributesInAnyWidth) {
    const unsigned most = XMLMaximumAttributesPerTag;
    struct Case {
        const char* name;
        std::string xml;
        bool accepted;
    } cases[] = {
        {"as many as allowed", "<r" + attributes(most) + "/>", true},
        {"one more", "<r" + attributes(most + 1) + "/>", false},
        {"in a nested tag", "<?xml version='1.0'?><r><s" + attributes(most + 1) + "></s></r>", false},
        {"spread over tags", "<r>" + std::string("<s" + attributes(most) + "/>") + "<s" + attributes(most) + "/></r>",
         true},
        {"values holding markup", "<r" + attributes(most + 1, "a>b/c='d'") + "/>", false},
        {"spaces around the equals sign", "<r a = 'x'" + attributes(most) + "/>", false},
        {"text that looks like attributes", "<r>" + attributes(3 * most) + "</r>", true},
        // The library stops reading the tag at a "<" in a value.
        {"a tag ended by a < in a value", "<r a='<'" + attributes(most + 1) + "/>", true},
        {"UTF-16 little-endian", "\xFF\xFE" + utf16LE("<r" + attributes(most + 1) + "/>"), false},
        {"UTF-16 announced by its declaration", utf16BE("<?xml version='1.0'?><r" + attributes(most + 1) + "/>"),
         false},
        {"UTF-16 within the bound", "\xFF\xFE" + utf16LE("<r" + attributes(most) + "/>"), true},
    };
    // The case with spaced equals signs has one attribute of its own besides the 1024 generated
    // ones, which makes 1025.
    for (const Case& c : cases) {
        EXPECT_EQ(scanWhole(c.xml), c.accepted) << c.name;
        EXPECT_EQ(scanByteByByte(c.xml), c.accepted) << c.name;
    }
}

}  // namespace
