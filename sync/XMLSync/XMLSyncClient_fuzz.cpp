// Client files come from other devices: any bytes read as one must give a client or an error.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "file-store/TQSFileManager.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/XMLSync/XMLSyncClient.h"

// Writes the fuzzer's bytes over one fixed client file and has XMLSyncClient read it back without
// a cache, so that every input meets the checks on size and content. Folder and manager are static
// and serve all inputs of the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static vorn_test::TemporaryFolder folder("vornix-client-fuzz");
    static Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(folder.url(""), nullptr);
    const std::string path = folder.path("20260101000000=fuzz.client");
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // read; truncation drops the tail of a longer earlier input.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    Ref<TQSFileInfo> info = TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(
        folder.url("20260101000000=fuzz.client"), nullptr, true, false, static_cast<int64_t>(size), nullptr);
    Ref<NSError> error;
    Ref<XMLSyncClient> client = XMLSyncClient::initWithFileInfo_manager_clientInfoCache_error(info, manager, nullptr, &error);
    // A refused input ends here.
    if (client) {
        (void)client->name();
        (void)client->lastSyncDatePastLimitDate(NSDate::date());
        (void)client->compareByLastSyncDate(client);
        (void)client->registrationDate();
    }
    return 0;
}
