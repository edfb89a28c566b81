// Pushes and pulls 100 transactions of 100 KB through a sync run against a private Apache, beside
// one curl invocation moving the same files in the same run. A push starts from a server folder
// holding the root alone, a pull from a local folder holding the root alone; both sides of the
// comparison move the 99 files after the root, and the sync run also lists both folders and writes
// its client file. Compaction is off. The figures that matter are the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/IncompressibleBytes.h"
#include "bench/RatioReporter.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/XMLSync/XMLSynchronizer.h"

namespace {

namespace fs = std::filesystem;
using dav_test::ApacheServer;

constexpr int kTransactionCount = 100;
constexpr size_t kTransactionSize = 100 * 1024;

// A chain of transactions: the root, then saves each following the one before.
std::string transactionName(int index) {
    if (index == 0)
        return "00000000000000=ROOT+t0.zip";
    char date[32];
    std::snprintf(date, sizeof date, "202601010%05d", index);
    return std::string(date) + "=t" + std::to_string(index - 1) + "+t" + std::to_string(index) + ".zip";
}

const vorn_test::TemporaryFolder& work() {
    static const auto* folder = new vorn_test::TemporaryFolder("sync-bench");
    return *folder;
}

// The full history, made once, as random as compressed zips.
const std::string& fullFolder() {
    static const std::string path = [] {
        std::string made = work().path("full");
        fs::create_directories(made);
        uint64_t state = 88172645463325252ull;
        for (int index = 0; index < kTransactionCount; ++index) {
            std::string bytes = vorn_bench::incompressibleBytes(kTransactionSize, state);
            std::ofstream(made + "/" + transactionName(index), std::ios::binary) << bytes;
        }
        return made;
    }();
    return path;
}

// A folder holding the first count transactions of the full history.
void fillFolder(const fs::path& folder, int count) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int index = 0; index < count; ++index)
        fs::copy_file(fs::path(fullFolder()) / transactionName(index), folder / transactionName(index));
}

void fillServerFolder(const std::string& name, int count) {
    fs::path folder = ApacheServer::shared().root() / name;
    fillFolder(folder, count);
    dav_test::run("chown -R www-data:www-data " + folder.string());
}

Ref<NSURL> urlOf(const std::string& text) { return NSURL::URLWithString(NSString::stringWithUTF8String(text)); }

void syncOnce(benchmark::State& state, const std::string& local, const std::string& remote) {
    Ref<XMLSynchronizer> synchronizer =
        XMLSynchronizer::initWithType_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject(
            XMLSynchronizerTypeIntegrate, NSURL::fileURLWithPath(NSString::stringWithUTF8String(local + "/")),
            urlOf(ApacheServer::shared().url("/" + remote + "/")), nullptr, nullptr, nullptr);
    Ref<NSError> error;
    if (!synchronizer->_thread_performIntegrateSync(&error))
        state.SkipWithError(error ? error->description()->UTF8String().c_str() : "sync failed");
}

void curl(benchmark::State& state, const std::string& arguments) {
    if (std::system(("curl --silent --show-error --fail" + arguments).c_str()) != 0)
        state.SkipWithError("curl failed");
}

void OursPush(benchmark::State& state) {
    std::string local = work().path("push-local");
    fillFolder(local, kTransactionCount);
    for (auto _ : state) {
        state.PauseTiming();
        fillServerFolder("push", 1);
        state.ResumeTiming();
        syncOnce(state, local, "push");
    }
}

void CurlPush(benchmark::State& state) {
    std::string arguments;
    std::string folder = ApacheServer::shared().url("/curl-push/");
    for (int index = 1; index < kTransactionCount; ++index)
        arguments += " -T '" + fullFolder() + "/" + transactionName(index) + "' '" + folder +
                     transactionName(index).replace(transactionName(index).find('='), 1, "%3D") + "'";
    for (auto _ : state) {
        state.PauseTiming();
        fillServerFolder("curl-push", 1);
        state.ResumeTiming();
        curl(state, arguments);
    }
}

void OursPull(benchmark::State& state) {
    fillServerFolder("pull", kTransactionCount);
    std::string local = work().path("pull-local");
    for (auto _ : state) {
        state.PauseTiming();
        fillFolder(local, 1);
        state.ResumeTiming();
        syncOnce(state, local, "pull");
    }
}

void CurlPull(benchmark::State& state) {
    fillServerFolder("curl-pull", kTransactionCount);
    std::string folder = ApacheServer::shared().url("/curl-pull/");
    std::string local = work().path("curl-pull-local");
    std::string arguments;
    for (int index = 1; index < kTransactionCount; ++index) {
        std::string name = transactionName(index);
        std::string escaped = name;
        escaped.replace(escaped.find('='), 1, "%3D");
        arguments += " -o '" + local + "/" + name + "' '" + folder + escaped + "'";
    }
    for (auto _ : state) {
        state.PauseTiming();
        fillFolder(local, 1);
        state.ResumeTiming();
        curl(state, arguments);
    }
}

BENCHMARK(OursPush)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(CurlPush)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(OursPull)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(CurlPull)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    // Preferences and caches go to a container of this run, never the user's.
    setenv("VORNIX_HOME", work().path("home").c_str(), 1);
    setenv("XMLSynchronizerSkipCompaction", "1", 1);
    return vorn_bench::runWithRatios(argc, argv, {{"push 100 x 100 KB", "OursPush", "CurlPush", "curl", 1.5},
                                        {"pull 100 x 100 KB", "OursPull", "CurlPull", "curl", 1.5}});
}
