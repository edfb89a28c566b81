// Parses a 10 MB transaction-shaped document into a tree and writes it back, beside libxml2's own
// tree parse (xmlReadMemory) and dump (xmlDocDumpMemory) of the same bytes in the same run. The
// figures that matter are the ratios printed at the end: ours over libxml2's.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include "bench/RatioReporter.h"
#include "foundation/XML/TQXMLDocument.h"

namespace {

// Thousands of tasks with attributes, text, dates and nested rich-text notes, about 10 MB.
const std::string& transactionDocument() {
    static const std::string document = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
                          "<vornix xmlns=\"http://example.com/xmlns/vornix/v2\" app-id=\"com.example.vornix\">\n";
        char buffer[2048];
        for (int i = 0; xml.size() < 10 * 1024 * 1024; ++i) {
            std::snprintf(
                buffer, sizeof buffer,
                "  <task id=\"t%010d\" op=\"%s\">\n"
                "    <added order=\"%d\">2012-05-17T10:%02d:12.345Z</added>\n"
                "    <modified>2013-01-02T03:04:05.678Z</modified>\n"
                "    <name>Task number %d: call &amp; confirm &lt;appointment&gt; with \xC3\xA9quipe</name>\n"
                "    <context idref=\"c%04d\"/>\n"
                "    <project idref=\"p%04d\"/>\n"
                "    <note>\n"
                "      <text xmlns=\"http://example.com/xmlns/text/v1\">\n"
                "        <p><run><lit>Remember to bring the documents for item %d, and ask about the "
                "schedule for next week.</lit></run></p>\n"
                "        <p><run><style><value key=\"font-weight\">bold</value></style><lit>Important: "
                "%d</lit></run></p>\n"
                "      </text>\n"
                "    </note>\n"
                "    <flagged>%s</flagged>\n"
                "    <estimated-minutes>%d</estimated-minutes>\n"
                "    <repetition-rule>FREQ=WEEKLY;INTERVAL=%d</repetition-rule>\n"
                "  </task>\n",
                i, i % 3 ? "update" : "insert", i, i % 60, i, i % 500, i % 200, i, i, i % 7 ? "false" : "true",
                (i * 5) % 240, 1 + i % 4);
            xml += buffer;
        }
        xml += "</vornix>\n";
        return xml;
    }();
    return document;
}

Ref<NSData> transactionData() {
    static Ref<NSData> data =
        NSData::dataWithBytes_length(transactionDocument().data(), NSUIntegerFromSize(transactionDocument().size()));
    return data;
}

Ref<TQXMLDocument> parseOurs() {
    auto document = make<TQXMLDocument>();
    if (!document->initWithData_whitespaceBehavior_error(transactionData(), nullptr, nullptr))
        std::abort();
    return document;
}

void setThroughput(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(transactionDocument().size()));
}

void OursParseAndBuild(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(parseOurs());
    setThroughput(state);
}

void LibxmlReadMemory(benchmark::State& state) {
    const std::string& xml = transactionDocument();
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
    const std::string& xml = transactionDocument();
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
    benchmark::Initialize(&argc, argv);
    vorn_bench::RatioReporter reporter({{"parse and build", "OursParseAndBuild", "LibxmlReadMemory", "libxml2", 2.0},
                                        {"write", "OursWrite", "LibxmlDocDumpMemory", "libxml2", 1.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
