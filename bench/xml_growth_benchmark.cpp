// How the XML readers' cost grows with start tags: twice the attributes, in tags of as many as a
// tag may hold, or an attribute value twice as long, against the input once. Linear cost gives a
// ratio of about 2, quadratic about 4. The long value holds a ">" every 64 characters, as text in
// attributes may: a reader that looks for the end of the tag from its beginning at every piece of
// input it takes is quadratic there.
#include <benchmark/benchmark.h>

#include <string>

#include "RatioReporter.h"
#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLReader.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/XMLStartTagScanner.h"

namespace {

constexpr int kAttributes = 16 * XMLMaximumAttributesPerTag;
constexpr int kValueLength = 256 * 1024;

// Tags of the most attributes a tag may hold, count attributes in all, under one root.
std::string tagsWithAttributes(int count) {
    std::string xml = "<r>";
    for (int i = 0; i < count; i += XMLMaximumAttributesPerTag) {
        xml += "<s";
        for (unsigned j = 0; j < XMLMaximumAttributesPerTag; ++j)
            xml += " a" + std::to_string(j) + "=\"v\"";
        xml += "/>";
    }
    return xml + "</r>";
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

// The pull reader copies the attributes of the root and of each element under it.
void readWithReader(benchmark::State& state, const std::string& xml) {
    Ref<NSData> data = dataOf(xml);
    for (auto _ : state) {
        auto reader = make<TQXMLReader>();
        Ref<NSDictionary> attributes;
        if (!reader->initWithData_error(data, nullptr) || !reader->copyAttributes_error(&attributes, nullptr) ||
            !reader->openElement(nullptr))
            std::abort();
        for (TQXMLQName* name = nullptr;;) {
            if (!reader->findNextElement_error(&name, nullptr))
                std::abort();
            if (!name)
                break;
            if (!reader->copyAttributes_error(&attributes, nullptr) || !reader->skipCurrentElement(nullptr))
                std::abort();
        }
    }
}

void DocumentAttributes(benchmark::State& state) {
    parseDocument(state, tagsWithAttributes(static_cast<int>(state.range(0))));
}
void ReaderAttributes(benchmark::State& state) {
    readWithReader(state, tagsWithAttributes(static_cast<int>(state.range(0))));
}
void DocumentLongValue(benchmark::State& state) {
    parseDocument(state, tagWithLongValue(static_cast<int>(state.range(0))));
}
void ReaderLongValue(benchmark::State& state) {
    readWithReader(state, tagWithLongValue(static_cast<int>(state.range(0))));
}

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
            growth("document parser, attributes in full tags", "DocumentAttributes", kAttributes),
            growth("pull reader, attributes in full tags", "ReaderAttributes", kAttributes),
            growth("document parser, one long attribute value", "DocumentLongValue", kValueLength),
            growth("pull reader, one long attribute value", "ReaderLongValue", kValueLength),
        });
}
