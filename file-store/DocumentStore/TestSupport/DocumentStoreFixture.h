#pragma once
// What the document store's tests share: an application bundle that declares a document type
// ("vdoc", data) and a package type ("vpkg"), a delegate that records what the store tells it,
// and helpers that build document trees and run the main loop until the store has answered.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/FileTypes/TQUTI.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace document_store_test {

// The type tables are read once per process from the main bundle of the first look-up.
inline void useDocumentTypes() {
    static const bool done = [] {
        static vorn_test::TemporaryFolder* const bundle = new vorn_test::TemporaryFolder("document-store-bundle");
        std::ofstream(bundle->path("Info.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.document-store</string>
<key>UTExportedTypeDeclarations</key><array>
  <dict><key>UTTypeIdentifier</key><string>com.example.vdoc</string>
    <key>UTTypeConformsTo</key><string>public.data</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><string>vdoc</string></dict></dict>
  <dict><key>UTTypeIdentifier</key><string>com.example.vpkg</string>
    <key>UTTypeConformsTo</key><string>public.package</string>
    <key>UTTypeTagSpecification</key><dict><key>public.filename-extension</key><string>vpkg</string></dict></dict>
</array></dict></plist>)";
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NSString::stringWithUTF8String(bundle->root())));
        TQUTIForFileExtensionIsDirectory(NS("vdoc"), std::nullopt);
        return true;
    }();
    (void)done;
}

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
    void documentStore_fileItem_didGainVersion(TQSDocumentStore*, TQSDocumentStoreFileItem*, NSFileVersion*) override {
        ++versions;
    }

    int merges = 0;
    int versions = 0;
    std::vector<RecordedMove> moves;
};

inline void writeFile(const std::string& path, const std::string& text = "text") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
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

inline std::string itemPath(TQSDocumentStoreFileItem* item) { return item->fileURL()->path()->UTF8String(); }

}  // namespace document_store_test
