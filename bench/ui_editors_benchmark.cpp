// The option picker's sizing beside the measuring it stands on, in the same run: the ideal size
// of a picker of 200 options with detail texts, every row on screen, against measuring the same
// titles and detail texts with the text engine and taking the widest. And the repeat editor's
// live write of a weekly rule with days and its two previews, against building the same rule,
// its text and its next date directly and formatting the two preview dates with ICU, the
// formatter made once; the earlier baseline, without the previews' formatting, stays beside it.
#include <unicode/datefmt.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/Classes/Editors/Action/EditRepeatController.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/RepeatInspectorTextWell.h"
#include "app/Classes/Editors/ToOneRelationshipController.h"
#include "bench/PairedComparison.h"
#include "calendar/JKWCalRepetition.h"
#include "app/Classes/Editors/VornSegmentedControl.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMRepetitionRule.h"
#include "model/TQMTask.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UISegmentedControl.h"
#include "bench/RatioReporter.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"

namespace {

constexpr int ItemCount = 200;

// Makes texts of uneven width, so the widest has to be searched for. Item 1 ends in "919w" and
// item 13 in "947" with no "w". As 7919 shares no factor with 1000, the 200 numbers all differ.
Ref<NSArray> strings(const char* stem) {
    Ref<NSMutableArray> array = NSMutableArray::array();
    for (int i = 0; i < ItemCount; ++i)
        array->addObject(NSString::stringWithUTF8String(std::string(stem) + " " + std::to_string(i * 7919 % 1000) +
                                                        std::string(size_t(i % 13), 'w'))
                             .get());
    return array;
}

// Made on the first call and deliberately kept for the life of the process, so callers get a plain
// pointer they need not release. Both sizing benchmarks read the same arrays.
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
    // As high as all 200 rows together, because a table makes cells only for the rows in its
    // bounds. The layout below has to follow before any cell is asked for.
    table->setFrame(CGRectMake(0, 0, 320, ItemCount * table->rowHeight()));
    table->layoutIfNeeded();
    // Every row has its cell on screen, so the widest text counts, not only the margins.
    if (!table->cellForRowAtIndexPath(indexPathForRow_inSection(ItemCount - 1, 0).get()))
        state.SkipWithError("the rows have no cells");
    // This call comes before the loop, so work done only on the first sizing is not timed. The
    // width is reported so that a picker measuring nothing would show.
    state.counters["width"] = picker->idealSize().width;
    for (auto _ : state)
        benchmark::DoNotOptimize(picker->idealSize());
}

void OptionPickerSizingBaseline(benchmark::State& state) {
    // The fonts are made once outside the loop, which leaves only the measuring of 400 texts in
    // each round.
    Ref<UIFont> titleFont = UIFont::boldSystemFontOfSize(18);
    Ref<UIFont> detailFont = UIFont::systemFontOfSize(14);
    for (auto _ : state) {
        CGFloat widest = 0;
        for (int i = 0; i < ItemCount; ++i) {
            // Titles and details compete for one maximum, since the wider of the two in any row
            // can set the width. No margins are added.
            widest = std::max(widest, sizeWithFont(cast<NSString>(titles()->objectAtIndex(NSUInteger(i))),
                                                   titleFont.get()).width);
            widest = std::max(widest, sizeWithFont(cast<NSString>(details()->objectAtIndex(NSUInteger(i))),
                                                   detailFont.get()).width);
        }
        benchmark::DoNotOptimize(widest);
    }
}

// One action in a database of its own, with a start and a due date, and a repeat editor on it
// that repeats every 2 weeks on Monday and Friday.
struct RepeatEditorOnAnAction {
    // The steps depend on their order: the store is connected before the action is inserted, and
    // the editor has its action and its view before its controls are set.
    RepeatEditorOnAnAction() {
        owner = make<TQMTestDataStoreOwner>(nullptr);
        store = make<TQMTestDataStore>(owner.get());
        if (!store->isUsable() ||
            !store->connectToURL_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("repeat.db"))),
                                       nullptr)) {
            // A constructor has no benchmark state on which to report an error, so a failed set-up
            // ends the process.
            std::fprintf(stderr, "benchmark set-up failed: cannot make the database\n");
            std::abort();
        }
        Ref<VYVObject> inserted = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            TQMTaskEntityName, store->editingContext(), NS("repeating"));
        action = cast<TQMTask>(inserted.get());
        for (NSString* key : {TQMSequentialKey, TQMCompleteWhenChildrenCompleteKey})
            action->setValue_forKey(NSNumber::numberWithBool(false).get(), key);
        // Start one day ahead and due three days ahead. Both must be set, as the previews are
        // worked out from both.
        action->setValue_forKey(NSDate::dateWithTimeIntervalSinceNow(86400).get(), TQMDateToStartKey);
        action->setValue_forKey(NSDate::dateWithTimeIntervalSinceNow(3 * 86400).get(), TQMDateDueKey);
        action->setRepetitionMethod(TQMRepetitionMethodFixed);
        editor = make<EditRepeatController>();
        editor->setAction(action);
        editor->setLiveUpdating(true);
        // Called for its effect: a view controller loads its view on first use, and the segments
        // and text well below belong to that view.
        editor->view();
        editor->readRepetitionFromAction();
        editor->methodSegments()->setSelectedSegmentIndex(TQMRepetitionMethodFixed);
        // Segment 2 with the text "2" stands for every two weeks; RepeatRuleAndPreview checks that
        // the written rule begins with FREQ=WEEKLY;INTERVAL=2.
        editor->intervalTypeSegments()->setSelectedSegmentIndex(2);
        editor->repetitionUnitTextWell()->setText(NS("2"));
        // Takes in the unit and the interval first; the second call below takes in the days chosen
        // after it.
        editor->updateRepetitionFromUserInterface();
        Ref<NSMutableIndexSet> days = NSMutableIndexSet::indexSet();
        // Tags 1 and 5 are Monday and Friday, the same numbers from which the baseline builds its
        // days.
        days->addIndex(1);
        days->addIndex(5);
        editor->weekdaySegments()->selectSegmentsWithTags(days.get());
        editor->updateRepetitionFromUserInterface();
    }

    // Declared first and so destroyed last, after the editor and the store that has its database
    // in this folder.
    vorn_test::TemporaryFolder folder{"repeat-editor-bench"};
    Ref<TQMTestDataStoreOwner> owner;
    Ref<TQMTestDataStore> store;
    // A plain pointer without ownership, to be used only while the fixture and its store are
    // alive.
    TQMTask* action = nullptr;
    Ref<EditRepeatController> editor;
};

// Checks first that both sides produce the same rule and the same preview texts, and only then
// times them, so the ratio compares equal work.
void RepeatRuleAndPreview(benchmark::State& state) {
    RepeatEditorOnAnAction fixture;
    TQMTask* action = fixture.action;
    EditRepeatController* editor = fixture.editor.get();
    auto* written = cast<NSString>(action->valueForKey(TQMRepetitionRuleStringKey).get());
    // The text must begin with this, hence the comparison with 0. The value after WKST= is left
    // open because it depends on the editor's first weekday.
    if (!written || written->UTF8String().find("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;WKST=") != 0)
        state.SkipWithError("the editor wrote another rule");
    // Taken from the editor, so that the baseline's rule starts its weeks on the same day. With an
    // interval of two weeks that day can change which dates match.
    const int32_t firstWeekday = editor->firstWeekday();
    // Fixed once, so all baseline rounds look for the next date from the same moment.
    Ref<NSDate> now = NSDate::date();
    // The previews' own format: the locale's medium date and short time.
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    // Times the write to the action and the refresh of both previews as one piece, as both belong
    // to one live change.
    auto ours = [&] {
        return vorn_bench::secondsOf([&] {
            editor->applyChangesToObject();
            editor->showPreviews(editor->repetition().get());
        });
    };
    // The rule with its days, its text and the next date after the due date.
    auto nextDate = [&] {
        Ref<NSArray> days = NSArray::arrayWithObjects(
            {JKWCalRepetitionDayOfWeek::dayOfWeek(1), JKWCalRepetitionDayOfWeek::dayOfWeek(5)});
        Ref<JKWCalRepetition> rule = JKWCalRepetition::
            initWithFrequency_interval_daysOfTheWeek_firstWeekday_daysOfTheMonth_monthsOfTheYear_weeksOfTheYear_daysOfTheYear_setPositions_end(
                JKWRepetitionFrequencyWeekly, 2, days.get(), firstWeekday, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr);
        // The result is in seconds since the reference date, which is why previews subtracts the
        // due date in that same measure.
        return TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenDates(
            rule->rrule().get(), TQMRepetitionMethodFixed, cast<NSDate>(action->dateDue().get()), now.get());
    };
    // The next start and due dates, each moved as far as the due date moves, formatted.
    icu::UnicodeString nextStart, nextDue;
    auto previews = [&](NSTimeInterval next) {
        auto* due = cast<NSDate>(action->dateDue().get());
        auto* start = cast<NSDate>(action->dateToStart().get());
        // A difference of two times, so it can be added to seconds since 1970 as well. If the due
        // date moves on by 4 days, the offset is 345600 and the start moves by 4 days too.
        const double offset = next - due->timeIntervalSinceReferenceDate();
        // ICU appends to the string it is given, so without clearing, each round would add another
        // date to the last.
        nextStart.remove();
        nextDue.remove();
        // ICU counts dates in milliseconds since 1970, hence the factor of 1000.
        formatter->format((start->timeIntervalSince1970() + offset) * 1000.0, nextStart);
        formatter->format((due->timeIntervalSince1970() + offset) * 1000.0, nextDue);
    };
    // Both sides run once before the timing, to fill the strings and the labels that are compared
    // next.
    previews(nextDate());
    editor->showPreviews(editor->repetition().get());
    const std::pair<UILabel*, const icu::UnicodeString*> shown[] = {{editor->nextStartValue(), &nextStart},
                                                                     {editor->nextDueValue(), &nextDue}};
    // Compares the UTF-16 text exactly, so another locale, format or time zone on one side stops
    // the benchmark. A label without text fails as well.
    for (auto [label, text] : shown)
        if (!label->text() ||
            label->text()->characters() != std::u16string_view(text->getBuffer(), size_t(text->length())))
            state.SkipWithError("the baseline formats other previews than the editor shows");
    // Covers the rule, its next date and the formatting. Making the formatter is left out, as it
    // happened once above.
    auto baseline = [&] { return vorn_bench::secondsOf([&] { previews(nextDate()); }); };
    // The extra entry times the rule and next date without formatting. Its label appears again in
    // the last row of main, so the two strings have to change together.
    vorn_bench::comparePaired(
        state, ours, baseline,
        {{"ours / rule and next date alone", [&] {
              // The date is not used further here, so it is marked as needed to keep the compiler
              // from dropping the work.
              return vorn_bench::secondsOf([&] { benchmark::DoNotOptimize(nextDate()); });
          }}});
}

// A context picker over 5,000 contexts in a database of their own, its view on screen.
struct ContextPicker {
    static constexpr int ContextCount = 5000;

    // Fills the database and brings the picker to the state it has on screen, so that none of this
    // falls into the timed refilters.
    ContextPicker() {
        owner = make<TQMTestDataStoreOwner>(nullptr);
        store = make<TQMTestDataStore>(owner.get());
        if (!store->isUsable() ||
            !store->connectToURL_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("contexts.db"))),
                                       nullptr)) {
            std::fprintf(stderr, "benchmark set-up failed: cannot make the database\n");
            std::abort();
        }
        static const char* const words[] = {"Home", "Office", "Errands", "Phone", "Computer", "Garden", "Garage",
                                            "Shop", "Waiting", "Email", "Car", "Kitchen", "Library", "Bank"};
        Ref<NSMutableArray> contexts = NSMutableArray::array();
        for (int i = 0; i < ContextCount; ++i) {
            // The two words run through all 196 pairs and then repeat, and the number keeps each
            // name unique: 1 gives "Office Home 1", 14 gives "Home Office 14". "Office" thus
            // stands first in some names and second in others.
            const std::string name = std::string(words[i % 14]) + " " + words[(i / 14) % 14] + " " + std::to_string(i);
            contexts->addObject(tqm_test::insertNamedTestObject(store->editingContext(), TQMContextEntityName,
                                                                name.c_str()));
        }
        TQMTask* action = tqm_test::insertTestTask(store->editingContext(), "action");
        picker = make<ToOneRelationshipController>();
        // The picker is told its object, keys, entity and list before its view is first asked for,
        // so the view appears with all of them in place.
        picker->setObject(action);
        picker->setDestinationTitleKey(TQMNameKey);
        picker->setRelationshipKey(TQMContextKey);
        picker->setDestinationEntityName(TQMContextEntityName);
        picker->setMasterList(contexts.get());
        picker->view()->setFrame(CGRectMake(0, 0, 320, 480));
        // Called by hand, as no parent controller presents the picker here. The layout after it
        // puts the first rows in place before any timing.
        picker->viewWillAppear(false);
        picker->view()->layoutIfNeeded();
    }

    // Comes before the store for the same reason as in RepeatEditorOnAnAction: the folder must
    // outlast the database.
    vorn_test::TemporaryFolder folder{"context-picker-bench"};
    Ref<TQMTestDataStoreOwner> owner;
    Ref<TQMTestDataStore> store;
    Ref<ToOneRelationshipController> picker;
};

// Typing "office" a letter at a time: each letter refilters the picker (ours) or matches the same
// names with the completion matcher, best of each, sorted (the baseline).
void ToOnePickerFilter(benchmark::State& state) {
    ContextPicker fixture;
    ToOneRelationshipController* picker = fixture.picker.get();
    // One filtering before the list is read and the timing starts, so work done only the first
    // time is not counted.
    picker->filterNow();
    // Read once and given to the baseline on each pass, so both sides search the same names.
    Ref<NSArray> names = picker->possibilities();
    const std::string typed = "office";
    auto ours = [&] {
        return vorn_bench::secondsOf([&] {
            // Six refilters to a timed run, from "o" to "office". The next run begins at "o"
            // again, so the search also widens once per run. The empty text is not timed.
            for (size_t letters = 1; letters <= typed.size(); ++letters) {
                picker->searchBar()->setText(NSString::stringWithUTF8String(typed.substr(0, letters)));
                // Called directly, so the filtering happens inside the timed span.
                picker->filterNow();
            }
        });
    };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            // Makes the same six prefixes as ours, including the string for each, so the ratio of
            // the totals is also the ratio per letter.
            for (size_t letters = 1; letters <= typed.size(); ++letters)
                benchmark::DoNotOptimize(TQMCompletionMatch::matchesForFilter_inArray_shouldSort_shouldUnique(
                    NSString::stringWithUTF8String(typed.substr(0, letters)), names.get(), true, true));
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    // The last text ours sets is "office", and the baseline does not touch the picker, so this is
    // the number of matches for the whole word.
    state.counters["matches"] = static_cast<double>(picker->matches()->count());
}

// The names given here, not the function names, are what main refers to. This one has a fixed
// number of rounds, while the library chooses it for the others.
BENCHMARK(ToOnePickerFilter)->Name("ToOnePickerFilter/Vornix")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK(RepeatRuleAndPreview)->Name("RepeatRuleAndPreview/Vornix")->UseManualTime()->Unit(benchmark::kMicrosecond);

// Ours and the baseline are registered as two benchmarks here and run one after the other, unlike
// the paired ones above.
BENCHMARK(OptionPickerSizingVornix)->Name("OptionPickerSizing/Vornix")->Unit(benchmark::kMillisecond);
BENCHMARK(OptionPickerSizingBaseline)->Name("OptionPickerSizing/Baseline")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Only the first row names a second benchmark; the others leave it empty because their
    // baseline is timed within the same function. The last two rows read the same benchmark, the
    // final one through the label of its extra ratio.
    return vorn_bench::runWithRatios(
        argc, argv,
        {{"ideal size of a 200-option picker with detail texts", "OptionPickerSizing/Vornix",
          "OptionPickerSizing/Baseline", "measuring the texts with the text engine", 1.5},
         {"one refilter of a 5,000-context picker per typed letter", "ToOnePickerFilter/Vornix", "",
          "matching the same names with TQMCompletionMatch (ToOnePickerFilter/Baseline, paired)", 1.3},
         {"live write of a weekly rule with days and its two previews", "RepeatRuleAndPreview/Vornix", "",
          "building the same rule, its text and its next date and formatting the previews with ICU directly (paired)",
          1.5},
         {"live write of a weekly rule with days and its two previews (earlier baseline)",
          "RepeatRuleAndPreview/Vornix", "", "building the same rule, its text and its next date directly (paired)", 0,
          "ours / rule and next date alone"}});
}
