#pragma once
// Tests of the Settings screens: the application delegate with its local database open in the
// test's container, the Settings screen presented from the fixture's root screen, and the
// preferences these screens change put back after each test.
#include <thread>

#include "app/Settings/VornSettingsController.h"
#include "app/TestSupport/SyncSetUpFixture.h"
#include "model/TQMEditingContext.h"
#include "model/TQMSettingWrapper.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UITableViewCell.h"

namespace vorn_test {

class SettingsFixture : public SyncSetUpFixture {
protected:
    SettingsFixture() {
        TQMUseSourceTreeResources();
        restoreSettingsPreferences();
        application->setDelegate(controller.get());
        // The shell's own views, in a window of their own behind the fixture's.
        controller->setWindow(shellWindow.get());
        controller->_createViewsIfNeeded();
    }
    ~SettingsFixture() override {
        finishWorkers();
        if (controller->dataStore())
            controller->_closeDataStore();
        application->setDelegate(nullptr);
        restoreSettingsPreferences();
    }

    static void restoreSettingsPreferences() {
        for (NSString* key : {NS("BadgeCountsOverdueActions"), NS("BadgeCountsDueSoonActions"),
                              NS("BadgeCountsFlaggedActions"), NS("EnableDueAlerts"), NS("DueAlertSound"),
                              NS("EnableNearbyAlerts"), NS("NearbyAlertSound")})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
    }

    // The local database, made and opened as "Start without sync" does.
    void openDatabase() {
        controller->createLocalDataStore();
        finishWorkers();
        ASSERT_NE(controller->dataStore(), nullptr);
    }
    // Lets the delegate's workers end, moving the host's clock meanwhile, then runs what they
    // queued on the main thread.
    void finishWorkers() {
        while (controller->hasRunningWorkers()) {
            host.advance(0.01);
            std::this_thread::yield();
        }
        host.advance(0);
    }
    // The end of an event: the editing context processes its changes and the shell saves.
    void endEvent() {
        NSRunLoop::currentRunLoop()->runMode_beforeDate(NSDefaultRunLoopMode, NSDate::distantPast());
        finishWorkers();
    }
    TQMSettingWrapper* databaseSettings() {
        _settings = TQMSettingWrapper::settingWrapperForEditingContext(controller->editingContext());
        return _settings.get();
    }

    VornSettingsController* presentSettings() {
        VornSettingsController::presentSettingsControllerModalForViewController(root.get());
        host.advance(1);
        auto* navigation = cast<UINavigationController>(root->presentedViewController());
        return navigation ? cast<VornSettingsController>(navigation->topViewController()) : nullptr;
    }

    static UITableViewCell* cellAt(UITableView* table, NSInteger section, NSInteger row) {
        table->layoutIfNeeded();
        return table->cellForRowAtIndexPath(indexPathForRow_inSection(row, section).get());
    }
    static std::string textOf(UILabel* label) {
        return label && label->text() ? label->text()->UTF8String() : "";
    }
    static std::vector<std::string> sectionTitles(UITableView* table) {
        std::vector<std::string> titles;
        for (NSInteger section = 0; section < table->numberOfSections(); ++section) {
            Ref<NSString> title = table->dataSource()->tableView_titleForHeaderInSection(table, section);
            titles.push_back(title ? title->UTF8String() : "");
        }
        return titles;
    }

    Ref<UIWindow> shellWindow = make<UIWindow>(UIScreen::mainScreen()->bounds());
    Ref<AppController> controller = make<AppController>();

private:
    Ref<TQMSettingWrapper> _settings;
};

}  // namespace vorn_test
