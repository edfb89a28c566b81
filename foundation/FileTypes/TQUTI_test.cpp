/*
 * Checks the type look-up against a fixture bundle whose declarations include malformed and
 * conflicting entries. Because the look-up tables are built only once per process, the suite
 * installs the fixture as main bundle and triggers the build before its tests run. The tests then
 * share those tables and the captured build log: one checks look-up results by extension, one the
 * logged messages, and one real files, directories and links in a temporary folder.
 */
#include "foundation/FileTypes/TQUTI.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// The application's own type declarations, some of them malformed or in conflict.
const char* const InfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.uti-fixture</string>
<key>UTExportedTypeDeclarations</key><array>
  <dict><key>UTTypeIdentifier</key><string>com.example.Vornix.Package</string>
    <key>UTTypeConformsTo</key><string>public.package</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><string>VORNX</string></dict></dict>
  <dict><key>UTTypeIdentifier</key><string>com.example.vornix.data</string>
    <key>UTTypeConformsTo</key><string>public.data</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key>
      <array><string>vdat</string><string>shared</string><integer>7</integer></array></dict></dict>
  <dict><key>UTTypeIdentifier</key><string>com.example.vornix.second</string>
    <key>UTTypeConformsTo</key><string>public.data</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><string>vdat</string></dict></dict>
  <dict><key>UTTypeIdentifier</key><string>com.example.vornix.bundle</string>
    <key>UTTypeConformsTo</key><string>public.data</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><string>tarvel</string></dict></dict>
  <dict><key>UTTypeIdentifier</key><integer>42</integer></dict>
  <dict><key>UTTypeIdentifier</key><string>com.example.vornix.odd</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><integer>3</integer></dict></dict>
</array>
<key>UTImportedTypeDeclarations</key><array>
  <dict><key>UTTypeIdentifier</key><string>com.example.other.shared</string>
    <key>UTTypeConformsTo</key><string>public.data</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><string>shared</string></dict></dict>
  <dict><key>UTTypeIdentifier</key><string>com.example.other.imported</string>
    <key>UTTypeConformsTo</key><string>public.data</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><string>imp</string></dict></dict>
</array>
</dict></plist>)";

// Shows null as "-", so that a missing type can be compared and printed like any other expected
// text.
std::string typeText(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }

// The type tables are built once per process, from the main bundle of the first look-up: the
// suite makes the fixture the main bundle for that look-up and keeps what it logged.
class TQUTITest : public testing::Test {
protected:
    // The order matters: the property list must be on disk before the bundle is opened, and the
    // bundle must be the main one before the first look-up. If anything in the process looked up a
    // type earlier, the tables would hold another bundle's declarations and the tests would fail.
    static void SetUpTestSuite() {
        // Allocated and never deleted, so the fixture folder is not cleaned up while the bundle
        // made from it may still be in use.
        static vorn_test::TemporaryFolder* const fixture = new vorn_test::TemporaryFolder("uti");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the bundle reads it.
        std::ofstream(fixture->path("Info.plist")) << InfoPlist;
        original = NSBundle::mainBundle();
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(fixture->root())));
        testing::internal::CaptureStderr();
        // The result is ignored; the call is made to build the tables while standard error is
        // captured.
        TQUTIForFileExtensionIsDirectory(NS("txt"), std::nullopt);
        buildLog() = testing::internal::GetCapturedStderr();
    }
    // Restores the main bundle for other suites, but the tables keep the fixture's types until the
    // process ends.
    static void TearDownTestSuite() { NSBundle::setMainBundle(original); }
    static std::string& buildLog() {
        static std::string log;
        return log;
    }
    static inline NSBundle* original = nullptr;
};

}  // namespace

TEST_F(TQUTITest, PrefersTheBundlesTypesThenTheSystemsByKind) {
    struct Case {
        const char* extension;
        std::optional<bool> directory;
        const char* expected;
    };
    // The fixture declares "VORNX" in capitals with a mixed-case identifier, and the answer comes
    // back in lower case. "vdat" has two claims and the first declared wins; "shared" is both
    // exported and imported and the exported type wins. The declared type of "tarvel" conforms to
    // data whatever its identifier suggests, so asking for a directory finds nothing. "png" and
    // "JPEG" are not declared by the fixture and come from the system's list.
    for (const Case& c : {Case{"vornx", true, "com.example.vornix.package"}, Case{"vornx", false, "-"},
                          Case{"VDat", false, "com.example.vornix.data"},
                          Case{"shared", std::nullopt, "com.example.vornix.data"},
                          Case{"imp", false, "com.example.other.imported"},
                          Case{"tarvel", false, "com.example.vornix.bundle"}, Case{"tarvel", true, "-"},
                          Case{"png", false, "public.png"}, Case{"JPEG", std::nullopt, "public.jpeg"},
                          Case{"png", true, "-"}, Case{"", std::nullopt, "-"}, Case{"unknown", false, "-"}}) {
        EXPECT_EQ(typeText(TQUTIForFileExtensionIsDirectory(NSString::stringWithUTF8String(c.extension), c.directory)),
                  c.expected)
            << c.extension << " " << (c.directory ? (*c.directory ? "directory" : "data") : "any");
    }
}

TEST_F(TQUTITest, LogsMalformedAndConflictingDeclarationsOnce) {
    const std::string& log = buildLog();
    // Each message is searched for as a substring, so log prefixes and the order of the lines do
    // not matter. The bad tag 7 sits in the same array as "vdat" and "shared", which must still
    // register, as the conflict messages for those two tags confirm.
    for (const char* line :
         {"TQUTI: Type declaration identifier must be a string; found \"42\" instead.",
          "TQUTI: Tag declaration for class \"public.filename-extension\" of type identifier \"com.example.vornix.odd\" "
          "must be either a string or an array of strings; found \"3\" instead.",
          "TQUTI: Tag declaration for class \"public.filename-extension\" of type identifier "
          "\"com.example.vornix.data\" must be a string; found \"7\" instead.",
          "TQUTI: Conflict detected registering type \"com.example.vornix.second\": type \"com.example.vornix.data\" "
          "has already claimed tag \"vdat\" for class \"public.filename-extension\". Which one is used is undefined.",
          "TQUTI: Conflict detected registering imported type declaration \"com.example.other.shared\": exported type "
          "\"com.example.vornix.data\" has already claimed tag \"shared\" for class \"public.filename-extension\". The "
          "exported type will be preferred."}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    // A further look-up of a tag that is in conflict must stay silent, since messages belong to
    // the build and not to each query.
    testing::internal::CaptureStderr();
    TQUTIForFileExtensionIsDirectory(NS("vdat"), false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TQUTITest, TypesOfFilesOnDisk) {
    vorn_test::TemporaryFolder folder;
    // A real directory with the package's extension, so the directory flag comes from the file
    // system rather than from the caller.
    mkdir(folder.path("Database.vornx").c_str(), 0700);
    std::ofstream(folder.path("notes.txt")) << "text";
    std::ofstream(folder.path("README")) << "text";
    // The link points at the directory and has the same extension, yet it must not be typed as a
    // package, because the link itself is what gets examined.
    symlink(folder.path("Database.vornx").c_str(), folder.path("link.vornx").c_str());
    Ref<NSError> error;
    EXPECT_EQ(typeText(TQUTIForFileURL(folder.url("Database.vornx"), &error)), "com.example.vornix.package");
    EXPECT_EQ(typeText(TQUTIForFileURL(folder.url("notes.txt"), &error)), "public.plain-text");
    EXPECT_EQ(typeText(TQUTIForFileURL(folder.url("README"), &error)), "-");
    EXPECT_EQ(typeText(TQUTIForFileURL(folder.url("link.vornx"), &error)), "-") << "a link is no package";
    // The look-ups of README and the link returned null without setting an error: having no known
    // type is a valid answer, unlike unreadable attributes.
    EXPECT_FALSE(error);

    EXPECT_FALSE(TQUTIForFileURL(folder.url("missing.txt"), &error));
    // Asserted rather than expected, because the next line dereferences the error.
    ASSERT_TRUE(error);
    EXPECT_EQ(typeText(error->domain()), "NSCocoaErrorDomain");
    // The URL is rejected before any file access, so the null error pointer is not used here.
    EXPECT_THROW(TQUTIForFileURL(NSURL::URLWithString(NS("https://example.com/a.txt")), nullptr), NSException);
}
