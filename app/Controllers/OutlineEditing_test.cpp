// The list's editing commands over an open store: what the "+" menu offers by kind of list, cut
// and paste through the pasteboard's tasks form, deleting in edit mode, and where a dragged row
// may land and what moving it does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Classes/Editors/OptionPickerItem.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/FlaggedController.h"
#include "app/Controllers/OutlineController.h"
#include "app/TestSupport/OutlineListFixture.h"
#include "model/TQMRankSortDescriptors.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIPasteboard.h"
#include "platform/UIKit/UIToolbar.h"

namespace {

using Strings = std::vector<std::string>;

// A missing object reads as "(null)", so a null title or name shows up in a failed comparison as
// text instead of crashing the test.
std::string objectText(NSObject* object) { return object ? object->description()->UTF8String() : "(null)"; }

// Each test builds its own lists over the fixture's store and calls the list's commands and table
// callbacks directly, without touches. The results are read back from the model, by child names in
// rank order, or from the table's row counts.
class OutlineEditingTest : public vorn_test::OutlineListFixture {
protected:
    // The list class is a template parameter so that the same setup serves subclasses, as
    // FlaggedController does below. A null top object shows the top level, and projects then
    // decides between folders with projects and contexts.
    template <class List = OutlineController>
    Ref<List> shown(NSObject* top, bool projects = true) {
        Ref<List> list = make<List>();
        list->setTopLevelObject(top);
        list->setShowProjectsAtTopLevel(projects);
        list->view()->setFrame(CGRectMake(0, 0, 703, 704));
        window->addSubview(list->view());
        // Appearance is driven by hand, after the top object and the kind of list are set and the
        // view is in the window. The toolbar is placed separately because no content controller is
        // there to host it.
        list->viewWillAppear(false);
        UIToolbar* toolbar = list->customToolbar();
        toolbar->setFrame(CGRectMake(500, 0, 184, 44));
        window->addSubview(toolbar);
        toolbar->layoutIfNeeded();
        return list;
    }

    // The "+" menu's items as "title (detail)".
    Strings plusMenu(OutlineController* list) {
        // The menu is opened, read and dismissed within one call, with the clock moved on half a
        // second after opening and again after dismissing. It has to be gone before the next use,
        // since pressing the button with the menu up closes it.
        list->plusButton(nullptr);
        host.advance(0.5);
        Strings items;
        EXPECT_EQ(list->optionPicker()->tag(), OutlineController::PlusMenuTag);
        for (const id& object : list->optionPicker()->items()->objects()) {
            auto* item = cast<OptionPickerItem>(object.get());
            // The detail is added in brackets only where the item has one, so an item without
            // detail compares as its bare title.
            items.push_back(objectText(item->title()) + (item->detailText() ? " (" + objectText(item->detailText()) + ")" : ""));
        }
        list->dismissModalPickers(false);
        host.advance(0.5);
        return items;
    }

    // Cut and paste take a cell and work on its task, so a cell made here with just the task set
    // stands for a row without scrolling to it or asking the table.
    Ref<ActionCell> cellFor(TQMTask* task) {
        Ref<ActionCell> cell = make<ActionCell>(UITableViewCellStyleDefault, NS("ActionCell"));
        cell->setAction(task);
        return cell;
    }

    // The children are sorted by rank before their names are taken, so the expectations check the
    // order a move or paste gave them and not the order the relationship happens to return.
    Strings childNames(TQMTreeObject* parent) {
        Strings names;
        Ref<NSArray> children = parent->childrenArray()->sortedArrayUsingDescriptors(TQMRankSortDescriptors());
        for (const id& child : children->objects())
            names.push_back(objectText(child->valueForKey(NS("name")).get()));
        return names;
    }
};

TEST_F(OutlineEditingTest, ThePlusMenuOffersWhatTheKindOfListCanMake) {
    TQMFolder* folder = folderObject("Home");
    // One character over the limit: 61 come in, 60 are kept and the ellipsis follows them inside
    // the closing quote. The name is set on the project's task, which is where a project keeps it.
    std::string longName(61, 'x');
    TQMProjectInfo* project = this->project("p");
    project->task()->setValue_forKey(NSString::stringWithUTF8String(longName), NS("name"));
    save();

    EXPECT_EQ(plusMenu(shown(project)),
              (Strings{"New Action (in \u201c" + std::string(60, 'x') + "\u2026\u201d)", "Quick Entry (in Inbox)"}))
        << "a name longer than 60 characters is cut";
    EXPECT_EQ(plusMenu(shown(folder)), (Strings{"New Project (in \u201cHome\u201d)", "New Folder (in \u201cHome\u201d)",
                                                "Quick Entry (in Inbox)"}));
    EXPECT_EQ(plusMenu(shown(nullptr)), (Strings{"New Project (at top level)", "New Folder (at top level)",
                                                 "Quick Entry (in Inbox)"}));
    // With no top object and projects off the list is one of contexts, so the menu offers a
    // context at top level and no folder. The flagged list below is set up with the same arguments
    // and offers an action with a flag instead, so the class of the list matters too.
    EXPECT_EQ(plusMenu(shown(nullptr, false)), (Strings{"New Context (at top level)", "Quick Entry (in Inbox)"}));
    EXPECT_EQ(plusMenu(shown<FlaggedController>(nullptr, false)), (Strings{"New Action (with flag)", "Quick Entry (in Inbox)"}));

    // The button toggles its menu.
    Ref<OutlineController> list = shown(folder);
    list->plusButton(nullptr);
    host.advance(0.5);
    // An ASSERT, because the second press proves nothing about closing unless the first one opened
    // the menu.
    ASSERT_NE(list->viewPickerPopover(), nullptr);
    list->plusButton(nullptr);
    host.advance(0.5);
    EXPECT_EQ(list->viewPickerPopover(), nullptr);
}

TEST_F(OutlineEditingTest, CutPutsTheWholeTaskOnThePasteboardBeforeDeletingAndPasteBringsItBack) {
    TQMProjectInfo* work = project("work");
    TQMTask* first = action("first", work->task());
    TQMTask* parent = action("parent", work->task());
    action("child", parent);
    save();
    Ref<OutlineController> list = shown(work);

    // The row cut is the one with a child, so the paste below can show that the pasteboard holds
    // the whole subtree and does not depend on the deleted objects.
    list->cutActionCell(cellFor(parent));
    EXPECT_TRUE(parent->hasBeenDeletedOrInvalidated());
    EXPECT_EQ(childNames(work->task()), (Strings{"first"}));

    // Pasted right after the row it is pasted on, with what it contained.
    list->pasteActionCell(cellFor(first));
    // The paste is made on "first", so the new task ranks directly after it. It is a new object,
    // which is why it is fetched again as the last child instead of going through the deleted
    // parent pointer.
    EXPECT_EQ(childNames(work->task()), (Strings{"first", "parent"}));
    Ref<NSArray> children = work->task()->childrenArray()->sortedArrayUsingDescriptors(TQMRankSortDescriptors());
    auto* pasted = cast<TQMTask>(children->lastObject());
    EXPECT_EQ(childNames(pasted), (Strings{"child"}));
    // Into a project, pasting goes to the top.
    list->pasteActionIntoProject(work);
    // Pasting does not use up the pasteboard: the same cut task is pasted a second time, and the
    // project now holds parent, first, parent.
    EXPECT_EQ(childNames(work->task()).front(), "parent");

    // Plain text on the pasteboard pastes as a new action of that name.
    UIPasteboard::generalPasteboard()->setString(NS("from text"));
    list->pasteActionCell(cellFor(first));
    // Pasted after "first", which stands at index 1, the new action takes index 2 and the earlier
    // pasted "parent" moves to 3.
    EXPECT_EQ(childNames(work->task())[2], "from text");
}

// A folder, project or context just made opens in its editor with the name field taking the typing.
TEST_F(OutlineEditingTest, ANewContainerOpensWithItsNameToType) {
    // Each case pairs a command with the kind of list it belongs to, folders and projects in the
    // projects list and contexts in the other. The commands share one signature, so a member
    // pointer can call them in turn.
    const struct {
        const char* what;
        bool projects;
        void (OutlineController::*make)(NSObject*);
    } cases[] = {
        {"folder", true, &OutlineController::newFolder},
        {"project", true, &OutlineController::newProject},
        {"context", false, &OutlineController::newContext},
    };
    for (const auto& c : cases) {
        Ref<OutlineController> list = shown(nullptr, c.projects);
        (list.get()->*c.make)(nullptr);
        host.advance(1);
        ItemEditor* editor = ItemEditor::currentItemEditor();
        ASSERT_NE(editor, nullptr) << c.what;
        EXPECT_TRUE(editor->nameEditField()->isFirstResponder()) << c.what;
        // The editor is finished and the clock moved on before the next case, so that
        // currentItemEditor() there is not still the one from this pass.
        editor->done(nullptr);
        host.advance(1);
    }
}

TEST_F(OutlineEditingTest, DeletingInEditModeWaitsForItsEnd) {
    TQMProjectInfo* work = project("work");
    TQMTask* doomed = action("doomed", work->task());
    action("kept", work->task());
    save();
    Ref<OutlineController> list = shown(work);
    UITableView* table = list->tableView();
    list->setEditing_animated(true, false);
    EXPECT_TRUE(table->isEditing());
    // Row 0 is "doomed", row 1 "kept" and row 2 the empty row after the actions, which makes the
    // three rows counted below.
    Ref<NSIndexPath> row = indexPathForRow_inSection(0, 0);
    ASSERT_TRUE(list->tableView_canEditRowAtIndexPath(table, row));
    EXPECT_FALSE(list->tableView_canEditRowAtIndexPath(table, indexPathForRow_inSection(2, 0))) << "the empty row";

    list->tableView_commitEditingStyle_forRowAtIndexPath(table, UITableViewCellEditingStyleDelete, row);
    EXPECT_TRUE(doomed->hasBeenDeletedOrInvalidated());
    EXPECT_TRUE(list->hasMadeChanges());
    // The model has already lost the task while the table still reports 3 rows, and
    // hasMadeChanges() records that the two differ. Ending edit mode rebuilds the list and clears
    // the flag, leaving "kept" and the empty row, 2 in all.
    EXPECT_EQ(list->tableView_numberOfRowsInSection(table, 0), 3) << "the list waits for the end of edit mode";
    list->setEditing_animated(false, false);
    EXPECT_FALSE(list->hasMadeChanges());
    EXPECT_FALSE(table->isEditing());
    EXPECT_EQ(list->tableView_numberOfRowsInSection(table, 0), 2);
}

TEST_F(OutlineEditingTest, DraggedRowsLandOnlyWhereTheyMayAndMoveTheirTask) {
    TQMProjectInfo* work = project("work");
    TQMTask* a = action("a", work->task());
    // "b" is a child of "a", so dragging "a" onto the row of "b" would put a task inside itself.
    TQMTask* b = action("b", a);
    action("c", work->task());
    TQMProjectInfo* empty = project("empty");
    TQMProjectInfo* flat = project("flat");
    for (const char* name : {"x", "y", "z"})
        action(name, flat->task());
    save();
    Ref<OutlineController> list = shown(nullptr);
    UITableView* table = list->tableView();
    // The arguments are row first, then section, while where() below prints section first: path(0,
    // 2) is written "2:0".
    auto path = [](NSInteger r, NSInteger s) { return indexPathForRow_inSection(r, s); };
    auto where = [&](NSIndexPath* from, NSIndexPath* to) {
        Ref<NSIndexPath> landed = list->tableView_targetIndexPathForMoveFromRowAtIndexPath_toProposedIndexPath(table, from, to);
        return std::to_string(section(landed)) + ":" + std::to_string(row(landed));
    };
    // Sections: work (a, b, c, empty row), work cap, empty (empty row), empty cap.
    ASSERT_EQ(list->tableView_numberOfRowsInSection(table, 0), 4);
    // Into its own descendant: refused, settles at the nearest place above.
    EXPECT_EQ(where(path(0, 0), path(1, 0)), "0:0");
    // The first row of a project's section is allowed, a cap section's is not.
    EXPECT_EQ(where(path(2, 0), path(0, 2)), "2:0");
    EXPECT_EQ(where(path(2, 0), path(0, 1)), "0:2") << "from the cap's row back to the dragged row itself";
    EXPECT_EQ(where(path(2, 0), path(0, 0)), "0:0");

    // Dropped on the first row of a project without actions: its only action.
    list->tableView_moveRowAtIndexPath_toIndexPath(table, path(2, 0), path(0, 2));
    EXPECT_EQ(childNames(empty->task()), (Strings{"c"}));
    // Within its section, dragged downwards, after the row it is dropped on.
    list->updateOutlineWithAnimation(false);
    list->tableView_moveRowAtIndexPath_toIndexPath(table, path(0, 4), path(1, 4));
    // "x" goes from row 0 to row 1, where "y" stands, and lands after it, so x, y, z becomes y, x,
    // z.
    EXPECT_EQ(childNames(flat->task()), (Strings{"y", "x", "z"}));
    // Neither move touched the nesting of the tasks that were not dragged.
    EXPECT_EQ(b->parent(), a);
}

}  // namespace
