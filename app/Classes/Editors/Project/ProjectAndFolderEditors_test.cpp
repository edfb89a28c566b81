// The project and folder editors over an open database: the project's type and status, its
// folder and its conversion back to an action, the folder's status, and the tab each editor
// remembers.
#include <gtest/gtest.h>

#include <optional>

#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/FolderReorganizeController.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/Project/FolderEditor.h"
#include "app/Classes/Editors/Project/ProjectEditor.h"
#include "app/Classes/Editors/Project/ProjectEditorInfoTab.h"
#include "app/TestSupport/EditorFixture.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMFolder.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/UINavigationController.h"

namespace {

using vorn_test::EditorFixture;

class ProjectAndFolderEditorsTest : public EditorFixture {
protected:
    // Status defaults to active, so a test names one only when it matters. The key doubles as the
    // handle under which the fixture creates the object.
    TQMFolder* folderObject(const char* key, NSString* status = TQMStatusActive) {
        return cast<TQMFolder>(
            tqm_test::insertNamedTestObject(context(), TQMFolderEntityName, key, {{TQMStatusKey, status}}));
    }
    // The editor is returned as an owning reference, which the test keeps for as long as it
    // inspects tabs and popovers. Ending the event lets work put off during presentation run
    // first.
    Ref<ProjectEditor> presentProject(TQMProjectInfo* project) {
        Ref<ProjectEditor> editor = ProjectEditor::projectEditorWithProject(project);
        editor->presentEditorAnimated(false);
        endEvent();
        return editor;
    }
    static ProjectEditorInfoTab* infoTab(ProjectEditor* editor) {
        return cast<ProjectEditorInfoTab>(editor->editorTabWithTag(1));
    }
    // Works for the status and type popovers, whose content is the option picker itself. The move
    // popovers wrap their picker in a navigation controller, so those tests unwrap it themselves.
    static OptionPickerController* pickerIn(UIPopoverController* popover) {
        return cast<OptionPickerController>(popover->contentViewController());
    }
    // Stands in for a tap on a row: the index is set first because the action method reads the
    // choice back from the picker it receives as sender. The message goes through the registered
    // selector, so a missing or misspelled registration shows up here too.
    static void pick(OptionPickerController* picker, NSInteger index, NSObject* target, SEL action) {
        picker->setSelectedItemIndex(index);
        sendMessage<void>(target, action, static_cast<NSObject*>(picker));
    }
    // Chooses the folder among the picker's candidates (the default document brings folders too).
    static void chooseFolder(FolderReorganizeController* picker, TQMFolder* folder) {
        // The picker's view is loaded and its appearance callback run by hand before the
        // candidates are read.
        picker->view();
        picker->viewWillAppear(false);
        const NSUInteger index = picker->candidates()->indexOfObject(folder);
        // A failed assertion here returns from this helper only; the calling test carries on and
        // fails at its own checks of the result.
        ASSERT_NE(index, static_cast<NSUInteger>(NSNotFound));
        // Candidates are listed after the fixed rows, so with 2 fixed rows the candidate at index
        // 3 would be row 5.
        picker->chooseRow(picker->fixedRowCount() + static_cast<NSInteger>(index));
    }
    static bool boolOf(NSObject* object, NSString* key) {
        return cast<NSNumber>(object->valueForKey(key).get())->boolValue();
    }
    std::string undoName() { return undoManager()->undoActionName()->UTF8String(); }
};

// Starts from a sequential project and walks through the three types in an order where each step
// changes the shown title. Every round opens a fresh popover, since choosing a type closes the
// last one.
TEST_F(ProjectAndFolderEditorsTest, TheProjectTypeIsChosenInItsPicker) {
    TQMProjectInfo* project = this->project("Garden");
    project->task()->setValue_forKey(NSNumber::numberWithBool(true).get(), TQMSequentialKey);
    settle();
    Ref<ProjectEditor> editor = presentProject(project);
    ProjectEditorInfoTab* tab = infoTab(editor.get());
    ASSERT_NE(tab, nullptr);
    // The project editor works on the project's root task as its action, which is why the
    // sequential flag is read from the task while the single-actions flag is read from the
    // project.
    EXPECT_EQ(editor->action(), project->task());
    EXPECT_EQ(tab->projectTypeButton()->currentValueTitle()->UTF8String(), std::string("Sequential"));

    // Single Actions leaves "sequential" to the model, which makes such a project parallel.
    const struct {
        NSInteger choice;
        bool singleActions;
        std::optional<bool> sequential;
        const char* shown;
    } steps[] = {
        {ProjectEditorInfoTab::SingleActions, true, std::nullopt, "Single Actions"},
        {ProjectEditorInfoTab::Sequential, false, true, "Sequential"},
        {ProjectEditorInfoTab::Parallel, false, false, "Parallel"},
    };
    for (const auto& step : steps) {
        tab->showProjectTypePopover(tab->projectTypeButton());
        ASSERT_NE(tab->projectTypePopover(), nullptr);
        pick(pickerIn(tab->projectTypePopover()), step.choice, tab, "changeProjectType:");
        EXPECT_EQ(boolOf(project, TQMContainsSingletonActionsKey), step.singleActions) << step.shown;
        // An empty optional skips the check for Single Actions, where the title and the project's
        // flag are the only things compared.
        if (step.sequential)
            EXPECT_EQ(boolOf(project->task(), TQMSequentialKey), *step.sequential) << step.shown;
        EXPECT_EQ(tab->projectTypeButton()->currentValueTitle()->UTF8String(), std::string(step.shown));
        // A null popover shows that the choice closed it and that the tab let go of it.
        EXPECT_EQ(tab->projectTypePopover(), nullptr);
        EXPECT_EQ(undoName(), "Change Project Type");
    }
}

// The rows are chosen by index, but the stored status is compared as a string: row 1 must store
// "inactive" and be shown as On Hold. The second half covers a status that none of the rows stands
// for.
TEST_F(ProjectAndFolderEditorsTest, TheProjectStatusIsChosenByItsValue) {
    TQMProjectInfo* project = this->project("Taxes");
    settle();
    Ref<ProjectEditor> editor = presentProject(project);
    ProjectEditorInfoTab* tab = infoTab(editor.get());
    tab->showProjectStatusPopover(tab->projectStatusButton());
    OptionPickerController* picker = pickerIn(tab->projectStatusPopover());
    // A newly made project is active, which is the first row.
    EXPECT_EQ(picker->selectedItemIndex(), 0);
    pick(picker, 1, tab, "changeProjectStatus:");
    EXPECT_EQ(cast<NSString>(project->valueForKey(TQMStatusKey).get())->UTF8String(), std::string("inactive"));
    EXPECT_EQ(tab->projectStatusButton()->currentValueTitle()->UTF8String(), std::string("On Hold"));
    EXPECT_EQ(undoName(), "Set Status");

    // Writing the primitive value sends no change notification, so the tab is told to refresh by
    // calling actionChanged directly.
    project->setPrimitiveValue_forKey(NS("someday"), TQMStatusKey);
    tab->actionChanged();
    EXPECT_EQ(tab->currentProjectStatusString()->UTF8String(), std::string("Active")) << "an unknown status";
    EXPECT_EQ(tab->currentProjectStatusImage(), nullptr);
    tab->showProjectStatusPopover(tab->projectStatusButton());
    EXPECT_EQ(pickerIn(tab->projectStatusPopover())->selectedItemIndex(), NSNotFound) << "no row is marked";
}

// Uses the same picker twice over: first to move the project into a folder, then to turn it back
// into an action. The conversion goes last because it takes away the project being edited.
TEST_F(ProjectAndFolderEditorsTest, AProjectMovesToAFolderAndConvertingItClosesTheEditor) {
    TQMProjectInfo* project = this->project("Move house");
    TQMFolder* home = folderObject("Home");
    settle();
    Ref<ProjectEditor> editor = presentProject(project);
    ProjectEditorInfoTab* tab = infoTab(editor.get());
    tab->showMovePopover(tab->moveButton());
    ASSERT_NE(tab->projectMovePopover(), nullptr);
    auto* navigation = cast<UINavigationController>(tab->projectMovePopover()->contentViewController());
    auto* picker = cast<FolderReorganizeController>(navigation->topViewController());
    // The convert row is offered for a project; the folder test below expects the opposite.
    ASSERT_TRUE(picker->canConvert());
    chooseFolder(picker, home);
    EXPECT_EQ(project->valueForKey(TQMFolderKey), home);
    EXPECT_EQ(tab->projectMovePopover(), nullptr);

    tab->showMovePopover(tab->moveButton());
    // Choosing the folder closed the first popover, so the navigation controller and picker must
    // be fetched again from the new one.
    navigation = cast<UINavigationController>(tab->projectMovePopover()->contentViewController());
    picker = cast<FolderReorganizeController>(navigation->topViewController());
    // The task is taken beforehand because it outlives the project and is what the check on the
    // conversion looks at.
    TQMTask* task = project->task();
    picker->chooseRow(FolderReorganizeController::ConvertRow);
    // Pending changes are processed at once so that the model and the editor have reacted before
    // the checks.
    context()->processPendingChanges();
    EXPECT_EQ(task->projectInfo(), nullptr) << "the project is an action again";
    EXPECT_EQ(editor->project(), nullptr);
    // The editor closes over time, so the clock is moved on before its visibility is checked.
    host.advance(0.5);
    EXPECT_FALSE(editor->isEditorVisible()) << "converting closes the project editor";
}

// The project editor is left on tab 2 and the action editor on tab 1. If they shared one
// remembered tab, the reopened project editor would come up with 1, the value saved last.
TEST_F(ProjectAndFolderEditorsTest, TheProjectEditorRemembersItsTabApartFromTheActionEditor) {
    TQMProjectInfo* project = this->project("Book club");
    TQMTask* action = inboxTask("read chapter 3");
    settle();
    Ref<ProjectEditor> projectEditor = presentProject(project);
    projectEditor->selectEditorTabWithTag_animated(2, false);
    // Each editor is finished and given time to close before the next one opens, so the remembered
    // tab comes from an ended session.
    projectEditor->done(nullptr);
    host.advance(0.5);

    Ref<ActionEditor> actionEditor = make<ActionEditor>();
    actionEditor->setAction(action);
    actionEditor->presentEditorAnimated(false);
    endEvent();
    actionEditor->selectEditorTabWithTag_animated(1, false);
    actionEditor->done(nullptr);
    host.advance(0.5);

    // A new editor object is made for the same project, so the tab can only come from what was
    // saved and not from the first editor's state.
    Ref<ProjectEditor> again = presentProject(project);
    EXPECT_EQ(again->selectedEditorTab()->tag(), 2);
    EXPECT_EQ(again->autosaveName()->UTF8String(), std::string("ProjectEditor"));
}

// Runs a folder through both statuses and then a move. The folder starts out active, so dropping
// comes first and restoring second; in the other order the first choice would change nothing.
TEST_F(ProjectAndFolderEditorsTest, AFolderIsDroppedRestoredAndMoved) {
    TQMFolder* folder = folderObject("Work");
    TQMFolder* archive = folderObject("Archive");
    settle();
    Ref<FolderEditor> editor = FolderEditor::folderEditorWithFolder(folder);
    editor->presentEditorAnimated(false);
    endEvent();
    EXPECT_EQ(editor->folderStatusButton()->currentValueTitle()->UTF8String(), std::string("Active"));

    const struct {
        NSInteger choice;
        const char* status;
        const char* shown;
    } steps[] = {{1, "dropped", "Dropped"}, {0, "active", "Active"}};
    // Each round opens the popover twice: once to choose, and once more to see that the marked row
    // follows the stored status. After the first round that means row 1 for "dropped".
    for (const auto& step : steps) {
        editor->showFolderStatusPopover(editor->folderStatusButton());
        OptionPickerController* picker = pickerIn(editor->folderStatusPopover());
        pick(picker, step.choice, editor.get(), "changeFolderStatus:");
        EXPECT_EQ(folder->status()->UTF8String(), std::string(step.status));
        EXPECT_EQ(editor->folderStatusButton()->currentValueTitle()->UTF8String(), std::string(step.shown));
        EXPECT_EQ(editor->folderStatusPopover(), nullptr);
        EXPECT_EQ(undoName(), "Set Status");
        editor->showFolderStatusPopover(editor->folderStatusButton());
        EXPECT_EQ(pickerIn(editor->folderStatusPopover())->selectedItemIndex(), step.choice)
            << "reopened, it marks the status chosen";
        // The dismissal callback is called directly, as after a tap outside. Without it the
        // reopened popover would still be held when the next round begins.
        editor->popoverControllerDidDismissPopover(editor->folderStatusPopover());
        EXPECT_EQ(editor->folderStatusPopover(), nullptr) << "an outside tap leaves room for a fresh picker";
    }

    editor->showMovePopover(editor->moveButton());
    auto* navigation = cast<UINavigationController>(editor->movePopover()->contentViewController());
    auto* picker = cast<FolderReorganizeController>(navigation->topViewController());
    // A folder has no action to turn back into, so the same picker offers no conversion here.
    EXPECT_FALSE(picker->canConvert());
    chooseFolder(picker, archive);
    // A folder's place is its parent, whereas the project test reads the folder key.
    EXPECT_EQ(folder->parent(), archive);
    EXPECT_EQ(editor->movePopover(), nullptr);
}

}  // namespace
