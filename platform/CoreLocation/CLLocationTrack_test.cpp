/*
 * Checks track parsing on text that mixes good and bad lines, then plays a parsed track through
 * the location service. Playback runs on a virtual clock that the test advances by hand, draining
 * pending events after each step and comparing the delegate's trace.
 */
#include <gtest/gtest.h>

#include "platform/CoreLocation/CLLocationTrack.h"
#include "platform/CoreLocation/TestSupport/LocationTrace.h"
#include "platform/Foundation/VirtualClock.h"

namespace {

TEST(CLLocationTrack, BadLinesAreSkippedAndTheRestIsRead) {
    const CLLocationTrack track = CLLocationTrack::trackWithText(
        "# seconds,latitude,longitude,accuracy\n"
        "0,48.1,2.1,5\n"
        "\n"
        "1,48.2,2.2,6,35.5,12\r\n"
        "2,48.3,2.3\n"              // too few fields
        "3,48.3,2.3,5,1\n"          // five fields
        "4,48.3,two,5\n"            // not a number
        "5,91,2.3,5\n"              // off the globe
        "6,48.3,181,5\n"            // off the globe
        "7,48.3,2.3,-1\n"           // no accuracy
        "8,nan,2.3,5\n"             // not finite
        "0.5,48.3,2.3,5\n"          // back in time
        "9, 48.4 ,2.4,7\n");
    // The fixes at 0, 1 and 9 seconds remain.
    ASSERT_EQ(track.fixes().size(), 3u);
    const CLTrackFix& second = track.fixes()[1];
    EXPECT_EQ(second.offset, 1);
    EXPECT_EQ(second.altitude, 35.5);
    // This line ends in a carriage return, so 12 is read only if the last field is trimmed.
    EXPECT_EQ(second.verticalAccuracy, 12);
    EXPECT_EQ(track.fixes()[2].coordinate.latitude, 48.4);
    EXPECT_EQ(track.fixes()[0].verticalAccuracy, -1) << "no altitude given, none known";
}

TEST(CLLocationTrack, APlayedTrackDeliversEachFixAtItsTimeOnTheLoop) {
    VirtualClock clock(500);
    vorn_test::FreshLocationService fresh;
    fresh.service().setAuthorizationStatus(kCLAuthorizationStatusAuthorized);
    vorn_test::TracingLocationDelegate delegate;
    Ref<CLLocationManager> manager = make<CLLocationManager>();
    manager->setDelegate(&delegate);
    manager->startUpdatingLocation();
    // Events from the setup are drained and cleared here, so that the trace below holds only fixes
    // from the track.
    vorn_test::runPendingLocationEvents();
    delegate.trace.clear();

    fresh.service().playTrack(CLLocationTrack::trackWithText("0,48.1,2.1,5\n2,48.2,2.2,5\n2,48.3,2.3,5\n10,48.4,2.4,5\n"));
    EXPECT_EQ(delegate.trace, (vorn_test::LocationTrace{"fix 500"})) << "the first fix is due at once";
    // The clock now reads 501.5, short of the next fix at 500 + 2.
    clock.advance(1.5);
    vorn_test::runPendingLocationEvents();
    EXPECT_EQ(delegate.trace.size(), 1u);
    clock.advance(0.5);
    vorn_test::runPendingLocationEvents();
    // Both fixes with offset 2 arrive, as neither replaces the other.
    EXPECT_EQ(delegate.trace, (vorn_test::LocationTrace{"fix 500", "fix 502", "fix 502"}));
    fresh.service().stopPlayingTrack();
    // This passes 510, when the last fix would have been due had the track not been stopped.
    clock.advance(10);
    vorn_test::runPendingLocationEvents();
    EXPECT_EQ(delegate.trace.size(), 3u);
    EXPECT_FALSE(fresh.service().isPlayingTrack());
}

}  // namespace
