// The projects list bringing its table in step with a change, in the launched application over a
// library of 10,000 actions in 100 projects, and the comparison of two lists that steers it.
//
// CompletionUpdate: the first action row on screen completed and saved (outside the timing), then
// the update the application runs after a save: the list's sections rebuilt, compared with the
// ones the table shows, and the rows that went deleted in one animated batch; beside rebuilding
// the same list's sections alone. Then the 0.3 s animation is stepped frame by frame, each frame
// laid out and the window drawn: its slowest frame, median frame and the frames over 16 ms (a
// frame at 60 Hz has 16 ms) are the animation's figures.
//
// ListComparison: the operations that take a table from one list of 10,000 rows to the next (ten
// rows gone, ten new and five moved), beside a plain difference of the two lists' identifiers in
// hash maps, both reading each row's identifier by key.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/FlattenedSection.h"
#include "app/Controllers/OutlineController.h"
#include "app/Controllers/TableViewOperation.h"
#include "bench/LibraryApplication.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/WindowBitmap.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKitHost/DisplayTick.h"

namespace {

// The first action row on screen: its action, or null.
TQMTask* firstVisibleAction(UITableView* table) {
    Ref<NSArray> paths = table->indexPathsForVisibleRows();
    for (const id& path : *paths)
        if (auto* cell = cast<ActionCell>(table->cellForRowAtIndexPath(cast<NSIndexPath>(path.get()))))
            return cell->action();
    return nullptr;
}

NSInteger rowCount(UITableView* table) {
    NSInteger rows = 0;
    for (NSInteger section = 0; section < table->numberOfSections(); ++section)
        rows += table->numberOfRowsInSection(section);
    return rows;
}

void CompletionUpdate(benchmark::State& state) {
    vorn_bench::LibraryApplication launched("list-update-bench");
    if (launched.projects.empty())
        return state.SkipWithError("the library could not be saved");
    Ref<OutlineController> list = make<OutlineController>();
    list->setShowProjectsAtTopLevel(true);
    launched.controller->contentViewController()->setRootViewController_animated(list, false);
    launched.host.advance(1);
    UIWindow* window = launched.controller->window();
    const CGRect bounds = window->bounds();
    Ref<CGContext> bitmap = vorn_bench::windowBitmap(size_t(bounds.size.width), size_t(bounds.size.height));
    NSUndoManager* undo = AppController::sharedUndoManager();
    const NSInteger rowsBefore = rowCount(list->tableView());
    // The window as a person sees it before completing anything: drawn once already.
    window->layer()->renderPresentationInContext(bitmap.get());
    CGContextFlush(bitmap.get());

    std::vector<double> frames;
    auto ours = [&] {
        TQMTask* action = firstVisibleAction(list->tableView());
        if (!action)
            return state.SkipWithError("no action row on screen"), 1.0;
        const NSInteger rows = rowCount(list->tableView());
        undo->disableUndoRegistration();
        vorn_bench::LibraryApplication::toggleCompletion(action);
        undo->enableUndoRegistration();
        if (!launched.controller->saveTransactionIfNeeded())
            return state.SkipWithError("the completion was not saved"), 1.0;
        const double seconds = vorn_bench::secondsOf([&] { launched.controller->_updateIfNeeded(); });
        if (rowCount(list->tableView()) != rows - 1)
            state.SkipWithError("the update did not take the completed row out");
        const int animationFrames = int(0.3 / DisplayTick::FrameInterval) + 1;
        for (int frame = 0; frame < animationFrames; ++frame)
            frames.push_back(vorn_bench::secondsOf([&] {
                launched.host.advance(DisplayTick::FrameInterval);
                window->layer()->renderPresentationInContext(bitmap.get());
                CGContextFlush(bitmap.get());
            }));
        launched.host.advance(1);
        return seconds;
    };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            list->updateOutlineNodes();
            benchmark::DoNotOptimize(FlattenedSection::sectionsForOutlineNodes(list->outlineNodes()));
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    if (frames.empty())
        return;
    state.counters["rows"] = double(rowsBefore);
    state.counters["max frame ms"] = *std::max_element(frames.begin(), frames.end()) * 1e3;
    state.counters["median frame ms"] = vorn_bench::medianOf(frames) * 1e3;
    state.counters["frames over 16 ms"] =
        double(std::count_if(frames.begin(), frames.end(), [](double seconds) { return seconds > 0.016; }));
}

BENCHMARK(CompletionUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// Rows that answer their identifier by key, as the list's rows do.
Ref<NSArray> rowsNamed(const std::vector<int>& numbers) {
    std::vector<id> rows;
    rows.reserve(numbers.size());
    for (int number : numbers)
        rows.push_back(NSDictionary::dictionaryWithObject_forKey(
            NSString::stringWithUTF8String("row " + std::to_string(number)), NS("persistentIdentifier")));
    return make<NSArray>(std::move(rows));
}

struct IdentifierHash {
    size_t operator()(NSObject* identifier) const { return identifier->hash(); }
};
struct IdentifierEqual {
    bool operator()(NSObject* a, NSObject* b) const { return a == b || a->isEqual(b); }
};

// The positions of each list whose identifier the other list lacks.
std::pair<std::vector<NSUInteger>, std::vector<NSUInteger>> identifierDifference(NSArray* previous, NSArray* current) {
    using Positions = std::unordered_map<NSObject*, NSUInteger, IdentifierHash, IdentifierEqual>;
    std::vector<id> held;
    held.reserve(previous->count() + current->count());
    auto index = [&](NSArray* rows) {
        Positions positions;
        positions.reserve(rows->count());
        for (NSUInteger position = 0; position < rows->count(); ++position) {
            held.push_back(rows->objectAtIndex(position)->valueForKey(NS("persistentIdentifier")));
            positions.emplace(held.back().get(), position);
        }
        return positions;
    };
    auto missing = [](const Positions& from, const Positions& in) {
        std::vector<NSUInteger> found;
        for (const auto& [identifier, position] : from)
            if (!in.count(identifier))
                found.push_back(position);
        return found;
    };
    const Positions before = index(previous);
    const Positions after = index(current);
    return {missing(before, after), missing(after, before)};
}

void ListComparison(benchmark::State& state) {
    constexpr int Rows = 10000;
    std::vector<int> previousNumbers(Rows);
    for (int number = 0; number < Rows; ++number)
        previousNumbers[size_t(number)] = number;
    // Ten rows gone, ten new ones, five moved further down.
    std::vector<int> currentNumbers;
    for (int number : previousNumbers)
        if (number % 1000 != 7 && !(number % 2000 == 300))
            currentNumbers.push_back(number);
    for (int added = 0; added < 10; ++added)
        currentNumbers.insert(currentNumbers.begin() + 900 * added + 5, Rows + added);
    for (int moved = 0; moved < 5; ++moved)
        currentNumbers.insert(currentNumbers.begin() + 1500 * moved + 1200, 2000 * moved + 300);
    Ref<NSArray> previous = rowsNamed(previousNumbers);
    Ref<NSArray> current = rowsNamed(currentNumbers);

    NSUInteger operations = 0;
    auto ours = [&] {
        return vorn_bench::secondsOf([&] {
            Ref<NSArray> answer =
                TableViewOperation::tableViewOperationsForPreviousItems_currentItems_persistentIdentifierKey_numberOfPreviousItems_numberOfCurrentItems_outAnimation_inAnimation(
                    previous, current, NS("persistentIdentifier"), previous->count(), current->count(),
                    UITableViewRowAnimationMiddle, UITableViewRowAnimationMiddle);
            operations = answer->count();
        });
    };
    auto baseline = [&] { return vorn_bench::secondsOf([&] { benchmark::DoNotOptimize(identifierDifference(previous, current)); }); };
    vorn_bench::comparePaired(state, ours, baseline);
    state.counters["operations"] = double(operations);
}

BENCHMARK(ListComparison)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"the projects list's update after one completion (10,000 actions)", "CompletionUpdate", "",
         "rebuilding the list's sections alone", 1.5},
        {"the operations between two lists of 10,000 rows", "ListComparison", "",
         "a plain difference of their identifiers in hash maps", 2.0},
    });
}
