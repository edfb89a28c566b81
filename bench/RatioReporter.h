#pragma once
// The usual console table, then each named ratio of two benchmarks' times from the same run: the
// figures that matter, since absolute times say more about the machine than about the code. With
// repetitions, the median stands for a benchmark. Benchmarks are named as on the command line,
// "Function" or "Function/argument".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string what;
        std::string numerator;
        std::string denominator;
        std::string note;
    };

    explicit RatioReporter(std::vector<Ratio> ratios) : _ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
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
            if (!_seconds.count(ratio.numerator) || !_seconds.count(ratio.denominator))
                continue;
            std::printf("%s = %.2f %s\n", ratio.what.c_str(), _seconds[ratio.numerator] / _seconds[ratio.denominator],
                        ratio.note.c_str());
        }
    }

private:
    std::vector<Ratio> _ratios;
    std::map<std::string, double> _seconds;
    std::set<std::string> _medians;
};
