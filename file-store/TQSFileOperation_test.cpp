/*
 * Exercises reads and writes of small files in a temporary folder, with operations made by the
 * file manager. One test records the callbacks directly on the calling thread. The other two go
 * through blocks: they start operations on a second thread, then turn the main run loop and look
 * at what ran. SetUp leaves a five-byte file named "five" for the reads, which is where the 5 in
 * the expectations comes from.
 */
#include "file-store/TQSFileOperation.h"

#include <gtest/gtest.h>

#include <thread>

#include "file-store/TQSFileManager.h"
#include "file-store/TQSFileOperationBlockTarget.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

// Records what it is sent; wants data and progress only when told to.
class RecordingTarget : public TQObject, public TQSFileManagerAsynchronousOperationTarget {
public:
    RecordingTarget(bool data, bool progress) : _data(data), _progress(progress) {}

    void fileManager_operationDidFinish_withError(TQSFileManager*, TQSAsynchronousOperation*, NSError* error) override {
        events.push_back(error ? "finish:error" : "finish");
    }
    bool receivesData() const override { return _data; }
    void fileManager_operation_didReceiveData(TQSFileManager*, TQSAsynchronousOperation*, NSData* data) override {
        events.push_back("data:" + std::to_string(data->length()));
    }
    bool receivesProgress() const override { return _progress; }
    void fileManager_operation_didProcessBytes(TQSFileManager*, TQSAsynchronousOperation*, int64_t count) override {
        events.push_back("bytes:" + std::to_string(count));
    }

    // Reports are flattened to strings in arrival order, so one vector comparison checks their
    // kind, size and sequence together.
    std::vector<std::string> events;

private:
    bool _data;
    bool _progress;
};

void runMainLoopPasses() {
    // A date in the past makes a pass handle what is ready and return without waiting, so a test
    // in which nothing is queued does not hang. Several passes leave room for work that one pass
    // does not finish.
    for (int i = 0; i < 3; ++i)
        NSRunLoop::mainRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
}

class TQSFileOperationTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = TQSFileManager::fileManagerWithBaseURL_error(folder.url(""), nullptr);
        // A fatal assertion, because the next statement dereferences the manager.
        ASSERT_TRUE(manager);
        ASSERT_TRUE(manager->writeData_toURL_atomically_error(NSData::dataWithBytes_length("12345", 5),
                                                              folder.url("five"), false, nullptr));
    }

    // Declared before the manager, so it is destroyed after it and the folder outlasts the object
    // that works in it.
    vorn_test::TemporaryFolder folder{"file-operation"};
    Ref<TQSFileManager> manager;
};

TEST_F(TQSFileOperationTest, ReportsOnlyWhatTheTargetWants) {
    // The flags are what the target says it wants. With both set, a read is expected to send
    // "data:5" and no "bytes:5", since data replaces the byte count. The failing rows expect the
    // finish alone, with no data or bytes before it.
    struct Case {
        const char* name;
        bool read;
        const char* file;
        bool data;
        bool progress;
        std::vector<std::string> expected;
    } cases[] = {
        {"read with data", true, "five", true, true, {"data:5", "finish"}},
        {"read with progress only", true, "five", false, true, {"bytes:5", "finish"}},
        {"read of a missing file", true, "absent", true, true, {"finish:error"}},
        {"write with progress", false, "out", false, true, {"bytes:3", "finish"}},
        {"write with the finish only", false, "out2", false, false, {"finish"}},
        {"write into a missing folder", false, "none/out", false, true, {"finish:error"}},
    };
    for (const Case& c : cases) {
        auto target = make<RecordingTarget>(c.data, c.progress);
        // Writes go out atomically with the three bytes "abc", so the row for a missing folder
        // also covers a failure of the atomic path.
        Ref<TQSAsynchronousOperation> operation =
            c.read ? manager->asynchronousReadContentsOfURL_withTarget(folder.url(c.file), target.get())
                   : manager->asynchronousWriteData_toURL_atomically_withTarget(NSData::dataWithBytes_length("abc", 3),
                                                                                folder.url(c.file), true, target.get());
        // Making an operation must not report anything; the transfer belongs to startOperation.
        EXPECT_TRUE(target->events.empty()) << c.name;
        operation->startOperation();
        // No run loop is turned first: the operation has to deliver its reports before
        // startOperation returns.
        EXPECT_EQ(target->events, c.expected) << c.name;
        // The expected length depends on the data given, not on the outcome, so a failed write
        // still answers 3 and a read answers 0.
        EXPECT_EQ(operation->expectedLength(), c.read ? 0 : 3) << c.name;
        // The last expected event tells success from failure. The processed length must then be 5
        // for the read, 3 for the write, and 0 after an error.
        bool succeeded = c.expected.back() == "finish";
        EXPECT_EQ(operation->processedLength(), succeeded ? (c.read ? 5 : 3) : 0) << c.name;
    }
}

TEST_F(TQSFileOperationTest, BlocksRunInOrderOnTheQueueOfTheMakingThread) {
    std::vector<std::string> calls;
    // Made on the test's own thread, so the block target picks up the main queue here, before the
    // other thread exists.
    Ref<TQSAsynchronousOperation> read = manager->asynchronousReadContentsOfURL_receiveDataBlock_progressBlock_completionBlock(
        folder.url("five"), [&](NSData* data) { calls.push_back("data:" + std::to_string(data->length())); },
        [&](int64_t bytes) { calls.push_back("progress:" + std::to_string(bytes)); },
        [&](NSError* error) { calls.push_back(error ? "done:error" : "done"); });
    Ref<TQSAsynchronousOperation> write =
        manager->asynchronousWriteData_toURL_atomically_progressBlock_completionBlock(
            NSData::dataWithBytes_length("ab", 2), folder.url("two"), false,
            [&](int64_t bytes) { calls.push_back("progress:" + std::to_string(bytes)); },
            [&](NSError* error) { calls.push_back(error ? "done:error" : "done"); });
    // Reported from another thread, run on the main queue in the order reported.
    std::thread([&] {
        // Both transfers finish on this thread one after the other, so the three read reports are
        // queued ahead of the two write reports.
        read->startOperation();
        write->startOperation();
    }).join();
    // The join means that the reports have been made, yet nothing may have run: the main loop has
    // not turned, and a block called directly on the other thread would show up here.
    EXPECT_TRUE(calls.empty());
    runMainLoopPasses();
    // The write's progress is 2 and not 7, because the byte total is kept per operation and does
    // not carry over from the read.
    EXPECT_EQ(calls, (std::vector<std::string>{"data:5", "progress:5", "done", "progress:2", "done"}));
}

TEST_F(TQSFileOperationTest, ATargetMadeWhereNoQueueIsCurrentRunsNoBlock) {
    bool ran = false;
    Ref<TQSAsynchronousOperation> operation;
    std::thread([&] {
        // A plain std::thread has no current operation queue, so the target made during this call
        // ends up with none.
        operation = manager->asynchronousReadContentsOfURL_receiveDataBlock_progressBlock_completionBlock(
            folder.url("five"), nullptr, nullptr, [&](NSError*) { ran = true; });
        operation->startOperation();
    }).join();
    runMainLoopPasses();
    // The read itself has finished by now; its completion is dropped rather than run on the worker
    // or moved to the main queue.
    EXPECT_FALSE(ran);
}

}  // namespace
