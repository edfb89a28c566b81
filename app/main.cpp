// The application's entry point: the platform's main function makes the application of the
// bundle's principal class with an AppController as its delegate, opens the window and runs
// until the window is closed. "--location-track FILE" first starts a recorded walk for the
// location service to report.
//
// One copy runs per container: two copies on one database would each write their own history
// and show only their own edits. A later copy hands the running one the URL it was launched with
// (as another application opens a link while the program runs), asks it to bring its window
// forward and ends; when that copy cannot be asked, it says so and ends, before it opens anything.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The URL the arguments launch with, empty for none; the location track's option plays no part
// in a later copy. Nothing, with the problem, when the arguments are not understood.
std::optional<std::string> launchURL(int argc, char* argv[], std::string* problem) {
    std::vector<char*> launch;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::string_view(argv[i]) == "--location-track" && i + 1 < argc)
            ++i;
        else
            launch.push_back(argv[i]);
    }
    std::optional<vorn_host::LaunchArguments> arguments =
        vorn_host::parseLaunchArguments(int(launch.size()), launch.data(), problem);
    if (!arguments)
        return std::nullopt;
    const std::string url = arguments->url ? arguments->url->UTF8String() : "";
    if (url.size() > SingleCopy::LongestURL) {
        *problem = "The link is too long to hand to the copy of Vornix that is open.";
        return std::nullopt;
    }
    return url;
}

// The running copy opens a later copy's URL as one another application opens while it runs.
bool openLaterCopysURL(NSString* url) {
    if (url) {
        HostEvent open;
        open.type = HostEventType::OpenURL;
        open.url = url;
        SDLHost::deliverToOpenWindow(open);
    }
    return SDLHost::bringOpenWindowForward();
}

// Whether this copy goes on; when not, the exit status is set.
bool claimTheContainer(SingleCopy& copy, int argc, char* argv[], int* status) {
    std::string problem;
    switch (copy.claim(&problem)) {
    case SingleCopy::Claim::First:
        copy.answerLaterCopies(openLaterCopysURL);
        return true;
    case SingleCopy::Claim::Later: {
        const std::optional<std::string> url = launchURL(argc, argv, &problem);
        if (!url) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            *status = 1;
        } else if (copy.askFirstCopyToComeForward(*url, RunningCopyAnswerTime)) {
            std::fprintf(stderr, "Vornix is already open: its window was brought forward.\n");
            *status = 0;
        } else {
            SDLWindow::showMessage("Vornix is already open",
                                   "The database is open in another copy of Vornix,\nwhich did not come forward "
                                   "when asked.\nThis copy quits without touching the database.");
            *status = 1;
        }
        return false;
    }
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
    if (int status = 1; !claimTheContainer(copy, argc, argv, &status))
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
