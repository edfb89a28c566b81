// A change of a named style against recomputing what it changes, in the same run.
//
// NamedStyleChange/Traversal: one value change of a named style that 1,000 styles inherit, each
// style with a listener, through the change traversal, which snapshots every dependent style's
// effective values before the change and compares them after it. NamedStyleChange/Recompute: the
// same change made silently, with the effective values of the 1,000 styles taken before and
// after it, the least any way of telling the listeners what changed must do. The figure that
// matters is the ratio printed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "platform/Foundation/NSNumber.h"
#include "styled-text/Style/RKNamedStyleList.h"
#include "styled-text/Style/RKStyleContext.h"

namespace {

constexpr int dependentCount = 1000;

class CountingListener : public NSObject, public RKStyleListener {
public:
    long heard = 0;
    void style_willChange(RKStyle*, uint32_t) override { ++heard; }
    void style_didChange(RKStyle*, RKStyleChange*) override { ++heard; }
    NSObject* listenerObject() override { return this; }
};

// A named style inherited by the dependents, each of which sets a value of its own and has a
// listener.
struct Family {
    Ref<RKStyleContext> context = RKStyleContext::contextWithUndoManager(nullptr, nullptr, nullptr, nullptr, nullptr);
    Ref<RKNamedStyle> named = context->namedStyleList()->addNamedStyle(NS("Body"));
    std::vector<Ref<RKStyle>> dependents;
    std::vector<CountingListener> listeners = std::vector<CountingListener>(dependentCount);
    bool larger = false;

    Family() {
        named->setValue_forAttributeKey(NS("Times"), NS("font-family"));
        for (int i = 0; i < dependentCount; ++i) {
            Ref<RKStyle> style = RKStyle::styleWithContext(context);
            style->setInheritedStyles(NSArray::arrayWithObject(named));
            style->setValue_forAttributeKey(NSNumber::numberWithInt(1 + i % 14), NS("font-weight"));
            style->addListener(&listeners[static_cast<size_t>(i)]);
            dependents.push_back(style);
        }
    }
    Ref<NSNumber> nextSize() {
        larger = !larger;
        return NSNumber::numberWithInt(larger ? 14 : 13);
    }
};

// Made once and kept for the run.
Family& family() {
    static Family* const made = new Family;
    return *made;
}

void namedStyleChangeTraversal(benchmark::State& state) {
    Family& shared = family();
    for (auto _ : state) {
        Ref<NSNumber> size = shared.nextSize();
        state.SetIterationTime(
            vorn_bench::secondsOf([&] { shared.named->setValue_forAttributeKey(size, NS("font-size")); }));
    }
    if (shared.listeners[0].heard == 0)
        std::abort();
}

void namedStyleChangeRecompute(benchmark::State& state) {
    Family& shared = family();
    for (auto _ : state) {
        Ref<NSNumber> size = shared.nextSize();
        std::vector<Ref<TQMutableKnownKeyDictionary>> before, after;
        before.reserve(dependentCount);
        after.reserve(dependentCount);
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            for (const Ref<RKStyle>& style : shared.dependents)
                before.push_back(style->copyEffectiveAttributeValues());
            shared.named->disableChangeNotifications();
            shared.named->setValue_forAttributeKey(size, NS("font-size"));
            shared.named->enableChangeNotifications();
            for (const Ref<RKStyle>& style : shared.dependents)
                after.push_back(style->copyEffectiveAttributeValues());
        }));
        if (before.front()->isEqual(after.front()))
            std::abort();
    }
}

}  // namespace

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    vorn_bench::initializeInterleaved(argc, argv);
    const auto timed = vorn_bench::manuallyTimed(20, 11);
    timed(benchmark::RegisterBenchmark("NamedStyleChange/Traversal", namedStyleChangeTraversal));
    timed(benchmark::RegisterBenchmark("NamedStyleChange/Recompute", namedStyleChangeRecompute));
    vorn_bench::RatioReporter reporter({{"one change of a named style inherited by 1,000 listened styles",
                                         "NamedStyleChange/Traversal", "NamedStyleChange/Recompute",
                                         "their effective values taken before and after", 1.5}});
    return vorn_bench::runRegistered(reporter);
}
