/*
 * Checks how the environment picks the container's root, and how its folders are made on a real
 * file system. The path test only asks for paths, so it can name folders that need not exist. The
 * other tests use a fixture that points VORNIX_HOME into a temporary folder, and they look at
 * modes and errors after each call.
 */
#include "platform/Foundation/ApplicationContainer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// Keeps the permission bits with set-id and sticky bits and drops the file type. A missing path
// gives 0, which can't pass for 0700.
mode_t modeOf(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The "home" folder is named but not made, so a test can watch the container come into being or
// put something in its way first.
class ApplicationContainerTest : public ::testing::Test {
protected:
    void SetUp() override { environment.set("VORNIX_HOME", (folder.root() + "/home").c_str()); }

    std::string at(const std::string& relative) const { return folder.root() + "/home/" + relative; }

    vorn_test::TemporaryFolder folder{"vornix-container"};
    vorn_test::ScopedEnvironment environment;
};

}  // namespace

TEST(ApplicationContainerPath, FollowsTheEnvironmentInOrder) {
    struct Case {
        const char* vornixHome;
        const char* dataHome;
        const char* expected;
    };
    // In turn: VORNIX_HOME wins over XDG_DATA_HOME, a trailing slash is cut, an empty VORNIX_HOME
    // counts as unset, a relative XDG_DATA_HOME is passed over, and HOME is the last resort. A
    // null stands for an unset variable.
    const Case cases[] = {
        {"/srv/vornix", "/data", "/srv/vornix"},
        {"/srv/vornix/", nullptr, "/srv/vornix"},
        {nullptr, "/data", "/data/vornix"},
        {"", "/data", "/data/vornix"},
        {nullptr, "relative/data", "/home/someone/.local/share/vornix"},
        {nullptr, nullptr, "/home/someone/.local/share/vornix"},
    };
    vorn_test::ScopedEnvironment environment;
    environment.set("HOME", "/home/someone");
    for (const Case& c : cases) {
        environment.set("VORNIX_HOME", c.vornixHome);
        environment.set("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(ApplicationContainerPath()->UTF8String(), c.expected)
            << (c.vornixHome ? c.vornixHome : "(unset)") << " " << (c.dataHome ? c.dataHome : "(unset)");
    }
    environment.set("VORNIX_HOME", "/srv/vornix");
    EXPECT_EQ(ApplicationContainerPath(ApplicationContainerFolder::Preferences)->UTF8String(),
              "/srv/vornix/Library/Preferences");
    EXPECT_EQ(ApplicationContainerPath(ApplicationContainerFolder::Caches)->UTF8String(), "/srv/vornix/Library/Caches");
    EXPECT_EQ(ApplicationContainerPath(ApplicationContainerFolder::Documents)->UTF8String(), "/srv/vornix/Documents");
    EXPECT_EQ(ApplicationContainerPath(ApplicationContainerFolder::Temporary)->UTF8String(), "/srv/vornix/tmp");
}

TEST_F(ApplicationContainerTest, MakesMissingFoldersPrivate) {
    EXPECT_FALSE(std::filesystem::exists(at("")));
    Ref<NSError> error;
    Ref<NSString> preferences = ApplicationContainerDirectory(ApplicationContainerFolder::Preferences, &error);
    ASSERT_TRUE(preferences) << error->description()->UTF8String();
    EXPECT_EQ(preferences->UTF8String(), at("Library/Preferences"));
    // The container and the folder between are checked too, since makeFolders gives the same mode
    // to each level it makes.
    for (const char* made : {"", "Library", "Library/Preferences"})
        EXPECT_EQ(modeOf(at(made)), 0700u) << made;

    Ref<NSString> temporary = NSTemporaryDirectory();
    ASSERT_TRUE(temporary);
    EXPECT_EQ(temporary->UTF8String(), at("tmp"));
    EXPECT_EQ(modeOf(at("tmp")), 0700u);
}

TEST_F(ApplicationContainerTest, NarrowsAnOpenTemporaryFolderAndRefusesAnImpostor) {
    std::filesystem::create_directories(at("tmp"));
    // The mode is set by a separate call because the umask would narrow what create_directories
    // makes.
    chmod(at("tmp").c_str(), 0777);
    ASSERT_TRUE(NSTemporaryDirectory());
    EXPECT_EQ(modeOf(at("tmp")), 0700u);

    // The link leads to a real folder of the same user, so mkdir's EEXIST and the stat in
    // makeFolders let it through; the lstat in makePrivate is what refuses it, with ENOTDIR.
    std::filesystem::remove(at("tmp"));
    std::filesystem::create_directories(folder.path("elsewhere"));
    std::filesystem::create_directory_symlink(folder.path("elsewhere"), at("tmp"));
    Ref<NSError> error;
    EXPECT_FALSE(ApplicationContainerDirectory(ApplicationContainerFolder::Temporary, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->domain()->isEqualToString(NSPOSIXErrorDomain));
    EXPECT_EQ(error->code(), ENOTDIR);
    EXPECT_TRUE(
        error->userInfo()->objectForKey(NSFilePathErrorKey)->isEqual(NSString::stringWithUTF8String(at("tmp"))));
    EXPECT_FALSE(NSTemporaryDirectory());
}

// mkdir on "Library" gives EEXIST and the loop goes on; mkdir on "Library/Caches" then fails with
// ENOTDIR, because its parent is a file.
TEST_F(ApplicationContainerTest, ReportsAFileInTheWay) {
    std::filesystem::create_directories(at(""));
    std::ofstream(at("Library")) << "not a folder";
    Ref<NSError> error;
    EXPECT_FALSE(ApplicationContainerDirectory(ApplicationContainerFolder::Caches, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ENOTDIR);
}
