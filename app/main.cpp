// The application's entry point: the platform's main function makes the application of the
// bundle's principal class with an AppController as its delegate, opens the window and runs
// until the window is closed. "--location-track FILE" first starts a recorded walk for the
// location service to report.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/Nearby/LaunchLocationTrack.h"
#include "platform/CoreLocation/CLLocationService.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/UIKitHost/UIApplicationMain.h"

namespace {

// Installed, the resources lie beside the program; in the build tree they are the sources'.
void useResourcesOfBuildTreeWhenNotInstalled() {
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::path(NSBundle::mainBundle()->bundlePath()->UTF8String()) / "Info.plist",
                                 ignored))
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_BUILD_TREE_RESOURCES)).get());
}

}  // namespace

int main(int argc, char* argv[]) {
    useResourcesOfBuildTreeWhenNotInstalled();
    std::string problem;
    if (!playLaunchLocationTrack(&argc, argv, &problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    const int status = UIApplicationMain(argc, argv, nullptr, NS("AppController"));
    // Regions changed in the last pass of the loop are kept for the next launch.
    CLLocationService::shared().synchronize();
    return status;
}
