// Parses a 10 MB transaction-shaped document into a tree and writes it back, beside libxml2's own
// tree parse (xmlReadMemory) and dump (xmlDocDumpMemory) of the same bytes in the same run. The
// figures that matter are the ratios printed at the end: ours over libxml2's.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <string>

#include "bench/RatioReporter.h"
#include "bench/TransactionDocument.h"
#include "foundation/XML/TQXMLDocument.h"

namespace {

Ref<TQXMLDocument> parseOurs() {
    auto document = make<TQXMLDocument>();
    if (!document->initWithData_whitespaceBehavior_error(vorn_bench::transactionData(), nullptr, nullptr))
        std::abort();
    return document;
}

void setThroughput(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(vorn_bench::transactionDocument().size()));
}

void OursParseAndBuild(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(parseOurs());
    setThroughput(state);
}

void LibxmlReadMemory(benchmark::State& state) {
    const std::string& xml = vorn_bench::transactionDocument();
    for (auto _ : state) {
        xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
        if (!document)
            std::abort();
        xmlFreeDoc(document);
    }
    setThroughput(state);
}

void OursWrite(benchmark::State& state) {
    Ref<TQXMLDocument> document = parseOurs();
    for (auto _ : state)
        benchmark::DoNotOptimize(document->xmlData(nullptr));
    setThroughput(state);
}

void LibxmlDocDumpMemory(benchmark::State& state) {
    const std::string& xml = vorn_bench::transactionDocument();
    xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
    for (auto _ : state) {
        xmlChar* bytes = nullptr;
        int size = 0;
        xmlDocDumpMemory(document, &bytes, &size);
        benchmark::DoNotOptimize(bytes);
        xmlFree(bytes);
    }
    xmlFreeDoc(document);
    setThroughput(state);
}

BENCHMARK(OursParseAndBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(LibxmlReadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(OursWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(LibxmlDocDumpMemory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Each iteration allocates and frees tens of megabytes; kept by the allocator, the pages are
    // not handed back to the kernel and faulted in again, which would dominate both figures.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    return vorn_bench::runWithRatios(argc, argv, {{"parse and build", "OursParseAndBuild", "LibxmlReadMemory", "libxml2", 2.0},
                                        {"write", "OursWrite", "LibxmlDocDumpMemory", "libxml2", 1.0}});
}
