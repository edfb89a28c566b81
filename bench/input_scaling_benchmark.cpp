// How the cost of reading and writing grows with the input, where hostile input once made it
// grow faster than the input: one tag with many attributes (taken by the document and copied by
// the pull reader), property lists whose collections share members, and reading a large file.
// The growth figures compare four times the input with the input: about 4 where the cost is
// linear, about 16 where it is quadratic. libxml2 2.9 itself checks a tag's attributes for
// duplicates pairwise, so whole document loads are compared with libxml2's own parse. The readers
// take at most XMLMaximumAttributesPerTag attributes a tag: the growth is measured up to that
// many, and a tag of several times as many is refused for no more than the largest one taken.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "RatioReporter.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLReader.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/XMLStartTagScanner.h"

namespace {

constexpr int kManyAttributes = static_cast<int>(XMLMaximumAttributesPerTag);
constexpr int kFewAttributes = kManyAttributes / 4;
constexpr int kRefusedAttributes = 8 * kManyAttributes;

std::string tagWithAttributes(int count) {
    std::string xml = "<r";
    for (int i = 0; i < count; ++i)
        xml += " a" + std::to_string(i) + "=\"v\"";
    return xml + "/>";
}

Ref<NSData> dataOf(const std::string& bytes) {
    return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
}

// What the document does with the parser's report of one tag, without the parse.
void DocumentTakesAttributes(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    auto names = NSMutableArray::array();
    auto values = NSMutableArray::array();
    for (int i = 0; i < count; ++i) {
        names->addObject(make<TQXMLQName>(nullptr, NSString::stringWithFormat(NS("a%d"), i)));
        values->addObject(NS("v"));
    }
    Ref<TQXMLQName> root = make<TQXMLQName>(nullptr, NS("r"));
    for (auto _ : state) {
        auto document = make<TQXMLDocument>();
        document->parser_startElementWithQName_attributeQNames_attributeValues(nullptr, root, names, values);
        benchmark::DoNotOptimize(document->rootElement());
    }
}

void DocumentLoadsAttributes(benchmark::State& state) {
    Ref<NSData> data = dataOf(tagWithAttributes(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto document = make<TQXMLDocument>();
        if (!document->initWithData_whitespaceBehavior_error(data, nullptr, nullptr))
            std::abort();
    }
}

// A tag past the limit: the document and the pull reader refuse it before libxml2 parses it.
void DocumentRefusesAttributes(benchmark::State& state) {
    Ref<NSData> data = dataOf(tagWithAttributes(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto document = make<TQXMLDocument>();
        if (document->initWithData_whitespaceBehavior_error(data, nullptr, nullptr))
            std::abort();
    }
}

void ReaderRefusesAttributes(benchmark::State& state) {
    Ref<NSData> data = dataOf(tagWithAttributes(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto reader = make<TQXMLReader>();
        Ref<NSDictionary> attributes;
        if (reader->initWithData_error(data, nullptr) && reader->copyAttributes_error(&attributes, nullptr))
            std::abort();
    }
}

// The pull reader made and its first tag's attributes copied, the whole of what a refused tag
// stops short of.
void ReaderTakesAttributes(benchmark::State& state) {
    Ref<NSData> data = dataOf(tagWithAttributes(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto reader = make<TQXMLReader>();
        Ref<NSDictionary> attributes;
        if (!reader->initWithData_error(data, nullptr) || !reader->copyAttributes_error(&attributes, nullptr))
            std::abort();
        benchmark::DoNotOptimize(attributes);
    }
}

void LibxmlLoadsAttributes(benchmark::State& state) {
    std::string xml = tagWithAttributes(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
        if (!document)
            std::abort();
        xmlFreeDoc(document);
    }
}

// The pull reader's copy of one tag's attributes, without making the reader.
void ReaderCopiesAttributes(benchmark::State& state) {
    Ref<NSData> data = dataOf(tagWithAttributes(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        auto reader = make<TQXMLReader>();
        if (!reader->initWithData_error(data, nullptr))
            std::abort();
        state.ResumeTiming();
        Ref<NSDictionary> attributes;
        if (!reader->copyAttributes_error(&attributes, nullptr))
            std::abort();
        benchmark::DoNotOptimize(attributes);
    }
}

// Each level an array holding the next level twice: a few bytes in the binary form that stand
// for 2^levels copies of the innermost value.
id doubling(int levels) {
    id value = NS("leaf");
    for (int i = 0; i < levels; ++i)
        value = id(NSArray::arrayWithObjects({value, value}));
    return value;
}

void BinaryPropertyListWritesSharedLevels(benchmark::State& state) {
    id plist = doubling(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(NSPropertyListSerialization::dataWithPropertyList_format_options_error(
            plist, NSPropertyListBinaryFormat_v1_0, 0, nullptr));
}

constexpr size_t kFileSize = 50 * 1024 * 1024;

const std::string& largeFile() {
    static vorn_test::TemporaryFolder folder("read-bench");
    static const std::string path = [] {
        std::string file = folder.path("large");
        std::vector<uint8_t> bytes(kFileSize);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 31);
        if (!make<NSData>(std::move(bytes))->writeToFile_options_error(NSString::stringWithUTF8String(file), 0, nullptr))
            std::abort();
        return file;
    }();
    return path;
}

void DataReadsFile(benchmark::State& state) {
    Ref<NSString> path = NSString::stringWithUTF8String(largeFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(NSData::dataWithContentsOfFile(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

void PlainReadOfFile(benchmark::State& state) {
    for (auto _ : state) {
        int descriptor = open(largeFile().c_str(), O_RDONLY);
        std::vector<uint8_t> bytes(kFileSize);
        if (read(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(kFileSize))
            std::abort();
        close(descriptor);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

BENCHMARK(DocumentTakesAttributes)->Arg(kFewAttributes)->Arg(kManyAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(DocumentLoadsAttributes)->Arg(kFewAttributes)->Arg(kManyAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(LibxmlLoadsAttributes)->Arg(kFewAttributes)->Arg(kManyAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(ReaderCopiesAttributes)->Arg(kFewAttributes)->Arg(kManyAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(ReaderTakesAttributes)->Arg(kManyAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(DocumentRefusesAttributes)->Arg(kRefusedAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(ReaderRefusesAttributes)->Arg(kRefusedAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BinaryPropertyListWritesSharedLevels)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(DataReadsFile)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReadOfFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const std::string few = "/" + std::to_string(kFewAttributes), many = "/" + std::to_string(kManyAttributes);
    const std::string refused = "/" + std::to_string(kRefusedAttributes);
    const std::string fewName = std::to_string(kFewAttributes) + " attributes";
    const std::string manyName = "taking one of " + std::to_string(kManyAttributes);
    return vorn_bench::runWithRatios(argc, argv, {
        {"document taking one tag's " + std::to_string(kManyAttributes) + " attributes",
         "DocumentTakesAttributes" + many, "DocumentTakesAttributes" + few, fewName, 5.0},
        {"pull reader copying one tag's " + std::to_string(kManyAttributes) + " attributes",
         "ReaderCopiesAttributes" + many, "ReaderCopiesAttributes" + few, fewName, 5.0},
        {"document loading one tag of " + std::to_string(kManyAttributes) + " attributes",
         "DocumentLoadsAttributes" + many, "LibxmlLoadsAttributes" + many, "libxml2's own parse", 1.0},
        {"document refusing one tag of " + std::to_string(kRefusedAttributes) + " attributes",
         "DocumentRefusesAttributes" + refused, "DocumentLoadsAttributes" + many, manyName, 1.0},
        {"pull reader refusing one tag of " + std::to_string(kRefusedAttributes) + " attributes",
         "ReaderRefusesAttributes" + refused, "ReaderTakesAttributes" + many, manyName, 1.0},
        {"binary property list of 64 shared levels", "BinaryPropertyListWritesSharedLevels/64",
         "BinaryPropertyListWritesSharedLevels/16", "16 levels", 5.0},
        {"reading a 50 MB file", "DataReadsFile", "PlainReadOfFile", "one read", 1.2},
    });
}
