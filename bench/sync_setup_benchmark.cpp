// From the WebDAV set-up screen's Sync to the end of the first sync against a private Apache
// server, on a device without a database and a WebDAV space without one (/Vornix): the screen
// stores the typed address, hands over to the delegate, closes and the first sync makes the
// database on both sides. Beside it in the same run, the same address stored with the sync
// manager's setSyncURIDisplayString:error: and the delegate's syncSetupCompleted: called
// directly (/Baseline). Each run starts on a new folder of the server with the local package
// removed; the server's password is already in the keychain, as after a first challenge.
#include <cstdlib>
#include <string>
#include <thread>

#include "app/Sync/SetUpWebDAVSyncController.h"
#include "bench/LaunchedApplication.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "platform/UIKit/UINavigationController.h"
#include "sync/Credentials/SyncCredentials.h"
#include "sync/Manager/SyncManager.h"
#include "sync/Manager/XMLSyncManager.h"

namespace {

using dav_test::ApacheServer;

void SyncSetUpToFirstSync(benchmark::State& state) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ApacheServer& server = ApacheServer::shared();
    vorn_bench::LaunchedApplication launched("sync-setup-bench");
    if (!launched.ready())
        return state.SkipWithError("the application did not start");
    AppController* controller = launched.controller.get();
    Ref<NSError> error;
    Ref<NSURLProtectionSpace> space = make<NSURLProtectionSpace>(NS("127.0.0.1"), server.port(), NS("http"),
                                                                 NS("basic area"), NSURLAuthenticationMethodHTTPBasic);
    if (!WriteCredentialsForProtectionSpace(NS("sync"), NS("s3cret"), space, &error))
        return state.SkipWithError("the password could not be stored");

    int runs = 0;
    // A device without a database, and the address of a new, empty folder of the server.
    auto prepare = [&]() -> Ref<NSString> {
        controller->deleteLocalDataStore();
        launched.host.advance(1);
        // Made through the server, as the space's owner would make it.
        const std::string space = server.url("/basic/setup-bench-" + std::to_string(runs++));
        if (std::system(("curl -s -f -u sync:s3cret -X MKCOL '" + space + "/' >/dev/null").c_str()) != 0)
            state.SkipWithError("the WebDAV space could not be made");
        return NSString::stringWithUTF8String(space);
    };
    auto waitForFirstSync = [&] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        auto syncing = [&] { return controller->syncManager() && controller->syncManager()->isSyncingNow(); };
        do {
            launched.host.advance(0.01);
            std::this_thread::yield();
        } while ((!controller->dataStore() || syncing() || controller->hasRunningWorkers()) &&
                 std::chrono::steady_clock::now() < limit);
    };
    auto checkFirstSync = [&] {
        if (!controller->dataStore() || controller->lastSyncError())
            state.SkipWithError("the first sync failed");
    };

    auto ours = [&] {
        Ref<NSString> address = prepare();
        UIViewController* shell = controller->splitViewController();
        Ref<SetUpWebDAVSyncController> screen = make<SetUpWebDAVSyncController>();
        shell->presentModalViewController_animated(make<UINavigationController>(screen.get()).get(), false);
        launched.host.advance(1);
        screen->editableCell()->setValue(address.get());
        const double seconds = vorn_bench::wallSecondsOf([&] {
            screen->saveSettingsAndSync();
            waitForFirstSync();
        });
        checkFirstSync();
        if (shell->presentedViewController())
            state.SkipWithError("the set-up screen stayed open");
        return seconds;
    };
    auto baseline = [&] {
        Ref<NSString> address = prepare();
        const double seconds = vorn_bench::wallSecondsOf([&] {
            Ref<NSError> failure;
            if (!XMLSyncManager::setSyncURIDisplayString_error(address, &failure) ||
                !controller->syncSetupCompleted(&failure))
                state.SkipWithError("the first sync could not start");
            waitForFirstSync();
        });
        checkFirstSync();
        return seconds;
    };
    vorn_bench::comparePaired(state, ours, baseline);
    controller->deleteLocalDataStore();
    Ref<NSError> ignored;
    (void)DeleteCredentials(&ignored);
}

BENCHMARK(SyncSetUpToFirstSync)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"from the WebDAV screen's Sync to the end of the first sync", "SyncSetUpToFirstSync", "",
         "the address stored and syncSetupCompleted: called directly", 1.2},
    });
}
