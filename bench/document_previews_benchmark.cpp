// The preview cache over a folder of 500 JPEG previews of 744 x 560 pixels, the largest
// landscape preview on a screen of scale 2.
//
// PreviewRescanCold: a rescan with nothing decoded yet, which decodes every file on the preview
// queue into a bitmap of its own and hands the bitmaps to the main thread; beside decoding the
// same files with libjpeg-turbo on a pool of as many threads as the global queue has workers,
// each into a bitmap copy kept until the end, as the cache keeps its images.
//
// PreviewRescanWarm: a rescan with every file decoded already, which lists the folder and keeps
// what it has; beside listing the folder with every file's size.
#include <dirent.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/stat.h>

// The library's header needs FILE declared before it.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/TestSupport/MainLoopSpin.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-library/iPad/YJIDocumentPreviewCache.h"

namespace {

constexpr int previewCount = 500;
constexpr size_t width = 744;
constexpr size_t height = 560;

// A picture with detail everywhere, so that its JPEG costs what a real preview's does.
Ref<CGImage> previewPicture(int seed) {
    Ref<CGColorSpace> space = CGColorSpaceCreateDeviceRGB();
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space.get(), kCGImageAlphaNoneSkipLast);
    auto* bytes = static_cast<uint8_t*>(CGBitmapContextGetData(context.get()));
    size_t stride = CGBitmapContextGetBytesPerRow(context.get());
    uint32_t state = 2463534242u + uint32_t(seed);
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            uint8_t* pixel = bytes + y * stride + x * 4;
            pixel[0] = uint8_t((x + y + seed) & 0xff);
            pixel[1] = uint8_t((x * 3 / 4 + (state & 31)) & 0xff);
            pixel[2] = uint8_t((y / 2 + (state >> 27)) & 0xff);
            pixel[3] = 255;
        }
    return CGBitmapContextCreateImage(context.get());
}

// The preview folder filled once for the whole run, in a container of the run's own.
struct PreviewFolder {
    PreviewFolder() {
        setenv("VORNIX_HOME", home.root().c_str(), 1);
        NSURL* directory = YJIDocumentPreview::previewDirectoryURL();
        path = directory->path()->UTF8String();
        YJIDocumentPreview::cachePreviewImages([](const YJIDocumentPreview::CacheImage& cacheImage) {
            Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(400000000);
            for (int i = 0; i < previewCount; ++i) {
                Ref<NSURL> document = NSURL::fileURLWithPath(NSString::stringWithFormat(NS("/documents/Document %d.txt"), i).get());
                cacheImage(previewPicture(i % 16).get(),
                           YJIDocumentPreview::fileURLForPreviewOfFileURL_date_withLandscape(document.get(), date.get(), true).get());
            }
        });
        bool written = false;
        YJIDocumentPreview::afterAsynchronousPreviewOperation([&] { written = true; });
        vorn_test::spinRunLoopUntil([&] { return written; }, 600);
        for (const auto& entry : std::filesystem::directory_iterator(path))
            files.push_back(entry.path().string());
    }
    vorn_test::TemporaryFolder home{"preview-bench"};
    std::string path;
    std::vector<std::string> files;
};

PreviewFolder& folder() {
    static PreviewFolder shared;
    return shared;
}

double rescanSeconds() {
    auto start = std::chrono::steady_clock::now();
    bool done = false;
    YJIDocumentPreview::updatePreviewImageCacheWithCompletionHandler([&] { done = true; });
    vorn_test::spinRunLoopUntil([&] { return done; }, 600);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One file read and decoded to 32-bit pixels by libjpeg-turbo; false when it does not decode.
bool decodeJPEG(const std::string& path, std::vector<uint8_t>& pixels) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    size_t stride = size_t(info.output_width) * 4;
    pixels.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    fclose(file);
    return true;
}

void PreviewRescanCold_Vornix(benchmark::State& state) {
    folder();
    for (auto _ : state) {
        vorn_previews::dropCaches();
        state.SetIterationTime(rescanSeconds());
    }
}

void PreviewRescanCold_Baseline(benchmark::State& state) {
    const std::vector<std::string>& files = folder().files;
    const size_t threads = std::max(2u, std::thread::hardware_concurrency());
    std::vector<std::vector<uint8_t>> bitmaps(files.size());
    for (auto _ : state) {
        for (std::vector<uint8_t>& bitmap : bitmaps)
            std::vector<uint8_t>().swap(bitmap);
        auto start = std::chrono::steady_clock::now();
        std::atomic<size_t> next{0};
        std::vector<std::thread> pool;
        for (size_t t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                std::vector<uint8_t> pixels;
                for (size_t i; (i = next++) < files.size();) {
                    struct stat status;
                    if (stat(files[i].c_str(), &status) == 0 && status.st_size > 0 && decodeJPEG(files[i], pixels))
                        bitmaps[i] = pixels;
                }
            });
        for (std::thread& thread : pool)
            thread.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(bitmaps.data());
    }
}

void PreviewRescanWarm_Vornix(benchmark::State& state) {
    folder();
    vorn_previews::dropCaches();
    rescanSeconds();
    for (auto _ : state)
        state.SetIterationTime(rescanSeconds());
}

void PreviewRescanWarm_Baseline(benchmark::State& state) {
    const std::string& path = folder().path;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::vector<std::pair<std::string, off_t>> listed;
        DIR* directory = opendir(path.c_str());
        while (dirent* entry = readdir(directory)) {
            if (entry->d_name[0] == '.')
                continue;
            std::string file = path + "/" + entry->d_name;
            struct stat status;
            if (stat(file.c_str(), &status) == 0)
                listed.emplace_back(file, status.st_size);
        }
        closedir(directory);
        std::sort(listed.begin(), listed.end());
        benchmark::DoNotOptimize(listed.data());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

}  // namespace

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    // Bitmaps from the heap rather than each from a mapping of its own, so that neither side's
    // figure is mostly the kernel handing out 800 MB of fresh pages again on every rescan.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    vorn_bench::initializeInterleaved(argc, argv);
    const auto cold = vorn_bench::manuallyTimed(3, 5);
    cold(benchmark::RegisterBenchmark("PreviewRescanCold/Vornix", PreviewRescanCold_Vornix));
    cold(benchmark::RegisterBenchmark("PreviewRescanCold/Baseline", PreviewRescanCold_Baseline));
    const auto warm = vorn_bench::manuallyTimed(50, 5);
    warm(benchmark::RegisterBenchmark("PreviewRescanWarm/Vornix", PreviewRescanWarm_Vornix));
    warm(benchmark::RegisterBenchmark("PreviewRescanWarm/Baseline", PreviewRescanWarm_Baseline));
    vorn_bench::RatioReporter reporter({
        {"a rescan of 500 previews with nothing decoded", "PreviewRescanCold/Vornix", "PreviewRescanCold/Baseline",
         "the same files decoded by libjpeg-turbo and copied, on a pool as wide as the global queue", 1.3},
        {"a rescan of 500 previews already decoded", "PreviewRescanWarm/Vornix", "PreviewRescanWarm/Baseline",
         "the folder listed with every file's size", 2.0},
    });
    return vorn_bench::runRegistered(reporter);
}
