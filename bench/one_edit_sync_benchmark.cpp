// One edit on its way from device A to device B's cache through a private Apache: A's store saves
// a new action, A's sync run pushes it, B's sync run pulls it and B's store folds it into its
// cache while the run waits. Beside it, in the same run, the same steps done directly: the
// store's save, one curl upload of the new transaction file, one curl download into B's folder
// and B's incorporation called directly; and again with the two transfers made through libcurl in
// this process, which leaves out the cost of starting curl twice. Each side has its own two
// devices and server folder and syncs as soon as the edit is saved. Compaction is off. The
// figures that matter are the ratios printed at the end.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/RatioReporter.h"
#include "file-store/TestSupport/ApacheServer.h"
#include "file-store/Zip/YJZipArchive.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/TestSupport/XMLSyncTestStatus.h"
#include "sync/XMLSync/XMLSynchronizer.h"

namespace {

namespace fs = std::filesystem;
using dav_test::ApacheServer;

constexpr const char* rootName = "00000000000000=ROOT+d0.zip";

[[noreturn]] void fail(const std::string& what, NSError* error = nullptr) {
    std::fprintf(stderr, "%s %s\n", what.c_str(), error ? error->description()->UTF8String().c_str() : "");
    std::exit(1);
}

const vorn_test::TemporaryFolder& work() {
    static const auto* folder = new vorn_test::TemporaryFolder("one-edit-bench");
    return *folder;
}

Ref<NSURL> folderURL(const std::string& path) { return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path + "/")); }

// A document folder holding the root transaction, with one context in it.
std::string newDocument(const std::string& name) {
    std::string path = work().path(name);
    fs::create_directories(path);
    std::string contents = "<vornix xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\">"
                           "<context id=\"c1\"><name>Office</name></context></vornix>";
    Ref<NSError> error;
    Ref<YJZipArchive> zip = YJZipArchive::initWithPath_error(NSString::stringWithUTF8String(path + "/" + rootName), &error);
    if (!zip ||
        !zip->appendEntryNamed_fileType_contents_date_error(
            NS("contents.xml"), nullptr, NSData::dataWithBytes_length(contents.data(), contents.size()), nullptr,
            &error) ||
        !zip->close(&error))
        fail("cannot write the root transaction", error);
    return path;
}

// A device's database: A's is the default one, whose cache is in the caches folder; B's is another
// document, cached in the temporary folder.
class DocumentOwner : public xml_test::XMLTestDataStoreOwner {
public:
    DocumentOwner(NSURL* documentURL, bool isDefault) : XMLTestDataStoreOwner(documentURL), _isDefault(isDefault) {}
    bool isDefaultDataStore(TQMDataStore*) override { return _isDefault; }

private:
    bool _isDefault;
};

struct Device {
    Device(const std::string& path, bool isDefault) : path(path) {
        owner = make<DocumentOwner>(folderURL(path), isDefault);
        store = make<XMLDataStore>();
        Ref<NSError> error;
        if (!store->initWithOwner_liveFetchClass(owner.get(), nullptr) ||
            !store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
                folderURL(path), false, nullptr, nullptr, &error))
            fail("cannot open " + path, error);
    }
    ~Device() { store->documentClosed(); }

    // Saves one new action; answers its transaction's file name.
    std::string saveOneEdit() {
        Ref<VYVObject> task = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            TQMTaskEntityName, store->editingContext(), NSString::stringWithFormat(NS("t%06d"), edits++));
        task->setValue_forKey(NS("Call about the appointment"), TQMNameKey);
        task->setValue_forKey(NSNumber::numberWithBool(false), TQMSequentialKey);
        task->setValue_forKey(NSNumber::numberWithBool(false), TQMCompleteWhenChildrenCompleteKey);
        task->setValue_forKey(NSNumber::numberWithBool(true), TQMInInboxKey);
        Ref<NSError> error;
        if (!store->saveTransaction(&error))
            fail("save failed", error);
        std::string suffix = "+" + std::string(store->tailTransactionIdentifier()->UTF8String()) + ".zip";
        for (const auto& entry : fs::directory_iterator(path))
            if (entry.path().filename().string().ends_with(suffix))
                return entry.path().filename().string();
        fail("the saved transaction has no file");
    }

    void incorporate() {
        Ref<NSError> error;
        if (!store->incorporateNewTransactionsFromDocumentURL_status_error(folderURL(path), owner.get(), &error))
            fail("incorporation failed", error);
    }

    std::string path;
    Ref<DocumentOwner> owner;
    Ref<XMLDataStore> store;
    Ref<NSDictionary> clientState;
    int edits = 0;
};

Ref<NSURL> serverURL(const std::string& folder) {
    return NSURL::URLWithString(NSString::stringWithUTF8String(ApacheServer::shared().url("/" + folder + "/")));
}

// One integrate run of the folder against the server folder, as the application starts it: on a
// thread of its own, its reports served by this thread's run loop. With a device, its store takes
// in what was pulled while the run waits.
void syncRun(const std::string& local, const std::string& server, Ref<NSDictionary>& clientState, Device* device) {
    Ref<sync_test::TestSyncStatus> status = make<sync_test::TestSyncStatus>();
    if (device)
        status->incorporate = [device] { device->incorporate(); };
    Ref<NSError> error;
    Ref<XMLSynchronizer> synchronizer =
        XMLSynchronizer::startBackgroundSynchronization_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject_error(
            XMLSynchronizerTypeIntegrate, folderURL(local), serverURL(server), clientState,
            XMLDataStore::createConfiguration(), status, &error);
    if (!synchronizer || !status->runMainLoopUntilTerminated(120) || status->terminationError)
        fail("sync of " + local + " failed", error ? error.get() : status->terminationError.get());
    clientState = synchronizer->lastClientState();
}

void curl(const std::string& arguments) {
    if (std::system(("curl --silent --show-error --fail" + arguments).c_str()) != 0)
        fail("curl failed");
}

std::string escaped(std::string name) {
    name.replace(name.find('='), 1, "%3D");
    return name;
}

void OursOneEdit(benchmark::State& state) {
    static int round = 0;
    std::string name = "ours-" + std::to_string(round++);
    Device a(newDocument(name + "-A"), true);
    a.clientState = NSDictionary::dictionaryWithObject_forKey(NS("deviceA"), NS("clientIdentifier"));
    syncRun(a.path, name, a.clientState, nullptr);
    Ref<NSDictionary> stateB = NSDictionary::dictionaryWithObject_forKey(NS("deviceB"), NS("clientIdentifier"));
    std::string pathB = work().path(name + "-B");
    syncRun(pathB, name, stateB, nullptr);
    Device b(pathB, false);
    b.clientState = stateB;
    for (auto _ : state) {
        a.saveOneEdit();
        syncRun(a.path, name, a.clientState, nullptr);
        syncRun(b.path, name, b.clientState, &b);
    }
}

// One edit saved on A, sent up and fetched down by the given transfers (a file's path and its
// URL), and folded into B directly: the steps of a sync without the sync run.
template <class Upload, class Download>
void oneEditDirectly(benchmark::State& state, const std::string& name, Upload&& upload, Download&& download) {
    Device a(newDocument(name + "-A"), true);
    Device b(newDocument(name + "-B"), false);
    fs::path server = ApacheServer::shared().root() / name;
    fs::create_directories(server);
    fs::copy_file(fs::path(a.path) / rootName, server / rootName);
    dav_test::run("chown -R www-data:www-data " + server.string());
    std::string folder = ApacheServer::shared().url("/" + name + "/");
    for (auto _ : state) {
        std::string file = a.saveOneEdit();
        upload(a.path + "/" + file, folder + escaped(file));
        download(b.path + "/" + file, folder + escaped(file));
        b.incorporate();
    }
}

void DirectOneEdit(benchmark::State& state) {
    static int round = 0;
    oneEditDirectly(
        state, "direct-" + std::to_string(round++),
        [](const std::string& path, const std::string& url) { curl(" -o /dev/null -T '" + path + "' '" + url + "'"); },
        [](const std::string& path, const std::string& url) { curl(" -o '" + path + "' '" + url + "'"); });
}

// The same with the transfers made in this process through libcurl on one kept connection, without
// starting a program for each.
class InProcessTransfers {
public:
    InProcessTransfers() : _easy(curl_easy_init()) {}
    ~InProcessTransfers() { curl_easy_cleanup(_easy); }

    void upload(const std::string& path, const std::string& url) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            fail("cannot read " + path);
        curl_easy_reset(_easy);
        curl_easy_setopt(_easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(_easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(_easy, CURLOPT_READDATA, file);
        curl_easy_setopt(_easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(fs::file_size(path)));
        curl_easy_setopt(_easy, CURLOPT_WRITEFUNCTION, discard);
        perform(url);
        std::fclose(file);
    }

    void download(const std::string& url, const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            fail("cannot write " + path);
        curl_easy_reset(_easy);
        curl_easy_setopt(_easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(_easy, CURLOPT_WRITEDATA, file);
        perform(url);
        std::fclose(file);
    }

private:
    static size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

    void perform(const std::string& url) {
        curl_easy_setopt(_easy, CURLOPT_FAILONERROR, 1L);
        if (curl_easy_perform(_easy) != CURLE_OK)
            fail("transfer of " + url + " failed");
    }

    CURL* _easy;
};

void InProcessOneEdit(benchmark::State& state) {
    static int round = 0;
    InProcessTransfers transfers;
    oneEditDirectly(
        state, "in-process-" + std::to_string(round++),
        [&](const std::string& path, const std::string& url) { transfers.upload(path, url); },
        [&](const std::string& path, const std::string& url) { transfers.download(url, path); });
}

BENCHMARK(OursOneEdit)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(DirectOneEdit)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(InProcessOneEdit)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    // Preferences and caches go to a container of this run, never the user's.
    setenv("VORNIX_HOME", work().path("home").c_str(), 1);
    fs::create_directories(work().path("tmp"));
    setenv("TMPDIR", work().path("tmp").c_str(), 1);
    setenv("XMLSynchronizerSkipCompaction", "1", 1);
    TQMUseSourceTreeResources();
    return vorn_bench::runWithRatios(argc, argv, 
        {{"one edit from A's save to B's cache", "OursOneEdit", "DirectOneEdit", "the same steps directly", 1.5},
         {"one edit from A's save to B's cache", "OursOneEdit", "InProcessOneEdit",
          "the same steps with in-process transfers", 1.5}});
}
