// How the XML readers' cost grows with one start tag: twice the attributes, or an attribute value
// twice as long, against the input once. Linear cost gives a ratio of about 2, quadratic about 4.
// The long value holds a ">" every 64 characters, as text in attributes may: a reader that looks
// for the end of the tag from its beginning at every piece of input it takes is quadratic there.
#include <benchmark/benchmark.h>

#include <string>

#include "RatioReporter.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLReader.h"
#include "platform/Foundation/Foundation.h"

namespace {

constexpr int kAttributes = 10000;
constexpr int kValueLength = 256 * 1024;

std::string tagWithAttributes(int count) {
    std::string xml = "<r";
    for (int i = 0; i < count; ++i)
        xml += " a" + std::to_string(i) + "=\"v\"";
    return xml + "/>";
}

std::string tagWithLongValue(int length) {
    std::string value(static_cast<size_t>(length), 'x');
    for (size_t i = 0; i < value.size(); i += 64)
        value[i] = '>';
    return "<r a=\"" + value + "\"/>";
}

Ref<NSData> dataOf(const std::string& bytes) {
    return NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size()));
}

void parseDocument(benchmark::State& state, const std::string& xml) {
    Ref<NSData> data = dataOf(xml);
    for (auto _ : state) {
        auto document = make<TQXMLDocument>();
        if (!document->initWithData_whitespaceBehavior_error(data, nullptr, nullptr))
            std::abort();
    }
}

// The pull reader stands on the root once its start tag is read, attributes and all.
void openReader(benchmark::State& state, const std::string& xml) {
    Ref<NSData> data = dataOf(xml);
    for (auto _ : state) {
        auto reader = make<TQXMLReader>();
        Ref<NSDictionary> attributes;
        if (!reader->initWithData_error(data, nullptr) || !reader->copyAttributes_error(&attributes, nullptr))
            std::abort();
    }
}

void DocumentAttributes(benchmark::State& state) {
    parseDocument(state, tagWithAttributes(static_cast<int>(state.range(0))));
}
void ReaderAttributes(benchmark::State& state) { openReader(state, tagWithAttributes(static_cast<int>(state.range(0)))); }
void DocumentLongValue(benchmark::State& state) {
    parseDocument(state, tagWithLongValue(static_cast<int>(state.range(0))));
}
void ReaderLongValue(benchmark::State& state) { openReader(state, tagWithLongValue(static_cast<int>(state.range(0)))); }

BENCHMARK(DocumentAttributes)->Arg(kAttributes)->Arg(2 * kAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(ReaderAttributes)->Arg(kAttributes)->Arg(2 * kAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(DocumentLongValue)->Arg(kValueLength)->Arg(2 * kValueLength)->Unit(benchmark::kMillisecond);
BENCHMARK(ReaderLongValue)->Arg(kValueLength)->Arg(2 * kValueLength)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    auto growth = [](const std::string& what, const std::string& function, int once) {
        return vorn_bench::Ratio{what + ", twice the input", function + "/" + std::to_string(2 * once),
                                 function + "/" + std::to_string(once), "the input once", 2.5};
    };
    return vorn_bench::runWithRatios(
        argc, argv,
        {
            growth("document parser, attributes of one tag", "DocumentAttributes", kAttributes),
            growth("pull reader, attributes of one tag", "ReaderAttributes", kAttributes),
            growth("document parser, one long attribute value", "DocumentLongValue", kValueLength),
            growth("pull reader, one long attribute value", "ReaderLongValue", kValueLength),
        });
}
