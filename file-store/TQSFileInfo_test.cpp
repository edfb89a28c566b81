/*
 * Checks how records get names from URLs, how extensions and types are read from those names, how
 * names sort, and how a name is escaped for a URL. Two helpers build the input: one gives a URL's
 * derived name as a plain string, the other a record with a given name and no URL.
 */
#include "file-store/TQSFileInfo.h"

#include <gtest/gtest.h>

#include "file-store/TQSNameEscaping.h"
#include "foundation/FileTypes/TQUTI.h"

namespace {

// A null name becomes "(null)", so it shows up as a readable mismatch instead of being
// dereferenced.
std::string nameFor(const char* url) {
    Ref<NSString> name = TQSFileInfo::nameForURL(NSURL::URLWithString(NSString::stringWithUTF8String(url)));
    return name ? name->UTF8String() : "(null)";
}

Ref<TQSFileInfo> info(const char* name) {
    return TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(
        nullptr, NSString::stringWithUTF8String(name), true, false, 0, nullptr);
}

TEST(TQSFileInfo, NameIsTheLastComponentDecodedUntilNoEscapeIsLeft) {
    // "100%2525" takes two rounds, first to "100%25" and then to "100%", while "a%252Fb" ends at
    // "a%2Fb" because an escaped "/" stays.
    struct Case {
        const char* url;
        const char* expected;
    } cases[] = {
        {"http://h/d/Report%20One.txt", "Report One.txt"},
        {"http://h/d/Folder/", "Folder"},
        {"http://h/d/100%2525", "100%"},
        {"http://h/d/a%C3%A9?x=1", "a\u00e9"},
        // An escaped "/" or NUL never becomes part of a name as the character itself.
        {"http://h/d/a%2Fb", "a%2Fb"},
        {"http://h/d/a%252Fb", "a%2Fb"},
        {"file:///d/a%00b", "a%00b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameFor(c.url), c.expected) << c.url;
}

TEST(TQSFileInfo, MakesItsNameFromTheURLAndComparesNamesAsABrowserLists) {
    Ref<TQSFileInfo> unnamed = TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate_eTag(
        NSURL::URLWithString(NS("http://h/d/Notes.ZIP")), nullptr, true, false, 12, nullptr, NS("\"e1\""));
    EXPECT_EQ(unnamed->name()->UTF8String(), "Notes.ZIP");
    EXPECT_TRUE(unnamed->hasExtension(NS("zip")));
    EXPECT_FALSE(unnamed->hasExtension(NS("zi")));
    EXPECT_EQ(unnamed->eTag()->UTF8String(), "\"e1\"");
    EXPECT_EQ(unnamed->shortDescription()->UTF8String(), "Notes.ZIP");
    // The expected type is looked up with "zip" although the name ends in "ZIP", so case must not
    // change the type.
    EXPECT_EQ(unnamed->UTI()->UTF8String(), TQUTIForFileExtensionIsDirectory(NS("zip"), false)->UTF8String());
    Ref<TQSFileInfo> folder = TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(
        NSURL::URLWithString(NS("file:///d/Pictures.txt/")), nullptr, true, true, 0, nullptr);
    // The lookup may give null for a folder with this extension; both sides then turn into "", so
    // null matches null.
    Ref<NSString> folderType = TQUTIForFileExtensionIsDirectory(NS("txt"), true);
    EXPECT_EQ(folder->UTI() ? folder->UTI()->UTF8String() : "", folderType ? folderType->UTF8String() : "");

    // Digits compare as numbers; character by character "File 10" would come first, since "1"
    // sorts before "9".
    EXPECT_EQ(info("File 9")->compareByName(info("File 10")), NSOrderedAscending);
    EXPECT_EQ(info("apple")->compareByName(info("Banana")), NSOrderedAscending);
    EXPECT_EQ(info("b")->compareByName(info("B")), NSOrderedSame);
}

TEST(TQSFileInfo, ANameHasAnExtensionOnlyAfterADotThatDoesNotStartIt) {
    struct Case {
        NSString* name;
        NSString* extension;
        bool expected;
    } cases[] = {
        {NS("a.ZIP"), NS("zip"), true},     {NS("a.zip"), NS("ZiP"), true},  {NS("a.zip.txt"), NS("zip"), false},
        {NS(".zip"), NS("zip"), false},     {NS("zip"), NS("zip"), false},   {NS("a.zipx"), NS("zip"), false},
        {NS("a.b/zip"), NS("zip"), false},  {NS("a."), NS(""), true},        {NS("a"), NS(""), true},
        {NS("a.zip"), nullptr, false},      {nullptr, NS(""), true},         {nullptr, NS("zip"), false},
        {NS("caf\u00e9.\u00c9T"), NS("\u00e9t"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TQSNameHasExtension(c.name, c.extension), c.expected)
            << (c.name ? c.name->UTF8String() : "(null)") << " / " << (c.extension ? c.extension->UTF8String() : "(null)");
    }
}

TEST(TQSNameEscaping, NamesForOtherURLsEscapeSeparatorsAndSpaces) {
    EXPECT_EQ(TQSEscapeFileNameForURL(NSString::stringWithUTF8String("a b/c?d#e\u00e9~"))->UTF8String(),
              "a%20b%2Fc%3Fd%23e%C3%A9~");
}

}  // namespace
