// A recorded walk through Paris, played by the scripted provider on the run loop's clock, passes
// contexts that ask for alerts on arriving or leaving. GeographicLib's geodesics decide, fix by
// fix, which contexts' circles hold the device; from that follow the alerts a context's trigger
// asks for, which must be exactly the notifications journalled while the application is in the
// background and the alerts shown while it is active. When the system refuses every region, the
// significant-change fallback must still find each arrival at the first fix it reports inside a
// circle (the oracle picks the reported fixes by the same geodesics: 500 m or more apart).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "app/TestSupport/RegionMonitoringFixture.h"
#include "app/TestSupport/ShownAlert.h"
#include "foundation/TestSupport/PythonOracle.h"

namespace {

using Lines = vorn_test::Lines;

struct Watched {
    const char* name;
    double latitude, longitude;
    float radiusInKilometres;  // 0: the preference's radius
    NSInteger trigger;
};

// Along the walk: circles crossed on the way out and on the way back, one with the default
// radius, and one without a trigger that is never watched.
constexpr Watched Places[] = {
    {"Louvre", 48.8570, 2.3200, 0.4f, TQMContextLocationNotificationTriggerArriving},
    {"Orsay", 48.8560, 2.3070, 0.3f, TQMContextLocationNotificationTriggerLeaving},
    {"Cafe", 48.8585, 2.3330, 0, TQMContextLocationNotificationTriggerArriving},
    {"Bridge", 48.8590, 2.3400, 0.375f, TQMContextLocationNotificationTriggerLeaving},
    {"Quiet", 48.8570, 2.3100, 0.5f, TQMContextLocationNotificationTriggerNone},
};
constexpr double DefaultRadiusInKilometres = 0.25;

std::string trackPath() { return std::string(VORNIX_SOURCE_DIR) + "/platform/CoreLocation/TestSupport/paris-walk.track"; }

// Input: the track's path, then "name latitude longitude metres" per context. Reads the track on
// its own terms; prints per fix "inside INDEX name..." (the border counts as inside), and
// "significant INDEX" for each fix a significant-change watch reports (the first, then each 500 m
// or more from the last one reported).
constexpr const char* Oracle = R"(
import sys
from geographiclib.geodesic import Geodesic
lines = sys.stdin.read().splitlines()
contexts = [(w[0], float(w[1]), float(w[2]), float(w[3])) for w in (l.split() for l in lines[1:] if l.strip())]
fixes = []
for line in open(lines[0]):
    line = line.strip()
    if not line or line.startswith('#'):
        continue
    try:
        fields = [float(f) for f in line.split(',')]
    except ValueError:
        continue
    if len(fields) in (4, 6):
        fixes.append(fields)
def distance(a, b):
    return Geodesic.WGS84.Inverse(a[0], a[1], b[0], b[1])['s12']
last = None
for index, fix in enumerate(fixes):
    here = (fix[1], fix[2])
    inside = [name for name, lat, lon, radius in contexts if distance((lat, lon), here) <= radius]
    print(' '.join(['inside', str(index)] + inside))
    if last is None or distance(last, here) >= 500:
        last = here
        print('significant %d' % index)
)";

struct OracleAnswers {
    std::vector<std::set<std::string>> inside;
    std::vector<size_t> significant;
};

class NearbyRegionTrack_Integration : public vorn_test::RegionMonitoringFixture {
protected:
    void SetUp() override {
        RegionMonitoringFixture::SetUp();
        setPreference(NS("NearbyAlertDistance"), NSNumber::numberWithDouble(DefaultRadiusInKilometres));
        std::vector<std::string> input{trackPath()};
        for (const Watched& place : Places) {
            TQMContext* made =
                placeAt(place.name, CLLocationCoordinate2DMake(place.latitude, place.longitude), place.trigger);
            if (place.radiusInKilometres > 0)
                made->setValue_forKey(NSNumber::numberWithFloat(place.radiusInKilometres), TQMRadiusKey);
            char line[160];
            std::snprintf(line, sizeof line, "%s %.17g %.17g %.17g", place.name, place.latitude, place.longitude,
                          ContextNotificationRadiusInMeters(made));
            input.push_back(line);
        }
        int status = -1;
        for (const std::string& answer : vorn_test::runPython(Oracle, input, &status)) {
            std::istringstream words(answer);
            std::string kind;
            size_t index = 0;
            words >> kind >> index;
            if (kind == "significant") {
                oracle.significant.push_back(index);
                continue;
            }
            std::set<std::string> names;
            for (std::string name; words >> name;)
                names.insert(name);
            oracle.inside.push_back(names);
        }
        ASSERT_EQ(status, 0) << "python3 with geographiclib must run";
        Ref<NSError> error;
        std::optional<CLLocationTrack> read =
            CLLocationTrack::trackWithContentsOfFile_error(NSString::stringWithUTF8String(trackPath()).get(), &error);
        ASSERT_TRUE(read);
        track = *read;
        ASSERT_EQ(oracle.inside.size(), track.fixes().size()) << "both read the same fixes";
    }

    static std::string alertText(size_t index, const std::string& name) {
        return std::to_string(index) + " " + name + ": " + name + "-0";
    }
    // Regions: the first fix decides each side without a crossing; then entering alerts an
    // arriving context and leaving a leaving one.
    Lines expectedRegionAlerts() const {
        Lines expected;
        for (size_t index = 1; index < oracle.inside.size(); ++index)
            for (const Watched& place : Places) {
                const bool before = oracle.inside[index - 1].count(place.name) > 0;
                const bool now = oracle.inside[index].count(place.name) > 0;
                if ((place.trigger == TQMContextLocationNotificationTriggerArriving && !before && now) ||
                    (place.trigger == TQMContextLocationNotificationTriggerLeaving && before && !now))
                    expected.push_back(alertText(index, place.name));
            }
        return byFix(expected);
    }
    // The fallback: the first reported fix only sets the reference; later reported fixes alert
    // an arriving context whose circle holds them when it did not hold the fix reported before.
    Lines expectedFallbackArrivals() const {
        Lines expected;
        for (size_t k = 1; k < oracle.significant.size(); ++k) {
            const size_t index = oracle.significant[k], previous = oracle.significant[k - 1];
            for (const Watched& place : Places)
                if (place.trigger == TQMContextLocationNotificationTriggerArriving &&
                    oracle.inside[index].count(place.name) && !oracle.inside[previous].count(place.name))
                    expected.push_back(alertText(index, place.name));
        }
        return byFix(expected);
    }
    // In the order of the fixes; the alerts of one fix by name, since the order of crossings
    // reported for one fix is none of the alerts' business.
    static Lines byFix(Lines lines) {
        std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
            const size_t fixA = std::stoul(a), fixB = std::stoul(b);
            return fixA != fixB ? fixA < fixB : a < b;
        });
        return lines;
    }

    // Plays the walk; after each fix, what collect() finds is recorded under the fix's index, in
    // the order found.
    template <class Collect>
    Lines walk(Collect collect) {
        Lines heard;
        const NSTimeInterval start = clock.now();
        fresh.service().playTrack(track);
        for (size_t index = 0; index < track.fixes().size(); ++index) {
            clock.set(start + track.fixes()[index].offset);
            vorn_test::runPendingLocationEvents();
            for (const std::string& text : collect())
                heard.push_back(std::to_string(index) + " " + text);
        }
        EXPECT_FALSE(fresh.service().isPlayingTrack()) << "the whole walk was played";
        return heard;
    }
    // Notifications presented since the last call, left waiting for the user.
    Lines newNotifications() {
        Ref<NSArray> waiting = UILocalNotificationScheduler::shared().waiting();
        Lines bodies;
        for (NSUInteger index = seenNotifications; index < waiting->count(); ++index)
            bodies.push_back(cast<UILocalNotification>(waiting->objectAtIndex(index))->alertBody()->UTF8String());
        seenNotifications = waiting->count();
        return bodies;
    }
    static Lines journalledBodies() {
        UILocalNotificationScheduler& scheduler = UILocalNotificationScheduler::shared();
        EXPECT_TRUE(scheduler.synchronize());
        scheduler.reload();
        Lines bodies;
        Ref<NSArray> waiting = scheduler.waiting();
        for (const id& object : *waiting)
            bodies.push_back(cast<UILocalNotification>(object.get())->alertBody()->UTF8String());
        return bodies;
    }
    static Lines withoutIndexes(const Lines& lines) {
        Lines texts;
        for (const std::string& line : lines)
            texts.push_back(line.substr(line.find(' ') + 1));
        return texts;
    }

    OracleAnswers oracle;
    CLLocationTrack track;
    NSUInteger seenNotifications = 0;
};

TEST_F(NearbyRegionTrack_Integration, InTheBackgroundEachCrossingOfAMatchingTriggerIsJournalled) {
    open();
    EXPECT_EQ(regions(), (Lines{"Bridge 375", "Cafe 250", "Louvre 400", "Orsay 300"}));
    const Lines expected = expectedRegionAlerts();
    ASSERT_GE(expected.size(), 4u) << "the walk crosses circles of both triggers";
    const Lines heard = walk([&] { return newNotifications(); });
    EXPECT_EQ(byFix(heard), expected);
    EXPECT_EQ(journalledBodies(), withoutIndexes(heard)) << "what waits for the user is in the journal";
}

TEST_F(NearbyRegionTrack_Integration, WhileActiveEachCrossingOfAMatchingTriggerShowsAnAlert) {
    setPreference(NS("NearbyAlertSound"), NS(""));
    application->becomeActive();
    open();
    const Lines heard = walk([] {
        Lines shown;
        while (UIAlertView* alert = vorn_test::shownAlert(true)) {
            shown.push_back(alert->message()->UTF8String());
            alert->dismissWithClickedButtonIndex_animated(0, false);
            vorn_test::runPendingLocationEvents();
        }
        return shown;
    });
    EXPECT_EQ(byFix(heard), expectedRegionAlerts());
    EXPECT_EQ(newNotifications(), Lines{});
}

TEST_F(NearbyRegionTrack_Integration, WithEveryRegionRefusedTheFallbackStillFindsTheArrivals) {
    fresh.service().setFailsRegionMonitoring(true);
    open();
    ASSERT_TRUE(coordinator->isMonitoringSignificantLocationChanges());
    EXPECT_EQ(regions(), Lines{});
    const Lines expected = expectedFallbackArrivals();
    ASSERT_GE(expected.size(), 2u) << "the reported fixes arrive in circles";
    const Lines heard = walk([&] { return newNotifications(); });
    EXPECT_EQ(byFix(heard), expected);
    EXPECT_TRUE(coordinator->isMonitoringSignificantLocationChanges());
}

}  // namespace
