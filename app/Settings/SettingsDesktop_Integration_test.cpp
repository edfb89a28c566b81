// The Settings screen walked through in the desktop window under a private X display, as a person
// would, turned on its side: the gear menu's Settings, the due-soon interval picked in its
// popover, the badge toggles, Sounds & Alerts with its alert switch, Reminders Capture and Done;
// and on a new package, Compact, then Reset confirmed, back to the first-run sheet. The headless
// host plays each press first, where its control lies then; xdotool presses the same points in the
// SDL window. After each step both runs tell the same state and draw the same frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Settings/NotificationsSettingsController.h"
#include "app/Settings/VornSettingsController.h"
#include "app/Sync/FirstRunController.h"
#include "app/TestSupport/DesktopAppRun.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMModelKeys.h"
#include "model/TQMSettingWrapper.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UISwitch.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using vorn_test::DesktopAppRun;
using vorn_test::DesktopStep;
using vorn_test::Names;

const char* const BadgeKeys[] = {"BadgeCountsOverdueActions", "BadgeCountsDueSoonActions", "BadgeCountsFlaggedActions"};

void restorePreferences() {
    for (const char* key : BadgeKeys)
        TQPreference::preferenceForKey(NSString::stringWithUTF8String(key).get())->restoreDefaultValue();
    for (NSString* key : {NS("EnableDueAlerts"), NS("DebugEnableSiriOverride")})
        TQPreference::preferenceForKey(key)->restoreDefaultValue();
}

VornContentViewController* content(DesktopAppRun& run) { return run.controller->contentViewController(); }

// The navigation controller the Settings screen came up in, while it is up.
UINavigationController* settingsSheet(DesktopAppRun& run) {
    for (UIViewController* from : {static_cast<UIViewController*>(content(run)),
                                   static_cast<UIViewController*>(run.controller->splitViewController())})
        if (auto* navigation = cast<UINavigationController>(from->presentedViewController()))
            return navigation;
    return nullptr;
}

template <class Screen>
Screen* top(DesktopAppRun& run) {
    UINavigationController* navigation = settingsSheet(run);
    return navigation ? cast<Screen>(navigation->topViewController()) : nullptr;
}

VornSettingsController* settings(DesktopAppRun& run) {
    UINavigationController* navigation = settingsSheet(run);
    Ref<NSArray> stack = navigation ? navigation->viewControllers() : nullptr;
    return stack && stack->count() ? cast<VornSettingsController>(stack->objectAtIndex(0)) : nullptr;
}

CGPoint centre(UIView* view) { return view ? vorn_test::centreInWindow(view) : CGPointZero; }

// The first view under the view (itself included) of the class, and with the title for a button.
template <class View>
View* findView(UIView* view, const char* title = nullptr) {
    if (!view)
        return nullptr;
    if (auto* found = cast<View>(view)) {
        auto* button = cast<UIButton>(view);
        Ref<NSString> text = button ? button->titleForState(UIControlStateNormal) : nullptr;
        if (!title || (text && text->UTF8String() == title))
            return found;
    }
    Ref<NSArray> subviews = view->subviews();
    for (const id& subview : *subviews)
        if (View* found = findView<View>(cast<UIView>(subview.get()), title))
            return found;
    return nullptr;
}

UIButton* databaseButton(DesktopAppRun& run, const char* title) {
    VornSettingsController* screen = settings(run);
    if (!screen)
        return nullptr;
    UITableView* table = screen->tableView();
    table->layoutIfNeeded();
    UITableViewCell* cell = table->cellForRowAtIndexPath(indexPathForRow_inSection(0, table->numberOfSections() - 1).get());
    return cell ? findView<UIButton>(cell->accessoryView(), title) : nullptr;
}

// Where the steps press.
CGPoint gearButton(DesktopAppRun& run) { return centre(run.controller->_sidebarContainerViewController()->gearButton()); }

CGPoint settingsItem(DesktopAppRun& run) {
    UIPopoverController* menu = content(run)->gearMenuPopover();
    auto* picker = menu ? cast<OptionPickerController>(menu->contentViewController()) : nullptr;
    return vorn_test::rowCentreInWindow(picker ? picker->tableView() : nullptr, 0, 3);
}

std::function<CGPoint(DesktopAppRun&)> settingsRow(NSInteger section) {
    return [section](DesktopAppRun& run) {
        VornSettingsController* screen = top<VornSettingsController>(run);
        return vorn_test::rowCentreInWindow(screen ? screen->tableView() : nullptr, section, 0);
    };
}

std::function<CGPoint(DesktopAppRun&)> barButton(bool right) {
    return [right](DesktopAppRun& run) {
        UINavigationController* navigation = settingsSheet(run);
        UINavigationBar* bar = navigation ? navigation->navigationBar() : nullptr;
        return bar ? centre(right ? bar->rightButtonView() : bar->leftButtonView()) : CGPointZero;
    };
}

std::function<CGPoint(DesktopAppRun&)> badgeButton(UIButton* (VornSettingsController::*button)() const) {
    return [button](DesktopAppRun& run) {
        VornSettingsController* screen = settings(run);
        return screen ? centre((screen->*button)()) : CGPointZero;
    };
}

CGPoint dueAlertsSwitch(DesktopAppRun& run) {
    auto* screen = top<NotificationsSettingsController>(run);
    UITableView* table = screen ? screen->tableView() : nullptr;
    if (!table)
        return CGPointZero;
    table->layoutIfNeeded();
    return centre(findView<UISwitch>(table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0).get())));
}

std::function<CGPoint(DesktopAppRun&)> databaseButtonNamed(const char* title) {
    return [title](DesktopAppRun& run) { return centre(databaseButton(run, title)); };
}

// The steps that open the Settings screen, on its side.
std::vector<DesktopStep> openingSteps() {
    return {
        {"turned", DesktopStep::Turn},
        {"gear button", DesktopStep::Press, gearButton},
        {"Settings item", DesktopStep::Press, settingsItem},
    };
}

std::vector<DesktopStep> withOpeningSteps(std::vector<DesktopStep> steps) {
    std::vector<DesktopStep> all = openingSteps();
    all.insert(all.end(), steps.begin(), steps.end());
    return all;
}

// The due-soon interval and the badge toggles; each toggle is pressed twice, so that both runs
// start from the same preferences.
std::vector<DesktopStep> intervalAndBadgeSteps() {
    return withOpeningSteps({
        {"due-soon row", DesktopStep::Press, settingsRow(0)},
        {"3 days", DesktopStep::Press,
         [](DesktopAppRun& run) {
             VornSettingsController* screen = settings(run);
             OptionPickerController* picker = screen ? screen->optionPicker() : nullptr;
             return vorn_test::rowCentreInWindow(picker ? picker->tableView() : nullptr, 0, 2);
         }},
        {"Overdue toggle", DesktopStep::Press, badgeButton(&VornSettingsController::overdueButton)},
        {"Flagged toggle", DesktopStep::Press, badgeButton(&VornSettingsController::flaggedButton)},
        {"Overdue toggle back", DesktopStep::Press, badgeButton(&VornSettingsController::overdueButton)},
        {"Flagged toggle back", DesktopStep::Press, badgeButton(&VornSettingsController::flaggedButton)},
        {"Done", DesktopStep::Press, barButton(true)},
    });
}

// The screens the Settings screen pushes; the alert switch too is pressed twice.
std::vector<DesktopStep> pushedScreenSteps() {
    return withOpeningSteps({
        {"Sounds & Alerts", DesktopStep::Press, settingsRow(1)},
        {"due alerts switch", DesktopStep::Press, dueAlertsSwitch},
        {"due alerts switch back", DesktopStep::Press, dueAlertsSwitch},
        {"back from Sounds & Alerts", DesktopStep::Press, barButton(false)},
        {"Reminders Capture", DesktopStep::Press, settingsRow(2)},
        {"back from Reminders Capture", DesktopStep::Press, barButton(false)},
        {"Done", DesktopStep::Press, barButton(true)},
    });
}

// The database row's buttons, on the package the first-run screen made with the default data (two
// transaction files).
std::vector<DesktopStep> databaseSteps() {
    return withOpeningSteps({
        // Its own frame is taken while the progress bezel fades out, on the real clock in the
        // window and on the host's in the headless run; the next frame shows where it ends.
        {"Compact", DesktopStep::Press, databaseButtonNamed("Compact"), 0.1, "", 1.0},
        {"Reset", DesktopStep::Press, databaseButtonNamed("Reset")},
        {"Reset Database", DesktopStep::Press,
         [](DesktopAppRun& run) {
             VornSettingsController* screen = settings(run);
             UIActionSheet* sheet = screen ? screen->confirmResetDatabaseActionSheet() : nullptr;
             return centre(findView<UIButton>(sheet, "Reset Database"));
         }},
    });
}

// The database row's text, or "-" while the Settings screen is not up.
std::string databaseRowText(DesktopAppRun& run) {
    VornSettingsController* screen = settings(run);
    if (!screen || !screen->isViewLoaded())
        return "-";
    UITableView* table = screen->tableView();
    UITableViewCell* cell = table->cellForRowAtIndexPath(indexPathForRow_inSection(0, table->numberOfSections() - 1).get());
    return cell && cell->textLabel()->text() ? cell->textLabel()->text()->UTF8String() : "-";
}

Names stateOf(DesktopAppRun& run) {
    // A compaction ends on a worker: its end, handed to the main thread, is part of the step.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (run.controller->hasRunningWorkers() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
    }
    NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());

    Names state;
    UINavigationController* sheet = settingsSheet(run);
    std::string screens = "screens";
    Ref<NSArray> stack = sheet ? sheet->viewControllers() : nullptr;
    if (stack)
        for (const id& screen : *stack)
            screens += std::string(" ") + screen->objectClass()->name();
    state.push_back(screens);
    state.push_back(std::string("gear menu ") + (content(run)->isGearMenuPopoverVisible() ? "shown" : "hidden"));
    VornSettingsController* screen = settings(run);
    state.push_back(std::string("due-soon picker ") +
                    (screen && screen->popover() && screen->popover()->isPopoverVisible() ? "shown" : "hidden"));
    if (run.controller->dataStore()) {
        Ref<TQMSettingWrapper> wrapper = TQMSettingWrapper::settingWrapperForEditingContext(run.controller->editingContext());
        id seconds = wrapper->valueForKey(TQMDueSoonIntervalSetting);
        state.push_back("due soon " + std::string(seconds ? seconds->description()->UTF8String() : "none"));
    } else {
        state.push_back("no database");
    }
    std::string badges = "badges";
    for (const char* key : BadgeKeys)
        badges += TQPreference::preferenceForKey(NSString::stringWithUTF8String(key).get())->boolValue() ? " on" : " off";
    state.push_back(badges);
    state.push_back(std::string("due alerts ") +
                    (TQPreference::preferenceForKey(NS("EnableDueAlerts"))->boolValue() ? "on" : "off"));
    state.push_back("database row " + databaseRowText(run));
    state.push_back(std::string("Compact ") + (databaseButton(run, "Compact") ? "shown" : "absent"));
    state.push_back(std::string("first-run sheet ") + (FirstRunController::currentFirstRunController() ? "shown" : "gone"));
    state.push_back(std::string("package ") +
                    (std::filesystem::exists(AppController::localDataStorePath()->UTF8String()) ? "kept" : "gone"));
    return state;
}

// The line of a step's state that starts with the prefix.
std::string line(const vorn_test::SteppedRun& run, size_t step, const std::string& prefix) {
    const Names& state = run.states.at(step);
    for (auto text = state.begin() + 1; text != state.end(); ++text)
        if (text->rfind(prefix, 0) == 0)
            return *text;
    return "no " + prefix;
}

// Settings played in both runs, with the reminders capture row, which needs a device that can
// dictate reminders.
vorn_test::SteppedRun playSettings(const char* name, const std::vector<DesktopStep>& steps) {
    vorn_test::YJIUseSourceTreeResources();
    restorePreferences();
    TQPreference::preferenceForKey(NS("DebugEnableSiriOverride"))->setBoolValue(true);
    vorn_test::SteppedRun run = vorn_test::playStepsHeadlessAndInTheWindow(name, steps, stateOf, 2.5);
    restorePreferences();
    return run;
}

TEST(SettingsDesktop_Integration, TheIntervalAndBadgeTogglesInTheWindowMatchTheHeadlessRun) {
    const vorn_test::SteppedRun run = playSettings("settings-interval-desktop", intervalAndBadgeSteps());
    ASSERT_EQ(run.states.size(), intervalAndBadgeSteps().size());
    EXPECT_EQ(line(run, 1, "gear menu"), "gear menu shown");
    EXPECT_EQ(line(run, 2, "screens"), "screens VornSettingsController");
    EXPECT_EQ(line(run, 3, "due-soon picker"), "due-soon picker shown");
    EXPECT_EQ(line(run, 4, "due soon"), "due soon 259200");
    EXPECT_EQ(line(run, 4, "due-soon picker"), "due-soon picker hidden");
    EXPECT_NE(line(run, 5, "badges"), line(run, 4, "badges"));
    EXPECT_NE(line(run, 6, "badges"), line(run, 5, "badges"));
    EXPECT_EQ(line(run, 8, "badges"), line(run, 4, "badges"));
    EXPECT_EQ(line(run, 9, "screens"), "screens");
}

TEST(SettingsDesktop_Integration, ThePushedScreensInTheWindowMatchTheHeadlessRun) {
    const vorn_test::SteppedRun run = playSettings("settings-pushed-desktop", pushedScreenSteps());
    ASSERT_EQ(run.states.size(), pushedScreenSteps().size());
    EXPECT_EQ(line(run, 3, "screens"), "screens VornSettingsController NotificationsSettingsController");
    EXPECT_NE(line(run, 4, "due alerts"), line(run, 3, "due alerts"));
    EXPECT_EQ(line(run, 5, "due alerts"), line(run, 3, "due alerts"));
    EXPECT_EQ(line(run, 6, "screens"), "screens VornSettingsController");
    EXPECT_EQ(line(run, 7, "screens"), "screens VornSettingsController SetUpRemindersCapture");
    EXPECT_EQ(line(run, 8, "screens"), "screens VornSettingsController");
    EXPECT_EQ(line(run, 9, "screens"), "screens");
}

TEST(SettingsDesktop_Integration, CompactAndResetInTheWindowMatchTheHeadlessRun) {
    const vorn_test::SteppedRun run = playSettings("settings-database-desktop", databaseSteps());
    ASSERT_EQ(run.states.size(), databaseSteps().size());
    const std::string before = line(run, 2, "database row");
    EXPECT_NE(before.find("; 2 zip files"), std::string::npos) << before;
    EXPECT_EQ(line(run, 2, "Compact"), "Compact shown");
    const std::string after = line(run, 3, "database row");
    EXPECT_EQ(after, before.substr(0, before.find("; 2 zip files")) + "; 1 zip file");
    EXPECT_EQ(line(run, 4, "package"), "package kept");
    EXPECT_EQ(line(run, 5, "first-run sheet"), "first-run sheet shown");
    EXPECT_EQ(line(run, 5, "package"), "package gone");
}

}  // namespace
