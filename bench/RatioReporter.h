#pragma once
// The usual console table, then each comparison of the run as a ratio of our time to the
// baseline's. With repetitions, a benchmark's median stands for it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vorn_bench {

struct Ratio {
    std::string what;
    std::string ours;
    std::string baseline;
    std::string baselineName;
    double goal;  // the ratio we aim to stay at or below
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : _ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            std::string name = nameOf(run);
            if (run.run_type == Run::RT_Iteration && !_medians.count(name))
                _seconds[name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                _seconds[name] = run.GetAdjustedRealTime();
                _medians.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : _ratios) {
            if (!_seconds.count(ratio.ours) || !_seconds.count(ratio.baseline))
                continue;
            std::printf("%s: ours / %s = %.2f (goal at most %.1f)\n", ratio.what.c_str(), ratio.baselineName.c_str(),
                        _seconds[ratio.ours] / _seconds[ratio.baseline], ratio.goal);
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
    std::set<std::string> _medians;
};

}  // namespace vorn_bench
