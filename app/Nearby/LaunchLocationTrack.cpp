/*
 * Looks for the first location option on the command line, loads the track it names and hands it
 * to the shared location service. The arguments are changed only after the track has loaded, so a
 * failure leaves them as they were.
 */
#include "app/Nearby/LaunchLocationTrack.h"

#include <string_view>

#include "platform/CoreLocation/CLLocationService.h"

namespace {
constexpr std::string_view Option = "--location-track";
}  // namespace

bool playLaunchLocationTrack(int* argc, char* argv[], std::string* problem) {
    for (int i = 1; i < *argc; ++i) {
        if (argv[i] != Option)
            continue;
        if (i + 1 >= *argc) {
            *problem = "--location-track needs the file of a recorded track";
            return false;
        }
        const std::string path = argv[i + 1];
        Ref<NSError> error;
        std::optional<CLLocationTrack> track =
            CLLocationTrack::trackWithContentsOfFile_error(NSString::stringWithUTF8String(path).get(), &error);
        if (!track) {
            *problem = "Cannot read the location track " + path + ": " + error->localizedDescription()->UTF8String();
            return false;
        }
        // Running up to and including *argc moves the closing null pointer too. With argc 4 and
        // the option at 1, entries 3 and 4 move to 1 and 2, and argc becomes 2.
        for (int rest = i + 2; rest <= *argc; ++rest)
            argv[rest - 2] = argv[rest];
        *argc -= 2;
        CLLocationService::shared().setPositionAvailable(true);
        CLLocationService::shared().playTrack(*track);
        return true;
    }
    // A desktop has no position of its own: without a track, asking for it fails at once
    // instead of waiting for ever.
    CLLocationService::shared().setPositionAvailable(false);
    return true;
}
