/*
 * Checks the launch option in two parts: a table of command lines tests the result, the remaining
 * arguments and the state of the location service, then one track is played through on a virtual
 * clock. Both parts use the same service and the same two-line track file.
 */
#include "app/Nearby/LaunchLocationTrack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

TEST(LaunchLocationTrack, TakesItsOptionOutOfTheArgumentsAndPlaysTheTrack) {
    VirtualClock clock{1000};
    vorn_test::FreshLocationService fresh;
    fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
    vorn_test::TemporaryFolder folder("launch-track");
    const std::string track = folder.path("walk.track");
    std::ofstream(track) << "0,48.85,2.35,5\n10,48.86,2.35,5\n";
    const std::string missing = folder.path("missing.track");

    // Each row holds the arguments, the expected result, the arguments left afterwards and whether
    // a track plays. The two refused rows expect their arguments untouched.
    const struct {
        std::vector<std::string> arguments;
        bool accepted;
        std::vector<std::string> left;
        bool plays;
    } cases[] = {
        {{"vornix", "vornix:///add?name=Milk"}, true, {"vornix", "vornix:///add?name=Milk"}, false},
        {{"vornix", "--location-track", track, "vornix:///add"}, true, {"vornix", "vornix:///add"}, true},
        {{"vornix", "--notification", "0", "--location-track", track}, true, {"vornix", "--notification", "0"}, true},
        {{"vornix", "--location-track"}, false, {"vornix", "--location-track"}, false},
        {{"vornix", "--location-track", missing}, false, {"vornix", "--location-track", missing}, false},
    };
    for (const auto& c : cases) {
        // The service is shared by the rows, so a track left from the row before would make
        // isPlayingTrack true here.
        fresh.service().stopPlayingTrack();
        std::vector<std::string> storage = c.arguments;
        std::vector<char*> argv;
        for (std::string& argument : storage)
            argv.push_back(argument.data());
        // Mirrors the null that ends a real argv; the function reads that entry when it closes the
        // gap, and the check of argv[argc] below relies on it.
        argv.push_back(nullptr);
        int argc = static_cast<int>(storage.size());
        std::string problem;
        EXPECT_EQ(playLaunchLocationTrack(&argc, argv.data(), &problem), c.accepted) << c.arguments.back();
        EXPECT_EQ(problem.empty(), c.accepted) << problem;
        std::vector<std::string> left(argv.begin(), argv.begin() + argc);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(argv[size_t(argc)], nullptr);
        EXPECT_EQ(fresh.service().isPlayingTrack(), c.plays) << c.arguments.back();
        // A refused command line returns before the availability is set, so after one the value
        // would still be that of an earlier row.
        if (c.accepted)
            EXPECT_EQ(fresh.service().positionAvailable(), c.plays) << "without a track the desktop has no position";
    }
    // The first fix is taken at once, the next on the clock.
    std::string path = track, option = "--location-track", program = "vornix";
    char* played[] = {program.data(), option.data(), path.data(), nullptr};
    int count = 3;
    std::string problem;
    ASSERT_TRUE(playLaunchLocationTrack(&count, played, &problem));
    ASSERT_TRUE(fresh.service().lastLocation());
    EXPECT_DOUBLE_EQ(fresh.service().lastLocation()->coordinate().latitude, 48.85);
    // The second line of the track is due 10 seconds after the first. Moving the clock makes it
    // due, and the pending events must then run before lastLocation is read.
    clock.advance(10);
    vorn_test::runPendingLocationEvents();
    EXPECT_DOUBLE_EQ(fresh.service().lastLocation()->coordinate().latitude, 48.86);
    fresh.service().stopPlayingTrack();
}

}  // namespace
