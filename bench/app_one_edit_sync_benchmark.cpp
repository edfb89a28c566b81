// One edit on its way from device A to device B through a private Apache, every device a process
// of its own (one_edit_device). Ours runs the application on both: the edit's undo group closes
// and the delegate saves it, the save arms the sync timer, the timer's sync pushes it, and B's
// delegate pulls it and folds it in on its worker while B's main thread turns the nested loop.
// The baseline runs the same steps through the application sync manager with the scripted shell
// of its tests on both: a direct save, the same timer, and the fold on a worker while the main
// loop turns. Each side has its own two devices and server folder; the two take turns, and the
// figure is the median of the iterations' ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/PairedComparison.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/XMLSync/TestSupport/DeviceServer.h"

namespace {

using dav_test::ApacheServer;
using sync_test::DeviceRun;
using sync_test::DeviceServer;

// What the devices log, shown when one fails.
const vorn_test::TemporaryFolder& logs() {
    static const vorn_test::TemporaryFolder folder("one-edit-logs");
    return folder;
}

// Two devices of one kind ("app" or "manager") sharing a server folder: A made the database, B
// joined it.
class DevicePair {
public:
    DevicePair(const std::string& kind, const std::string& folder)
        : _url(ApacheServer::shared().url("/" + folder + "/db/")),
          _logA(logs().path(folder + "-A.log")),
          _logB(logs().path(folder + "-B.log")),
          _a({ONE_EDIT_DEVICE, kind, _url}, _logA),
          _b({ONE_EDIT_DEVICE, kind, _url}, _logB) {
        require(_a, "create");
        require(_b, "join");
    }

    void oneEdit() {
        require(_a, "edit");
        require(_b, "pull");
    }

    // Both devices hold the same actions, every edit among them.
    bool converged(const std::string& why) {
        DeviceRun a = require(_a, "count"), b = require(_b, "count");
        if (a.lines("tasks") != b.lines("tasks")) {
            std::fprintf(stderr, "%s: A has %s, B has %s\n", why.c_str(), a.output.c_str(), b.output.c_str());
            return false;
        }
        return true;
    }

private:
    DeviceRun require(DeviceServer& device, const std::string& command) {
        DeviceRun run = device.command(command);
        if (run.status != 0) {
            std::ifstream log(&device == &_a ? _logA : _logB);
            std::fprintf(stderr, "%s on %s failed (%d): %s\nThe device's log:\n%s\n", command.c_str(), _url.c_str(),
                         run.status, run.output.c_str(),
                         std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()).c_str());
            std::exit(1);
        }
        return run;
    }

    std::string _url;
    std::string _logA;
    std::string _logB;
    DeviceServer _a;
    DeviceServer _b;
};

void OneEdit(benchmark::State& state) {
    static int round = 0;
    const std::string name = std::to_string(round++);
    DevicePair ours("app", "ours-" + name);
    DevicePair baseline("manager", "baseline-" + name);
    vorn_bench::compareInterleaved(state, [&] { ours.oneEdit(); }, [&] { baseline.oneEdit(); });
    if (!ours.converged("the application's devices") || !baseline.converged("the sync manager's devices"))
        state.SkipWithError("the devices did not converge");
}

BENCHMARK(OneEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(
        argc, argv,
        {{"one edit from A's undo group to B's cache", "OneEdit", "",
          "the sync manager's path with scripted shells", 1.15}});
}
