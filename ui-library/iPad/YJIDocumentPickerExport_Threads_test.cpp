// The picker's export of a document's own file beside a save on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSNull.h"
#include "ui-library/iPad/TestSupport/ExportPickerFixture.h"

namespace vorn_test {
namespace {

using PickerExportThreads = ExportPickerFixture;

TEST_F(PickerExportThreads, TheDocumentsOwnFileIsNeverExportedHalfSaved) {
    showPickerWithSelectedDocument("old contents");
    Ref<NSURL> url = selected()->fileURL();
    std::atomic<bool> writing = false;
    // A save on another thread: the file is rewritten in two steps, with a pause between them.
    std::thread saver([&] {
        auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
        Ref<NSError> error;
        coordinator->coordinateWritingItemAtURL_options_error_byAccessor(url.get(), 0, &error, [&](NSURL* writeURL) {
            std::ofstream out(writeURL->path()->UTF8String(), std::ios::trunc);
            out << "new first half " << std::flush;
            writing = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            out << "and second half" << std::flush;
        });
    });
    while (!writing)
        std::this_thread::yield();
    ExportAnswer own = exportOfType(NSNull::null());
    saver.join();
    ASSERT_TRUE(own.wrapper) << (own.error ? own.error->description()->UTF8String() : "");
    EXPECT_EQ(own.wrapper->regularFileContents()->view(), "new first half and second half");
}

}  // namespace
}  // namespace vorn_test
