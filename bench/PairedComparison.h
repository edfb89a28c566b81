#pragma once
// Times our work and a baseline in the same iterations, taking turns at going first, so that both
// meet the same load on the machine and the same caches.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <type_traits>
#include <vector>

#include "bench/RatioReporter.h"

namespace vorn_bench {

// In the thread's CPU time: on a shared machine the time spent waiting for a core belongs to
// nobody's code and would swamp the ratio, and work bound by memory suffers load that comes and
// goes, which pairing spreads over both.
inline double threadCPUSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The thread CPU time that one run of the work takes.
template <class Work>
double secondsOf(Work&& work) {
    double start = threadCPUSeconds();
    work();
    return threadCPUSeconds() - start;
}

// A further baseline timed in the same iterations as the one the goal is set against, right
// beside it: ours to it goes in the counter named ratioCounter. A benchmark whose baseline was
// made to do the same work as ours keeps the earlier, lighter one this way, both figures shown.
struct FurtherBaseline {
    const char* ratioCounter;
    // The seconds one run takes, as the sides' own functions answer them.
    std::function<double()> seconds;
};

// Runs ours and the baseline one after the other in every iteration, first one then the other,
// so that both meet the same load on the machine; ours is the iteration's time, and the counter
// pairedRatioCounter the ratio of the two totals. Each function answers the seconds it measured.
// Further baselines run beside the baseline and report the ratio of the totals in their counters.
template <class Ours, class Baseline>
void comparePaired(benchmark::State& state, Ours&& ours, Baseline&& baseline,
                   const std::vector<FurtherBaseline>& further = {}) {
    double oursTotal = 0;
    double baselineTotal = 0;
    std::vector<double> furtherTotals(further.size());
    auto runBaselines = [&] {
        double seconds = baseline();
        for (size_t i = 0; i < further.size(); ++i)
            furtherTotals[i] += further[i].seconds();
        return seconds;
    };
    bool baselineFirst = true;
    for (auto _ : state) {
        double baselineSeconds = baselineFirst ? runBaselines() : 0;
        double oursSeconds = ours();
        if (!baselineFirst)
            baselineSeconds = runBaselines();
        baselineFirst = !baselineFirst;
        oursTotal += oursSeconds;
        baselineTotal += baselineSeconds;
        state.SetIterationTime(oursSeconds);
    }
    state.counters["baseline ms"] = baselineTotal * 1e3 / static_cast<double>(state.iterations());
    state.counters[pairedRatioCounter] = oursTotal / baselineTotal;
    for (size_t i = 0; i < further.size(); ++i)
        state.counters[further[i].ratioCounter] = oursTotal / furtherTotals[i];
}

template <class Work>
double wallSecondsOf(Work&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The seconds of one run: those the work answers when it times itself (so that what it sets up
// before and puts away after stays out), else the wall time of the whole call.
template <class Work>
double runSecondsOf(Work& work) {
    if constexpr (std::is_same_v<std::invoke_result_t<Work&>, double>)
        return work();
    else
        return wallSecondsOf(work);
}

// In wall time, after one untimed run of each warms the caches and the allocator: the
// iteration's time is ours (use manual time), the counter pairedRatioCounter the median of the
// iterations' ratios, and "baseline ms" the baseline's median. A side that answers seconds is
// timed by them. Further baselines run beside the baseline and report the median of their
// iterations' ratios in their counters.
template <class Ours, class Baseline>
void compareInterleaved(benchmark::State& state, Ours&& ours, Baseline&& baseline,
                        const std::vector<FurtherBaseline>& further = {}) {
    ours();
    baseline();
    for (const FurtherBaseline& other : further)
        other.seconds();
    std::vector<double> ratios, baselineSeconds;
    std::vector<std::vector<double>> furtherRatios(further.size());
    std::vector<double> furtherSeconds(further.size());
    auto runBaselines = [&] {
        double seconds = runSecondsOf(baseline);
        for (size_t i = 0; i < further.size(); ++i)
            furtherSeconds[i] = further[i].seconds();
        return seconds;
    };
    bool baselineFirst = true;
    for (auto _ : state) {
        double before = baselineFirst ? runBaselines() : 0;
        double oursSeconds = runSecondsOf(ours);
        double after = baselineFirst ? 0 : runBaselines();
        baselineFirst = !baselineFirst;
        baselineSeconds.push_back(before + after);
        ratios.push_back(oursSeconds / baselineSeconds.back());
        for (size_t i = 0; i < further.size(); ++i)
            furtherRatios[i].push_back(oursSeconds / furtherSeconds[i]);
        state.SetIterationTime(oursSeconds);
    }
    state.counters["baseline ms"] = medianOf(baselineSeconds) * 1e3;
    state.counters[pairedRatioCounter] = medianOf(ratios);
    for (size_t i = 0; i < further.size(); ++i)
        state.counters[further[i].ratioCounter] = medianOf(furtherRatios[i]);
}

}  // namespace vorn_bench
