// "+" in a project's list, "New Action" in its menu, the name typed into the editor, Done: one
// transaction, and Python's reading of the package finds the action by that name in the zips and
// in the cache.
#include <gtest/gtest.h>

#include "app/Classes/VornContentViewController.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/OptionPickerItem.h"
#include "app/Controllers/OutlineController.h"
#include "app/TestSupport/EditorFixture.h"
#include "app/TestSupport/PackageOracle.h"
#include "object-database/VYVDatabase.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UITextField.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

// Adds to the editor fixture a reading of the saved package from outside the app, so the test
// judges what was written and not what the app holds in memory.
class OutlineNewAction_Integration : public vorn_test::EditorFixture {
protected:
    std::string packagePath() { return AppController::localDataStorePath()->UTF8String(); }
    // The reader gets two paths, the package with its zips and the database file the open store is
    // connected to, since the action has to be found in both.
    vorn_test::PackageReading readPackage() {
        return vorn_test::readPackage(packagePath(),
                                      controller->dataStore()->database()->connectedURL()->path()->UTF8String());
    }
};

TEST_F(OutlineNewAction_Integration, NewActionFromThePlusMenuIsOneTransactionWithTheTypedName) {
    window->setHidden(false);
    TQMProjectInfo* garden = project("Garden");
    settle();
    Ref<OutlineController> list = make<OutlineController>();
    list->setTopLevelObject(garden);
    list->setShowProjectsAtTopLevel(true);
    // The list in the content area with its toolbar, as the sidebar puts a project's list there.
    controller->contentViewController()->setRootViewController_animated(list, false);
    host.advance(1);
    ASSERT_NE(list->plusItem(), nullptr) << "the list shows its toolbar";
    // Counted after the project has been made and settled, so the one zip more expected at the end
    // belongs to the new action alone.
    const size_t zipsBefore = xml_test::zipNames(packagePath()).size();

    tap(list->plusItem()->customView());
    host.advance(0.5);
    OptionPickerController* menu = list->optionPicker();
    ASSERT_NE(menu, nullptr) << "no menu from \"+\"";
    // The row is found by title, not by a fixed position; it stays -1 if no item matches, which
    // the assertion after the loop catches.
    NSInteger row = -1, index = 0;
    for (const id& item : menu->items()->objects()) {
        if (cast<OptionPickerItem>(item.get())->title()->isEqualToString(NS("New Action")))
            row = index;
        ++index;
    }
    ASSERT_GE(row, 0) << "a project's menu offers New Action";
    UITableView* table = menu->tableView();
    table->layoutIfNeeded();
    // Converting to a null view gives window coordinates, which the touch script needs. The layout
    // is forced first so that the row's rectangle is current.
    const CGRect rect = table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(row, 0).get()), nullptr);
    const std::string at = std::to_string(CGRectGetMidX(rect)) + " " + std::to_string(CGRectGetMidY(rect));
    // The touch begins and ends at the middle of the row, a plain tap, and the second that follows
    // lets the menu close and the editor open.
    run("touch 1 began " + at + "\ntouch 1 ended " + at + "\nadvance 1");

    ItemEditor* editor = ItemEditor::currentItemEditor();
    ASSERT_NE(cast<ActionEditor>(editor), nullptr) << "New Action opens the action editor";
    EXPECT_TRUE(editor->nameEditField()->isFirstResponder()) << "the name is typed at once";
    // The text goes in through the field's own insertText, as typing does, and Done then ends the
    // edit that is saved.
    editor->nameEditField()->insertText(NS("Prune the roses"));
    editor->done(nullptr);
    host.advance(1);

    // Creating the action and naming it must arrive together: a separate save for each would add
    // two zips.
    EXPECT_EQ(xml_test::zipNames(packagePath()).size(), zipsBefore + 1) << "the new action is one transaction";
    vorn_test::PackageReading package = readPackage();
    EXPECT_TRUE(package.has("task|Prune the roses")) << package.output;
    EXPECT_TRUE(package.has("cache-task Prune the roses")) << package.output;
}

}  // namespace
