// Restoring the window's lists at launch: a saved navigation state of three library levels in the
// sidebar and a project's list in the content area rebuilt through the controller archives and
// drawn, beside the same controllers made directly and drawn, in the same run.
#include "app/Classes/AppController.h"
#include "app/Classes/InteriorNavigationController.h"
#include "app/Classes/LibraryController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/OutlineController.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "model/TQMEditingContext.h"
#include "model/TQMFolder.h"
#include "model/TQMModelKeys.h"
#include "model/TQMProjectInfo.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/ApplicationHostBridge.h"
#include "platform/UIKitHost/HeadlessHost.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

// The delegate with a store handed to it, as its open leaves it.
class StoreAppController : public AppController {
public:
    void useDataStore(XMLDataStore* store) { _dataStore = store; }
};

// Only the spans given to wallSecondsOf count. The document, the folders and each reset lie
// outside them, and both sides end with the same draw, so the ratio compares restoring from the
// archives with making the controllers by hand.
void NavigationRestore(benchmark::State& state) {
    vorn_test::TemporaryFolder home("navigation-restore-bench");
    // Set before any application object is made, so that whatever reads the variable later finds
    // the temporary folder. The last argument replaces a value inherited from the shell.
    setenv("VORNIX_HOME", home.root().c_str(), 1);
    NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")).get());

    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application.get());
    Ref<StoreAppController> controller = make<StoreAppController>();
    application->setDelegate(controller.get());
    ApplicationHostBridge bridge(application.get());
    HeadlessHost host(&bridge, 1000);
    if (!host.runScript_baseFolder_error(NS("rotate landscape-left"), NS("/"), nullptr))
        return state.SkipWithError("the host did not turn");
    Ref<UIWindow> window = make<UIWindow>(CGRectMake(0, 0, 768, 1024));
    controller->setWindow(window.get());
    window->makeKeyAndVisible();
    controller->_createViewsIfNeeded();

    Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(home.path("Bench.vornx")).get());
    Ref<xml_test::XMLTestDataStoreOwner> owner = make<xml_test::XMLTestDataStoreOwner>(url.get());
    Ref<XMLDataStore> store = make<XMLDataStore>();
    // The write runs only once the store has been set up with its owner, since || stops at the
    // first failure.
    if (!store->initWithOwner_liveFetchClass(owner.get(), nullptr) ||
        !store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(url.get(), false,
                                                                                                nullptr, nullptr))
        return state.SkipWithError("no document could be made");
    controller->useDataStore(store.get());
    TQMEditingContext* context = store->editingContext();
    // Three folders deep, a few siblings on each level, and a project with actions at the bottom.
    VYVObject* parent = nullptr;
    // The first folder of each depth, outermost first: the path that buildDirectly walks down.
    std::vector<VYVObject*> levels;
    // Makes 24 folders. At depth 0 the eight have a null parent, and folder-0-0 goes into levels;
    // the eight of depth 1 then hang from folder-0-0, and those of depth 2 from folder-1-0.
    for (int depth = 0; depth < 3; ++depth) {
        for (int sibling = 0; sibling < 8; ++sibling) {
            std::string key = "folder-" + std::to_string(depth) + "-" + std::to_string(sibling);
            VYVObject* folder = tqm_test::insertNamedTestObject(context, TQMFolderEntityName, key.c_str(),
                                                                {{TQMParentKey, parent}});
            if (sibling == 0)
                levels.push_back(folder);
        }
        // Moved on only after the inner loop, so that all eight siblings share one parent.
        parent = levels.back();
    }
    TQMTask* root = tqm_test::insertTestTask(context, "Plan");
    // The project goes into the deepest folder, folder-2-0, which parent still names after the
    // loop.
    VYVObject* project = tqm_test::insertTestObject(
        context, TQMProjectInfoEntityName, "Plan", {{TQMStatusKey, TQMStatusActive}, {TQMTaskKey, root}, {TQMFolderKey, parent}});
    for (int index = 0; index < 40; ++index)
        tqm_test::insertTestTask(context, ("step-" + std::to_string(index)).c_str(), {{TQMParentKey, root}});
    host.clock().advance(0.001);
    if (!store->saveTransaction(nullptr))
        return state.SkipWithError("the library could not be saved");

    SidebarContainerViewController* container = controller->_sidebarContainerViewController();
    // Called for its effect: asking for the view loads it, before the navigation controller inside
    // it is fetched.
    container->view();
    InteriorNavigationController* interior = container->interiorNavigationController();
    VornContentViewController* content = controller->contentViewController();
    // Pushes a library list with no folder, then one for each level from the outside in, so that
    // going back climbs one folder at a time. The outline gets its settings before it becomes the
    // content's root. It serves twice: to make the state that is saved, and as the timed baseline.
    auto buildDirectly = [&] {
        interior->pushViewController_animated(make<LibraryController>(nullptr, true).get(), false);
        for (VYVObject* level : {levels[0], levels[1], levels[2]})
            interior->pushViewController_animated(make<LibraryController>(level, true).get(), false);
        Ref<OutlineController> outline = make<OutlineController>();
        outline->setShowProjectsAtTopLevel(true);
        outline->setTopLevelObject(project);
        content->setRootViewController_animated(outline.get(), false);
    };
    // Brings both areas back to a bare start, so that no round finds the lists of the one before.
    // Advancing by 0 lets the host do its pending work without moving the clock.
    auto reset = [&] {
        interior->popToRootViewControllerAnimated(false);
        content->setRootViewController_animated(make<UIViewController>().get(), false);
        host.advance(0);
    };
    // The state to restore is taken from the directly built screen, so both sides aim at the same
    // lists. It has to be saved before the reset, which takes those lists away.
    buildDirectly();
    host.advance(0);
    controller->_saveNavigationState();
    reset();

    auto draw = [&] {
        host.advance(0);
        benchmark::DoNotOptimize(host.renderWindow());
    };
    // The reset stays outside the timed lambda, here and in the baseline; inside, the cost of
    // tearing down would blur the ratio.
    auto ours = [&] {
        reset();
        return vorn_bench::wallSecondsOf([&] {
            controller->_reloadNavigationState();
            draw();
        });
    };
    auto baseline = [&] {
        reset();
        return vorn_bench::wallSecondsOf([&] {
            buildDirectly();
            draw();
        });
    };
    vorn_bench::compareInterleaved(state, ours, baseline);

    // The standard defaults outlive this function's objects, so the saved state is taken out by
    // hand.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(AppControllerSavedNavigationStateKey);
    reset();
    // The controller lets go of the store before the store is invalidated, and the application
    // loses its delegate before it stops being the shared one.
    controller->useDataStore(nullptr);
    store->invalidate();
    application->setDelegate(nullptr);
    UIApplication::setSharedApplication(nullptr);
}

// Manual time makes the library report the measured spans instead of the whole loop. The fixed
// count of 20 keeps it from running the function again, set-up included, to find a count of its
// own.
BENCHMARK(NavigationRestore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

// The last figure is the ratio to hold to: with 20 ms for the direct build, a restore may take 30
// ms.
int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"restoring three library levels and a project list, drawn", "NavigationRestore", "",
         "the same controllers made directly and drawn", 1.5},
    });
}
