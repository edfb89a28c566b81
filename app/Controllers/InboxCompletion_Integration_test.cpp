// The inbox from end to end: the default document opened by the delegate, the inbox list in the
// content area, a tap on an action's check box, and undo. Each is one transaction zip, read back
// by Python's zipfile: the first sets the action's dateCompleted, the second clears it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/InboxController.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "model/TQMTask.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "sync/TestSupport/XMLTestDocuments.h"

namespace {

using xml_test::zipNames;

class InboxCompletion_Integration : public vorn_test::AppControllerFixture {
protected:
    std::string packagePath() { return AppController::localDataStorePath()->UTF8String(); }

    // What the oracle reads of the task elements of the zips after the first `skip`.
    std::string completionsAfter(size_t skip) {
        std::vector<std::string> zips = zipNames(packagePath());
        std::string command = "python3 " VORNIX_SOURCE_DIR "/app/TestSupport/completion_oracle.py";
        for (size_t index = skip; index < zips.size(); ++index)
            command += " '" + packagePath() + "/" + zips[index] + "'";
        return vorn_test::commandOutput(command);
    }

    void tap(UIView* view) {
        const CGRect frame = view->convertRect_toView(view->bounds(), nullptr);
        const std::string x = std::to_string(CGRectGetMidX(frame)), y = std::to_string(CGRectGetMidY(frame));
        run("touch 1 began " + x + " " + y + "\ntouch 1 ended " + x + " " + y + "\nadvance 0.1");
    }
};

TEST_F(InboxCompletion_Integration, CheckingAnInboxActionSavesItsCompletionAndUndoClearsIt) {
    window->setHidden(false);
    controller->setWindow(window);
    controller->_createViewsIfNeeded();
    controller->createLocalDataStore();
    finishWorkers();
    ASSERT_TRUE(controller->_mainThreadCanUseDatabase());
    const size_t before = zipNames(packagePath()).size();

    // The inbox in the content area, as the sidebar's inbox button puts it there.
    Ref<InboxController> inbox = make<InboxController>();
    controller->contentViewController()->setViewControllers(NSArray::arrayWithObject(inbox));
    host.advance(0);
    UITableView* table = inbox->tableView();
    ASSERT_NE(table, nullptr);
    table->layoutIfNeeded();
    auto* cell = cast<ActionCell>(table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0)));
    ASSERT_NE(cell, nullptr) << "the first inbox action shows as an action row";
    Ref<TQMTask> action = cell->action();
    ASSERT_FALSE(action->completed());
    const std::string key = cast<NSString>(action->valueForKey(NS("persistentIdentifier")).get())->UTF8String();

    tap(cell->checkboxButton());
    EXPECT_TRUE(action->completed());
    ASSERT_EQ(zipNames(packagePath()).size(), before + 1) << "the completion is one transaction";
    std::string completed = completionsAfter(before);
    EXPECT_EQ(completed.rfind("task " + key + " update dateCompleted=", 0), 0u) << completed;
    EXPECT_EQ(completed.find("dateCompleted=-"), std::string::npos) << completed;
    EXPECT_EQ(completed.find("dateCompleted=\n"), std::string::npos) << completed;

    controller->undo(nullptr);
    host.advance(0);
    EXPECT_FALSE(action->completed());
    ASSERT_EQ(zipNames(packagePath()).size(), before + 2) << "the undo is a transaction of its own";
    std::string cleared = completionsAfter(before + 1);
    EXPECT_EQ(cleared, "task " + key + " update dateCompleted=\n");

    // The row shows the action open again.
    auto* redrawn = cast<ActionCell>(table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0)));
    ASSERT_NE(redrawn, nullptr);
    EXPECT_EQ(redrawn->action(), action.get());
    EXPECT_FALSE(redrawn->checkboxButton()->isSelected());
}

}  // namespace
