// The Settings screen's database row checked from outside: its counts against sqlite3 on the
// cache and the package's zips counted by Python, and Reset against a real Secret Service, whose
// own tool finds the sync password before and nothing after.
#include <filesystem>

#include "app/Sync/FirstRunController.h"
#include "app/TestSupport/SettingsFixture.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Security/TestSupport/PrivateSecretService.h"
#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UILabel.h"
#include "sync/Credentials/SyncCredentials.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

// The app's own counts and the texts on screen are compared as strings with what outside programs
// print, so a mistake in the app's counting cannot hide in the expected values.
class SettingsDatabase_Integration : public vorn_test::SettingsFixture {
protected:
    // Call it after openDatabase, since the cache's path comes from the connected database. The
    // condition stands inside single quotes in a shell command, so it must hold none itself. The
    // result still ends with the tool's newline.
    std::string sqliteCount(const std::string& where) {
        const std::string cache = controller->dataStore()->database()->connectedURL()->path()->UTF8String();
        return vorn_test::commandOutput("sqlite3 '" + cache + "' 'SELECT COUNT(*) FROM Task WHERE " + where + "'");
    }
    // The package path goes in as an argument and not as part of the Python text, which spares it
    // a second level of quoting. The pattern finds the zips directly in the package, not those in
    // folders below it.
    static std::string zipsCountedByPython() {
        return vorn_test::commandOutput(
            "python3 -c 'import glob, sys; print(len(glob.glob(sys.argv[1] + \"/*.zip\")))' '" +
            std::string(AppController::localDataStorePath()->UTF8String()) + "'");
    }
    // Turns "2\n" into "2". The empty check comes first because back() on an empty string is
    // undefined.
    static std::string trimmed(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }
    // The database row is row 0 of the last section. Its accessory is either a lone button or a
    // view with several, of which the last subview is taken.
    static UIButton* resetButton(VornSettingsController* settings) {
        UITableView* table = settings->tableView();
        UIView* accessory = cellAt(table, table->numberOfSections() - 1, 0)->accessoryView();
        if (auto* single = cast<UIButton>(accessory))
            return single;
        return cast<UIButton>(accessory->subviews()->lastObject());
    }
};

TEST_F(SettingsDatabase_Integration, TheCountsAgreeWithTheCacheAndThePackage) {
    openDatabase();
    TQMEditingContext* context = controller->editingContext();
    Ref<TQMTask> parent = TQMTask::createInboxInEditingContext(context);
    parent->setName(NS("Parent with a child"));
    endEvent();
    Ref<TQMTask> child = TQMTask::createInboxInEditingContext(context);
    child->setName(NS("The child"));
    Ref<NSError> error;
    ASSERT_TRUE(child->setParent_error(parent.get(), &error)) << error;
    endEvent();

    VornSettingsController* settings = presentSettings();
    ASSERT_NE(settings, nullptr);
    // The parent has a child, so the childrenCount condition keeps it out of the actions, while
    // the childless child can count as one.
    const std::string projects = trimmed(sqliteCount("projectInfo IS NOT NULL"));
    const std::string actions = trimmed(sqliteCount("projectInfo IS NULL AND childrenCount = 0"));
    const std::string zips = trimmed(zipsCountedByPython());
    EXPECT_EQ(std::to_string(VornSettingsController::_databaseProjectCount()), projects);
    EXPECT_EQ(std::to_string(VornSettingsController::actionCount()), actions);
    EXPECT_EQ(std::to_string(VornSettingsController::_databaseTransactionCount()), zips);
    UITableView* table = settings->tableView();
    // The expected text uses plural words throughout, so it fits a package with other than one
    // zip; a single one reads "1 zip file".
    EXPECT_EQ(textOf(cellAt(table, table->numberOfSections() - 1, 0)->textLabel()),
              projects + " projects; " + actions + " actions; " + zips + " zip files");
}

TEST_F(SettingsDatabase_Integration, ResetRemovesTheSyncPasswordAndThePackageAndStartsOver) {
    vorn_test::PrivateSecretService& service = vorn_test::PrivateSecretService::shared();
    ASSERT_TRUE(service.ready()) << service.failure();
    Ref<NSURLProtectionSpace> space = make<NSURLProtectionSpace>(NS("dav.example.org"), 443, NS("https"), NS("Sync"),
                                                                 NSURLAuthenticationMethodHTTPBasic);
    Ref<NSError> error;
    ASSERT_TRUE(WriteCredentialsForProtectionSpace(NS("anna"), NS("s3cret"), space, &error)) << error;
    // The service attribute joins the protection space's host and realm with a slash. The password
    // is compared untrimmed, as secret-tool adds no newline when its output is not a terminal.
    const std::string lookup = "secret-tool lookup service dav.example.org/Sync protocol https port 443";
    ASSERT_EQ(vorn_test::commandOutput(lookup), "s3cret");

    openDatabase();
    // Kept from before the reset, so that the later check looks at the same directory.
    const std::string package = AppController::localDataStorePath()->UTF8String();
    VornSettingsController* settings = presentSettings();
    ASSERT_NE(settings, nullptr);
    resetButton(settings)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    UIActionSheet* sheet = settings->confirmResetDatabaseActionSheet();
    ASSERT_NE(sheet, nullptr);
    // A strong reference, because the controller is still called after its sheet is dismissed and
    // while the reset replaces its screen.
    Ref<VornSettingsController> held = settings;
    sheet->dismissWithClickedButtonIndex_animated(0, false);
    // In UIKit a dismissal from code does not report a click, so the test makes the delegate call
    // itself.
    settings->actionSheet_clickedButtonAtIndex(sheet, 0);
    // Background work has to end before the keyring and the disk are looked at.
    finishWorkers();

    // The tool fails when it finds nothing.
    EXPECT_EQ(vorn_test::commandOutput(lookup + " || echo none"), "none\n");
    EXPECT_FALSE(std::filesystem::exists(package));
    EXPECT_NE(FirstRunController::currentFirstRunController(), nullptr);
}

}  // namespace
