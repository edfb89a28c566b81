// The application's cold launch: from a new application with an AppController as its delegate
// and no package (the first-run screen comes up over the placeholders) to the first drawn frame
// of the headless host, beside the empty window that the application started out as (a root
// controller's view saying what is to come, tools/EmptyWindow.h) launched and drawn the same way, plus decoding the
// placeholder images from their files.
#include "app/Classes/AppController.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "tools/EmptyWindow.h"

namespace {

class EmptyWindowDelegate : public UIResponder, public UIApplicationDelegate {
public:
    bool application_didFinishLaunchingWithOptions(UIApplication*, NSDictionary*) override {
        _window = vorn_tools::makeEmptyWindow();
        return true;
    }

private:
    Ref<UIWindow> _window;
};

// Launches a new application with the delegate and draws its first frame.
double launchToFirstFrame(NSObject* delegate) {
    return vorn_bench::wallSecondsOf([&] {
        Ref<UIApplication> application = make<UIApplication>();
        UIApplication::setSharedApplication(application.get());
        application->setDelegate(delegate);
        ApplicationHostBridge bridge(application.get());
        HeadlessHost host(&bridge, 1000);
        HostEvent launch;
        launch.type = HostEventType::Launch;
        host.send(launch);
        host.advance(0);
        benchmark::DoNotOptimize(host.renderWindow());
        application->setDelegate(nullptr);
        UIApplication::setSharedApplication(nullptr);
    });
}

void ColdLaunch(benchmark::State& state) {
    vorn_test::TemporaryFolder home("app-launch-bench");
    setenv("VORNIX_HOME", home.root().c_str(), 1);
    NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")).get());
    Ref<NSString> resources = NSBundle::mainBundle()->bundlePath();
    auto ours = [&] { return launchToFirstFrame(make<AppController>().get()); };
    auto baseline = [&] {
        return launchToFirstFrame(make<EmptyWindowDelegate>().get()) + vorn_bench::wallSecondsOf([&] {
                   for (NSString* name : {NS("ContentBackground-Portrait.png"), NS("ContentBackground-Landscape.png"),
                                          NS("SidebarBackgroundStrip.png"), NS("ProgressBezel.png"),
                                          NS("QuickEntryBezelButtonBackground.png")})
                       benchmark::DoNotOptimize(UIImage::imageWithContentsOfFile(
                           stringByAppendingPathComponent(resources.get(), name).get()));
               });
    };
    vorn_bench::compareInterleaved(state, ours, baseline);
}

BENCHMARK(ColdLaunch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"cold launch to the first frame, no package", "ColdLaunch", "",
         "the empty window launched and drawn, plus decoding the placeholder images", 2.0},
    });
}
