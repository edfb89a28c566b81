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

int UIApplicationMain(int argc, char* argv[], NSString* principalClassName, NSString* delegateClassName) {
    Ref<NSString> url, sourceApplication;
    NSInteger notificationIndex = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--source-application" && hasValue) {
            sourceApplication = NSString::stringWithUTF8String(argv[++i]);
        } else if (argument == "--notification" && hasValue) {
            char* end = nullptr;
            const long index = std::strtol(argv[++i], &end, 10);
            if (*end || index < 0)
                return fail("Not the place of a notification: " + std::string(argv[i]));
            notificationIndex = static_cast<NSInteger>(index);
        } else if (argument.rfind("--", 0) != 0 && !url) {
            url = NSString::stringWithUTF8String(argument);
        } else {
            return fail("Usage: " + std::string(argv[0]) +
                        " [URL] [--source-application ID] [--notification INDEX]");
        }
    }

    if (!principalClassName)
        principalClassName = cast<NSString>(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("NSPrincipalClass")));
    Ref<UIApplication> application;
    if (principalClassName) {
        Class* cls = Class::named(principalClassName);
        id instance = cls && cls->isSubclassOfClass(UIApplication::classObject()) ? cls->createInstance() : nullptr;
        application = cast<UIApplication>(instance.get());
        if (!application)
            return fail("No application class named " + principalClassName->UTF8String());
    } else {
        application = make<UIApplication>();
    }
    UIApplication::setSharedApplication(application.get());
    if (delegateClassName) {
        Class* cls = Class::named(delegateClassName);
        id delegate = cls ? cls->createInstance() : nullptr;
        if (!delegate)
            return fail("No application delegate class named " + delegateClassName->UTF8String());
        application->setDelegate(delegate.get());
    }

    ApplicationHostBridge bridge(application.get());
    bridge.setShowsStatusBar(true);
    SDLHost host(&bridge);
    Ref<NSError> error;
    if (!host.open_error(&error))
        return fail("Cannot open the window: " + error->localizedDescription()->UTF8String());
    // What fell due while the application did not run waits for the user before the launch.
    UILocalNotificationScheduler::shared().fireDueNotifications(application.get());
    application->finishLaunchingWithOptions(
        ApplicationSystem::launchOptions(url.get(), sourceApplication.get(), notificationIndex).get());
    application->becomeActive();
    host.run();
    application->terminate();
    UILocalNotificationScheduler::shared().synchronize();
    UIApplication::setSharedApplication(nullptr);
    return 0;
}
