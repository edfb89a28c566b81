/*
 * Marks a real file in a temporary folder and reads the attribute back with getxattr, so the check
 * does not lean on the code under test. The same test then runs two paths that must fail and
 * compares domain, code and path in the error.
 */
#include "foundation/OpenStepExtensions/NSFileManager+Extensions.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// A failed read of whatever cause gives "(none)". The value is cut to the size getxattr answers,
// since attributes need not end in a null.
std::string backupAttribute(const std::string& file) {
    char value[16] = {};
    ssize_t size = getxattr(file.c_str(), "user.xdg.robots.backup", value, sizeof value);
    return size < 0 ? "(none)" : std::string(value, static_cast<size_t>(size));
}

}  // namespace

TEST(FileManagerBackupExclusion, MarksTheFileAndReportsWhereItCannot) {
    vorn_test::TemporaryFolder folder{"vornix-backup"};
    std::string file = folder.root() + "/identifier";
    std::ofstream(file) << "contents";
    ASSERT_EQ(backupAttribute(file), "(none)");
    Ref<NSError> error;
    ASSERT_TRUE(addExcludedFromBackupAttributeToItemAtPath_error(NSFileManager::defaultManager(),
                                                                NSString::stringWithUTF8String(file), &error))
        << (error ? error->description()->UTF8String() : "");
    EXPECT_EQ(backupAttribute(file), "false");
    // This second call meets an attribute that already exists, and passes no error pointer.
    EXPECT_TRUE(addExcludedFromBackupAttributeToItemAtPath_error(NSFileManager::defaultManager(),
                                                                NSString::stringWithUTF8String(file), nullptr))
        << "marking again is harmless";

    // A missing file, and a file system without user extended attributes.
    struct Case {
        std::string path;
        int code;
    };
    // /proc/self/comm exists, but procfs takes no user attributes, so it fails with ENOTSUP rather
    // than ENOENT.
    for (const Case& failing : {Case{folder.root() + "/missing", ENOENT}, Case{"/proc/self/comm", ENOTSUP}}) {
        SCOPED_TRACE(failing.path);
        Ref<NSString> path = NSString::stringWithUTF8String(failing.path);
        error = nullptr;
        EXPECT_FALSE(addExcludedFromBackupAttributeToItemAtPath_error(NSFileManager::defaultManager(), path, &error));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->domain()->isEqualToString(NSPOSIXErrorDomain));
        EXPECT_EQ(error->code(), failing.code);
        EXPECT_TRUE(path->isEqual(error->userInfo()->objectForKey(NSFilePathErrorKey)));
    }
}
