// A local record's URL is made on first use, possibly by several threads at once, as the sync
// thread and the main thread share a listing; built under ThreadSanitizer as well.
#include "file-store/TQSFileInfo.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(TQSFileInfoThreads, ThreadsAskingForALocalRecordsURLAtOnceAllGetTheSameOne) {
    for (bool directory : {false, true}) {
        Ref<TQSFileInfo> info = TQSFileInfo::initWithLocalPath_name_exists_directory_size_lastModifiedDate(
            NS("/tmp/a b/c.zip"), NS("c.zip"), true, directory, 1, nullptr);
        std::vector<NSURL*> seen(4);
        std::vector<std::thread> threads;
        for (size_t index = 0; index < seen.size(); ++index)
            threads.emplace_back([&, index] { seen[index] = info->originalURL(); });
        for (std::thread& thread : threads)
            thread.join();
        for (NSURL* url : seen)
            EXPECT_EQ(url, seen.front());
        EXPECT_EQ(seen.front()->absoluteString()->UTF8String(),
                  directory ? "file:///tmp/a%20b/c.zip/" : "file:///tmp/a%20b/c.zip");
    }
}

}  // namespace
