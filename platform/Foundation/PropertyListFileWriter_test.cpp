/*
 * Checks the writer against real files in a temporary folder. Each test queues lists, uses flush()
 * or the writer's destructor as the point where the disk may be looked at, and then reads the file
 * back or compares its inode. The inode tells a replaced file from one left alone, which equal
 * contents could not show.
 */
#include "platform/Foundation/PropertyListFileWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// Holds the numbers from 0 to last inclusive, so each value of last gives different contents.
Ref<NSArray> countingListTo(int last) {
    Ref<NSMutableArray> numbers = NSMutableArray::array();
    for (int i = 0; i <= last; ++i)
        numbers->addObject(NSNumber::numberWithInt(i).get());
    return numbers;
}

Ref<NSObject> listWrittenAt(NSString* path) {
    Ref<NSData> data = NSData::dataWithContentsOfFile(path);
    return data ? NSPropertyListSerialization::propertyListWithData_options_format_error(data, 0, nullptr, nullptr)
                : nullptr;
}

// An atomic write puts a new file in the old one's place, so the number changes with each real
// write. Answers 0 when the file cannot be examined.
ino_t inodeWrittenAt(NSString* path) {
    struct stat status {};
    return ::stat(path->UTF8String().c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(PropertyListFileWriter, TheFileEndsWithTheLastListAskedForFromAnyThread) {
    vorn_test::TemporaryFolder folder;
    Ref<NSString> first = NSString::stringWithUTF8String(folder.path("first.plist"));
    Ref<NSString> second = NSString::stringWithUTF8String(folder.path("second.plist"));
    {
        // The inner scope destroys the writer before the last check, which covers the destructor
        // rather than flush().
        PropertyListFileWriter writer;
        std::thread other([&] {
            for (int i = 0; i < 50; ++i)
                writer.write(second, countingListTo(i));
        });
        // Both threads queue at once, and waiting lists may be replaced by newer ones, so only the
        // final list of each file is certain.
        for (int i = 0; i < 50; ++i)
            writer.write(first, countingListTo(i));
        // Joined before flush(), which covers only writes already asked for.
        other.join();
        EXPECT_TRUE(writer.flush());
        EXPECT_TRUE(listWrittenAt(first)->isEqual(countingListTo(49)));
        EXPECT_TRUE(listWrittenAt(second)->isEqual(countingListTo(49)));
        // Going away waits for what is still to be written.
        writer.write(first, countingListTo(3));
    }
    EXPECT_TRUE(listWrittenAt(first)->isEqual(countingListTo(3)));
}

TEST(PropertyListFileWriter, ContentsTheFileHoldsLeaveItAlone) {
    vorn_test::TemporaryFolder folder;
    Ref<NSString> path = NSString::stringWithUTF8String(folder.path("list.plist"));
    PropertyListFileWriter writer;
    writer.write(path, countingListTo(2));
    ASSERT_TRUE(writer.flush());
    const ino_t written = inodeWrittenAt(path);
    writer.write(path, countingListTo(2));
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(inodeWrittenAt(path), written) << "the same contents again";

    // As read at a launch: what the file holds, or nothing known.
    writer.setKnownContents(path, NSData::dataWithContentsOfFile(path));
    writer.write(path, countingListTo(2));
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(inodeWrittenAt(path), written) << "the contents recorded as read";
    // Forgetting the contents forces the next write although the list is the same.
    writer.setKnownContents(path, nullptr);
    writer.write(path, countingListTo(2));
    ASSERT_TRUE(writer.flush());
    EXPECT_NE(inodeWrittenAt(path), written) << "nothing known: written";
}

TEST(PropertyListFileWriter, AFailedWriteIsReportedAndTheNextOneIsMade) {
    vorn_test::TemporaryFolder folder;
    // The folder "later" does not exist yet, so the first write has nowhere to go.
    Ref<NSString> path = NSString::stringWithUTF8String(folder.path("later/list.plist"));
    PropertyListFileWriter writer;
    writer.write(path, countingListTo(1));
    EXPECT_FALSE(writer.flush()) << "no folder to write in";
    // The flush before this one cleared the failure, and no write was asked for in between.
    EXPECT_TRUE(writer.flush()) << "reported once";

    std::filesystem::create_directory(folder.path("later"));
    writer.write(path, countingListTo(1));
    EXPECT_TRUE(writer.flush());
    EXPECT_TRUE(listWrittenAt(path)->isEqual(countingListTo(1)));
}

}  // namespace
