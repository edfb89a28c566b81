// A style change through the styled text storage against setting its results by hand, in the
// same run.
//
// BaseStyleFontSize: the base style's font size goes from 12 to 14 over a 1 MB text of 10,000
// runs (each its own fill colour), with undo recorded: the storage finds the runs that had the
// old size, makes their new dictionaries and sets them, one edit each. The baseline sets the same
// 10,000 dictionaries, made beforehand, on a bare attributed string of the same runs. The figure
// that matters is the ratio printed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Style/RKStyleContext.h"
#include "styled-text/Text/NSAttributedString+RKExtensions.h"
#include "styled-text/Text/RKStyledTextStorage.h"

namespace {

constexpr NSUInteger runCount = 10000;
constexpr NSUInteger runLength = 100;

// A style context with its undo manager, let go of in the right order.
struct StyleWorld {
    Ref<NSUndoManager> undo = make<NSUndoManager>();
    Ref<RKStyleContext> context = RKStyleContext::contextWithUndoManager(undo, nullptr, nullptr, nullptr, nullptr);
    Ref<RKStyle> base = [this] {
        Ref<RKStyle> style = RKStyle::styleWithContext(context);
        style->enableUndo();
        return style;
    }();
    ~StyleWorld() {
        undo->removeAllActions();
        context->invalidate();
    }
};

// The base style's attributes with the run's own fill colour.
std::vector<Ref<NSDictionary>> runAttributes(RKStyle* style) {
    Ref<NSDictionary> attributes = NSAttributedString_RKExtensions::copyTextAttributesFromStyle(style);
    std::vector<Ref<NSDictionary>> list;
    for (NSUInteger i = 0; i < runCount; ++i) {
        Ref<NSMutableDictionary> run = NSMutableDictionary::dictionaryWithDictionary(attributes);
        Ref<HVColor> fill = HVColor::colorWithRed_green_blue_alpha(float(i % 100) / 100, float(i / 100) / 100, 0.5f, 1);
        RKSetColorTextAttribute(run, kCTForegroundColorAttributeName, RKOriginalWJForegroundColorAttributeName, fill);
        list.push_back(cast<NSDictionary>(run->copy()));
    }
    return list;
}

void setRuns(NSMutableAttributedString* string, const std::vector<Ref<NSDictionary>>& attributes) {
    for (NSUInteger i = 0; i < runCount; ++i)
        string->setAttributes_range(attributes[i], NSMakeRange(i * runLength, runLength));
}

// The 1 MB text with its 10,000 runs at size 12 and, set on it, the dictionaries the storage
// makes of them at size 14; both made once, since an attributed string sets runs one by one.
struct Runs {
    Ref<NSAttributedString> text;
    std::vector<Ref<NSDictionary>> after;
};

const Runs& runs() {
    static const Runs made = [] {
        StyleWorld world;
        auto text = make<NSMutableAttributedString>(NSString::stringWithUTF8String(std::string(runCount * runLength, 'x')));
        setRuns(text, runAttributes(world.base));
        Runs runs{cast<NSAttributedString>(text->copy()), {}};
        Ref<RKStyledTextStorage> storage = RKStyledTextStorage::initWithString_baseStyle(nullptr, world.base);
        storage->replaceCharactersInRange_withAttributedString(NSMakeRange(0, 0), runs.text);
        world.base->setFontSize(14);
        for (NSUInteger i = 0; i < runCount; ++i)
            runs.after.push_back(storage->attributesAtIndex_effectiveRange(i * runLength, nullptr));
        return runs;
    }();
    return made;
}

void baseStyleFontSizeStorage(benchmark::State& state) {
    const Runs& prepared = runs();
    for (auto _ : state) {
        StyleWorld world;
        Ref<RKStyledTextStorage> storage = RKStyledTextStorage::initWithString_baseStyle(nullptr, world.base);
        storage->replaceCharactersInRange_withAttributedString(NSMakeRange(0, 0), prepared.text);
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            world.undo->beginUndoGrouping();
            world.base->setFontSize(14);
            world.undo->endUndoGrouping();
        }));
        if (!world.undo->canUndo() || !storage->attributesAtIndex_effectiveRange(0, nullptr)->isEqual(prepared.after[0]))
            std::abort();
    }
}

void baseStyleFontSizeAttributedString(benchmark::State& state) {
    const Runs& prepared = runs();
    for (auto _ : state) {
        auto string = make<NSMutableAttributedString>(prepared.text.get());
        state.SetIterationTime(vorn_bench::secondsOf([&] { setRuns(string, prepared.after); }));
        if (string->attributesAtIndex_effectiveRange(0, nullptr) != prepared.after[0].get())
            std::abort();
    }
}

}  // namespace

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    vorn_bench::initializeInterleaved(argc, argv);
    // Timed in the thread's CPU time, which the load of a shared machine leaves alone.
    const auto timed = vorn_bench::manuallyTimed(1, 5);
    timed(benchmark::RegisterBenchmark("BaseStyleFontSize/Storage", baseStyleFontSizeStorage));
    timed(benchmark::RegisterBenchmark("BaseStyleFontSize/AttributedString", baseStyleFontSizeAttributedString));
    vorn_bench::RatioReporter reporter({{"the base style's font size over 10,000 runs of a 1 MB text, with undo",
                                         "BaseStyleFontSize/Storage", "BaseStyleFontSize/AttributedString",
                                         "the same dictionaries set on a bare attributed string", 3}});
    return vorn_bench::runRegistered(reporter);
}
