// Arranging a tree of 10,000 rows after one model change, beside sorting the same 10,000
// records with std::stable_sort in the same run. The rows are the children of one root, sorted
// by score and then name; each pass follows a change of one row's score. The figure that
// matters is the ratio printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "outline-types/DataTypes/ZWTreeController.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSSortDescriptor.h"

namespace {

constexpr int rowCount = 10000;

// The children sit in an unordered set, so any order among the rows has to come from the
// controller's sort descriptors.
class TestRow : public NSObject {
    VORN_DECLARE_CLASS(TestRow)
public:
    TestRow() = default;
    TestRow(NSString* name, int score) : _name(name), _score(NSNumber::numberWithInt(score)) {}

    NSString* name() const { return _name; }
    void setName(NSString* name) { _name = name; }
    NSNumber* score() const { return _score; }
    // The assignment stands between the two change calls so that observers of the score key can
    // learn of the old and the new value; setName and setChildren announce nothing themselves.
    void setScore(NSNumber* score) {
        willChangeValueForKey(NS("score"));
        _score = score;
        didChangeValueForKey(NS("score"));
    }
    NSSet* children() const { return _children; }
    // Copies the set, so objects added to the caller's set afterwards do not reach this row.
    void setChildren(NSSet* children) { _children = NSMutableSet::setWithSet(children); }

private:
    Ref<NSString> _name;
    Ref<NSNumber> _score;
    Ref<NSMutableSet> _children = NSMutableSet::set();
};

// These keys are the strings the benchmark passes as the children key path and in the sort
// descriptors; renaming one means changing it there too.
VORN_DEFINE_CLASS(TestRow, NSObject)
VORN_PROPERTIES(TestRow, VORN_PROPERTY(name, &TestRow::name, &TestRow::setName),
                VORN_PROPERTY(score, &TestRow::score, &TestRow::setScore),
                VORN_PROPERTY(children, &TestRow::children, &TestRow::setChildren))

struct Record {
    int score;
    std::string name;
};

// The fixed seed gives both benchmarks identical records. Scores run from 0 to 999, so with 10,000
// records about ten share each score and the name has to break ties.
std::vector<Record> records() {
    std::mt19937 random(10000);
    std::vector<Record> made;
    for (int index = 0; index < rowCount; ++index)
        made.push_back(Record{static_cast<int>(random() % 1000), "row " + std::to_string(index)});
    return made;
}

void OursArrangeAfterOneChange(benchmark::State& state) {
    std::vector<Record> source = records();
    Ref<TestRow> root = make<TestRow>(NS("root"), 0);
    Ref<NSMutableSet> children = NSMutableSet::set();
    std::vector<Ref<TestRow>> rows;
    for (const Record& record : source) {
        // The vector keeps the rows reachable by index for the random pick in the loop, which a
        // set cannot offer.
        rows.push_back(make<TestRow>(NSString::stringWithUTF8String(record.name), record.score));
        children->addObject(rows.back());
    }
    // Comes after the loop because setChildren copies what the set holds at that moment.
    root->setChildren(children);
    Ref<ZWTreeController> controller = make<ZWTreeController>();
    controller->setChildrenKeyPath(NS("children"));
    controller->setSortDescriptors(NSArray::arrayWithObjects({NSSortDescriptor::sortDescriptorWithKey_ascending(NS("score"), true),
                                                              NSSortDescriptor::sortDescriptorWithKey_ascending(NS("name"), true)}));
    controller->setContent(root);
    if (controller->rootNode()->countOfChildNodes() != rowCount)
        std::abort();
    std::mt19937 random(1);
    for (auto _ : state) {
        rows[random() % rows.size()]->setScore(NSNumber::numberWithInt(static_cast<int>(random() % 1000)));
        controller->arrangeTree();
    }
    controller->setContent(nullptr);
}

// The same change of one record's score, then the records sorted again in place.
void StableSortOfTheRecords(benchmark::State& state) {
    std::vector<Record> sorted = records();
    // Names are unique, so no two records tie. They compare as text: at equal scores "row 10"
    // comes before "row 2".
    auto order = [](const Record& a, const Record& b) { return a.score != b.score ? a.score < b.score : a.name < b.name; };
    // Sorting once before timing means each pass starts from an ordered vector with at most one
    // record out of place.
    std::stable_sort(sorted.begin(), sorted.end(), order);
    std::mt19937 random(1);
    for (auto _ : state) {
        // The index is a position in the current sorted order, not the number in the record's
        // name.
        sorted[random() % sorted.size()].score = static_cast<int>(random() % 1000);
        std::stable_sort(sorted.begin(), sorted.end(), order);
        benchmark::DoNotOptimize(sorted.data());
    }
}

BENCHMARK(OursArrangeAfterOneChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(StableSortOfTheRecords)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The second and third strings must match the names of the registered benchmark functions.
    return vorn_bench::runWithRatios(argc, argv, {{"arranging 10,000 rows after one change", "OursArrangeAfterOneChange",
                                         "StableSortOfTheRecords", "std::stable_sort", 20.0}});
}
