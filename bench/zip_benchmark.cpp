// Writes and reads back a transaction-shaped archive (a 1 MB contents.xml and 20 attachments of
// 100 KB) beside the zip and unzip tools on the same files in the same run. Both sides read their
// input from disk and unpack onto disk; the figures that matter are the ratios printed at the end.
// Also copies one folder of many small entries out of an archive into a temporary folder, with
// 3,000 and 30,000 entries beside unzip taking the same folder out of the same archive: the cost
// grows with the entries as unzip's does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/IncompressibleBytes.h"
#include "bench/RatioReporter.h"
#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJZipArchive.h"
#include "file-store/Zip/YJZipDirectoryMember.h"
#include "file-store/Zip/YJZipFileMember.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// Both input() and writeOurs count to this, so the paths data/id0 to data/id19 that one creates
// are the ones the other opens.
constexpr int kAttachmentCount = 20;

// YJZip members and archives take their names and paths as NSString, while the paths here are put
// together as std::string.
Ref<NSString> string(const std::string& text) { return NSString::stringWithUTF8String(text); }

// The input files, made once: compressible XML and attachments that compress as little as photos.
const vorn_test::TemporaryFolder& input() {
    // The initialiser runs on the first call alone; later calls return the same folder, so our
    // writer and the zip tool pack identical files.
    static const vorn_test::TemporaryFolder* folder = [] {
        auto* made = new vorn_test::TemporaryFolder("zip-bench");
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vornix>\n";
        char line[256];
        // The size ends this loop, not the count: lines are added until the text reaches 1,048,576
        // bytes, so it overshoots by less than one line before the closing tag is added.
        for (int i = 0; xml.size() < 1024 * 1024; ++i) {
            std::snprintf(line, sizeof line,
                          "  <task id=\"t%08d\"><name>Task %d: call about item %d</name><added>2012-05-%02dT10:%02d:"
                          "12.345Z</added></task>\n",
                          i, i, i * 7, 1 + i % 28, i % 60);
            xml += line;
        }
        xml += "</vornix>\n";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before anything can read the file.
        std::ofstream(made->path("contents.xml")) << xml;
        uint64_t state = 88172645463325252ull;
        for (int i = 0; i < kAttachmentCount; ++i) {
            fs::create_directories(made->path("data/id" + std::to_string(i)));
            std::string bytes = vorn_bench::incompressibleBytes(100 * 1024, state);
            std::ofstream(made->path("data/id" + std::to_string(i) + "/photo.jpg"), std::ios::binary) << bytes;
        }
        return made;
    }();
    return *folder;
}

// A command that exits with anything but zero marks the benchmark as failed, so that a tool that
// is not installed cannot pass for a fast one.
void shell(benchmark::State& state, const std::string& command) {
    if (std::system(command.c_str()) != 0)
        state.SkipWithError(("failed: " + command).c_str());
}

// Builds the tree from the leaves up, photo.jpg in its id folder and that in data, then has the
// root append everything to the archive in one call. The layout matches what zip -r makes of the
// same folder.
void writeOurs(const std::string& target) {
    const auto& files = input();
    auto data = YJZipDirectoryMember::initWithName_date_children_archive(NS("data"), nullptr, nullptr, false);
    for (int i = 0; i < kAttachmentCount; ++i) {
        std::string id = "id" + std::to_string(i);
        auto folder = YJZipDirectoryMember::initWithName_date_children_archive(string(id), nullptr, nullptr, false);
        folder->addChild(
            YJZipFileMember::initWithName_date_mappedFilePath(NS("photo.jpg"), nullptr, string(files.path("data/" + id + "/photo.jpg"))));
        data->addChild(folder);
    }
    auto root = YJZipDirectoryMember::initRootDirectoryWithChildren(NSArray::arrayWithObjects(
        {YJZipFileMember::initWithName_date_mappedFilePath(NS("contents.xml"), nullptr, string(files.path("contents.xml"))),
         data}));
    // Each step runs only if the one before it succeeded, and any failure aborts. The result of
    // close counts too, because a zip file ends with its central directory and cannot be read
    // properly without it.
    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(string(target), nullptr);
    if (!archive || !root->appendToZipArchive_error(archive, nullptr) || !archive->close(nullptr))
        std::abort();
}

void OursWrite(benchmark::State& state) {
    vorn_test::TemporaryFolder output("zip-bench-out");
    for (auto _ : state)
        writeOurs(output.path("ours.zip"));
}

void ZipToolWrite(benchmark::State& state) {
    vorn_test::TemporaryFolder output("zip-bench-out");
    // zip adds to an archive that already exists, so the old one goes first and every pass starts
    // from nothing. The cd makes the entry names relative to the input folder. Building the
    // command here also creates the input files before the timed loop starts.
    std::string command = "cd " + input().root() + " && rm -f " + output.path("tool.zip") + " && zip -q -r " +
                          output.path("tool.zip") + " contents.xml data";
    for (auto _ : state)
        shell(state, command);
}

void OursRead(benchmark::State& state) {
    vorn_test::TemporaryFolder output("zip-bench-out");
    // The archive is written once, outside the timed loop; only unpacking is measured.
    writeOurs(output.path("read.zip"));
    Ref<NSString> destination = string(output.path("unpacked"));
    for (auto _ : state) {
        // Clearing the previous output is part of the measured time, as the rm -rf in the unzip
        // command is on the other side.
        fs::remove_all(output.path("unpacked"));
        Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(string(output.path("read.zip")), nullptr);
        for (const id& object : *archive->entries()) {
            auto* entry = cast<YJUnzipEntry>(object.get());
            Ref<NSString> path = stringByAppendingPathComponent(destination, entry->name());
            // An entry's name may contain folders, so the parent is created before the file is
            // written. For a folder that already exists this call does nothing.
            fs::create_directories(fs::path(path->UTF8String()).parent_path());
            Ref<NSData> data = archive->dataForEntry_error(entry, nullptr);
            if (!data || !data->writeToFile_options_error(path, 0, nullptr))
                std::abort();
        }
    }
}

void UnzipToolRead(benchmark::State& state) {
    vorn_test::TemporaryFolder output("zip-bench-out");
    writeOurs(output.path("read.zip"));
    // Without the rm, unzip would find the files of the previous pass and ask whether to overwrite
    // them. The archive comes from our own writer, as in OursRead, so both readers unpack the same
    // content.
    std::string command = "rm -rf " + output.path("unpacked") + " && unzip -q " + output.path("read.zip") + " -d " +
                          output.path("unpacked");
    for (auto _ : state)
        shell(state, command);
}

// An archive whose folder "Doc" holds the given number of small entries in ten subfolders.
std::string manyEntriesArchive(const vorn_test::TemporaryFolder& output, int64_t entries) {
    std::string path = output.path("many-" + std::to_string(entries) + ".zip");
    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(string(path), nullptr);
    if (!archive)
        std::abort();
    for (int64_t i = 0; i < entries; ++i) {
        // The remainder picks the subfolder: entry 27 becomes Doc/data/id7/file27.txt with the
        // text "entry 27". At 30,000 entries each subfolder holds 3,000 files.
        std::string name = "Doc/data/id" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".txt";
        std::string contents = "entry " + std::to_string(i);
        if (!archive->appendEntryNamed_fileType_contents_date_error(
                string(name), NSFileTypeRegular, NSData::dataWithBytes_length(contents.data(), contents.size()), nullptr,
                nullptr))
            std::abort();
    }
    if (!archive->close(nullptr))
        std::abort();
    return path;
}

void OursFolderCopy(benchmark::State& state) {
    vorn_test::TemporaryFolder output("zip-bench-out");
    std::string path = manyEntriesArchive(output, state.range(0));
    for (auto _ : state) {
        // The archive is opened anew in each pass, because every run of unzip has to open it and
        // read its directory as well.
        Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(string(path), nullptr);
        Ref<NSURL> copy = archive ? archive->URLByWritingTemporaryCopyOfTopLevelEntryNamed_error(NS("Doc"), nullptr)
                                  : nullptr;
        // A failed open leaves copy null as well, so this one check covers both steps.
        if (!copy)
            std::abort();
        // Deleting thousands of files would weigh on the result, so the clock stands still for it.
        // What goes is the folder that holds the copy, not just the copy, so no pass leaves an
        // empty folder behind.
        state.PauseTiming();
        fs::remove_all(fs::path(copy->path()->UTF8String()).parent_path());
        state.ResumeTiming();
    }
}

void UnzipToolFolderCopy(benchmark::State& state) {
    vorn_test::TemporaryFolder output("zip-bench-out");
    std::string path = manyEntriesArchive(output, state.range(0));
    for (auto _ : state) {
        // The quotes keep the shell from expanding the pattern, so that unzip matches it against
        // the entry names. The output has to be gone before the next pass, or unzip would ask
        // about overwriting.
        shell(state, "unzip -q " + path + " 'Doc/*' -d " + output.path("unpacked"));
        state.PauseTiming();
        fs::remove_all(output.path("unpacked"));
        state.ResumeTiming();
    }
}

BENCHMARK(OursWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(ZipToolWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(OursRead)->Unit(benchmark::kMillisecond);
BENCHMARK(UnzipToolRead)->Unit(benchmark::kMillisecond);
// The number of passes is fixed at three instead of being left to the library. The tool runs at
// 30,000 entries only, the one size at which main compares the two.
BENCHMARK(OursFolderCopy)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(UnzipToolFolderCopy)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // The last ratio sets our copy against itself with ten times the entries: linear cost gives
    // about 10 and quadratic about 100, and 20.0 lies between them.
    return vorn_bench::runWithRatios(argc, argv, {{"write", "OursWrite", "ZipToolWrite", "zip -q", 1.0},
                                        {"read", "OursRead", "UnzipToolRead", "unzip -q", 1.0},
                                        {"folder of 30,000 entries to a temporary copy", "OursFolderCopy/30000",
                                         "UnzipToolFolderCopy/30000", "unzip -q of the folder", 2.0},
                                        {"folder of 30,000 entries against one of 3,000", "OursFolderCopy/30000",
                                         "OursFolderCopy/3000", "the copy of 3,000", 20.0}});
}
