/*
 * Runs the directory, link and touch functions against real files in a temporary folder. Each test
 * builds its own small tree there, calls the functions with paths made by the fixture, and checks
 * the result through std::filesystem, stat or the file manager's attributes.
 */
#include "foundation/OpenStepExtensions/NSFileManager+TQSimpleExtensions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

// A fresh folder for each test, removed afterwards.
class FileManagerExtensions : public ::testing::Test {
protected:
    // An empty relative name gives the folder itself with a trailing slash.
    std::string at(const std::string& relative) const { return _folder.root() + "/" + relative; }
    Ref<NSString> path(const std::string& relative) const { return NSString::stringWithUTF8String(at(relative)); }
    bool isDirectory(const std::string& relative) const { return std::filesystem::is_directory(at(relative)); }
    mode_t modeOf(const std::string& relative) const {
        struct stat status;
        stat(at(relative).c_str(), &status);
        // Drops the file type and keeps the permission, setuid, setgid and sticky bits.
        return status.st_mode & 07777;
    }

    NSFileManager* manager = NSFileManager::defaultManager();
    vorn_test::TemporaryFolder _folder{"vornix-fm"};
};

}  // namespace

TEST_F(FileManagerExtensions, CreatesTheMissingDirectoriesOutermostFirst) {
    Ref<NSError> error;
    // The folder exists already, so there is nothing to make and the call succeeds.
    EXPECT_TRUE(createPathComponents_attributes_error(manager, pathComponents(path("")), nullptr, &error));
    EXPECT_FALSE(error);

    EXPECT_TRUE(createPathComponents_attributes_error(manager, pathComponents(path("a/b/c")), nullptr, &error));
    EXPECT_TRUE(isDirectory("a/b/c"));
    // The directory a stands from the step before, so only x and y are made; the file itself must
    // not appear.
    EXPECT_TRUE(createPathToFile_attributes_error(manager, path("a/x/y/file.txt"), nullptr, &error));
    EXPECT_TRUE(isDirectory("a/x/y"));
    EXPECT_FALSE(std::filesystem::exists(at("a/x/y/file.txt")));
    EXPECT_TRUE(createPathToFile_attributes_error(manager, NS("file.txt"), nullptr, &error));
    EXPECT_FALSE(error);
}

TEST_F(FileManagerExtensions, CreatesWithTheGivenPermissionsAndAttributes) {
    // A dictionary with just the mode leaves the work to mkdir. 0700 has no group or other bits,
    // so a umask such as 022 does not change it.
    auto onlyMode = NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithInt(0700), NSFilePosixPermissions);
    ASSERT_TRUE(createPathComponents_attributes_error(manager, pathComponents(path("p/q")), onlyMode, nullptr));
    EXPECT_EQ(modeOf("p"), 0700u);
    EXPECT_EQ(modeOf("p/q"), 0700u);

    auto date = NSDate::dateWithTimeIntervalSince1970(1000000000);
    // The second entry makes the code call setAttributes as well, after mkdir.
    auto both = NSDictionary::dictionaryWithPairs({{NSFilePosixPermissions, NSNumber::numberWithInt(0750)},
                                                   {NSFileModificationDate, date}});
    ASSERT_TRUE(createPathComponents_attributes_error(manager, pathComponents(path("r/s")), both, nullptr));
    Ref<NSDictionary> attributes = manager->attributesOfItemAtPath_error(path("r/s"), nullptr);
    EXPECT_TRUE(attributes->objectForKey(NSFileModificationDate)->isEqual(date));
    EXPECT_EQ(modeOf("r/s"), 0750u);
}

TEST_F(FileManagerExtensions, ReportsAFileInTheWayAsAPosixError) {
    std::ofstream(at("plain")) << "x";
    Ref<NSError> error;
    // The lookup gets ENOTDIR at plain/sub/dir and at plain/sub, until plain itself proves to be a
    // file. The reason therefore names plain, while the path key keeps the whole wanted path.
    Ref<NSString> wanted = path("plain/sub/dir");
    EXPECT_FALSE(createPathComponents_attributes_error(manager, pathComponents(wanted), nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(NSPOSIXErrorDomain));
    EXPECT_EQ(error->code(), ENOTDIR);
    EXPECT_TRUE(error->localizedDescription()->isEqualToString(NS("Could not create directory")));
    EXPECT_TRUE(error->userInfo()->objectForKey(NSFilePathErrorKey)->isEqual(wanted));
    EXPECT_TRUE(error->localizedFailureReason()->hasPrefix(
        NSString::stringWithFormat(NS("mkdir: %@: "), path("plain"))));
    EXPECT_FALSE(isDirectory("plain/sub"));

    // Without write permission on the folder the lookups still work, so it is mkdir that fails.
    ASSERT_EQ(chmod(_folder.root().c_str(), 0500), 0);
    error = nullptr;
    bool created = createPathComponents_attributes_error(manager, pathComponents(path("denied/x")), nullptr, &error);
    // Restored before the checks, so that the folder can be removed even if an assertion ends the
    // test early.
    chmod(_folder.root().c_str(), 0700);
    if (geteuid() != 0) {  // the superuser is never denied
        EXPECT_FALSE(created);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), EACCES);
        EXPECT_TRUE(error->localizedFailureReason()->hasPrefix(NS("mkdir: ")));
    }
}

TEST_F(FileManagerExtensions, FollowsSymbolicLinksWhenAsked) {
    std::filesystem::create_directory(at("real"));
    std::filesystem::create_directory_symlink("real", at("relative"));
    // This link leads to relative and that one to real, so one lookup crosses an absolute and a
    // relative target.
    std::filesystem::create_symlink(at("relative"), at("absolute"));
    // The two links name each other, so following them never reaches an item and must stop at the
    // limit.
    std::filesystem::create_symlink(at("loop-a"), at("loop-b"));
    std::filesystem::create_symlink(at("loop-b"), at("loop-a"));

    EXPECT_TRUE(directoryExistsAtPath(manager, path("real")));
    EXPECT_FALSE(directoryExistsAtPath(manager, path("absolute")));
    EXPECT_TRUE(directoryExistsAtPath_traverseLink(manager, path("absolute"), true));
    EXPECT_TRUE(directoryExistsAtPath_traverseLink(manager, path("relative"), true));
    EXPECT_FALSE(directoryExistsAtPath_traverseLink(manager, path("missing"), true));

    Ref<NSError> error;
    EXPECT_FALSE(attributesOfItemAtPath_traverseLink_error(manager, path("loop-a"), true, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ELOOP);
    error = nullptr;
    // Without following, the error comes straight from the file manager, with its own code instead
    // of a POSIX one.
    EXPECT_FALSE(attributesOfItemAtPath_traverseLink_error(manager, path("missing"), false, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
}

TEST_F(FileManagerExtensions, TouchesTheModificationDate) {
    std::ofstream(at("note")) << "x";
    // The virtual clock fixes the time that touching records; the half second shows that fractions
    // survive.
    VirtualClock clock(700000000.5);
    Ref<NSError> error;
    EXPECT_TRUE(touchItemAtURL_error(manager, NSURL::fileURLWithPath(path("note")), &error));
    Ref<NSDictionary> attributes = manager->attributesOfItemAtPath_error(path("note"), nullptr);
    EXPECT_DOUBLE_EQ(cast<NSDate>(attributes->objectForKey(NSFileModificationDate))->timeIntervalSinceReferenceDate(),
                     700000000.5);
    EXPECT_FALSE(touchItemAtURL_error(manager, NSURL::fileURLWithPath(path("absent")), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileNoSuchFileError);
}
