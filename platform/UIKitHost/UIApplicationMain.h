#pragma once
// The application's main function: makes the application of the principal class (by name; a
// null name takes the main bundle's "NSPrincipalClass", else UIApplication) and its delegate
// of the delegate class, opens the desktop window, launches and activates the application and
// runs the main run loop until the window is closed, then tells the application it ends.
// Answers the process's exit status: 1, with the reason on standard error, when a class is
// unknown, an argument is not understood or there is no display.
//
// The arguments may ask for a launch for a URL, as another application would open it, and name
// that application, or for a launch from a notification that fired while the application did
// not run (by its place in the waiting list, which the window's title counts):
//   PROGRAM [URL] [--source-application ID] [--notification INDEX]
#include <optional>
#include <string>

#include "platform/Foundation/NSString.h"

class UIApplication;

int UIApplicationMain(int argc, char* argv[], NSString* principalClassName, NSString* delegateClassName);

namespace vorn_host {

// What the arguments ask the launch for.
struct LaunchArguments {
    Ref<NSString> url;
    Ref<NSString> sourceApplication;
    NSInteger notificationIndex = -1;
};
// Nothing, with the problem, when an argument is not understood.
std::optional<LaunchArguments> parseLaunchArguments(int argc, char* argv[], std::string* problem);
// The application of the principal class and its delegate, as the main function makes them;
// null with the problem when a class is unknown.
Ref<UIApplication> makeApplication(NSString* principalClassName, NSString* delegateClassName, std::string* problem);

}  // namespace vorn_host
