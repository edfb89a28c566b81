// The application from end to end, through its own delegate and the headless host: the first run
// starts without sync and the inbox shows; "+" adds an action whose name is typed, a tap on its
// row edits the name, its check box completes it, and the toolbar's undo button takes the
// completion back and its menu's Redo does it again. After each step Python reads the package:
// one more transaction, and the zips and the cache agree on the action. Then the sync address is
// set, the password typed into the password alert, and the edit reaches the private WebDAV
// server, whose listing curl reads; a second device's process pulls it, and both devices' caches
// hold the same rows. A relaunch shows the same lists.
#include <filesystem>
#include <string>
#include <vector>

#include "app/Classes/AppController.h"
#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/InboxController.h"
#include "app/Sync/FirstRunController.h"
#include "app/TestSupport/AppSyncFixture.h"
#include "app/TestSupport/FirstRunRows.h"
#include "app/TestSupport/NavigationFixture.h"
#include "app/TestSupport/PackageOracle.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/UIKit/UIButton.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"
#include "ui-toolkit/Alerts/YJIPasswordAlert.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"
#include "ui-toolkit/Undo/YJIUndoButtonController.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

class AppEndToEnd_Integration : public vorn_test::AppSyncFixture {
protected:
    AppEndToEnd_Integration() {
        vorn_test::NavigationFixture::clearPreferences();
        window->setHidden(false);
    }
    ~AppEndToEnd_Integration() override { vorn_test::NavigationFixture::clearPreferences(); }

    std::string packagePath() { return AppController::localDataStorePath()->UTF8String(); }
    std::string cachePath() { return controller->dataStore()->database()->connectedURL()->path()->UTF8String(); }
    size_t zipCount() { return xml_test::zipNames(packagePath()).size(); }

    Names sidebarStack() {
        return vorn_test::describeStack(
            controller->_sidebarContainerViewController()->interiorNavigationController()->viewControllers().get());
    }
    Names contentStack() { return vorn_test::describeStack(controller->contentViewController()->viewControllers().get()); }
    InboxController* inbox() { return cast<InboxController>(controller->contentViewController()->topViewController()); }

    // A touch down and up on the view's middle, or on a point of it, then a second of the clock.
    void tap(UIView* view, CGPoint point) {
        const CGPoint at = view->convertPoint_toView(point, nullptr);
        const std::string where = std::to_string(at.x) + " " + std::to_string(at.y);
        run("touch 1 began " + where + "\ntouch 1 ended " + where + "\nadvance 1");
    }
    void tap(UIView* view) { tap(view, CGPointMake(CGRectGetMidX(view->bounds()), CGRectGetMidY(view->bounds()))); }

    // The inbox's row showing the action, laid out.
    ActionCell* rowOf(TQMTask* action) {
        UITableView* table = inbox()->tableView();
        table->layoutIfNeeded();
        Ref<NSArray> cells = table->visibleCells();
        for (const id& cell : *cells)
            if (auto* row = cast<ActionCell>(cell.get()); row && row->action() == action)
                return row;
        return nullptr;
    }

    // What Python reads of the package after a step that should have saved one transaction.
    vorn_test::PackageReading readAfterOneSave(size_t zipsBefore) {
        EXPECT_EQ(zipCount(), zipsBefore + 1) << "each step is one transaction";
        return vorn_test::readPackage(packagePath(), cachePath());
    }
    // The zips and the cache agree on the action's name and whether it is completed.
    static void expectAction(const vorn_test::PackageReading& package, const std::string& name, bool completed) {
        EXPECT_TRUE(package.has("task|" + name)) << package.output;
        EXPECT_TRUE(package.has("cache-task " + name)) << package.output;
        EXPECT_EQ(package.has("completed|" + name), completed) << package.output;
        EXPECT_EQ(package.has("cache-completed " + name), completed) << package.output;
    }

    // Types the name over the whole text of the name field of the action editor on screen, then
    // presses Done; answers the action it edited.
    static Ref<TQMTask> typeName(const char* name) {
        auto* editor = cast<ActionEditor>(ItemEditor::currentItemEditor());
        EXPECT_NE(editor, nullptr) << "no action editor";
        if (!editor)
            return nullptr;
        Ref<TQMTask> action = cast<TQMTask>(editor->action());
        UITextField* field = editor->nameEditField();
        field->becomeFirstResponder();
        field->selectAll_(nullptr);
        field->insertText(NSString::stringWithUTF8String(name));
        editor->done(nullptr);
        return action;
    }
};

TEST_F(AppEndToEnd_Integration, AnActionAddedEditedCompletedUndoneAndRedoneIsSavedSyncedPulledAndShownAfterARelaunch) {
    // First launch: "Start without sync", and the inbox in the content area.
    launch();
    ASSERT_NE(FirstRunController::currentFirstRunController(), nullptr);
    run(vorn_test::FirstRunRowTapScript(FirstRunController::StartWithoutSyncSection) + "\nadvance 1");
    finishWorkers();
    ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
    ASSERT_NE(inbox(), nullptr) << "the inbox opens at launch";
    const Names sidebar = sidebarStack(), content = contentStack();

    // "+" in the inbox's toolbar opens the editor of a new action; its name is typed, then Done.
    size_t zips = zipCount();
    host.clock().advance(1);
    tap(inbox()->plusItem()->customView());
    Ref<TQMTask> action = typeName("Buy paint");
    host.advance(1);
    ASSERT_TRUE(action);
    EXPECT_EQ(ItemEditor::currentItemEditor(), nullptr) << "Done closes the editor";
    expectAction(readAfterOneSave(zips), "Buy paint", false);

    // A tap on the row opens it again; the name is edited.
    zips = zipCount();
    host.clock().advance(1);
    ActionCell* row = rowOf(action);
    ASSERT_NE(row, nullptr) << "the new action shows in the inbox";
    tap(row, CGPointMake(40, CGRectGetMidY(row->bounds())));
    ASSERT_EQ(ItemEditor::currentItemEditor() ? ItemEditor::currentItemEditor()->content() : nullptr,
              static_cast<NSObject*>(action.get()))
        << "a tap on the row opens its editor";
    EXPECT_EQ(typeName("Buy blue paint"), action);
    host.advance(1);
    expectAction(readAfterOneSave(zips), "Buy blue paint", false);

    // Its check box completes it.
    zips = zipCount();
    host.clock().advance(1);
    row = rowOf(action);
    ASSERT_NE(row, nullptr);
    tap(row->checkboxButton());
    EXPECT_TRUE(action->completed());
    expectAction(readAfterOneSave(zips), "Buy blue paint", true);

    // The toolbar's undo button takes the completion back...
    YJIUndoBarButtonItem* undo = controller->contentViewController()->undoButtonItem();
    zips = zipCount();
    host.clock().advance(1);
    tap(undo->button());
    EXPECT_FALSE(action->completed());
    expectAction(readAfterOneSave(zips), "Buy blue paint", false);

    // ...and Redo in its menu, which pressing and holding the button opens, does it again.
    zips = zipCount();
    host.clock().advance(1);
    const CGRect button = undo->button()->convertRect_toView(undo->button()->bounds(), nullptr);
    const std::string at = std::to_string(CGRectGetMidX(button)) + " " + std::to_string(CGRectGetMidY(button));
    run("touch 1 began " + at + "\nadvance 0.8\ntouch 1 ended " + at + "\nadvance 0.5");
    ASSERT_TRUE(undo->buttonController() && undo->buttonController()->isMenuVisible()) << "no undo menu";
    tap(undo->buttonController()->redoButton());
    EXPECT_TRUE(action->completed());
    expectAction(readAfterOneSave(zips), "Buy blue paint", true);
    undo->dismissUndoMenu();
    host.advance(1);

    // The sync address is set; the password is typed into the alert that asks for it.
    const std::string url = remote(ApacheServer::shared().url(""), "end-to-end");
    setSyncAddress(url);
    controller->synchronizeNow();
    YJIPasswordAlert* prompt = waitForAlert<YJIPasswordAlert>();
    ASSERT_TRUE(prompt) << "no password alert came up";
    prompt->usernameTextField()->becomeFirstResponder();
    prompt->usernameTextField()->insertText(NS("sync"));
    typeAndReturn(prompt->passwordTextField(), NS("s3cret"));
    ASSERT_TRUE(waitUntil([this] { return !serverTransactions("end-to-end").empty() && !syncing(); }))
        << "nothing reached the server";
    EXPECT_FALSE(controller->lastSyncError()) << controller->lastSyncError();
    EXPECT_EQ(serverTransactions("end-to-end"), localTransactions());
    EXPECT_EQ(propfindTransactions(url), serverTransactions("end-to-end"));

    // A second device pulls the database into a folder of its own. Its process knows no password:
    // it reaches the same folder of the server through a link outside the password's area.
    const fs::path served = ApacheServer::shared().root() / "end-to-end-open";
    fs::create_symlink(ApacheServer::shared().root() / "basic" / "end-to-end", served);
    sync_test::SyncDeviceProcesses devices("app-end-to-end");
    sync_test::DeviceRun pulled = devices.sync("B", ApacheServer::shared().url("/end-to-end-open/db/"));
    fs::remove(served);
    ASSERT_EQ(pulled.status, 0) << pulled.output;
    ASSERT_FALSE(devices.cachePath("B").empty()) << pulled.output;
    vorn_test::PackageReading second = vorn_test::readPackage(devices.folder("B").string(), devices.cachePath("B"));
    expectAction(second, "Buy blue paint", true);
    EXPECT_FALSE(second.has("task|Buy paint")) << second.output;
    // The sync tests' convergence oracle reads the same rows from both devices' caches.
    const std::string rows = "python3 " VORNIX_SOURCE_DIR "/sync/XMLSync/TestSupport/convergence_oracle.py rows ";
    const std::string onThisDevice = vorn_test::commandOutput(rows + sync_test::shellQuoted(cachePath()));
    EXPECT_NE(onThisDevice.find("|Buy blue paint|||done"), std::string::npos) << onThisDevice;
    EXPECT_EQ(vorn_test::commandOutput(rows + sync_test::shellQuoted(devices.cachePath("B"))), onThisDevice);

    // A relaunch shows the same lists over the same package.
    controller->applicationDidEnterBackground(application.get());
    waitUntil([this] { return !syncing(); });
    controller->_closeDataStore();
    application->setDelegate(nullptr);
    controller = make<AppController>();
    application->setDelegate(controller.get());
    controller->setWindow(window);
    controller->_createViewsIfNeeded();
    controller->_reallyDidFinishLaunching();
    finishWorkers();
    ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
    ASSERT_TRUE(waitUntil([this] { return !syncing(); }));
    EXPECT_EQ(sidebarStack(), sidebar);
    EXPECT_EQ(contentStack(), content);
    expectAction(vorn_test::readPackage(packagePath(), cachePath()), "Buy blue paint", true);
}

}  // namespace
