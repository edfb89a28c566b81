// How the document store scales with what a peer sends. Rolling the cache forward over one large
// pulled transaction against rebuilding the cache from the same log; and documents whose objects
// form one deep chain (each the parent of the next) against documents of as many objects side by
// side, opened (rebuilt, summaries included) and rolled forward. Each pair runs in turn within an
// iteration, going first by turns, so that both meet the same load; the figure is the median of
// the iterations' ratios of wall time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/StoreBenchSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLargeTransaction = 25000;
constexpr int kDepth = 8000;
const char* const kRootName = "00000000000000=ROOT+d0.zip";
const char* const kPulledName = "20200101000001=d0+p1.zip";

vorn_test::TemporaryFolder& home() { return vorn_bench::benchHome("store-scaling-bench"); }

void writeTransaction(const std::string& path, const std::string& elements) {
    vorn_bench::writeZip(path, vorn_bench::contentsOf(elements));
}

// Contexts, or tasks; each the child of the one before it, or all at the top.
std::string objects(const char* element, int count, bool chained, int first = 0) {
    std::string elements;
    for (int index = first; index < first + count; ++index) {
        std::string key = std::string(1, element[0]) + std::to_string(index);
        elements += std::string("<") + element + " id=\"" + key + "\">";
        if (chained && index > first)
            elements += std::string("<") + element + " idref=\"" + element[0] + std::to_string(index - 1) + "\"/>";
        else if (element[0] == 't')
            elements += "<inbox/>";
        elements += "<name>" + std::string(element) + " " + std::to_string(index) + "</name><rank>" +
                    std::to_string(index) + "</rank></" + element + ">";
    }
    return elements;
}

// One document folder and its cache: opened from scratch (a rebuild), or from the cache that
// opening its root alone left (a roll forward over what was pulled since).
class Document {
public:
    Document(const std::string& name, const std::string& rootElements, const std::string& pulledElements)
        : _path(home().path(name)) {
        fs::create_directories(_path);
        writeTransaction(_path + "/" + kRootName, rootElements);
        _url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(_path));
        if (pulledElements.empty())
            return;
        Ref<XMLDataStore> store = open(false);
        _cache = store->_absoluteCachePathForDocumentWithRootTransaction_error(store->rootTransactionIdentifier(),
                                                                               nullptr)
                     ->UTF8String();
        store->documentClosed();
        // Every document of the run shares the application's one cache file.
        _rootCache = _path + ".root-cache";
        fs::copy_file(_cache, _rootCache, fs::copy_options::overwrite_existing);
        writeTransaction(_path + "/" + kPulledName, pulledElements);
    }

    // Rebuilds the cache from the whole log.
    void rebuild() { open(false)->documentClosed(); }

    // Puts back the cache of the root alone (untimed), then opens: the seconds of the open.
    double rollForward() {
        fs::copy_file(_rootCache, _cache, fs::copy_options::overwrite_existing);
        Ref<XMLDataStore> store;
        double seconds = vorn_bench::wallSecondsOf([&] { store = open(true); });
        if (store->recached())
            vorn_bench::fail("the cache was rebuilt instead of rolled forward");
        store->documentClosed();
        return seconds;
    }

private:
    Ref<XMLDataStore> open(bool usingExistingCache) {
        Ref<xml_test::XMLTestDataStoreOwner> owner = make<xml_test::XMLTestDataStoreOwner>(_url);
        return vorn_bench::openStore(owner, _url, usingExistingCache);
    }

    std::string _path;
    std::string _cache;
    std::string _rootCache;
    Ref<NSURL> _url;
};

// Both sides once untimed, then in turns; the median of the iterations' ratios.
void compare(benchmark::State& state, const std::function<double()>& ours, const std::function<double()>& baseline) {
    ours();
    baseline();
    std::vector<double> ratios, baselineSeconds;
    bool baselineFirst = true;
    for (auto _ : state) {
        double before = baselineFirst ? baseline() : 0;
        double oursSeconds = ours();
        double after = baselineFirst ? 0 : baseline();
        baselineFirst = !baselineFirst;
        baselineSeconds.push_back(before + after);
        ratios.push_back(oursSeconds / baselineSeconds.back());
        state.SetIterationTime(oursSeconds);
    }
    state.counters["baseline ms"] = vorn_bench::medianOf(baselineSeconds) * 1e3;
    state.counters[vorn_bench::pairedRatioCounter] = vorn_bench::medianOf(ratios);
}

double rebuildSeconds(Document& document) {
    return vorn_bench::wallSecondsOf([&] { document.rebuild(); });
}

void RollForwardLargeTransaction(benchmark::State& state) {
    static Document document("large.vornix", objects("context", 1, false),
                             objects("context", kLargeTransaction, false, 1));
    compare(state, [] { return document.rollForward(); }, [] { return rebuildSeconds(document); });
}

void OpenDeepContexts(benchmark::State& state) {
    static Document deep("deep-contexts.vornix", objects("context", kDepth, true), "");
    static Document flat("flat-contexts.vornix", objects("context", kDepth, false), "");
    compare(state, [] { return rebuildSeconds(deep); }, [] { return rebuildSeconds(flat); });
}

void OpenDeepTasks(benchmark::State& state) {
    static Document deep("deep-tasks.vornix", objects("task", kDepth, true), "");
    static Document flat("flat-tasks.vornix", objects("task", kDepth, false), "");
    compare(state, [] { return rebuildSeconds(deep); }, [] { return rebuildSeconds(flat); });
}

void RollForwardDeepContexts(benchmark::State& state) {
    static Document deep("pulled-deep.vornix", objects("context", 1, false), objects("context", kDepth, true, 1));
    static Document flat("pulled-flat.vornix", objects("context", 1, false), objects("context", kDepth, false, 1));
    compare(state, [] { return deep.rollForward(); }, [] { return flat.rollForward(); });
}

}  // namespace

BENCHMARK(RollForwardLargeTransaction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(OpenDeepContexts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(OpenDeepTasks)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(RollForwardDeepContexts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"roll the cache forward over one pulled transaction of 25,000 contexts", "RollForwardLargeTransaction", "",
         "rebuilding the cache from the same log", 2.0},
        {"open (rebuild) a document of 8,000 contexts in one chain", "OpenDeepContexts", "",
         "8,000 contexts side by side", 2.0},
        {"open (rebuild) a document of 8,000 tasks in one chain", "OpenDeepTasks", "", "8,000 tasks side by side",
         2.0},
        {"roll forward over a pulled chain of 8,000 contexts", "RollForwardDeepContexts", "",
         "8,000 pulled contexts side by side", 2.0},
    });
}
