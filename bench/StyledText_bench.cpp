// The text storage and the font descriptors against what they stand on, in the same run.
//
// TextStorageBatchedEdits: 100,000 replacements and attribute sets in one batch on a concrete text
// storage, which records each edit and processes the batch once, beside the same edits on a bare
// platform attributed string. FontDescriptorRepeat: 100,000 descriptors of 50 descriptions, each
// asked for its font, which uniquing resolves once per description, beside making the font by
// name each time. The figures that matter are the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "platform/CoreText/CTFont.h"
#include "styled-text/Text/WJConcreteTextStorage.h"
#include "styled-text/Text/WJFontDescriptor.h"

namespace {

constexpr int editCount = 100000;
constexpr int descriptorCount = 100000;

struct Edit {
    bool replaces;
    NSRange range;
    int value;
};

// Half replacements of one character by another, half attribute sets of a few characters, at
// random places of a 2,000-character text, which keeps its length.
const std::vector<Edit>& edits() {
    static const std::vector<Edit> made = [] {
        std::mt19937 random(7);
        std::vector<Edit> list;
        for (int i = 0; i < editCount; ++i) {
            const bool replaces = i % 2 == 0;
            const NSUInteger length = replaces ? 1 : NSUInteger(random() % 8 + 1);
            list.push_back(Edit{replaces, NSMakeRange(NSUInteger(random() % (2000 - length)), length),
                                int(random() % 4)});
        }
        return list;
    }();
    return made;
}

void applyEdits(NSMutableAttributedString* string, const std::vector<Ref<NSString>>& letters,
                const std::vector<Ref<NSDictionary>>& styles) {
    string->beginEditing();
    for (const Edit& edit : edits()) {
        if (edit.replaces)
            string->replaceCharactersInRange_withString(edit.range, letters[size_t(edit.value)]);
        else
            string->setAttributes_range(styles[size_t(edit.value)], edit.range);
    }
    string->endEditing();
}

template <class String>
void textStorageBatchedEdits(benchmark::State& state) {
    std::vector<Ref<NSString>> letters = {NS("a"), NS("b"), NS("c"), NS("d")};
    std::vector<Ref<NSDictionary>> styles;
    for (NSString* name : {NS("plain"), NS("bold"), NS("italic"), NS("link")})
        styles.push_back(NSDictionary::dictionaryWithObject_forKey(name, NS("style")));
    Ref<NSString> text = NSString::stringWithUTF8String(std::string(2000, 'x'));
    for (auto _ : state) {
        auto string = make<String>(text);
        state.SetIterationTime(vorn_bench::secondsOf([&] { applyEdits(string, letters, styles); }));
        if (string->length() != 2000)
            std::abort();
    }
}

// The 50 descriptions: five families at ten sizes.
struct Description {
    Ref<NSString> family;
    float size;
};

std::vector<Description> descriptions() {
    std::vector<Description> list;
    for (NSString* family : {NS("Helvetica"), NS("Times"), NS("Courier"), NS("Hoefler Text"), NS("Helvetica Neue")}) {
        for (int size = 9; size < 19; ++size)
            list.push_back(Description{family, float(size)});
    }
    return list;
}

void fontDescriptorRepeatUniqued(benchmark::State& state) {
    const std::vector<Description> list = descriptions();
    for (auto _ : state) {
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            for (int i = 0; i < descriptorCount; ++i) {
                const Description& description = list[size_t(i) % list.size()];
                Ref<WJFontDescriptor> descriptor =
                    WJFontDescriptor::initWithFamily_size(description.family, description.size);
                benchmark::DoNotOptimize(descriptor->font());
            }
        }));
    }
}

void fontDescriptorRepeatCTFontCreate(benchmark::State& state) {
    const std::vector<Description> list = descriptions();
    for (auto _ : state) {
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            for (int i = 0; i < descriptorCount; ++i) {
                const Description& description = list[size_t(i) % list.size()];
                Ref<CTFont> font = CTFontCreateWithName(description.family, description.size, nullptr);
                benchmark::DoNotOptimize(font.get());
            }
        }));
    }
}

}  // namespace

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    vorn_bench::initializeInterleaved(argc, argv);
    // Timed in the thread's CPU time, which the load of a shared machine leaves alone.
    const auto timed = vorn_bench::manuallyTimed(1, 11);
    timed(benchmark::RegisterBenchmark("TextStorageBatchedEdits/Storage", textStorageBatchedEdits<WJConcreteTextStorage>));
    timed(benchmark::RegisterBenchmark("TextStorageBatchedEdits/AttributedString",
                                       textStorageBatchedEdits<NSMutableAttributedString>));
    timed(benchmark::RegisterBenchmark("FontDescriptorRepeat/Uniqued", fontDescriptorRepeatUniqued));
    timed(benchmark::RegisterBenchmark("FontDescriptorRepeat/CTFontCreate", fontDescriptorRepeatCTFontCreate));
    vorn_bench::RatioReporter reporter(
        {{"100,000 batched edits of a text storage", "TextStorageBatchedEdits/Storage",
          "TextStorageBatchedEdits/AttributedString", "a bare attributed string", 1.3},
         {"100,000 descriptors of 50 descriptions, each asked for its font", "FontDescriptorRepeat/Uniqued",
          "FontDescriptorRepeat/CTFontCreate", "CTFontCreateWithName each time", 0.2}});
    return vorn_bench::runRegistered(reporter);
}
