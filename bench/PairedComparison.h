#pragma once
// Times our work and a baseline in the same iterations, in the thread's CPU time: on a shared
// machine the time spent waiting for a core belongs to nobody's code and would swamp the ratio,
// and work bound by memory suffers load that comes and goes, which pairing spreads over both.
#include <benchmark/benchmark.h>
#include <time.h>

#include "bench/RatioReporter.h"

namespace vorn_bench {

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

// Runs ours and the baseline one after the other in every iteration, first one then the other,
// so that both meet the same load on the machine; ours is the iteration's time, and the counter
// pairedRatioCounter the ratio of the two totals. Each function answers the seconds it measured.
template <class Ours, class Baseline>
void comparePaired(benchmark::State& state, Ours&& ours, Baseline&& baseline) {
    double oursTotal = 0;
    double baselineTotal = 0;
    bool baselineFirst = true;
    for (auto _ : state) {
        double baselineSeconds = baselineFirst ? baseline() : 0;
        double oursSeconds = ours();
        if (!baselineFirst)
            baselineSeconds = baseline();
        baselineFirst = !baselineFirst;
        oursTotal += oursSeconds;
        baselineTotal += baselineSeconds;
        state.SetIterationTime(oursSeconds);
    }
    state.counters["baseline ms"] = baselineTotal * 1e3 / static_cast<double>(state.iterations());
    state.counters[pairedRatioCounter] = oursTotal / baselineTotal;
}

}  // namespace vorn_bench
