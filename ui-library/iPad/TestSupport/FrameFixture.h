#pragma once
// Tests of the document app frame: an application controller with a main view controller as its
// root stands in for the application, with the source tree's resources (or a fixture bundle's
// information) as the main bundle.
#include <string>
#include <vector>

#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIOtherApplications.h"
#include "platform/UIKit/UIScreen.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-toolkit/TestSupport/FixtureInformation.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

class TestFrameAppController : public YJIAppController {
    VORN_DECLARE_CLASS(TestFrameAppController)
public:
    Ref<YJIMainViewController> mainViewController = make<YJIMainViewController>();
    UIViewController* topViewController() override { return mainViewController.get(); }
    std::vector<std::string> handledURLs;
    bool handlesURLs = true;
    bool application_handleOpenURL(UIApplication*, NSURL* url) override {
        handledURLs.push_back(url->absoluteString()->UTF8String());
        return handlesURLs;
    }
};

namespace vorn_test {

// The frame's application as a walk in a window starts it: shared, with the source tree's
// resources, its main view controller at the root of a white window of the screen's size and an
// empty screen inside it. Answers the window.
inline Ref<UIWindow> showFrameApplication(UIApplication* application, TestFrameAppController* appController) {
    YJIUseSourceTreeResources();
    UIApplication::setSharedApplication(application);
    application->setDelegate(appController);
    Ref<UIWindow> window = make<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    YJIMainViewController* main = appController->mainViewController.get();
    window->setRootViewController(main);
    main->view()->setFrame(UIScreen::mainScreen()->applicationFrame());
    main->setInnerViewController(make<UIViewController>().get());
    return window;
}

class FrameFixture : public ToolkitFixture {
protected:
    FrameFixture() {
        application->setDelegate(appController.get());
        window->setRootViewController(appController->mainViewController.get());
        UIOtherApplications::shared().reset();
    }
    ~FrameFixture() override {
        application->setDelegate(nullptr);
        NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
        UIOtherApplications::shared().reset();
    }
    // A main bundle whose information holds the entries given as plist XML.
    void useInfo(const std::string& entries) { bundle.use(entries); }
    static std::vector<std::string> takeAlerts() { return takeShownAlerts(); }

    Ref<TestFrameAppController> appController = make<TestFrameAppController>();
    YJIMainViewController* mainViewController() { return appController->mainViewController.get(); }
    FixtureInformationBundle bundle{"frame-bundle"};
};

}  // namespace vorn_test
