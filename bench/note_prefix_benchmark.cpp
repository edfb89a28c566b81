// The preview line of a 1 MB note, read from its bytes, beside the full read of the same note
// (parsed into a tree, then its plain text) in the same run. The figure that matters is the
// ratio printed at the end: the preview is meant to cost at most a tenth of the full read.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/RatioReporter.h"
#include "model/RKXMLText.h"
#include "model/TQMContentsXML.h"
#include "model/TQMNamedObject.h"

namespace {

// Lines of prose with a link now and then, as a long pasted note has them.
NSData* megabyteNote() {
    static NSData* const data = [] {
        std::string text;
        for (int line = 0; text.size() < (1 << 20); ++line) {
            text += "Line " + std::to_string(line) + " of a long note, with some words to read through";
            if (line % 7 == 0)
                text += " and a link to www.example.com/page" + std::to_string(line);
            text += ".\n";
        }
        Ref<TQXMLElement> note = TQMNamedObject::xmlElementFromPlainText_owner_whitespaceBehavior(
            NSString::stringWithUTF8String(text), nullptr, TQMContentsReadableWhitespaceBehavior());
        return TQMNamedObject::opaqueXMLDataFromTextXMLElement_whitespaceBehavior(
                   note, TQMContentsReadableWhitespaceBehavior())
            .leakRef();
    }();
    return data;
}

void PlainTextPrefix(benchmark::State& state) {
    NSData* note = megabyteNote();
    for (auto _ : state) {
        Ref<NSString> prefix = RKXMLPlainTextPrefixOfNoteData(note, 200);
        if (prefix->length() < 200)
            std::abort();
        benchmark::DoNotOptimize(prefix);
    }
}

void FullPlainText(benchmark::State& state) {
    NSData* note = megabyteNote();
    for (auto _ : state) {
        Ref<TQXMLElement> element =
            TQMNamedObject::noteXMLElementFromData_whitespaceBehavior(note, TQMContentsReadableWhitespaceBehavior());
        if (!element)
            std::abort();
        benchmark::DoNotOptimize(RKXMLCopyPlainTextOfTextElement(element, nullptr));
    }
}

// One unit for both: the reporter divides the times as they are reported.
BENCHMARK(PlainTextPrefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullPlainText)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, 
        {{"plain-text prefix of a 1 MB note", "PlainTextPrefix", "FullPlainText", "full read", 0.1}});
}
