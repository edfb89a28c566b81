// The application's entry point: the platform's main function makes the application of the
// bundle's principal class with an AppController as its delegate, opens the window and runs
// until the window is closed. "--location-track FILE" first starts a recorded walk for the
// location service to report.
//
// One copy runs per container: two copies on one database would each write their own history
// and show only their own edits. A later copy asks the running one to bring its window forward
// and ends; when that copy cannot be asked, it says so and ends, before it opens anything.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/Nearby/LaunchLocationTrack.h"
#include "platform/CoreLocation/CLLocationService.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/UIKitHost/SDLHost.h"
#include "platform/UIKitHost/SingleCopy.h"
#include "platform/UIKitHost/UIApplicationMain.h"

namespace {

// Installed, the resources lie beside the program; in the build tree they are the sources'.
void useResourcesOfBuildTreeWhenNotInstalled() {
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::path(NSBundle::mainBundle()->bundlePath()->UTF8String()) / "Info.plist",
                                 ignored))
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_BUILD_TREE_RESOURCES)).get());
}

// Long enough for a running copy busy with a frame or a save, short enough for a person waiting.
constexpr NSTimeInterval RunningCopyAnswerTime = 5;

// Whether this copy goes on; when not, the exit status is set.
bool claimTheContainer(SingleCopy& copy, int* status) {
    std::string problem;
    switch (copy.claim(&problem)) {
    case SingleCopy::Claim::First:
        copy.answerLaterCopies([] { return SDLHost::bringOpenWindowForward(); });
        return true;
    case SingleCopy::Claim::Later:
        if (copy.askFirstCopyToComeForward(RunningCopyAnswerTime)) {
            std::fprintf(stderr, "Vornix is already open: its window was brought forward.\n");
            *status = 0;
        } else {
            SDLWindow::showMessage("Vornix is already open",
                                   "The database is open in another copy of Vornix,\nwhich did not come forward "
                                   "when asked.\nThis copy quits without touching the database.");
            *status = 1;
        }
        return false;
    case SingleCopy::Claim::Failed:
        std::fprintf(stderr, "%s\n", problem.c_str());
        *status = 1;
        return false;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    useResourcesOfBuildTreeWhenNotInstalled();
    SingleCopy copy;
    if (int status = 1; !claimTheContainer(copy, &status))
        return status;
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
