// The forecast opened while the device already lies on its side is laid out for the landscape
// content area from its first layout, exactly as one opened in portrait and then turned.
#include <string>
#include <vector>

#include "app/Forecast/ForecastController.h"
#include "app/Forecast/ForecastEventTimelineView.h"
#include "app/Forecast/ForecastSegmentedControl.h"
#include "app/TestSupport/NavigationFixture.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/UIKit/UITableView.h"

namespace {

class ForecastFirstShownInLandscape : public vorn_test::NavigationFixture {
protected:
    ForecastFirstShownInLandscape() {
        window->setHidden(false);
        openStore();
        container();
    }
    ~ForecastFirstShownInLandscape() override {
        content()->setRootViewController_animated(make<UIViewController>().get(), false);
        run("rotate portrait\nadvance 1");
    }
    // As the home list's Forecast row opens it: a new screen, at once the content's root.
    ForecastController* openForecast() {
        Ref<ForecastController> screen = make<ForecastController>();
        if (!screen->initWithArchiveDictionary(NSDictionary::dictionary().get()))
            return nullptr;
        content()->setRootViewController_animated(screen.get(), false);
        host.advance(1);
        return cast<ForecastController>(content()->topViewController());
    }
    static std::string frameOf(UIView* view) {
        if (!view)
            return "none";
        const CGRect frame = view->frame();
        return std::to_string(int(frame.origin.x)) + "," + std::to_string(int(frame.origin.y)) + " " +
               std::to_string(int(frame.size.width)) + "x" + std::to_string(int(frame.size.height)) +
               (view->isHidden() ? " hidden" : "");
    }
    // The orientation the screen answers, and where its strip, list and timeline stand.
    static std::vector<std::string> layoutOf(ForecastController* forecast) {
        if (!forecast)
            return {"no forecast"};
        return {UIInterfaceOrientationIsLandscape(forecast->interfaceOrientation()) ? "landscape" : "portrait",
                "view " + frameOf(forecast->view()), "strip " + frameOf(forecast->segmentedControl()),
                "list " + frameOf(forecast->tableView()), "timeline " + frameOf(forecast->timelineView())};
    }
};

TEST_F(ForecastFirstShownInLandscape, IsLaidOutAsTheForecastTurnedAfterItShowed) {
    run("rotate landscape-left\nadvance 1");
    const std::vector<std::string> firstShownOnItsSide = layoutOf(openForecast());
    content()->setRootViewController_animated(make<UIViewController>().get(), false);
    run("rotate portrait\nadvance 1");
    openForecast();
    run("rotate landscape-left\nadvance 1");
    const std::vector<std::string> turned = layoutOf(cast<ForecastController>(content()->topViewController()));

    EXPECT_EQ(firstShownOnItsSide, turned);
    ASSERT_EQ(firstShownOnItsSide.size(), 5u);
    EXPECT_EQ(firstShownOnItsSide[0], "landscape");
    // The strip spans the landscape content area, its last ("Future") day included.
    const CGSize landscape = ContentViewSizeForInterfaceOrientation(UIInterfaceOrientationLandscapeLeft);
    EXPECT_TRUE(firstShownOnItsSide[2].find(" " + std::to_string(int(landscape.width)) + "x") != std::string::npos)
        << firstShownOnItsSide[2];
}

}  // namespace
