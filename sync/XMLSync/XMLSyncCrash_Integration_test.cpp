// A device process killed with SIGKILL at each step of a save and of a sync run: local steps
// through strace's fault injection (the n-th write, rename, flush of the process), WebDAV
// requests through the proxy. Reopened, the document opens with the edit whole or absent and its
// cache agreeing with its log; two clean syncs then bring it to the state of every acknowledged
// save. CI kills at a spread of the steps; XML_SYNC_CRASH_ALL=1 kills at every one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "file-store/TestSupport/ApacheServer.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "sync/XMLSync/TestSupport/FaultProxy.h"
#include "sync/XMLSync/TestSupport/SyncDeviceProcesses.h"

namespace {

namespace fs = std::filesystem;
using dav_test::ApacheServer;
using sync_test::DeviceRun;
using sync_test::shellQuoted;
using sync_test::SyncDeviceProcesses;

const std::string ConvergenceOracle = VORNIX_SOURCE_DIR "/sync/XMLSync/TestSupport/convergence_oracle.py";
// The calls that put a step on disk: file writes (SQLite's among them), renames, flushes.
const char* const LocalSteps = "write,pwrite64,rename,renameat,renameat2,fsync,fdatasync,ftruncate,unlink,unlinkat";

std::string runConvergenceOracle(const std::string& arguments) {
    return vorn_test::commandOutput(sync_test::python() + " " + shellQuoted(ConvergenceOracle) + " " + arguments);
}

void replaceFolder(const fs::path& target, const fs::path& source) {
    fs::remove_all(target);
    if (fs::exists(source))
        fs::copy(source, target, fs::copy_options::recursive);
}

// The calls that touched the paths, as strace counts them for fault injection: by call name and
// process (each thread is one), from 1. The same count in two threads is one step, reached by
// whichever thread gets there first.
std::vector<std::pair<std::string, int>> stepsTouching(const std::string& trace, const std::vector<std::string>& paths) {
    std::ifstream lines(trace);
    std::set<std::pair<std::string, int>> steps;
    std::map<std::pair<std::string, std::string>, int> counts;
    for (std::string line; std::getline(lines, line);) {
        size_t space = line.find(' ');
        size_t paren = line.find('(');
        if (space == std::string::npos || paren == std::string::npos || paren < space ||
            line.find("resumed>") != std::string::npos)
            continue;
        std::string call = line.substr(space + 1, paren - space - 1);
        int count = ++counts[{line.substr(0, space), call}];
        for (const std::string& path : paths)
            if (line.find(path) != std::string::npos) {
                steps.insert({call, count});
                break;
            }
    }
    return {steps.begin(), steps.end()};
}

// Up to count items spread evenly over the list, first and last among them; every item when
// XML_SYNC_CRASH_ALL is set (the offline run of every step).
template <typename T>
std::vector<T> spread(const std::vector<T>& items, size_t count) {
    if (std::getenv("XML_SYNC_CRASH_ALL") || items.size() <= count || count < 2)
        return items;
    std::vector<T> chosen;
    for (size_t index = 0; index < count; ++index)
        chosen.push_back(items[index * (items.size() - 1) / (count - 1)]);
    return chosen;
}

class XMLSyncCrash_Integration : public ::testing::Test {
protected:
    void SetUp() override {
        database = "/crash-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(server().parent_path());
        dav_test::run("chown -R www-data:www-data " + server().parent_path().string());
        devices.writeRoot("A");
        for (const auto& [device, command] : std::vector<std::pair<std::string, std::string>>{
                 {"A", "edit 1 2"}, {"A", "sync " + url()},
                 // Another device's edits wait on the server.
                 {"B", "sync " + url()}, {"B", "edit 2 2"}, {"B", "sync " + url()}}) {
            DeviceRun run = devices.run(device, command);
            ASSERT_EQ(run.status, 0) << device << " " << command << ": " << run.output;
        }
    }
    void TearDown() override { fs::remove_all(server().parent_path()); }

    fs::path server() const { return ApacheServer::shared().root() / database.substr(1) / "db"; }
    std::string url() const { return ApacheServer::shared().url(database + "/db/"); }

    // Keeps device A, the server and the archive of saves as they are now, to start each crash
    // from.
    void snapshot() {
        replaceFolder(devices.path("saved-document"), devices.folder("A"));
        replaceFolder(devices.path("saved-home"), devices.home("A"));
        replaceFolder(devices.path("saved-server"), server());
        replaceFolder(devices.path("saved-archive"), devices.archive());
    }
    void restore() {
        replaceFolder(devices.folder("A"), devices.path("saved-document"));
        replaceFolder(devices.home("A"), devices.path("saved-home"));
        replaceFolder(server(), devices.path("saved-server"));
        // Saves of a run that the restore undid are in no history any more.
        replaceFolder(devices.archive(), devices.path("saved-archive"));
        dav_test::run("chown -R www-data:www-data " + server().string());
    }

    std::string rows() { return runConvergenceOracle("rows " + shellQuoted(devices.cachePath("A"))); }

    // After a kill: the document opens, its cache holds either state the interrupted command
    // went between, and two clean syncs bring it to every acknowledged save.
    void checkRecovery(const std::string& step, const std::set<std::string>& allowed) {
        SCOPED_TRACE(step);
        DeviceRun opened = devices.run("A", "open");
        ASSERT_EQ(opened.status, 0) << opened.output;
        if (!allowed.empty())
            EXPECT_TRUE(allowed.count(rows())) << rows();
        for (int round = 0; round < 2; ++round) {
            DeviceRun synced = devices.sync("A", url());
            ASSERT_EQ(synced.status, 0) << synced.output;
        }
        EXPECT_EQ(rows(), runConvergenceOracle("expect " + shellQuoted(devices.archive().string())));
    }

    // Nothing but transactions and client files in the database folder, nothing beside it.
    void expectNoLeftoversOnServer() {
        for (const auto& entry : fs::directory_iterator(server().parent_path()))
            EXPECT_EQ(entry.path().filename(), "db");
        for (const auto& entry : fs::directory_iterator(server())) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(!sync_test::destinationOf(name).empty() || name.ends_with(".client")) << name;
        }
    }

    SyncDeviceProcesses devices{"vornix-crash"};
    std::string database;
};

// A suite each, so that the test runner runs the two side by side.
using XMLSaveCrash_Integration = XMLSyncCrash_Integration;
using XMLSyncRunCrash_Integration = XMLSyncCrash_Integration;

TEST_F(XMLSaveCrash_Integration, AKillAtAnyStepOfASaveLeavesTheEditWholeOrAbsent) {
    snapshot();
    std::string before = rows();
    std::string trace = devices.path("save.trace");
    DeviceRun clean = devices.run("A", "edit 7 1", "ASAN_OPTIONS=detect_leaks=0 strace -f -y -qq -o " + shellQuoted(trace) + " -e trace=" + LocalSteps);
    ASSERT_EQ(clean.status, 0) << clean.output;
    std::string after = rows();
    ASSERT_NE(before, after);
    std::vector<std::pair<std::string, int>> steps =
        stepsTouching(trace, {devices.folder("A").string(), devices.home("A").string()});
    ASSERT_FALSE(steps.empty());
    for (const auto& [call, count] : spread(steps, 10)) {
        restore();
        std::string step = call + " #" + std::to_string(count);
        DeviceRun killed = devices.run("A", "edit 7 1",
                                       "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=" + call + " -e inject=" + call +
                                           ":signal=KILL:when=" + std::to_string(count));
        EXPECT_NE(killed.status, 0) << step << " was not reached: " << killed.output;
        checkRecovery(step, {before, after});
        if (HasFatalFailure())
            return;
    }
}

// A kill between the marker's creation and its removal leaves it behind: the next sync must not
// roll forward over a cache it cannot trust, and must still end with the pulled changes shown.
TEST_F(XMLSaveCrash_Integration, AnInterruptedRollForwardIsRebuiltAtTheNextSync) {
    std::ofstream(devices.cachePath("A") + ".rolling_forward").close();
    DeviceRun synced = devices.sync("A", url());
    ASSERT_EQ(synced.status, 0) << synced.output;
    EXPECT_NE(synced.output.find("opened rebuilt"), std::string::npos) << synced.output;
    EXPECT_FALSE(fs::exists(devices.cachePath("A") + ".rolling_forward"));
    EXPECT_EQ(rows(), runConvergenceOracle("expect " + shellQuoted(devices.archive().string())));
}

TEST_F(XMLSyncRunCrash_Integration, AKillAtAnyStepOfASyncRunLeavesADocumentThatSyncs) {
    ASSERT_EQ(devices.edit("A", 3, 2).status, 0);
    snapshot();
    std::string before = rows();

    // A clean run through the proxy counts its requests and its local steps.
    std::string requests = devices.path("requests.log");
    std::string trace = devices.path("sync.trace");
    {
        sync_test::FaultProxy proxy(ApacheServer::shared().port(), {}, requests);
        DeviceRun clean = devices.sync("A", proxy.url(database + "/db/"),
                                       "ASAN_OPTIONS=detect_leaks=0 strace -f -y -qq -o " + shellQuoted(trace) + " -e trace=" + LocalSteps);
        ASSERT_EQ(clean.status, 0) << clean.output;
    }
    expectNoLeftoversOnServer();
    int requestCount = 0;
    std::ifstream log(requests);
    for (std::string line; std::getline(log, line);)
        ++requestCount;
    ASSERT_GT(requestCount, 3);

    std::vector<int> requestNumbers;
    for (int request = 1; request <= requestCount; ++request)
        requestNumbers.push_back(request);
    for (int request : spread(requestNumbers, 10)) {
        restore();
        sync_test::FaultProxy proxy(ApacheServer::shared().port(), {"*:" + std::to_string(request) + ":kill"});
        // Should the proxy miss the process (it looks the socket up in /proc), the run ends on the
        // dropped connection instead, exiting under way; leaks at exit are not what this checks.
        DeviceRun killed = devices.sync("A", proxy.url(database + "/db/"), "ASAN_OPTIONS=detect_leaks=0");
        EXPECT_NE(killed.status, 0) << "request " << request << ": " << killed.output;
        checkRecovery("request " + std::to_string(request), {});
        if (HasFatalFailure())
            return;
    }
    // A sync's threads write as their timing allows (log lines among them), so a count taken
    // from the clean run may not come again in a later one: that run ends whole and must still
    // leave a document that syncs. Most of the chosen steps must be reached.
    std::vector<std::pair<std::string, int>> localSteps =
        spread(stepsTouching(trace, {devices.folder("A").string(), devices.home("A").string()}), 6);
    size_t reached = 0;
    for (const auto& [call, count] : localSteps) {
        restore();
        DeviceRun killed = devices.sync("A", url(),
                                        "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=" + call + " -e inject=" + call +
                                            ":signal=KILL:when=" + std::to_string(count));
        if (killed.status != 0)
            ++reached;
        checkRecovery(call + " #" + std::to_string(count), {});
        if (HasFatalFailure())
            return;
    }
    EXPECT_GE(2 * reached, localSteps.size()) << reached << " of " << localSteps.size() << " local steps reached";
    expectNoLeftoversOnServer();
    EXPECT_NE(rows(), before);
}

}  // namespace
