/*
 * Tests bundles against real files in temporary folders. One helper builds a bundle folder with
 * English and German resources, and another sets the process's language for as long as it lives,
 * since the look-up reads it from the environment. The tests cover finding files, the choice of
 * language, changing the main bundle, and the fallbacks when a text or a whole table is missing.
 */
#include "platform/Foundation/NSBundle.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// A bundle folder: an info property list, resources at the top and English and German strings.
class BundleFolder : public vorn_test::TemporaryFolder {
public:
    BundleFolder() : TemporaryFolder("bundle") {
        write("Info.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.example.fixture</string></dict></plist>)");
        // Written in reverse order, so that the sorted listing is not just the order of creation.
        write("b.defaults", "{}");
        write("a.defaults", "{}");
        write("notes.txt", "top");
        // The language folders must exist before files are written into them, as std::ofstream
        // creates no folders and would fail silently.
        mkdir(path("en.lproj").c_str(), 0700);
        mkdir(path("de.lproj").c_str(), 0700);
        // The same name lies at the top as well, which shows that the top one is found first;
        // "only.txt" exists just here and is reached through the language folder.
        write("en.lproj/notes.txt", "english");
        write("en.lproj/only.txt", "english only");
        write("en.lproj/Texts.strings", "\"Cancel\" = \"Cancel it\";\n\"Open\" = \"Open it\";\n");
        // "Open" is missing here on purpose, so a German look-up has to take it from the English
        // table.
        write("de.lproj/Texts.strings", "\"Cancel\" = \"Abbrechen\";\n");
        mkdir(path("Empty.package").c_str(), 0700);
    }
    void write(const std::string& name, const std::string& contents) { std::ofstream(path(name)) << contents; }
    Ref<NSBundle> bundle() { return NSBundle::bundleWithPath(NSString::stringWithUTF8String(root())); }
};

// Sets LANG for one test, without LC_ALL and LC_MESSAGES in the way.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const char* language) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            // The value is copied before unsetenv, after which the pointer from getenv may no
            // longer be used.
            if (const char* value = getenv(name))
                _saved.emplace_back(name, value);
            unsetenv(name);
        }
        setenv("LANG", language, 1);
    }
    ~ScopedLanguage() {
        // LANG is removed first, so it ends up unset if it was not set before; otherwise the loop
        // puts its old value back.
        unsetenv("LANG");
        for (const auto& [name, value] : _saved)
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> _saved;
};

// Null becomes "-", so a failed look-up shows as a mismatch instead of a crash.
std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }

}  // namespace

TEST(NSBundle, ReadsItsInfoAndFindsResourcesByNameAndType) {
    BundleFolder folder;
    Ref<NSBundle> bundle = folder.bundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(text(bundle->bundleIdentifier()), "com.example.fixture");
    EXPECT_EQ(text(bundle->pathForResource_ofType(NS("notes"), NS("txt"))), folder.path("notes.txt"));
    EXPECT_EQ(text(bundle->pathForResource_ofType(NS("only"), NS("txt"))), folder.path("en.lproj/only.txt"));
    // Without a type the name is used as it stands, extension included.
    EXPECT_EQ(text(bundle->pathForResource_ofType(NS("Info.plist"), nullptr)), folder.path("Info.plist"));
    EXPECT_EQ(text(bundle->pathForResource_ofType(NS("missing"), NS("txt"))), "-");
    // The resource is a folder, and is accepted because a type is given.
    EXPECT_EQ(text(bundle->pathForResource_ofType(NS("Empty"), NS("package"))), folder.path("Empty.package"));
    EXPECT_EQ(text(bundle->pathsForResourcesOfType_inDirectory(NS("defaults"), nullptr)->componentsJoinedByString(NS(" "))),
              folder.path("a.defaults") + " " + folder.path("b.defaults"));

    // A path to a file, like one to nothing, gives no bundle.
    EXPECT_FALSE(NSBundle::bundleWithPath(NSString::stringWithUTF8String(folder.path("notes.txt"))));
    EXPECT_FALSE(NSBundle::bundleWithPath(NSString::stringWithUTF8String(folder.path("missing"))));
    // This folder exists but has no "Info.plist", so the dictionary is empty and the identifier
    // null.
    Ref<NSBundle> bare = NSBundle::bundleWithPath(NSString::stringWithUTF8String(folder.path("de.lproj")));
    EXPECT_EQ(bare->infoDictionary()->count(), 0u);
    EXPECT_FALSE(bare->bundleIdentifier());
}

TEST(NSBundle, LooksUpTextsInTheUsersLanguageThenInEnglish) {
    BundleFolder folder;
    struct Case {
        const char* language;
        const char* key;
        const char* value;
        const char* expected;
    };
    // There is no French folder, so "fr_FR" gets the English text, and the value passed in is not
    // used because the key is found. "C" names no language and leaves only the top folder and
    // English.
    for (const Case& c : {Case{"de_CH.UTF-8", "Cancel", nullptr, "Abbrechen"},
                          Case{"de_CH.UTF-8", "Open", nullptr, "Open it"},
                          Case{"fr_FR", "Cancel", "ignored", "Cancel it"},
                          Case{"C", "Missing", "Fallback", "Fallback"},
                          Case{"C", "Missing", "", "Missing"},
                          Case{"C", "Missing", nullptr, "Missing"}}) {
        ScopedLanguage language(c.language);
        Ref<NSString> value = c.value ? NSString::stringWithUTF8String(c.value) : nullptr;
        // Each case needs a new bundle: a bundle keeps its merged table, which would carry the
        // first case's language into the next ones.
        EXPECT_EQ(text(folder.bundle()->localizedStringForKey_value_table(NSString::stringWithUTF8String(c.key), value,
                                                                          NS("Texts"))),
                  c.expected)
            << c.language << " " << c.key;
    }
    // No folder has this table, so the key comes back whatever the language is.
    EXPECT_EQ(text(folder.bundle()->localizedStringForKey_value_table(NS("Cancel"), nullptr, NS("Other"))), "Cancel");
}

TEST(NSBundle, AnotherFolderCanBecomeTheMainBundle) {
    BundleFolder folder;
    NSBundle* original = NSBundle::mainBundle();
    Ref<NSBundle> fixture = folder.bundle();
    NSBundle::setMainBundle(fixture);
    EXPECT_EQ(NSBundle::mainBundle(), fixture.get());
    EXPECT_EQ(NSBundle::bundleForClass(NSObject::classObject()), fixture.get());
    // The main bundle is shared by the process, so the first one is put back for the tests that
    // follow. The plain pointer is still good, as bundles once main are kept.
    NSBundle::setMainBundle(original);
    EXPECT_EQ(NSBundle::mainBundle(), original);
}

using vorn_test::TemporaryFolder;

// All the tables lie in the bundle folder itself and there are no language folders, so the outcome
// does not depend on the language of the machine.
TEST(NSBundle, LooksTextsUpInItsStringsTablesWithTheValueAndTheKeyAsFallbacks) {
    TemporaryFolder folder;
    // The file starts with a byte-order mark and a comment, and both must be skipped for the entry
    // to be found.
    std::ofstream(folder.path("Errors.strings")) << "\xEF\xBB\xBF/* the save */\n\"Unable to save.\" = \"Speichern unm\xC3\xB6glich.\";\n";
    // The text breaks off after the equals sign, so the table cannot be parsed and acts as an
    // empty one; the key is then returned.
    std::ofstream(folder.path("Broken.strings")) << "\"Unable to save.\" = ";
    // This is the table used when the caller passes null for its name.
    std::ofstream(folder.path("Localizable.strings")) << "\"Done\" = \"Fertig\";";
    Ref<NSBundle> bundle = make<NSBundle>(NSString::stringWithUTF8String(folder.root()));
    struct Case {
        NSString* key;
        NSString* value;
        NSString* table;
        const char* expected;
    } cases[] = {
        {NS("Unable to save."), NS("Unable to save."), NS("Errors"), "Speichern unm\xC3\xB6glich."},
        {NS("Unable to fetch."), NS("Unable to fetch."), NS("Errors"), "Unable to fetch."},
        {NS("Unable to fetch."), NS(""), NS("Errors"), "Unable to fetch."},
        {NS("Unable to fetch."), NS("fallback"), NS("Missing"), "fallback"},
        {NS("Unable to save."), nullptr, NS("Broken"), "Unable to save."},
        {NS("Done"), nullptr, nullptr, "Fertig"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bundle->localizedStringForKey_value_table(c.key, c.value, c.table)->UTF8String(), c.expected)
            << c.key->UTF8String();
}
