// The picker's grid against outside oracles: a Python model of its cell rules over random grids,
// and ICU's collation with numeric ordering (python3-icu) for its order by name.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "ui-library/iPad/TestSupport/PickerFixture.h"

namespace vorn_test {
namespace {

// The fixture fills one grid with file items that all carry the same date, so the date order falls
// back to names and both tests work on a repeatable list.
class PickerOracles_Integration : public PickerFixture {
protected:
    // This body runs before the members are destroyed, so the grid is still alive when its
    // delegate is cleared.
    ~PickerOracles_Integration() override { grid->setDelegate(nullptr); }

    void fill(const std::vector<std::string>& names) {
        Ref<NSMutableSet> set = NSMutableSet::set();
        Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(1000);
        for (const std::string& name : names) {
            // The vector keeps the items in the order of the names given, which lets a test pick
            // them by index; the grid only gets an unordered set.
            items.push_back(transferItemFor(documents.url(name + ".txt").get(), date.get()));
            set->addObject(items.back().get());
        }
        // Start and finish are called as a pair, so no item is left marked as being added when the
        // test goes on.
        grid->startAddingItems(set.get());
        grid->finishAddingItems(set.get());
    }

    Ref<YJIDocumentPickerScrollView> grid = make<YJIDocumentPickerScrollView>(CGRectZero);
    std::vector<Ref<TestTransferFileItem>> items;
    TemporaryFolder scratch{"picker-oracles"};
};

TEST_F(PickerOracles_Integration, CellsAgreeWithAModelOfTheRulesOverRandomGrids) {
    window->addSubview(grid.get());
    // A fixed seed gives the same 60 grids on each run, so a failing round can be repeated.
    std::mt19937 random(108);
    std::ostringstream report;
    std::vector<std::string> names;
    for (int n = 0; n < 60; ++n)
        names.push_back("Doc " + std::to_string(n));
    fill(names);
    for (int round = 0; round < 60; ++round) {
        bool landscape = random() % 2;
        int width = 300 + int(random() % 1100);
        int height = 200 + int(random() % 1200);
        int count = int(random() % 61);
        // Fewer items: the rest leave the grid, which the layout then closes up.
        Ref<NSMutableSet> leaving = NSMutableSet::set();
        for (size_t n = count; n < items.size(); ++n)
            leaving->addObject(items[n].get());
        Ref<NSMutableSet> staying = NSMutableSet::set();
        for (int n = 0; n < count; ++n)
            staying->addObject(items[n].get());
        // Items that left in an earlier round come back here. Adding one that is already present
        // changes nothing, because the grid keeps its items in a set.
        grid->startAddingItems(staying.get());
        grid->finishAddingItems(staying.get());
        grid->startRemovingItems(leaving.get());
        grid->finishRemovingItems(leaving.get());

        // The cell size is derived from the main view's area, while the offset limit uses the
        // grid's own bounds, so both have to be set before the layout.
        setMainViewSize(width, height);
        CGFloat boundsHeight = std::max(height - 44, 1);
        grid->setFrame(CGRectMake(0, 44, width, boundsHeight));
        grid->setLandscape(landscape);
        // Offsets run from -100 to 3899, past both ends of many of these grids, so that the
        // layout's clamping is tested too.
        CGFloat offset = -100 + CGFloat(random() % 4000);
        grid->setContentOffset(CGPointMake(-35, offset));
        grid->layoutIfNeeded();
        report << "grid " << landscape << " " << width << " " << height << " " << boundsHeight << " " << count << " " << offset
               << "\n";
        // This is read after the layout, so it reports the clamped offset and not the one set
        // above.
        report << "content " << grid->contentSize().height << " " << grid->contentOffset().y << "\n";
        for (NSUInteger position = 0; position < grid->sortedItems()->count(); ++position) {
            CGRect cell = grid->frameForItem(cast<TQSDocumentStoreItem>(grid->sortedItems()->objectAtIndex(position)));
            report << "cell " << position << " " << cell.origin.x << " " << cell.origin.y << " " << cell.size.width << " "
                   << cell.size.height << "\n";
        }
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(scratch.path("grids.txt")) << report.str();
    EXPECT_EQ(commandOutput("/usr/bin/python3 " VORNIX_SOURCE_DIR "/ui-library/iPad/TestSupport/picker_cells.py " +
                            scratch.path("grids.txt")),
              "ok\n");
}

TEST_F(PickerOracles_Integration, NameOrderIsICUCollationWithNumbersAsNumbers) {
    // The names mix cases where plain character order would differ: 2 goes before 10, 007b before
    // 7c, and 1.5 before 1.25, since 5 and 25 are compared as separate numbers.
    const std::vector<std::string> names = {"Plan 10", "Plan 2", "plan 3", "Agenda", "Zebra", "Item 007b", "Item 7c",
                                            "Report 2023-11", "Report 2023-9", "Émile", "Eve", "Budget 1.5", "Budget 1.25"};
    fill(names);
    grid->setItemSort(YJIDocumentPickerItemSortByName);
    std::ostringstream ours;
    for (const std::string& name : namesOf(grid->sortedItems()))
        ours << name << "\n";

    std::ofstream(scratch.path("names.txt")) << [&] {
        std::ostringstream list;
        for (const std::string& name : names)
            list << name << "\n";
        return list.str();
    }();
    // The script drops the empty string that split leaves after the last newline, and print ends
    // its output with a newline, so the result has the same form as the list built above.
    std::ofstream(scratch.path("collate.py")) << R"PY(
import sys
import icu
collator = icu.Collator.createInstance(icu.Locale("en_US"))
collator.setAttribute(icu.UCollAttribute.NUMERIC_COLLATION, icu.UCollAttributeValue.ON)
names = open(sys.argv[1], encoding="utf-8").read().split("\n")[:-1]
print("\n".join(sorted(names, key=collator.getSortKey)))
)PY";
    EXPECT_EQ(commandOutput("/usr/bin/python3 " + scratch.path("collate.py") + " " + scratch.path("names.txt")), ours.str());
}

}  // namespace
}  // namespace vorn_test
