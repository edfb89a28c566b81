// The store's cache across launches: each open is a process of its own, as each launch of the
// application is, reading the repository's resources as the installed application reads its
// bundle.
#include <gtest/gtest.h>

#include "sync/XMLSync/TestSupport/SyncDeviceProcesses.h"

namespace {

namespace fs = std::filesystem;
using sync_test::DeviceRun;
using sync_test::SyncDeviceProcesses;

std::vector<std::string> opened(const DeviceRun& run) { return run.lines("opened"); }

}  // namespace

// The first launch builds the cache; the next one, after another device's save was pulled into
// the folder, applies that save to the cache it left; the one after that finds it current.
TEST(XMLDataStoreProcesses_Integration, ALaterLaunchKeepsTheCacheOfAnEarlierOne) {
    SyncDeviceProcesses devices("store-launches");
    devices.writeRoot("here");
    DeviceRun first = devices.run("here", "open");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(opened(first), std::vector<std::string>{"rebuilt"});

    fs::create_directories(devices.folder("there"));
    fs::copy(devices.folder("here"), devices.folder("there"), fs::copy_options::recursive);
    DeviceRun edit = devices.edit("there", 7, 1);
    ASSERT_EQ(edit.status, 0) << edit.output;
    for (const std::string& name : sync_test::transactionNamesIn(devices.folder("there")))
        fs::copy_file(devices.folder("there") / name, devices.folder("here") / name, fs::copy_options::skip_existing);

    DeviceRun second = devices.run("here", "open");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(opened(second), std::vector<std::string>{"rolled-forward"});
    DeviceRun third = devices.run("here", "open");
    EXPECT_EQ(opened(third), std::vector<std::string>{"current"});
}
