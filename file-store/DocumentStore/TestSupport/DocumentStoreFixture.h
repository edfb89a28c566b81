#pragma once
// What the document store's tests share: an application bundle that declares a document type
// ("vdoc", data) and a package type ("vpkg"), a delegate that records what the store tells it,
// and helpers that build document trees and run the main loop until the store has answered.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TestSupport/DocumentTypesBundle.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace document_store_test {

struct RecordedMove {
    std::string from;
    std::string to;
};

// Every file with a known type is a document, except names that start with "not-".
class RecordingDelegate : public TQSDocumentStoreDelegate {
public:
    Class* documentStore_fileItemClassForURL(TQSDocumentStore*, NSURL* url) override {
        std::string name = std::filesystem::path(url->path()->UTF8String()).filename().string();
        return name.rfind("not-", 0) == 0 ? nullptr : TQSDocumentStoreFileItem::classObject();
    }
    Ref<NSString> documentStoreBaseNameForNewFiles(TQSDocumentStore*) override { return nullptr; }
    void createNewDocumentAtURL_completionHandler(NSURL*, CreationHandler handler) override { handler(false, nullptr); }
    bool documentStore_canViewFileTypeWithIdentifier(TQSDocumentStore*, NSString*) override { return true; }
    void documentStore_scannedFileItems(TQSDocumentStore*, NSSet*) override { ++merges; }
    void documentStore_fileWithURL_andDate_didMoveToURL(TQSDocumentStore*, NSURL* from, NSDate*, NSURL* to) override {
        moves.push_back({from->path()->UTF8String(), to->path()->UTF8String()});
    }
    void documentStore_fileWithURL_andDate_didCopyToURL_andDate(TQSDocumentStore*, NSURL* from, NSDate*, NSURL* to, NSDate*) override {
        copies.push_back({from->path()->UTF8String(), to->path()->UTF8String()});
    }
    void documentStore_fileItem_didGainVersion(TQSDocumentStore*, TQSDocumentStoreFileItem*, NSFileVersion*) override {
        ++versions;
    }

    int merges = 0;
    int versions = 0;
    std::vector<RecordedMove> moves;
    std::vector<RecordedMove> copies;
};

inline void writeFile(const std::string& path, const std::string& text = "text") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

// The file's bytes; empty when it cannot be read.
inline std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets the file's modification time, so that a scan finds a known date.
inline void setModificationTime(const std::string& path, time_t secondsSince1970) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {secondsSince1970, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Runs the main loop until the store has run an action queued behind everything asked so far.
inline bool settle(TQSDocumentStore* store) {
    bool done = false;
    store->scanItemsWithCompletionHandler([&] { done = true; });
    return vorn_test::spinRunLoopUntil([&] { return done; });
}

inline Ref<TQSDocumentStore> makeStore(const std::string& folder, TQSDocumentStoreDelegate* delegate) {
    bool scanned = false;
    Ref<TQSDocumentStore> store = TQSDocumentStore::initWithDirectoryURL_containerScopes_delegate_scanCompletionHandler(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder).get()).get(), nullptr, delegate, [&] { scanned = true; });
    EXPECT_TRUE(vorn_test::spinRunLoopUntil([&] { return scanned; })) << "no first scan";
    return store;
}

inline TQSDocumentStoreFileItem* itemAt(TQSDocumentStore* store, const std::string& path) {
    return store->fileItemWithURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()).get());
}

inline std::string itemPath(TQSDocumentStoreFileItem* item) { return item->fileURL()->path()->UTF8String(); }

}  // namespace document_store_test
