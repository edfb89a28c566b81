// The delegate launched by the headless host: "Start without sync" of the first-run screen makes
// the package from the default document, the next launch attaches it, and quick entry stands in
// for the new-action editor while the database opens, holding the bezel up until it closes.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Classes/AppController.h"
#include "app/Sync/FirstRunController.h"
#include "app/TestSupport/FirstRunRows.h"
#include "app/Classes/ProgressController.h"
#include "app/Classes/QuickEntryEditor.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/FlaggedController.h"
#include "app/Forecast/ForecastController.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMTask.h"
#include "app/TestSupport/QuickEntryParking.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UITextField.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

using vorn_test::AppControllerFixture;
using xml_test::zipNames;

// Helpers for driving the first-run screen and reading back what the launched delegate stored. The
// tests call finishWorkers() before they look at the database, and host.advance() to let timed
// work such as fades and delayed hiding run.
class AppControllerLifecycleTest : public AppControllerFixture {
protected:
    // A failed ASSERT here returns from this helper only; the calling test goes on to its next
    // statement.
    void tapStartWithoutSync() {
        ASSERT_NE(FirstRunController::currentFirstRunController(), nullptr);
        run(vorn_test::FirstRunRowTapScript(FirstRunController::StartWithoutSyncSection) + "\nadvance 1");
    }

    // Looks the entity up in the open store's model and fetches through the controller's editing
    // context, so a store must be attached first. The request sets no sort order, so the names are
    // sorted here to let callers compare whole lists.
    std::vector<std::string> namesOf(NSString* entity) {
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(controller->dataStore()->model()->entityNamed(entity));
        Ref<NSMutableArray> found = controller->editingContext()->executeFetchRequest_error(request, nullptr);
        std::vector<std::string> names;
        for (const id& object : *found)
            names.push_back(object->valueForKey(TQMNameKey)->description()->UTF8String());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string packagePath() { return AppController::localDataStorePath()->UTF8String(); }
};

TEST_F(AppControllerLifecycleTest, StartWithoutSyncMakesTheDefaultPackageAndTheNextLaunchAttachesIt) {
    launch();
    tapStartWithoutSync();
    // The package is not usable as soon as the row is tapped; the workers must finish before the
    // assertions below can hold.
    finishWorkers();
    ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
    std::vector<std::string> zips = zipNames(packagePath());
    ASSERT_EQ(zips.size(), 2u);
    // rfind with position 0 can match only at the start, so this is a prefix test: the zip name
    // must begin with the fourteen zeros and the equals sign.
    EXPECT_EQ(zips[0].rfind("00000000000000=", 0), 0u) << "one root transaction, then the default document";
    EXPECT_EQ(namesOf(TQMFolderEntityName), (std::vector<std::string>{"Home", "Work"}));
    EXPECT_FALSE(controller->progressController()->isShowingProgress());

    // The next run of the application: a new delegate finds the package and attaches it.
    controller->_closeDataStore();
    application->setDelegate(nullptr);
    controller = make<AppController>();
    application->setDelegate(controller);
    // The launch steps are made by hand on the fixture's existing window, with the views created
    // before the launch is finished.
    controller->setWindow(window);
    controller->_createViewsIfNeeded();
    controller->_reallyDidFinishLaunching();
    finishWorkers();
    ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
    EXPECT_EQ(zipNames(packagePath()), zips) << "attaching writes no transaction";
    EXPECT_EQ(namesOf(TQMFolderEntityName), (std::vector<std::string>{"Home", "Work"}));
}

TEST_F(AppControllerLifecycleTest, QuickEntryStandsInWhileTheDatabaseOpensAndHoldsTheBezelUntilItCloses) {
    // Starts with an empty parking place, so the entry found later, and the null check after it,
    // concern only what this test saves.
    vorn_test::clearQuickEntryParking();
    launch();
    controller->showProgressController();
    controller->createLocalDataStore();

    // Must come before finishWorkers(): showQuickEntry() picks its editor by whether the database
    // is usable, and at this point it is not.
    controller->showQuickEntry();
    auto* quickEntry = cast<QuickEntryEditor>(ItemEditor::currentItemEditor());
    ASSERT_NE(quickEntry, nullptr) << "no database yet: quick entry";
    finishWorkers();
    ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
    EXPECT_TRUE(controller->progressController()->isShowingProgress()) << "quick entry holds the bezel";
    // The database has opened, but the request to hide progress is kept pending instead of being
    // carried out while quick entry is up.
    EXPECT_TRUE(controller->hideProgressPending());

    quickEntry->nameEditField()->setText(NS("Call the plumber"));
    // Saving closes quick entry. After the advance the pending hide has been carried out, and the
    // parked text has become a task in the database.
    quickEntry->save(nullptr);
    host.advance(1);
    EXPECT_FALSE(controller->hideProgressPending());
    EXPECT_FALSE(controller->progressController()->isShowingProgress());
    std::vector<std::string> tasks = namesOf(TQMTaskEntityName);
    EXPECT_NE(std::find(tasks.begin(), tasks.end(), "Call the plumber"), tasks.end()) << "the parked entry is in";
    EXPECT_EQ(vorn_test::parkedQuickEntry(0), nullptr) << "the parking place is cleared";

    // The same call as before, now with the database open, gives the full ActionEditor instead of
    // quick entry.
    controller->showQuickEntry();
    EXPECT_NE(cast<ActionEditor>(ItemEditor::currentItemEditor()), nullptr) << "the database is usable: the editor";
    ItemEditor::currentItemEditor()->done(nullptr);
    host.advance(1);
    EXPECT_EQ(ItemEditor::currentItemEditor(), nullptr) << "the editor has faded out";
}

TEST_F(AppControllerLifecycleTest, CancellingThePasswordPromptTakesTheSyncsShieldAwayWithIt) {
    launch();
    controller->showProgressController();
    // As the sync manager leaves it while its password prompt asks: the shield without the bezel.
    controller->progressController()->hideProgressBezel();
    host.advance(1);
    // Still true with the bezel hidden, so isShowingProgress() covers the shield as well; without
    // this check the final expectation could pass without the cancel having done anything.
    ASSERT_TRUE(controller->progressController()->isShowingProgress());
    controller->synchronizerLoginSheetDidCancel();
    host.advance(1);
    EXPECT_FALSE(controller->progressController()->isShowingProgress()) << "the screen is no darker than before";
}

// The new action the list's "+" menu hands to the editor takes what the list in front presets;
// quick entry from elsewhere makes a plain inbox action.
TEST_F(AppControllerLifecycleTest, ANewActionFromTheListInFrontTakesItsPresets) {
    launchWithNewDatabase();
    // Opens an editor, describes its action as text and cancels it, so one comparison covers both
    // the flag and the due date. A missing editor is reported as text because a fatal gtest
    // assertion cannot be used in a function that returns a value.
    auto newAction = [&](bool fromOutline) -> std::string {
        controller->showQuickEntry(fromOutline);
        auto* editor = cast<ActionEditor>(ItemEditor::currentItemEditor());
        if (!editor)
            return "no editor";
        auto* action = cast<TQMTask>(editor->action());
        Ref<NSDate> due = cast<NSDate>(action->valueForKey(TQMDateDueKey));
        std::string text = cast<NSNumber>(action->valueForKey(TQMFlaggedKey))->boolValue() ? "flagged" : "unflagged";
        // A null due date is tested first, since the other branches need a date. Both dates are
        // reduced to the start of their day, so an action due today at 17:00 and a clock reading
        // 09:00 compare equal.
        text += !due ? ", undated"
                     : beginningOfDay(due)->isEqual(beginningOfDay(NSDate::date()).get()) ? ", due today"
                                                                                           : ", due another day";
        // Cancelled only after its values are read; the advance then lets the editor go away, so
        // the next call opens its own.
        editor->cancel(nullptr);
        host.advance(1);
        return text;
    };
    controller->contentViewController()->pushViewController_animated(make<FlaggedController>(), false);
    host.advance(1);
    // The flagged list stays in front for both calls, so only the argument differs: true takes the
    // list's flag, false ignores it.
    EXPECT_EQ(newAction(true), "flagged, undated");
    EXPECT_EQ(newAction(false), "unflagged, undated") << "quick entry takes no preset";

    controller->openForecastWithURL(nullptr);
    host.advance(1);
    // Confirms that the forecast is on top before its preset is read; otherwise the flagged list
    // could still be the one answering.
    ASSERT_NE(cast<ForecastController>(controller->contentViewController()->topViewController()), nullptr);
    // The flag is gone and a date has appeared, so presets come from the list now in front and do
    // not carry over from the flagged list beneath it.
    EXPECT_EQ(newAction(true), "unflagged, due today");
}

}  // namespace
