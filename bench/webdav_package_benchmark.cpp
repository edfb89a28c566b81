// Downloads and uploads a package of 200 files (50 MB in all) between a private Apache over
// WebDAV and the device, through the import and export downloader, beside one curl invocation
// moving the same files in the same run. The download baseline fetches every file; the upload
// baseline does what a safe replacement needs at the least: a new folder, the files, and two
// moves (the old package aside, the new one in). The figures that matter are the ratios printed
// at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/IncompressibleBytes.h"
#include "bench/RatioReporter.h"
#include "file-store/TQSDAVFileManager.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIApplication.h"
#include "ui-library/iPad/Sync/YJIWebDAVSyncDownloader.h"

namespace {

constexpr int kFileCount = 200;
constexpr size_t kFileSize = 50 * 1000 * 1000 / kFileCount;
constexpr const char* kPackage = "Bench.pkg";

using dav_test::ApacheServer;

std::string fileName(int index) { return "part" + std::to_string(index) + ".bin"; }

// The package on disk, made once, as random as photos.
const vorn_test::TemporaryFolder& input() {
    static const vorn_test::TemporaryFolder* folder = [] {
        auto* made = new vorn_test::TemporaryFolder("webdav-package-bench");
        std::filesystem::create_directories(made->path(kPackage));
        vorn_bench::writeIncompressibleFiles(made->path(kPackage), kFileCount, kFileSize, fileName);
        return made;
    }();
    return *folder;
}

// A folder on the server for one side holding a copy of the package, made once.
std::string serverFolder(const std::string& name) {
    std::filesystem::path folder = ApacheServer::shared().root() / name;
    if (!std::filesystem::exists(folder)) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy(input().path(kPackage), folder / kPackage, std::filesystem::copy_options::recursive);
        dav_test::run("chown -R www-data:www-data " + folder.string());
    }
    return ApacheServer::shared().url("/" + name + "/");
}

std::string packageURL(const std::string& folder) { return folder + kPackage + "/"; }

Ref<NSURL> urlOf(const std::string& text) { return NSURL::URLWithString(NSString::stringWithUTF8String(text)); }

void curl(benchmark::State& state, const std::string& arguments) {
    if (std::system(("curl --silent --show-error --fail" + arguments).c_str()) != 0)
        state.SkipWithError("curl failed");
}

// Runs one transfer of a new downloader to its end on the main run loop; answers the URL it
// finished with, null when it failed.
Ref<NSURL> transfer(const std::function<void(YJIWebDAVSyncDownloader*)>& start) {
    static Ref<UIApplication> application = [] {
        Ref<UIApplication> made = make<UIApplication>();
        UIApplication::setSharedApplication(made.get());
        return made;
    }();
    auto downloader = make<YJIWebDAVSyncDownloader>();
    auto observer = make<NSObject>();
    int outcome = -1;
    Ref<NSURL> result;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        observer,
        [&outcome, &result](NSNotification* notification) {
            if (outcome >= 0)
                return;
            outcome = 1;
            result = cast<NSURL>(notification->userInfo()->objectForKey(YJISyncDownloadURLKey));
        },
        YJISyncDownloadFinishedNotification, downloader);
    center->addObserver_selector_name_object(
        observer, [&outcome](NSNotification*) { outcome = outcome < 0 ? 0 : outcome; },
        YJISyncDownloadCanceledNotification, downloader);
    start(downloader);
    vorn_test::spinRunLoopUntil([&] { return outcome >= 0; }, 300);
    center->removeObserver(observer);
    return outcome == 1 ? result : nullptr;
}

void WebDAVDownloadPackageVornix(benchmark::State& state) {
    std::string folder = serverFolder("download");
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(urlOf(folder), nullptr);
    Ref<TQSFileInfo> package = manager->fileInfoAtURL_error(urlOf(packageURL(folder)), nullptr);
    for (auto _ : state) {
        Ref<NSURL> arrived =
            package ? transfer([&](YJIWebDAVSyncDownloader* downloader) { downloader->download(package); }) : nullptr;
        if (!arrived) {
            state.SkipWithError("download failed");
            break;
        }
        // Each download has a private folder of its own; it goes outside the timing.
        state.PauseTiming();
        std::filesystem::remove_all(std::filesystem::path(arrived->path()->UTF8String()).parent_path());
        state.ResumeTiming();
    }
}

void WebDAVDownloadPackageBaseline(benchmark::State& state) {
    std::string folder = serverFolder("download");
    vorn_test::TemporaryFolder output("webdav-package-bench-curl");
    std::string arguments;
    for (int index = 0; index < kFileCount; ++index)
        arguments += " -o " + output.path(fileName(index)) + " " + packageURL(folder) + fileName(index);
    for (auto _ : state)
        curl(state, arguments);
}

void WebDAVUploadPackageVornix(benchmark::State& state) {
    std::string folder = serverFolder("upload");
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(urlOf(folder), nullptr);
    for (auto _ : state) {
        Ref<NSFileWrapper> wrapper = NSFileWrapper::initWithURL_options_error(
            NSURL::fileURLWithPath(NSString::stringWithUTF8String(input().path(kPackage))), 0, nullptr);
        if (!wrapper || !transfer([&](YJIWebDAVSyncDownloader* downloader) {
                downloader->uploadFileWrapper_toURL_usingFileManager(wrapper, urlOf(folder + kPackage), manager);
            }))
            state.SkipWithError("upload failed");
    }
}

void WebDAVUploadPackageBaseline(benchmark::State& state) {
    std::string folder = serverFolder("upload-curl");
    std::string temporary = folder + "Bench-new.pkg/";
    std::string aside = folder + "Bench-old.pkg/";
    std::string arguments = " -o /dev/null -X MKCOL " + temporary;
    for (int index = 0; index < kFileCount; ++index)
        arguments += " --next --silent --show-error --fail -T " + input().path(std::string(kPackage) + "/" + fileName(index)) +
                     " " + temporary + fileName(index);
    arguments += " --next --silent --show-error --fail -o /dev/null -X MOVE -H 'Overwrite: F' -H 'Destination: " +
                 aside + "' " + packageURL(folder);
    arguments += " --next --silent --show-error --fail -o /dev/null -X MOVE -H 'Overwrite: F' -H 'Destination: " +
                 packageURL(folder) + "' " + temporary;
    for (auto _ : state) {
        curl(state, arguments);
        // The old package goes between runs, outside the timing.
        state.PauseTiming();
        curl(state, " -o /dev/null -X DELETE " + aside);
        state.ResumeTiming();
    }
}

BENCHMARK(WebDAVDownloadPackageVornix)->Name("WebDAVDownloadPackage/Vornix")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(WebDAVDownloadPackageBaseline)->Name("WebDAVDownloadPackage/Baseline")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(WebDAVUploadPackageVornix)->Name("WebDAVUploadPackage/Vornix")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(WebDAVUploadPackageBaseline)->Name("WebDAVUploadPackage/Baseline")->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    // Downloads land in the container's temporary folder: a private one for the run.
    vorn_test::TemporaryFolder home("webdav-package-bench-home");
    setenv("VORNIX_HOME", home.root().c_str(), 1);
    return vorn_bench::runWithRatios(
        argc, argv,
        {{"download a package of 200 files, 50 MB", "WebDAVDownloadPackage/Vornix", "WebDAVDownloadPackage/Baseline",
          "curl", 1.5},
         {"upload a package of 200 files, 50 MB", "WebDAVUploadPackage/Vornix", "WebDAVUploadPackage/Baseline", "curl",
          1.5}});
}
