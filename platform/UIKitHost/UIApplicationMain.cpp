/*
 * Carries an application from its command line to its exit status. The arguments are parsed and
 * the application and delegate are made by class name first, and either step can stop the start
 * with a printed reason. Then the application becomes the shared one, a bridge ties it to the
 * desktop host, and the host opens its window. Launching, activating, running and terminating
 * follow in that order, and the shared pointer is cleared last.
 */
#include "platform/UIKitHost/UIApplicationMain.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UILocalNotificationScheduler.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/SDLHost.h"

namespace {

int fail(const std::string& reason) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
}

}  // namespace

namespace vorn_host {

// Walks the words once, and an option takes the word after it by moving the index on. Each option
// and the URL may come once: a repeated option, or one without a value, fails its own branch, is
// kept from the URL branch by its "--" and ends in the usage message.
std::optional<LaunchArguments> parseLaunchArguments(int argc, char* argv[], std::string* problem) {
    LaunchArguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--source-application" && hasValue && !arguments.sourceApplication) {
            arguments.sourceApplication = NSString::stringWithUTF8String(argv[++i]);
        } else if (argument == "--notification" && hasValue && arguments.notificationIndex < 0) {
            char* end = nullptr;
            const long index = std::strtol(argv[++i], &end, 10);
            // The end pointer must have reached the end of the word: "2x" stops at the x and is
            // refused. Negative numbers are refused too, which keeps -1 free to mean that no
            // notification was named.
            if (*end || index < 0 || index > NSIntegerMax) {
                *problem = "Not the place of a notification: " + std::string(argv[i]);
                return std::nullopt;
            }
            arguments.notificationIndex = static_cast<NSInteger>(index);
        } else if (argument.rfind("--", 0) != 0 && !arguments.url) {
            // Looks for "--" at position 0 only, so dashes further on do not matter. Whether the
            // word is a proper URL is not checked here.
            arguments.url = NSString::stringWithUTF8String(argument);
        } else {
            *problem = "Usage: " + std::string(argc > 0 ? argv[0] : "vornix") +
                       " [URL] [--source-application ID] [--notification INDEX]";
            return std::nullopt;
        }
    }
    return arguments;
}

Ref<UIApplication> makeApplication(NSString* principalClassName, NSString* delegateClassName, std::string* problem) {
    if (!principalClassName)
        principalClassName = cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("NSPrincipalClass")));
    Ref<UIApplication> application;
    if (principalClassName) {
        Class* cls = Class::named(principalClassName);
        // The class is checked before an instance is made, so a class that is not an application,
        // such as NSObject, is never created. It ends in the same null as an unknown name.
        id instance = cls && cls->isSubclassOfClass(UIApplication::classObject()) ? cls->createInstance() : nullptr;
        application = cast<UIApplication>(instance.get());
        if (!application) {
            *problem = "No application class named " + principalClassName->UTF8String();
            return nullptr;
        }
    } else {
        application = make<UIApplication>();
    }
    // Without a delegate name the application is returned with no delegate set, and that is no
    // error.
    if (delegateClassName) {
        Class* cls = Class::named(delegateClassName);
        id delegate = cls ? cls->createInstance() : nullptr;
        if (!delegate) {
            *problem = "No application delegate class named " + delegateClassName->UTF8String();
            return nullptr;
        }
        application->setDelegate(delegate.get());
    }
    return application;
}

}  // namespace vorn_host

int UIApplicationMain(int argc, char* argv[], NSString* principalClassName, NSString* delegateClassName) {
    std::string problem;
    std::optional<vorn_host::LaunchArguments> arguments = vorn_host::parseLaunchArguments(argc, argv, &problem);
    if (!arguments)
        return fail(problem);
    Ref<UIApplication> application = vorn_host::makeApplication(principalClassName, delegateClassName, &problem);
    if (!application)
        return fail(problem);
    // Set before the bridge, the window and the launch, so code run by any of them can already
    // find the shared application.
    UIApplication::setSharedApplication(application.get());

    // The host keeps a pointer to the bridge, so the bridge is declared first and destroyed after
    // it.
    ApplicationHostBridge bridge(application.get());
    bridge.setShowsStatusBar(true);
    SDLHost host(&bridge);
    Ref<NSError> error;
    if (!host.open_error(&error))
        return fail("Cannot open the window: " + error->localizedDescription()->UTF8String());
    // What fell due while the application did not run waits for the user before the launch.
    UILocalNotificationScheduler::shared().fireDueNotifications(application.get());
    application->finishLaunchingWithOptions(
        ApplicationSystem::launchOptions(arguments->url.get(), arguments->sourceApplication.get(),
                                         arguments->notificationIndex)
            .get());
    application->becomeActive();
    host.run();
    application->terminate();
    // Comes after terminate, so that what the application changes in its notifications while
    // ending is included.
    UILocalNotificationScheduler::shared().synchronize();
    UIApplication::setSharedApplication(nullptr);
    return 0;
}
