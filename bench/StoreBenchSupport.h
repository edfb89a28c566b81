#pragma once
// What the document store's benchmarks share: a private application container for the run,
// transaction zips written from their contents' elements, and stores opened on a folder.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "file-store/Zip/YJZipArchive.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/XMLData/XMLDataStore.h"

namespace vorn_bench {

[[noreturn]] inline void fail(const char* what, NSError* error = nullptr) {
    std::fprintf(stderr, "%s %s\n", what, error ? error->description()->UTF8String().c_str() : "");
    std::exit(1);
}

// The folder of the run, named once by the first caller, with the application container in its
// "home"; removed with everything in it when the program ends.
inline vorn_test::TemporaryFolder& benchHome(const char* name) {
    static vorn_test::TemporaryFolder folder{name};
    static const bool ready = [] {
        setenv("VORNIX_HOME", folder.path("home").c_str(), 1);
        TQMUseSourceTreeResources();
        return true;
    }();
    (void)ready;
    return folder;
}

inline std::string contentsOf(const std::string& elements) {
    return "<vornix xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\">" + elements + "</vornix>";
}

inline void writeZip(const std::string& path, const std::string& contents) {
    Ref<NSError> error;
    Ref<YJZipArchive> zip = YJZipArchive::initWithPath_error(NSString::stringWithUTF8String(path), &error);
    if (!zip ||
        !zip->appendEntryNamed_fileType_contents_date_error(
            NS("contents.xml"), nullptr, NSData::dataWithBytes_length(contents.data(), contents.size()), nullptr,
            &error) ||
        !zip->close(&error))
        fail("cannot write zip", error);
}

// A new, empty document at the URL, its store open on it.
inline Ref<XMLDataStore> newStore(xml_test::XMLTestDataStoreOwner* owner, NSURL* documentURL) {
    Ref<XMLDataStore> store = make<XMLDataStore>();
    Ref<NSError> error;
    if (!store->initWithOwner_liveFetchClass(owner, nullptr) ||
        !store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(documentURL, false,
                                                                                                  nullptr, &error))
        fail("cannot make the document", error);
    return store;
}

inline Ref<XMLDataStore> openStore(xml_test::XMLTestDataStoreOwner* owner, NSURL* documentURL, bool usingExistingCache) {
    Ref<XMLDataStore> store = make<XMLDataStore>();
    Ref<NSError> error;
    if (!store->initWithOwner_liveFetchClass(owner, nullptr) ||
        !store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
            documentURL, usingExistingCache, nullptr, nullptr, &error))
        fail("cannot open the document", error);
    return store;
}

}  // namespace vorn_bench
