// One device of the one-edit sync benchmark, run as a process of its own so that each device has
// its own preferences, sync state and main thread. It syncs with the WebDAV folder URL, through
//
//   one_edit_device app URL       the application: its delegate launched by the headless host,
//                                 whose clock follows the real one
//   one_edit_device manager URL   the application sync manager with a scripted shell over a store
//                                 of its own, as the sync manager's tests run it
//
// and takes commands one a line on its standard input, ending each with "done STATUS" (0 when it
// worked, 1 when not, with a line saying why before):
//
//   create   a new database (the application's default contents), synced to URL
//   join     the database at URL pulled as this device's, then opened
//   edit     one new inbox action saved, then the sync that the save armed, to its end
//   pull     a sync that pulls what other devices pushed and folds it in, to its end
//   count    "tasks N": the actions and projects of the open database
//
// Each device syncs a short while (TimeFromFirstEditToSync) after its first unsynced save, and
// compacts nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "bench/LaunchedApplication.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKitHost/DisplayTick.h"
#include "sync/Manager/SyncManager.h"
#include "sync/Manager/TestSupport/ScriptedSyncShell.h"
#include "sync/TestSupport/XMLIncorporateOnWorker.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"

namespace {

namespace fs = std::filesystem;

// Long enough to be a timer of its own, short enough not to swamp the figure.
constexpr double timeFromFirstEditToSync = 0.001;
constexpr std::chrono::seconds commandLimit{60};

NSString* const editName = NS("Call about the appointment");

// A reason a command failed, printed before its "done 1".
struct Failure {
    std::string what;
};

std::string textOf(NSObject* value) { return value ? value->description()->UTF8String() : "(none)"; }

void require(bool condition, const std::string& what, NSObject* detail = nullptr) {
    if (!condition)
        throw Failure{what + (detail ? ": " + textOf(detail) : "")};
}

Ref<NSURL> remoteURL(const std::string& url) { return NSURL::URLWithString(NSString::stringWithUTF8String(url)); }

void syncShortlyAfterTheFirstEdit() {
    TQPreference::preferenceForKey(XMLSyncTimeFromFirstEditToSyncPreference)
        ->setObjectValue(NSNumber::numberWithDouble(timeFromFirstEditToSync));
}

size_t taskCount(XMLDataStore* store) {
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(store->model()->entityNamed(TQMTaskEntityName));
    Ref<NSError> error;
    Ref<NSMutableArray> found = store->editingContext()->executeFetchRequest_error(request, &error);
    require(found != nullptr, "cannot fetch the tasks", error);
    return found->count();
}

class Device {
public:
    virtual ~Device() = default;
    virtual void create() = 0;
    virtual void join() = 0;
    virtual void edit() = 0;
    virtual void pull() = 0;
    virtual XMLDataStore* store() = 0;
};

// The application's delegate on the main thread of the headless host.
class ApplicationDevice : public Device {
public:
    explicit ApplicationDevice(std::string url) : _url(std::move(url)) { syncShortlyAfterTheFirstEdit(); }

    void create() override {
        _app.controller->createLocalDataStore();
        _app.waitUntilReady();
        require(_app.ready(), "the new database did not open");
        setSyncAddress();
        require(_app.controller->syncManager() != nullptr, "no sync manager for the open database");
        _app.controller->synchronizeNow();
        waitForSyncEnd();
    }

    void join() override {
        setSyncAddress();
        Ref<NSError> error;
        require(_app.controller->syncSetupCompleted(&error), "the set-up sync did not start", error);
        runUntil([this] {
            return _app.controller->dataStore() && _app.controller->_mainThreadCanUseDatabase() &&
                   !_app.controller->hasRunningWorkers() && _app.controller->syncManager() && !syncing();
        });
        requireNoSyncError();
    }

    // A new action made inside the main thread's undo group, saved by the delegate when the group
    // closes; the save arms the sync timer.
    void edit() override {
        TQMTask::createInboxInEditingContext(_app.controller->dataStore()->editingContext())->setName(editName);
        require(_app.runPassesUntilSaved() > 0, "the delegate did not save the edit");
        SyncManager* manager = _app.controller->syncManager();
        require(manager->hasUnsynchedLocalEdit(), "the save armed no sync");
        runUntil([manager] { return !manager->hasUnsynchedLocalEdit() && !manager->isSyncingNow(); });
        requireNoSyncError();
    }

    void pull() override {
        _app.controller->synchronizeNow();
        waitForSyncEnd();
        require(!_app.controller->incorporationPending(), "the pulled edit was not folded in");
    }

    XMLDataStore* store() override { return _app.controller->dataStore(); }

private:
    bool syncing() { return _app.controller->syncManager() && _app.controller->syncManager()->isSyncingNow(); }

    void setSyncAddress() {
        Ref<NSError> error;
        require(XMLSyncManager::setSyncURI_error(remoteURL(_url), &error), "cannot set the sync address", error);
    }

    void waitForSyncEnd() {
        runUntil([this] { return !syncing() && !_app.controller->incorporationInProgress(); });
        requireNoSyncError();
    }

    void requireNoSyncError() {
        require(!_app.controller->lastSyncError(), "the sync failed", _app.controller->lastSyncError());
    }

    // Turns the main loop with the host's clock kept at real time, as a device's clock runs, and
    // lets the host draw a frame each sixtieth of a second, as a device's display does.
    void runUntil(const std::function<bool()>& condition) {
        const auto limit = std::chrono::steady_clock::now() + commandLimit;
        auto last = std::chrono::steady_clock::now(), lastFrame = last;
        while (!condition()) {
            const auto now = std::chrono::steady_clock::now();
            require(now < limit, "no end within a minute");
            _app.host.clock().advance(std::chrono::duration<double>(now - last).count());
            last = now;
            if (std::chrono::duration<double>(now - lastFrame).count() >= DisplayTick::FrameInterval) {
                _app.host.advance(0);
                lastFrame = now;
            } else {
                NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
            }
            std::this_thread::yield();
        }
    }

    std::string _url;
    vorn_bench::LaunchedApplication _app{"one-edit-device", false};
};

// The scripted shell of the sync manager's tests, which here also folds pulled transactions into
// the store on a worker while the main thread turns its loop.
class IncorporatingShell : public sync_test::ScriptedSyncShell {
public:
    XMLDataStore* dataStore() override { return store; }
    Ref<XMLTransactionGraph> incorporatePulledTransactionsIfReady() override {
        if (!store)
            return nullptr;
        Ref<NSError> error;
        Ref<XMLTransactionGraph> graph = xml_test::incorporateOnWorker(store, documentURL, owner, &error);
        if (!graph)
            record("incorporation failed " + textOf(error));
        return graph;
    }

    XMLDataStore* store = nullptr;
    xml_test::XMLTestDataStoreOwner* owner = nullptr;
    NSURL* documentURL = nullptr;
};

// The application sync manager over a store in a folder of the device's own home.
class ManagerDevice : public Device {
public:
    explicit ManagerDevice(std::string url) : _url(std::move(url)) {
        setenv("VORNIX_HOME", _home.root().c_str(), 1);
        TQMUseSourceTreeResources();
        syncShortlyAfterTheFirstEdit();
        _documentURL = NSURL::fileURLWithPath_isDirectory(NSString::stringWithUTF8String(_home.path("document")), true);
    }
    ~ManagerDevice() override {
        if (_manager)
            _manager->invalidate();
        if (_store)
            _store->documentClosed();
    }

    void create() override {
        Ref<NSString> contents = NSBundle::mainBundle()->pathForResource_ofType(NS("Default"), NS("vornx"));
        require(contents != nullptr, "no default document among the resources");
        fs::create_directories(_home.path("document"));
        for (const auto& entry : fs::directory_iterator(contents->UTF8String()))
            fs::copy_file(entry.path(), fs::path(_home.path("document")) / entry.path().filename());
        open();
        makeManager();
        syncAndWait();
    }

    // Into a folder that does not exist yet: the sync makes it from the server's copy.
    void join() override {
        makeManager();
        syncAndWait();
        open();
    }

    void edit() override {
        TQMTask::createInboxInEditingContext(_store->editingContext())->setName(editName);
        Ref<NSError> error;
        require(_store->saveTransaction(&error), "cannot save the edit", error);
        _manager->localEditSaved();
        runUntil([this] { return !_manager->hasUnsynchedLocalEdit() && !_manager->isSyncingNow(); });
        requireNoSyncError();
    }

    void pull() override { syncAndWait(); }

    XMLDataStore* store() override { return _store.get(); }

private:
    void open() {
        _owner = make<xml_test::XMLTestDataStoreOwner>(_documentURL);
        Ref<XMLDataStore> store = make<XMLDataStore>();
        Ref<NSError> error;
        require(store->initWithOwner_liveFetchClass(_owner.get(), nullptr) &&
                    store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
                        _documentURL, true, _owner.get(), NSMutableArray::array(), &error),
                "cannot open the database", error);
        _store = store;
        _shell.store = _store.get();
        _shell.owner = _owner.get();
        _shell.documentURL = _documentURL.get();
    }

    void makeManager() {
        _manager = make<SyncManager>();
        Ref<NSError> error;
        require(_manager->initWithLocalDatabaseURL_remoteDatabaseURI_configuration_error(
                    _documentURL, remoteURL(_url), XMLDataStore::createConfiguration(), &error),
                "cannot make the sync manager", error);
        _shell.manager = _manager.get();
    }

    void syncAndWait() {
        Ref<NSError> error;
        require(_manager->syncNowWithType_error(XMLSynchronizerTypeIntegrate, &error), "the sync did not start", error);
        runUntil([this] { return !_manager->isSyncingNow(); });
        requireNoSyncError();
    }

    void requireNoSyncError() {
        TQPreference* lastError = TQPreference::preferenceForKey(XMLSyncLastSyncErrorPreference);
        require(!lastError->hasNonDefaultValue(), "the sync failed", lastError->objectValue());
        for (const std::string& event : _shell.events)
            require(!event.starts_with("incorporation failed"), event);
    }

    static void runUntil(const std::function<bool()>& condition) {
        const auto limit = std::chrono::steady_clock::now() + commandLimit;
        while (!condition()) {
            require(std::chrono::steady_clock::now() < limit, "no end within a minute");
            NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
            std::this_thread::yield();
        }
    }

    std::string _url;
    vorn_test::TemporaryFolder _home{"one-edit-device"};
    Ref<NSURL> _documentURL;
    IncorporatingShell _shell;
    Ref<xml_test::XMLTestDataStoreOwner> _owner;
    Ref<XMLDataStore> _store;
    Ref<SyncManager> _manager;
};

void run(Device& device, const std::string& command) {
    if (command == "create")
        device.create();
    else if (command == "join")
        device.join();
    else if (command == "edit")
        device.edit();
    else if (command == "pull")
        device.pull();
    else if (command == "count")
        std::printf("tasks %zu\n", taskCount(device.store()));
    else
        throw Failure{"unknown command " + command};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "app" && std::string(argv[1]) != "manager")) {
        std::fprintf(stderr, "usage: %s app|manager URL\n", argv[0]);
        return 2;
    }
    setenv("XMLSynchronizerSkipCompaction", "1", 1);
    std::unique_ptr<Device> device;
    if (std::string(argv[1]) == "app")
        device = std::make_unique<ApplicationDevice>(argv[2]);
    else
        device = std::make_unique<ManagerDevice>(argv[2]);
    for (std::string command; std::getline(std::cin, command);) {
        int status = 0;
        try {
            run(*device, command);
        } catch (const Failure& failure) {
            std::printf("failed %s\n", failure.what.c_str());
            status = 1;
        }
        std::printf("done %d\n", status);
        std::fflush(stdout);
    }
    return 0;
}
