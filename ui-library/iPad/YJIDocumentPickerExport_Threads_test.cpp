// The picker's export of a document's own file beside a save on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TestSupport/EveryFileDelegate.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-library/iPad/Sync/YJIExportOptionsController.h"
#include "ui-library/iPad/YJIDocumentPicker.h"

namespace vorn_test {
namespace {

// Starts a coordinated save, asks the picker for the document's own file while that save is half
// done, and expects the export to hold the finished text. An export that read without waiting for
// the writer would return "new first half ".
TEST(PickerExportThreads, TheDocumentsOwnFileIsNeverExportedHalfSaved) {
    TemporaryFolder documents{"picker-export-threads"};
    std::ofstream(documents.path("Notes.txt")) << "old contents";
    document_store_test::EveryFileDelegate storeDelegate;
    bool scanned = false;
    Ref<TQSDocumentStore> store = TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(documents.root()).get()).get(), NSArray::array().get(),
        &storeDelegate, [&] { scanned = true; });
    ASSERT_TRUE(spinRunLoopUntil([&] { return scanned; }));
    auto picker = make<YJIDocumentPicker>();
    picker->setDocumentStore(store.get());
    Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(documents.path("Notes.txt")).get());
    TQSDocumentStoreFileItem* item = store->fileItemWithURL(url.get());
    ASSERT_NE(item, nullptr);

    // Atomic because the saver raises it while the test thread polls it.
    std::atomic<bool> writing = false;
    // A save on another thread: the file is rewritten in two steps, with a pause between them.
    std::thread saver([&] {
        auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
        Ref<NSError> error;
        coordinator->coordinateWritingItemAtURL_options_error_byAccessor(url.get(), 0, &error, [&](NSURL* writeURL) {
            std::ofstream out(writeURL->path()->UTF8String(), std::ios::trunc);
            out << "new first half " << std::flush;
            // Raised after the first flush, so half of the new text is already in the file and the
            // writer is still inside its accessor for the next 300 ms.
            writing = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            out << "and second half" << std::flush;
        });
    });
    // Asking before the flag is up could let the export run ahead of the save and return "old
    // contents".
    while (!writing)
        std::this_thread::yield();

    // Answered on a background queue.
    struct Answer {
        std::atomic<bool> done = false;
        Ref<NSFileWrapper> wrapper;
        Ref<NSError> error;
    };
    // The handler holds its own share of the answer, so a reply that comes after the wait has
    // given up still writes to live memory.
    auto answer = std::make_shared<Answer>();
    auto handler = make<YJIExportFileWrapperCompletionHandler>([answer](NSFileWrapper* wrapper, NSError* error) {
        answer->wrapper = wrapper;
        answer->error = error;
        // Set last: a reader that sees done as true also sees the wrapper and the error stored
        // before it.
        answer->done = true;
    });
    picker->exportFileWrapperOfType_forFileItem_withCompletionHandler(NSNull::null(), item, handler.get());
    // An EXPECT, not an ASSERT, because returning here would destroy a thread that has not been
    // joined, which ends the process.
    EXPECT_TRUE(spinRunLoopUntil([&] { return answer->done.load(); }));
    saver.join();
    ASSERT_TRUE(answer->wrapper) << (answer->error ? answer->error->description()->UTF8String() : "");
    EXPECT_EQ(answer->wrapper->regularFileContents()->view(), "new first half and second half");
    picker->setDocumentStore(nullptr);
}

}  // namespace
}  // namespace vorn_test
