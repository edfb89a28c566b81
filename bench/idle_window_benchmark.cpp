// An idle window on the desktop: the CPU time the whole process spends over ten seconds in
// which nothing happens, with the application's window on a private Xvfb display showing the
// inbox, the forecast or the projects in landscape, as a share of one core; beside it, an empty
// SDL window waiting for events over the same seconds. The manual time of each is its CPU
// seconds, so the comparison is the ratio of the two.
#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "app/Classes/AppController.h"
#include "app/Classes/VornSplitViewController.h"
#include "bench/RatioReporter.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/SDLHost.h"
#include "platform/UIKitHost/TestSupport/BareDesktop.h"
#include "platform/UIKitHost/TestSupport/XvfbDisplay.h"

namespace {

constexpr double IdleSeconds = 10;

double processCPUSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void runLoopFor(double seconds) {
    NSRunLoop::currentRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(seconds).get());
}

// A private display the process draws on for its life, and no message bus.
struct Desktop {
    Desktop() : home("idle-window-bench") {
        vorn_test::useBareDesktop(environment, display.name(), home.path("no-bus"));
    }
    vorn_test::XvfbDisplay display{1400, 1100};
    vorn_test::TemporaryFolder home;
    vorn_test::ScopedEnvironment environment;
};

Desktop& desktop() {
    static Desktop shared;
    return shared;
}

void report(benchmark::State& state, double cpu) {
    state.SetIterationTime(cpu);
    state.counters["share of a core %"] = 100 * cpu / IdleSeconds;
}

// The application in its window, launched with a new local database, turned to landscape and
// showing the sidebar's row; measured once it has come to rest.
void IdleWindow(benchmark::State& state, const char* row) {
    if (!desktop().display.started()) {
        state.SkipWithError(desktop().display.problem().c_str());
        return;
    }
    TQMUseSourceTreeResources();
    // A home of its own: a new database for each screen.
    desktop().environment.set("VORNIX_HOME", desktop().home.path(row).c_str());
    Ref<UIApplication> application = make<UIApplication>();
    Ref<AppController> controller = make<AppController>();
    UIApplication::setSharedApplication(application.get());
    application->setDelegate(controller.get());
    ApplicationHostBridge bridge(application.get());
    bridge.setShowsStatusBar(true);
    SDLHost host(&bridge);
    Ref<NSError> error;
    if (!host.open_error(&error)) {
        state.SkipWithError(error->localizedDescription()->UTF8String().c_str());
        return;
    }
    application->finishLaunchingWithOptions(nullptr);
    application->becomeActive();
    if (UIViewController* firstRun = controller->splitViewController()->modalViewController())
        firstRun->dismissModalViewControllerAnimated(false);
    controller->createLocalDataStore();
    NSRunLoop::currentRunLoop()->runMode_untilCondition_beforeDate(
        NSDefaultRunLoopMode, [&] { return controller->_mainThreadCanUseDatabase() && !controller->hasRunningWorkers(); },
        NSDate::dateWithTimeIntervalSinceNow(60).get());
    controller->_showHomeSidebarNode(NSString::stringWithUTF8String(row).get(), false);
    // The rotation key, as a person turns the device.
    const std::string turn = "DISPLAY=" + desktop().display.name() + " xdotool windowfocus --sync " +
                             std::to_string(host.nativeWindow()) + " key F6";
    if (std::system(turn.c_str()) != 0)
        state.SkipWithError("xdotool could not turn the window");
    runLoopFor(3);
    for (auto _ : state) {
        const double before = processCPUSeconds();
        runLoopFor(IdleSeconds);
        report(state, processCPUSeconds() - before);
    }
    state.counters["idle"] = host.isIdle() ? 1 : 0;
    host.close();
    controller->_closeDataStore();
    application->setDelegate(nullptr);
    UIApplication::setSharedApplication(nullptr);
}

// An SDL window of the same size that waits for its events and draws nothing.
void EmptySDLWindow(benchmark::State& state) {
    if (!desktop().display.started()) {
        state.SkipWithError(desktop().display.problem().c_str());
        return;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("Empty", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1024, 768,
                                          SDL_WINDOW_SHOWN);
    for (auto _ : state) {
        const double before = processCPUSeconds();
        const Uint32 end = SDL_GetTicks() + Uint32(IdleSeconds * 1000);
        SDL_Event event;
        while (SDL_GetTicks() < end)
            SDL_WaitEventTimeout(&event, int(end - SDL_GetTicks()));
        report(state, processCPUSeconds() - before);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

BENCHMARK_CAPTURE(IdleWindow, inbox, "inbox")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleWindow, forecast, "forecast")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(IdleWindow, projects, "projects")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EmptySDLWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    using vorn_bench::Ratio;
    return vorn_bench::runWithRatios(
        argc, argv,
        {Ratio{"idle inbox", "IdleWindow/inbox", "EmptySDLWindow", "an empty SDL window", 0},
         Ratio{"idle forecast", "IdleWindow/forecast", "EmptySDLWindow", "an empty SDL window", 0},
         Ratio{"idle projects", "IdleWindow/projects", "EmptySDLWindow", "an empty SDL window", 0}});
}
