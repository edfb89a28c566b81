// The inbox from end to end: the default document opened by the delegate, the inbox list in the
// content area, an action of its first row completed as its check box does it, and undo. Each is
// one transaction zip, read back by Python's zipfile: the first sets the action's dateCompleted,
// the second clears it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/InboxController.h"
#include "app/TestSupport/AppControllerFixture.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSUndoManager.h"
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

    // What a press of the row's check box does: the completion under its undo name, then the
    // list hears of it; the event's end closes the undo group, which saves.
    void complete(ActionCell* cell) {
        NSUndoManager* undo = AppController::sharedUndoManager();
        // A second after the last save, so that the names sort in the order the saves were made.
        host.clock().advance(1);
        undo->beginUndoGrouping();
        cell->action()->setDateCompleted_updateProjectState(NSDate::date(), true);
        undo->setActionName(NS("Completion"));
        undo->endUndoGrouping();
        if (OutlineController* list = OutlineController::currentOutline())
            list->_actionCheckedByView(cell);
        host.advance(0);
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

    complete(cell);
    EXPECT_TRUE(action->completed());
    ASSERT_EQ(zipNames(packagePath()).size(), before + 1) << "the completion is one transaction";
    std::string completed = completionsAfter(before);
    EXPECT_EQ(completed.rfind("task " + key + " update completed=2", 0), 0u) << completed;

    // Transaction names carry their date to the second: the undo comes a second later, so that
    // the oracle reads the two in the order they were made.
    host.clock().advance(1);
    controller->undo(nullptr);
    host.advance(0);
    EXPECT_FALSE(action->completed());
    ASSERT_EQ(zipNames(packagePath()).size(), before + 2) << "the undo is a transaction of its own";
    std::string cleared = completionsAfter(before + 1);
    EXPECT_EQ(cleared, "task " + key + " update completed=-\n");

    // The list was rebuilt after each save and shows the same action in its first row.
    auto* redrawn = cast<ActionCell>(table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0)));
    ASSERT_NE(redrawn, nullptr);
    EXPECT_EQ(redrawn->action(), action.get());
}

}  // namespace
