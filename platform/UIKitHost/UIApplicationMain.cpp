#include "platform/UIKitHost/UIApplicationMain.h"

#include <cstdio>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/SDLHost.h"

namespace {

int fail(const std::string& reason) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
}

}  // namespace

int UIApplicationMain(int, char*[], NSString* principalClassName, NSString* delegateClassName) {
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
    SDLHost host(&bridge);
    Ref<NSError> error;
    if (!host.open_error(&error))
        return fail("Cannot open the window: " + error->localizedDescription()->UTF8String());
    application->finishLaunchingWithOptions(nullptr);
    application->becomeActive();
    host.run();
    application->terminate();
    UIApplication::setSharedApplication(nullptr);
    return 0;
}
