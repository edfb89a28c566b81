// The tests' private display server ends with the program that started it, also when that program
// dies without tearing the display down, as one stopped by a sanitizer's report does.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/UIKitHost/TestSupport/XvfbDisplay.h"

namespace {

namespace fs = std::filesystem;

// Where the dying program writes its display's number: named by the process that waits for it,
// which is the dying one's parent.
std::string displayRecord(pid_t waitingProcess) {
    return (fs::temp_directory_path() / ("vornix-xvfb-" + std::to_string(waitingProcess))).string();
}

// Xvfb keeps "/tmp/.XN-lock" while it serves display N and removes it as it ends.
std::string lockFile(const std::string& number) { return "/tmp/.X" + number + "-lock"; }

TEST(XvfbDisplay_Integration, TheServerEndsWithAProgramThatAbortsWithoutStoppingIt) {
    std::string record = displayRecord(getpid());
    fs::remove(record);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            vorn_test::XvfbDisplay display(64, 64);
            if (display.started())
                std::ofstream(displayRecord(getppid())) << display.name().substr(1) << '\n';
            std::abort();
        },
        "");
    std::string number;
    std::ifstream(record) >> number;
    fs::remove(record);
    ASSERT_FALSE(number.empty()) << "the display did not start";

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (fs::exists(lockFile(number)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool outlived = fs::exists(lockFile(number));
    if (outlived) {
        // Not left to run on after the failure.
        pid_t server = 0;
        std::ifstream(lockFile(number)) >> server;
        if (server > 0)
            kill(server, SIGKILL);
    }
    EXPECT_FALSE(outlived) << "Xvfb on :" << number << " outlived the program that started it";
}

}  // namespace
