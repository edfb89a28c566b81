// The application's entry point: the platform's main function makes the application of the
// bundle's principal class with an AppController as its delegate, opens the window and runs
// until the window is closed.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/CoreLocation/CLLocationService.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSLog.h"
#include "platform/UIKitHost/UIApplicationMain.h"

namespace {

// Installed, the resources lie beside the program; in the build tree they are the sources'.
void useResourcesOfBuildTreeWhenNotInstalled() {
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::path(NSBundle::mainBundle()->bundlePath()->UTF8String()) / "Info.plist",
                                 ignored))
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_BUILD_TREE_RESOURCES)).get());
}

// The device has no receiver of its own: where it is comes from a recorded track, played from
// launch when VORNIX_LOCATION_TRACK names one (see platform/CoreLocation/CLLocationTrack.h).
void playLocationTrackOfEnvironment() {
    const char* path = std::getenv("VORNIX_LOCATION_TRACK");
    if (!path || !*path)
        return;
    Ref<NSError> error;
    std::optional<CLLocationTrack> track =
        CLLocationTrack::trackWithContentsOfFile_error(NSString::stringWithUTF8String(path).get(), &error);
    if (!track) {
        NSLog(NS("Cannot play the location track %s: %@"), path, error.get());
        return;
    }
    CLLocationService::shared().playTrack(*track);
}

}  // namespace

int main(int argc, char* argv[]) {
    useResourcesOfBuildTreeWhenNotInstalled();
    playLocationTrackOfEnvironment();
    return UIApplicationMain(argc, argv, nullptr, NS("AppController"));
}
