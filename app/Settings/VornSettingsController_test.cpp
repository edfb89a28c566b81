// The Settings screen over a real local database: the due-soon row and its picker, the sections,
// the badge toggles, the database row's counts with Compact and Reset, the bookmarklet and the
// footer.
#include "app/Settings/VornSettingsController.h"

#include <filesystem>

#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Sync/FirstRunController.h"
#include "app/TestSupport/SettingsFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIOtherApplications.h"
#include "sync/TestSupport/XMLTestDocuments.h"

namespace {

using Settings = VornSettingsController;

// Each test starts and ends with an emptied UIOtherApplications. That object is shared by the
// whole process, so an address opened in one test would otherwise be counted in the next one's
// journal.
class VornSettingsControllerTest : public vorn_test::SettingsFixture {
protected:
    VornSettingsControllerTest() { UIOtherApplications::shared().reset(); }
    ~VornSettingsControllerTest() override {
        // Restored here and not at the end of the test that sets it, because a failed ASSERT
        // leaves the test body early while the destructor still runs.
        TQPreference::preferenceForKey(NS("DebugEnableSiriOverride"))->restoreDefaultValue();
        UIOtherApplications::shared().reset();
    }

    // Writes straight to the database settings, past the picker, so a test can also store an
    // interval that is none of the six choices.
    void storeDueSoon(NSInteger seconds) {
        databaseSettings()->setValue_forKey(NSNumber::numberWithInteger(seconds).get(), TQMDueSoonIntervalSetting);
        endEvent();
    }
    // Reads the setting itself and not the row's text, so a test can tell a stored choice from one
    // that is merely displayed. The setting must already hold a number, since the cast result is
    // used unchecked.
    NSInteger storedDueSoon() {
        id value = databaseSettings()->valueForKey(TQMDueSoonIntervalSetting);
        return cast<NSNumber>(value.get())->integerValue();
    }
    // The last table section is the database's.
    static UITableViewCell* databaseCell(Settings* settings) {
        // The index comes from the table and not from DatabaseSection, because leaving out the
        // notifications section moves the database up: it is table section 3 of four, but 2 of
        // three.
        UITableView* table = settings->tableView();
        return cellAt(table, table->numberOfSections() - 1, 0);
    }
    // The titles of the buttons in the database row, left to right.
    static std::vector<std::string> databaseButtons(Settings* settings) {
        std::vector<std::string> titles;
        // The accessory view has two shapes: a lone button is the accessory itself, while several
        // buttons are subviews of a container. Both this helper and databaseButton handle the two,
        // so callers need not know which one is showing.
        UIView* accessory = databaseCell(settings)->accessoryView();
        std::vector<UIButton*> buttons;
        if (auto* single = cast<UIButton>(accessory))
            buttons.push_back(single);
        else if (Ref<NSArray> subviews = accessory->subviews())
            for (const auto& view : *subviews)
                buttons.push_back(cast<UIButton>(view.get()));
        for (UIButton* button : buttons)
            titles.push_back(textOf(button->titleLabel()));
        return titles;
    }
    // Gives null when no button has the title. The tests use the result at once, so they ask only
    // for a button the row must be showing.
    static UIButton* databaseButton(Settings* settings, const char* title) {
        UIView* accessory = databaseCell(settings)->accessoryView();
        if (auto* single = cast<UIButton>(accessory))
            return textOf(single->titleLabel()) == title ? single : nullptr;
        Ref<NSArray> subviews = accessory->subviews();
        for (const auto& view : *subviews)
            if (auto* button = cast<UIButton>(view.get()); button && textOf(button->titleLabel()) == title)
                return button;
        return nullptr;
    }
    // Counts the files in the package on disk, independently of the statistics the screen keeps,
    // so the two can be compared.
    size_t zipCount() { return xml_test::zipNames(AppController::localDataStorePath()->UTF8String()).size(); }
};

// The last case separates the two results: 100000 seconds is one day and 13600 seconds over, so
// the interval in whole days is 1, yet it equals none of the choices and the row reads "Unknown".
TEST_F(VornSettingsControllerTest, DueSoonRowAndDayIntervalFollowTheStoredSeconds) {
    openDatabase();
    const struct {
        NSInteger seconds;
        const char* row;
        NSInteger days;
    } cases[] = {
        {86400, "24 hours before due", 1},
        {172800, "2 days before due", 2},
        {604800, "1 week before due", 7},
        {100000, "Unknown", 1},
    };
    for (const auto& c : cases) {
        storeDueSoon(c.seconds);
        EXPECT_EQ(Settings::dueSoonDaysPreferenceInterval(), c.days) << c.seconds;
        // A new screen is presented for each value, after it is stored, and dismissed at the end
        // of the pass so that the next one can be presented from the root again.
        Settings* settings = presentSettings();
        ASSERT_NE(settings, nullptr);
        UITableViewCell* row = cellAt(settings->tableView(), 0, 0);
        EXPECT_EQ(textOf(row->textLabel()), "Mark Items “Due soon”");
        EXPECT_EQ(textOf(row->detailTextLabel()), c.row) << c.seconds;
        root->dismissModalViewControllerAnimated(false);
    }
}

// openDatabase is deliberately not called. The functions are static, so they can be asked without
// a screen, and each must answer zero with no data store there.
TEST_F(VornSettingsControllerTest, WithoutADatabaseTheCountsAndIntervalAreZero) {
    EXPECT_EQ(Settings::dueSoonDaysPreferenceInterval(), 0);
    EXPECT_EQ(Settings::actionCount(), 0u);
    EXPECT_EQ(Settings::_databaseTransactionCount(), 0u);
}

TEST_F(VornSettingsControllerTest, ThePickerStoresTheChoiceAndASecondTapOnTheRowClosesIt) {
    openDatabase();
    // Starting from a value outside the choices makes the picker open with nothing selected, and
    // ensures that the later pick really changes the setting.
    storeDueSoon(100000);
    Settings* settings = presentSettings();
    ASSERT_NE(settings, nullptr);
    tapRow(settings->tableView(), 0, 0);
    ASSERT_NE(settings->popover(), nullptr);
    EXPECT_TRUE(settings->popover()->isPopoverVisible());
    EXPECT_EQ(settings->optionPicker()->selectedItemIndex(), NSInteger(NSNotFound)) << "an unknown value selects none";

    tapRow(settings->tableView(), 0, 0);
    EXPECT_EQ(settings->popover(), nullptr) << "the second tap closes the picker and opens none";

    tapRow(settings->tableView(), 0, 0);
    ASSERT_NE(settings->popover(), nullptr);
    // Fetched after the third tap, so that it is the picker now on screen and not one left from
    // the first opening.
    OptionPickerController* picker = settings->optionPicker();
    // Laid out by hand so that the picker's rows are in place before one of them is tapped.
    picker->tableView()->layoutIfNeeded();
    // Row 5 is the last of the six choices, a week: 7 * 86400 = 604800 seconds.
    tapRow(picker->tableView(), 0, 5);
    EXPECT_EQ(storedDueSoon(), 604800);
    // After a pick the popover is hidden but still held, unlike after the second tap on the row,
    // which leaves the pointer null.
    EXPECT_FALSE(settings->popover()->isPopoverVisible());
    EXPECT_EQ(textOf(cellAt(settings->tableView(), 0, 0)->detailTextLabel()), "1 week before due");
}

TEST_F(VornSettingsControllerTest, SectionsAndTheCaptureRowsWithAnImporter) {
    openDatabase();
    // Set before the screen is presented, so that the capture section is built with the reminders
    // row as well as the bookmarklet.
    TQPreference::preferenceForKey(NS("DebugEnableSiriOverride"))->setBoolValue(true);
    Settings* settings = presentSettings();
    ASSERT_NE(settings, nullptr);
    UITableView* table = settings->tableView();
    EXPECT_EQ(sectionTitles(table), (std::vector<std::string>{"", "Notifications", "Capture", "Database"}));
    EXPECT_EQ(textOf(cellAt(table, 1, 0)->textLabel()), "Sounds & Alerts");
    // An ASSERT, because the lines below read both rows and the second would not exist if the
    // reminders row were missing.
    ASSERT_EQ(table->numberOfRowsInSection(2), 2);
    EXPECT_EQ(textOf(cellAt(table, 2, 0)->textLabel()), "Reminders Capture");
    EXPECT_EQ(textOf(cellAt(table, 2, 0)->detailTextLabel()), "Off");
    EXPECT_EQ(textOf(cellAt(table, 2, 1)->textLabel()), "Safari Bookmarklet");
}

// Each of the three counts is 1 in some case and something else in another, so every noun is
// checked in both forms. Zero takes the plural: "0 actions".
TEST_F(VornSettingsControllerTest, StatisticsTextUsesTheSingularForExactlyOne) {
    const struct {
        uint32_t projects, actions, zips;
        const char* text;
    } cases[] = {
        {1, 0, 1, "1 project; 0 actions; 1 zip file"},
        {3, 1, 12, "3 projects; 1 action; 12 zip files"},
        {0, 2, 0, "0 projects; 2 actions; 0 zip files"},
    };
    for (const auto& c : cases) {
        Settings::DatabaseStatistics statistics;
        // Filled in by hand and marked as counted; the text is made from the struct alone, so no
        // database is needed.
        statistics.valid = 1;
        statistics.projectCount = c.projects;
        statistics.actionCount = c.actions;
        statistics.transactionCount = c.zips;
        EXPECT_EQ(Settings::databaseStatsText(statistics)->UTF8String(), c.text);
    }
}

TEST_F(VornSettingsControllerTest, CompactShowsWithSyncOffAndSeveralFilesAndLeavesOneFile) {
    openDatabase();
    // Saving an action adds to the transaction files. Compact is offered only when there is more
    // than one, which the ASSERT below confirms before the screen is opened.
    TQMTask::createInboxInEditingContext(controller->editingContext())->setName(NS("An action"));
    endEvent();
    ASSERT_GE(zipCount(), 2u);
    // Kept to compare after the compaction, which may merge files but must not change how many
    // actions there are.
    const NSUInteger actions = Settings::actionCount();
    EXPECT_GE(actions, 1u);

    Settings* settings = presentSettings();
    ASSERT_NE(settings, nullptr);
    const std::string before = textOf(databaseCell(settings)->textLabel());
    EXPECT_NE(before.find(std::to_string(zipCount()) + " zip files"), std::string::npos) << before;
    EXPECT_EQ(databaseButtons(settings), (std::vector<std::string>{"Compact", "Reset"}));

    databaseButton(settings, "Compact")->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Both conditions are needed: the single file can be in place while a worker is still running,
    // and idle workers alone do not show that the files were merged.
    while (zipCount() != 1 || controller->hasRunningWorkers())
        finishWorkers();
    host.advance(1);
    // The leading "; " matters: "1 zip file" alone would also be found inside "11 zip files".
    EXPECT_NE(textOf(databaseCell(settings)->textLabel()).find("; 1 zip file"), std::string::npos)
        << textOf(databaseCell(settings)->textLabel());
    EXPECT_EQ(Settings::actionCount(), actions);

    root->dismissModalViewControllerAnimated(false);
    settings = presentSettings();
    EXPECT_EQ(databaseButtons(settings), std::vector<std::string>{"Reset"}) << "one file: nothing to compact";

    root->dismissModalViewControllerAnimated(false);
    // The sync location is stored while no Settings screen is up, so the next one is built with
    // syncing already on.
    storeSyncLocation("https://dav.example.test/dav/Vornix.vornx");
    // Another action is saved after the compaction, so that a lone file is not the reason why
    // Compact stays away this time.
    TQMTask::createInboxInEditingContext(controller->editingContext())->setName(NS("Another"));
    endEvent();
    settings = presentSettings();
    EXPECT_EQ(databaseButtons(settings), std::vector<std::string>{"Reset"}) << "never while syncing";
}

TEST_F(VornSettingsControllerTest, ResetAsksFirstAndOnlyTheDestructiveAnswerErasesTheDatabase) {
    openDatabase();
    // Copied to a string up front, so the path can still be checked once the reset has removed the
    // data store.
    const std::string package = AppController::localDataStorePath()->UTF8String();
    Settings* settings = presentSettings();
    ASSERT_NE(settings, nullptr);

    databaseButton(settings, "Reset")->sendActionsForControlEvents(UIControlEventTouchUpInside);
    UIActionSheet* sheet = settings->confirmResetDatabaseActionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->title()->UTF8String(), std::string("Do you want to completely erase your database from this device?"));
    EXPECT_EQ(sheet->buttonTitleAtIndex(0)->UTF8String(), std::string("Reset Database"));
    sheet->dismissWithClickedButtonIndex_animated(sheet->cancelButtonIndex(), false);
    // The test delivers the answer to the delegate method itself, after dismissing the sheet. The
    // screen must then let go of the sheet, so that the next tap on Reset brings up a new one.
    settings->actionSheet_clickedButtonAtIndex(sheet, sheet->cancelButtonIndex());
    EXPECT_EQ(settings->confirmResetDatabaseActionSheet(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(package));
    EXPECT_NE(root->presentedViewController(), nullptr);

    databaseButton(settings, "Reset")->sendActionsForControlEvents(UIControlEventTouchUpInside);
    sheet = settings->confirmResetDatabaseActionSheet();
    ASSERT_NE(sheet, nullptr);
    // A strong reference keeps the screen alive through the call below, since a reset can take the
    // screen down while its own method is still running.
    Ref<Settings> held = settings;
    // Index 0 is the destructive button, as its title was checked above.
    settings->actionSheet_clickedButtonAtIndex(sheet, 0);
    // The erasing is finished by workers, so the package is looked for only once they are done.
    finishWorkers();
    EXPECT_FALSE(std::filesystem::exists(package));
    EXPECT_EQ(controller->dataStore(), nullptr);
    EXPECT_NE(FirstRunController::currentFirstRunController(), nullptr) << "the launch's first-run sheet";
}

// With one flagged action and nothing due, the icon's badge the shell sets on going to the
// background counts that action exactly while the Flagged toggle is on.
TEST_F(VornSettingsControllerTest, BadgeTogglesFlipTheirPreferenceAndSelectionAndTheBadgeFollows) {
    openDatabase();
    Ref<TQMTask> flagged = TQMTask::createInboxInEditingContext(controller->editingContext());
    flagged->setName(NS("Flagged"));
    flagged->setFlagged(NSNumber::numberWithBool(true).get());
    endEvent();
    Settings* settings = presentSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(textOf(settings->badgeCountHeaderLabel()), "App Icon Badge Counts");
    const struct {
        UIButton* button;
        const char* title;
        NSString* key;
    } toggles[] = {
        {settings->overdueButton(), "Overdue", NS("BadgeCountsOverdueActions")},
        {settings->dueSoonButton(), "Due Soon", NS("BadgeCountsDueSoonActions")},
        {settings->flaggedButton(), "Flagged", NS("BadgeCountsFlaggedActions")},
    };
    auto badgeOnGoingToTheBackground = [&] {
        controller->applicationDidEnterBackground(application.get());
        return application->applicationIconBadgeNumber();
    };
    // Two rounds tap every toggle twice, which checks both directions and brings each preference
    // back to its initial value.
    for (int round = 0; round < 2; ++round)
        for (const auto& t : toggles) {
            ASSERT_NE(t.button, nullptr) << t.title;
            EXPECT_EQ(textOf(t.button->titleLabel()), t.title);
            TQPreference* preference = TQPreference::preferenceForKey(t.key);
            const bool initially = preference->boolValue();
            EXPECT_EQ(t.button->isSelected(), initially) << t.title;
            // Converted to window coordinates and tapped at the centre, so the touch has to find
            // the button on screen instead of being sent to it directly.
            const CGRect frame = t.button->convertRect_toView(t.button->bounds(), nullptr);
            tapAt(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
            EXPECT_EQ(preference->boolValue(), !initially) << t.title;
            EXPECT_EQ(t.button->isSelected(), !initially) << t.title;
            // Checked after every tap, not just Flagged's, since the other two must leave the
            // badge alone. If Flagged starts off, the badge is 0, 0, 1 in the first round and 1,
            // 1, 0 in the second.
            const bool flaggedCounted = TQPreference::preferenceForKey(NS("BadgeCountsFlaggedActions"))->boolValue();
            EXPECT_EQ(badgeOnGoingToTheBackground(), flaggedCounted ? 1 : 0) << t.title << " in round " << round;
        }
}

TEST_F(VornSettingsControllerTest, TheBookmarkletSheetOpensTheHelpSiteUnlessCancelled) {
    openDatabase();
    Settings* settings = presentSettings();
    ASSERT_NE(settings, nullptr);
    UITableView* table = settings->tableView();
    // The bookmarklet is the last capture row whether or not the reminders row comes before it.
    auto* install = cast<UIButton>(cellAt(table, 2, table->numberOfRowsInSection(2) - 1)->accessoryView());
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(textOf(install->titleLabel()), "Install");
    // Cancel goes first, and the journal is read only after both answers. Its single entry
    // therefore shows that cancelling opened nothing and that the other button opened one address.
    for (const bool cancel : {true, false}) {
        install->sendActionsForControlEvents(UIControlEventTouchUpInside);
        UIActionSheet* sheet = settings->conformInstallSafariBookmarkletActionSheet();
        ASSERT_NE(sheet, nullptr);
        const NSInteger answer = cancel ? sheet->cancelButtonIndex() : sheet->firstOtherButtonIndex();
        EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->firstOtherButtonIndex())->UTF8String(), std::string("Go to Safari"));
        sheet->dismissWithClickedButtonIndex_animated(answer, false);
        settings->actionSheet_clickedButtonAtIndex(sheet, answer);
        EXPECT_EQ(settings->conformInstallSafariBookmarkletActionSheet(), nullptr);
    }
    const auto& opened = UIOtherApplications::shared().journal();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->path()->UTF8String(), std::string("/___"));
    // The query carries the bookmarklet's script. Run on a page, it opens a vornix address with
    // the page's location as note and its title as name, each encoded so that an "&" inside cannot
    // split the parameters.
    EXPECT_EQ(opened[0]->query()->UTF8String(),
              std::string("javascript:window.location='vornix:///add?note='+encodeURIComponent(window.location)+'&name='+"
                          "encodeURIComponent(document.title)"));
}

TEST_F(VornSettingsControllerTest, FooterShowsTheVersionAndTheBuildDate) {
    Settings* settings = presentSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(textOf(settings->versionLabel()), "Vornix 1.0 (v1)");
    // Finding the prefix at position 0 means the text starts with it; the size check then makes
    // sure that a date follows.
    EXPECT_EQ(textOf(settings->buildDateLabel()).rfind("built ", 0), 0u);
    EXPECT_GT(textOf(settings->buildDateLabel()).size(), std::string("built ").size());
    // Only the year is checked, because the rest of the date may be worded differently by locale.
    // A moment in early March falls in 2026 in every time zone.
    const std::string stamped = Settings::buildDateText(NS("2026-03-04T05:06:07.890Z"))->UTF8String();
    EXPECT_EQ(stamped.rfind("built ", 0), 0u) << stamped;
    EXPECT_NE(stamped.find("2026"), std::string::npos) << stamped;
    EXPECT_EQ(settings->tableView()->tableFooterView(), settings->tableFooterView());
    EXPECT_EQ(settings->navigationItem()->rightBarButtonItem()->title()->UTF8String(), std::string("Done"));
}

}  // namespace
