// Uploads 100 files of 100 KB to a private Apache over WebDAV and downloads them again, through
// the WebDAV file manager and beside one curl invocation moving the same files in the same run
// (one process for all the files, so that curl keeps its connection as we keep ours). Both sides
// read the files from disk to upload them; downloads are kept in memory by us and thrown away by
// curl. The figures that matter are the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/IncompressibleBytes.h"
#include "bench/RatioReporter.h"
#include "file-store/TQSDAVFileManager.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

constexpr int kFileCount = 100;
constexpr size_t kFileSize = 100 * 1024;

using dav_test::ApacheServer;

std::string fileName(int index) { return "file" + std::to_string(index) + ".bin"; }

// The files to upload, made once, as random as photos.
const vorn_test::TemporaryFolder& input() {
    static const vorn_test::TemporaryFolder* folder = [] {
        auto* made = new vorn_test::TemporaryFolder("dav-bench");
        vorn_bench::writeIncompressibleFiles(made->root(), kFileCount, kFileSize, fileName);
        return made;
    }();
    return *folder;
}

// A folder on the server for one side, made once.
std::string serverFolder(const std::string& name) {
    std::filesystem::path folder = ApacheServer::shared().root() / name;
    if (!std::filesystem::exists(folder)) {
        std::filesystem::create_directories(folder);
        dav_test::run("chown www-data:www-data " + folder.string());
    }
    return ApacheServer::shared().url("/" + name + "/");
}

Ref<NSURL> urlOf(const std::string& folder, int index) {
    return NSURL::URLWithString(NSString::stringWithUTF8String(folder + fileName(index)));
}

Ref<TQSDAVFileManager> manager(const std::string& folder) {
    return cast<TQSDAVFileManager>(
        TQSFileManager::fileManagerWithBaseURL_error(NSURL::URLWithString(NSString::stringWithUTF8String(folder)),
                                                     nullptr));
}

void uploadOurs(TQSDAVFileManager* files, const std::string& folder, benchmark::State& state) {
    for (int index = 0; index < kFileCount; ++index) {
        Ref<NSData> data =
            NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(input().path(fileName(index))));
        if (!data || !files->writeData_toURL_atomically_error(data, urlOf(folder, index), false, nullptr)) {
            state.SkipWithError("upload failed");
            return;
        }
    }
}

void curl(benchmark::State& state, const std::string& arguments) {
    if (std::system(("curl --silent --show-error --fail" + arguments).c_str()) != 0)
        state.SkipWithError("curl failed");
}

void OursUpload(benchmark::State& state) {
    std::string folder = serverFolder("ours");
    Ref<TQSDAVFileManager> files = manager(folder);
    for (auto _ : state)
        uploadOurs(files, folder, state);
}

void CurlUpload(benchmark::State& state) {
    std::string folder = serverFolder("curl");
    std::string arguments;
    for (int index = 0; index < kFileCount; ++index)
        arguments += " -T " + input().path(fileName(index)) + " " + folder + fileName(index);
    for (auto _ : state)
        curl(state, arguments);
}

void OursDownload(benchmark::State& state) {
    std::string folder = serverFolder("ours");
    Ref<TQSDAVFileManager> files = manager(folder);
    uploadOurs(files, folder, state);
    for (auto _ : state) {
        for (int index = 0; index < kFileCount; ++index) {
            Ref<NSData> data = files->dataWithContentsOfURL_error(urlOf(folder, index), nullptr);
            if (!data || data->length() != kFileSize) {
                state.SkipWithError("download failed");
                break;
            }
        }
    }
}

void CurlDownload(benchmark::State& state) {
    std::string folder = serverFolder("curl");
    std::string upload;
    std::string arguments;
    for (int index = 0; index < kFileCount; ++index) {
        upload += " -T " + input().path(fileName(index)) + " " + folder + fileName(index);
        arguments += " -o /dev/null " + folder + fileName(index);
    }
    curl(state, upload);
    for (auto _ : state)
        curl(state, arguments);
}

BENCHMARK(OursUpload)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(CurlUpload)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(OursDownload)->Unit(benchmark::kMillisecond)->Repetitions(7);
BENCHMARK(CurlDownload)->Unit(benchmark::kMillisecond)->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {{"upload 100 x 100 KB", "OursUpload", "CurlUpload", "curl", 1.5},
                                        {"download 100 x 100 KB", "OursDownload", "CurlDownload", "curl", 1.5}});
}
