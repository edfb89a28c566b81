#pragma once
// The usual console table, then each comparison of the run as a ratio of our time to the
// baseline's. With repetitions, a benchmark's median stands for it. A program that runs its
// benchmarks in several rounds (RunSpecifiedBenchmarks again) gets each comparison after the round
// that measured it. A benchmark that times both
// sides itself reports their ratio in the counter pairedRatioCounter (or in a counter its
// comparison names, for a further baseline timed beside the first); its comparison names no
// baseline benchmark.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vorn_bench {

inline constexpr const char* pairedRatioCounter = "ours / baseline";

struct Ratio {
    std::string what;
    std::string ours;
    std::string baseline;  // empty for a benchmark that reports pairedRatioCounter
    std::string baselineName;
    double goal;  // the ratio we aim to stay at or below; 0 for a figure shown beside another without one
    // For a benchmark that times both sides: the counter holding the ratio.
    std::string counter = pairedRatioCounter;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : _ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            std::string name = nameOf(run);
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && (run.run_type != Run::RT_Iteration || _medians.count(name)))
                continue;
            // Each benchmark reports in its own unit; ratios need one.
            _seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto& [counter, value] : run.counters)
                _counters[name][counter] = value.value;
            if (median)
                _medians.insert(name);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : _ratios) {
            if (_printed.count(ratio.what))
                continue;
            double value;
            if (ratio.baseline.empty() && _counters[ratio.ours].count(ratio.counter))
                value = _counters[ratio.ours][ratio.counter];
            else if (!ratio.baseline.empty() && _seconds.count(ratio.ours) && _seconds.count(ratio.baseline))
                value = _seconds[ratio.ours] / _seconds[ratio.baseline];
            else
                continue;
            if (ratio.goal > 0)
                std::printf("%s: ours / %s = %.2f (goal at most %g)\n", ratio.what.c_str(),
                            ratio.baselineName.c_str(), value, ratio.goal);
            else
                std::printf("%s: ours / %s = %.2f\n", ratio.what.c_str(), ratio.baselineName.c_str(), value);
            _printed.insert(ratio.what);
        }
    }

private:
    // A benchmark run with an argument is named as on the command line: "Function/argument".
    static std::string nameOf(const Run& run) {
        if (run.run_name.args.empty())
            return run.run_name.function_name;
        return run.run_name.function_name + "/" + run.run_name.args;
    }

    std::vector<Ratio> _ratios;
    std::map<std::string, double> _seconds;
    std::map<std::string, std::map<std::string, double>> _counters;
    std::set<std::string> _medians;
    std::set<std::string> _printed;
};

// Reads the command line with the repetitions of all benchmarks taking turns, so that the two
// sides of each comparison meet the same load on a shared machine.
inline void initializeInterleaved(int argc, char** argv) {
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaving.data());
    int argumentCount = static_cast<int>(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
}

// Keeps freed memory in the process, so that no side of a comparison pays for pages given back to
// the kernel by the other.
inline void keepFreedMemory() {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
}

// Settings for a benchmark that times its iterations itself, in milliseconds, reporting only the
// aggregates of its repetitions.
inline auto manuallyTimed(int iterations, int repetitions) {
    return [=](benchmark::internal::Benchmark* benchmark) {
        benchmark->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(iterations)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true);
    };
}

// The end of a benchmark program: runs the benchmarks the command line selects and reports the
// comparisons after them.
inline int runRegistered(RatioReporter& reporter) {
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// The body of a benchmark program whose benchmarks registered themselves.
inline int runWithRatios(int argc, char** argv, std::vector<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(ratios));
    return runRegistered(reporter);
}

}  // namespace vorn_bench
