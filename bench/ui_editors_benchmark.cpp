// The option picker's sizing beside the measuring it stands on, in the same run: the ideal size
// of a picker of 200 options with detail texts, every row on screen, against measuring the same
// titles and detail texts with the text engine and taking the widest.
#include <algorithm>
#include <string>

#include "app/Classes/Editors/OptionPickerController.h"
#include "bench/RatioReporter.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIFont.h"

namespace {

constexpr int ItemCount = 200;

Ref<NSArray> strings(const char* stem) {
    Ref<NSMutableArray> array = NSMutableArray::array();
    for (int i = 0; i < ItemCount; ++i)
        array->addObject(NSString::stringWithUTF8String(std::string(stem) + " " + std::to_string(i * 7919 % 1000) +
                                                        std::string(size_t(i % 13), 'w'))
                             .get());
    return array;
}

NSArray* titles() {
    static NSArray* const made = strings("Option").leakRef();
    return made;
}

NSArray* details() {
    static NSArray* const made = strings("A longer line of detail about the option").leakRef();
    return made;
}

void OptionPickerSizingVornix(benchmark::State& state) {
    Ref<OptionPickerController> picker = make<OptionPickerController>();
    picker->setItems(OptionPickerItem::optionPickerItemsWithTitles_detailText_images(titles(), details(), nullptr).get());
    UITableView* table = picker->tableView();
    table->setFrame(CGRectMake(0, 0, 320, ItemCount * table->rowHeight()));
    table->layoutIfNeeded();
    // Every row has its cell on screen, so the widest text counts, not only the margins.
    if (!table->cellForRowAtIndexPath(indexPathForRow_inSection(ItemCount - 1, 0).get()))
        state.SkipWithError("the rows have no cells");
    state.counters["width"] = picker->idealSize().width;
    for (auto _ : state)
        benchmark::DoNotOptimize(picker->idealSize());
}

void OptionPickerSizingBaseline(benchmark::State& state) {
    Ref<UIFont> titleFont = UIFont::boldSystemFontOfSize(18);
    Ref<UIFont> detailFont = UIFont::systemFontOfSize(14);
    for (auto _ : state) {
        CGFloat widest = 0;
        for (int i = 0; i < ItemCount; ++i) {
            widest = std::max(widest, sizeWithFont(cast<NSString>(titles()->objectAtIndex(NSUInteger(i))),
                                                   titleFont.get()).width);
            widest = std::max(widest, sizeWithFont(cast<NSString>(details()->objectAtIndex(NSUInteger(i))),
                                                   detailFont.get()).width);
        }
        benchmark::DoNotOptimize(widest);
    }
}

BENCHMARK(OptionPickerSizingVornix)->Name("OptionPickerSizing/Vornix")->Unit(benchmark::kMillisecond);
BENCHMARK(OptionPickerSizingBaseline)->Name("OptionPickerSizing/Baseline")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(
        argc, argv,
        {{"ideal size of a 200-option picker with detail texts", "OptionPickerSizing/Vornix",
          "OptionPickerSizing/Baseline", "measuring the texts with the text engine", 1.5}});
}
