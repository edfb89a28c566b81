// One device of the sync tests that run several processes. It opens one document folder with the
// preferences and caches of the application container that VORNIX_HOME names, so that each
// process is a device of its own:
//
//   xml_sync_device NAME FOLDER edit SEED COUNT  COUNT saves of random edits through the model,
//                                                printing "saved ID" once each save returned
//   xml_sync_device NAME FOLDER sync URL         one integrate sync that folds what it pulls into
//                                                the open store; "synced", or "error CODE TEXT"
//   xml_sync_device NAME FOLDER open             opens the document and saves nothing
//   xml_sync_device NAME FOLDER serve            reads such commands ("edit 5 2") one a line from
//                                                standard input, keeping the store open between
//                                                them, and ends each with "done STATUS"
//
// The device keeps its last client state in its preferences, its client identifier being NAME.
// Opening the store prints "opened rebuilt", "opened rolled-forward" or "opened current": what
// became of the cache. Every command ends with "cache PATH", the store's SQLite cache, once the
// store is open.
// Compactions are reported as "compacted ROOT REPLACED...". A sync whose roll forward asks for the
// document to be reopened ends by closing the store with its cache deleted and opening it again. Exit status 0; 2 when the sync
// ended with an error; 1 when the document cannot be opened or saved.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/Foundation.h"

#include "model/TQMAttachment.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "sync/TestSupport/XMLIncorporateOnWorker.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLDataStoreErrors.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSyncErrors.h"
#include "sync/XMLSync/XMLSynchronizer.h"

namespace {

NSString* const LastClientStateKey = NS("XMLSyncDeviceLastClientState");
// Tasks of the root document that edits never move or delete: new tasks go into them, moved
// ones under them, attachments onto them, so that no device refers to what another removed.
const char* const Containers[] = {"p0", "p1"};
const char* const Contexts[] = {"c0", "c1"};

std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

std::string errorText(NSError* error) {
    if (!error)
        return "(no error)";
    return std::to_string(error->code()) + " " + text(error->domain()) + " " + text(error->localizedDescription()) +
           " " + text(error->localizedFailureReason());
}

class Device {
public:
    Device(std::string name, const std::string& folder)
        : _name(std::move(name)), _folder(NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder + "/"))) {}

    ~Device() {
        if (_store)
            _store->documentClosed();
    }

    bool open() {
        _owner = make<xml_test::XMLTestDataStoreOwner>(_folder);
        _store = make<XMLDataStore>();
        Ref<NSError> error;
        bool rolledForward = false;
        Ref<NSObject> observer = make<NSObject>();
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer, [&rolledForward](NSNotification*) { rolledForward = true; },
            XMLDataStoreIncorporatedTransactionsNotification, _store);
        struct StopObserving {
            NSObject* observer;
            ~StopObserving() { NSNotificationCenter::defaultCenter()->removeObserver(observer); }
        } stopObserving{observer};
        if (!_store->initWithOwner_liveFetchClass(_owner.get(), nullptr) ||
            !_store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
                _folder, true, _owner.get(), NSMutableArray::array(), &error)) {
            std::printf("cannot open: %s\n", errorText(error).c_str());
            _store = nullptr;
            return false;
        }
        std::printf("opened %s\n", _store->recached() ? "rebuilt" : rolledForward ? "rolled-forward" : "current");
        return true;
    }

    void printCache() {
        Ref<NSError> error;
        Ref<NSString> path = _store->_absoluteCachePathForDocumentWithRootTransaction_error(
            _store->rootTransactionIdentifier(), &error);
        std::printf("cache %s\n", path ? path->UTF8String().c_str() : errorText(error).c_str());
    }

    int edit(unsigned seed, int count) {
        _random.seed(seed);
        for (int save = 0; save < count; ++save) {
            for (int change = std::uniform_int_distribution<int>(1, 3)(_random); change > 0; --change)
                if (!editOnce(seed, save))
                    return 1;
            Ref<NSError> error;
            if (!_store->saveTransaction(&error)) {
                std::printf("cannot save: %s\n", errorText(error).c_str());
                return 1;
            }
            std::printf("saved %s\n", text(_store->tailTransactionIdentifier()).c_str());
            std::fflush(stdout);
        }
        return 0;
    }

    int sync(NSURL* remote) {
        Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
        if (_store) {
            status->incorporate = [this] { incorporate(); };
            status->repoint = [this](NSDictionary* dictionary) { repoint(dictionary); };
        }
        Ref<NSDictionary> state = cast<NSDictionary>(NSUserDefaults::standardUserDefaults()->objectForKey(LastClientStateKey));
        if (!state)
            state = NSDictionary::dictionaryWithObject_forKey(NSString::stringWithUTF8String(_name), NS("clientIdentifier"));
        Ref<NSError> error;
        Ref<XMLSynchronizer> synchronizer =
            XMLSynchronizer::startBackgroundSynchronization_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject_error(
                XMLSynchronizerTypeIntegrate, _folder, remote, state, XMLDataStore::createConfiguration(), status, &error);
        if (!synchronizer) {
            std::printf("error %s\n", errorText(error).c_str());
            return 2;
        }
        if (!status->runMainLoopUntilTerminated(300)) {
            std::printf("error the sync run did not end\n");
            return 2;
        }
        synchronizer->waitUntilFinished();
        // The state is kept even after a failed run: it names what this device last registered.
        if (Ref<NSDictionary> last = synchronizer->lastClientState())
            NSUserDefaults::standardUserDefaults()->setObject_forKey(last, LastClientStateKey);
        if (!NSUserDefaults::standardUserDefaults()->synchronize()) {
            std::printf("cannot keep the client state\n");
            return 1;
        }
        if (status->terminationError) {
            std::printf("error %s\n", errorText(status->terminationError).c_str());
            return 2;
        }
        std::printf("synced\n");
        if (_mustReopen && !reopenRebuildingCache())
            return 1;
        return _incorporated ? 0 : 1;
    }

    XMLDataStore* store() const { return _store; }

private:
    // The application hands the store to a worker while its main loop keeps serving.
    void incorporate() {
        Ref<NSError> error;
        Ref<XMLTransactionGraph> graph = xml_test::incorporateOnWorker(_store, _folder, _owner.get(), &error);
        if (!graph) {
            std::printf("cannot incorporate: %s\n", errorText(error).c_str());
            // A roll forward that cannot go on (an earlier one was interrupted, or pulled
            // changes come before the latest local one) is not a failure of the sync: once the
            // run is over the application drops the cache and opens the document again.
            if (error && error->code() == XMLDataStoreErrorMustReopen &&
                error->domain()->isEqualToString(TQMModelErrorDomain))
                _mustReopen = true;
            else
                _incorporated = false;
        }
    }

    bool reopenRebuildingCache() {
        _mustReopen = false;
        _store->deleteCacheOnClose();
        _store->documentClosed();
        _store = nullptr;
        return open();
    }

    void repoint(NSDictionary* dictionary) {
        for (const auto& entry : *dictionary) {
            std::string line = "compacted " + text(entry.key);
            for (const id& name : *cast<NSArray>(entry.value))
                line += " " + text(name);
            std::printf("%s\n", line.c_str());
            Ref<NSError> error;
            if (!_store->synchronizerCompactedTransactionsNamed_intoTransactionNamed_error(
                    cast<NSArray>(entry.value), cast<NSString>(entry.key), &error)) {
                std::printf("cannot re-point the cache: %s\n", errorText(error).c_str());
                _incorporated = false;
            }
        }
    }

    Ref<NSMutableArray> fetch(NSString* entityName) {
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(_store->model()->entityNamed(entityName));
        Ref<NSError> error;
        Ref<NSMutableArray> found = _store->editingContext()->executeFetchRequest_error(request, &error);
        return found ? found : NSMutableArray::array();
    }

    VYVObject* objectWithKey(NSString* entityName, const char* key) {
        Ref<NSMutableArray> found = fetch(entityName);
        for (NSUInteger index = 0; index < found->count(); ++index) {
            auto* object = cast<VYVObject>(found->objectAtIndex(index));
            if (text(object->valueForKey(TQMPersistentIdentifierKey)) == key)
                return object;
        }
        return nullptr;
    }

    // A task that edits may change: any but the root document's containers.
    VYVObject* pickEditableTask() {
        Ref<NSMutableArray> found = fetch(TQMTaskEntityName);
        std::vector<VYVObject*> editable;
        for (NSUInteger index = 0; index < found->count(); ++index) {
            auto* task = cast<VYVObject>(found->objectAtIndex(index));
            std::string key = text(task->valueForKey(TQMPersistentIdentifierKey));
            if (key != Containers[0] && key != Containers[1] && !task->isDeleted())
                editable.push_back(task);
        }
        return editable.empty() ? nullptr
                                : editable[std::uniform_int_distribution<size_t>(0, editable.size() - 1)(_random)];
    }

    NSObject* pickContainerOrNone() {
        int choice = std::uniform_int_distribution<int>(0, 2)(_random);
        return choice == 2 ? nullptr : objectWithKey(TQMTaskEntityName, Containers[choice]);
    }

    NSObject* pickContextOrNone() {
        int choice = std::uniform_int_distribution<int>(0, 2)(_random);
        return choice == 2 ? nullptr : objectWithKey(TQMContextEntityName, Contexts[choice]);
    }

    Ref<NSString> newName(unsigned seed, int save) {
        return NSString::stringWithUTF8String(_name + "-" + std::to_string(seed) + "-" + std::to_string(save) + "-" +
                                              std::to_string(++_serial));
    }

    bool editOnce(unsigned seed, int save) {
        VYVEditingContext* context = _store->editingContext();
        switch (std::uniform_int_distribution<int>(0, 6)(_random)) {
        case 0:
        case 1: {
            Ref<NSString> key = newName(seed, save);
            Ref<VYVObject> task = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
                TQMTaskEntityName, context, key);
            task->setValue_forKey(key, TQMNameKey);
            task->setValue_forKey(pickContainerOrNone(), TQMParentKey);
            task->setValue_forKey(pickContextOrNone(), TQMContextKey);
            return true;
        }
        case 2:
            if (VYVObject* task = pickEditableTask())
                task->setValue_forKey(newName(seed, save), TQMNameKey);
            return true;
        case 3:
            if (VYVObject* task = pickEditableTask()) {
                task->setValue_forKey(pickContainerOrNone(), TQMParentKey);
                task->setValue_forKey(pickContextOrNone(), TQMContextKey);
            }
            return true;
        case 4:
            if (VYVObject* task = pickEditableTask())
                task->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(800000000 + _serial++),
                                      TQMDateCompletedKey);
            return true;
        case 5:
            if (VYVObject* task = pickEditableTask()) {
                Ref<NSError> error;
                if (!context->deleteObject_error(task, &error)) {
                    std::printf("cannot delete: %s\n", errorText(error).c_str());
                    return false;
                }
            }
            return true;
        default: {
            Ref<NSString> name = newName(seed, save);
            VYVObject* owner = objectWithKey(TQMTaskEntityName, Containers[std::uniform_int_distribution<int>(0, 1)(_random)]);
            std::string contents = "attached by " + std::string(name->UTF8String());
            return TQMAttachment::insertAttachmentWithOwner_name_flatFileContents(
                       owner, NSString::stringWithFormat(NS("%@.txt"), name.get()),
                       NSData::dataWithBytes_length(contents.data(), contents.size())) != nullptr;
        }
        }
    }

    std::string _name;
    Ref<NSURL> _folder;
    Ref<xml_test::XMLTestDataStoreOwner> _owner;
    Ref<XMLDataStore> _store;
    std::mt19937 _random;
    int _serial = 0;
    bool _incorporated = true;
    bool _mustReopen = false;
};

int usage() {
    std::fprintf(stderr, "usage: xml_sync_device NAME FOLDER edit SEED COUNT | sync URL | open | serve\n");
    return 64;
}

// One command; the store opens when a command needs it and stays open for the next.
int perform(Device& device, const std::string& folder, const std::vector<std::string>& words) {
    if (words.size() == 3 && words[0] == "edit") {
        if (!device.store() && !device.open())
            return 1;
        return device.edit(static_cast<unsigned>(std::stoul(words[1])), std::stoi(words[2]));
    }
    if (words.size() == 2 && words[0] == "sync") {
        // A device without a document gets the server's copy; its store opens afterwards.
        if (!device.store() && std::filesystem::exists(folder) && !device.open())
            return 1;
        int result = device.sync(NSURL::URLWithString(NSString::stringWithUTF8String(words[1])));
        if (!device.store() && std::filesystem::exists(folder) && !device.open())
            return 1;
        return result;
    }
    if (words.size() == 1 && words[0] == "open")
        return device.store() || device.open() ? 0 : 1;
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 4 || !std::getenv("VORNIX_HOME"))
        return usage();
    // The repository's resources, as installed beside the application: their version lets a
    // device reopen the cache it left instead of rebuilding it.
    TQMUseSourceTreeResources();
    std::string folder = argv[2];
    Device device(argv[1], folder);
    if (argc == 4 && std::string(argv[3]) == "serve") {
        for (std::string line; std::getline(std::cin, line);) {
            std::istringstream stream(line);
            std::vector<std::string> words{std::istream_iterator<std::string>(stream), std::istream_iterator<std::string>()};
            int result = words.empty() ? usage() : perform(device, folder, words);
            if (device.store())
                device.printCache();
            std::printf("done %d\n", result);
        }
        return 0;
    }
    int result = perform(device, folder, std::vector<std::string>(argv + 3, argv + argc));
    if (device.store())
        device.printCache();
    return result;
}
