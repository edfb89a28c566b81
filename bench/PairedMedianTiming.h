#pragma once
// Ours and a baseline timed side by side: both run in every iteration, taking turns at going
// first, so that they meet the same load on the machine and the same caches; one untimed run of
// each warms the caches and the allocator first. The iteration's time is ours (use manual time);
// the counter pairedRatioCounter is the median of the iterations' ratios, and "baseline ms" the
// baseline's median.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/RatioReporter.h"

namespace vorn_bench {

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

template <class Ours, class Baseline>
void compareInterleaved(benchmark::State& state, Ours&& ours, Baseline&& baseline) {
    ours();
    baseline();
    std::vector<double> ratios, baselineSeconds;
    bool baselineFirst = true;
    for (auto _ : state) {
        double before = baselineFirst ? wallSecondsOf(baseline) : 0;
        double oursSeconds = wallSecondsOf(ours);
        double after = baselineFirst ? 0 : wallSecondsOf(baseline);
        baselineFirst = !baselineFirst;
        baselineSeconds.push_back(before + after);
        ratios.push_back(oursSeconds / baselineSeconds.back());
        state.SetIterationTime(oursSeconds);
    }
    state.counters["baseline ms"] = medianOf(baselineSeconds) * 1e3;
    state.counters[pairedRatioCounter] = medianOf(ratios);
}

}  // namespace vorn_bench
