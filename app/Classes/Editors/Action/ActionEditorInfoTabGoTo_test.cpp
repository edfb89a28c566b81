// Leaving the action editor for the action's project through the Info tab's go-to sheet, and what
// the tab offers a new action and quick entry.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Action/ActionEditorInfoTab.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Classes/QuickEntryEditor.h"
#include "app/TestSupport/EditorFixture.h"
#include "app/TestSupport/QuickEntryParking.h"

namespace {

using vorn_test::EditorFixture;

class ActionEditorInfoTabGoToTest : public EditorFixture {};

// Hands the sheet's own go-to index straight to the delegate method instead of tapping, then
// checks both effects: the editor is gone and the sheet's member is empty.
TEST_F(ActionEditorInfoTabGoToTest, ConfirmingGoToProjectClosesTheEditor) {
    TQMProjectInfo* garden = project("Garden");
    TQMTask* hedge = task("Trim the hedge");
    settle();
    // Filing the task takes two steps: it becomes a child of the project's root task, and its
    // inbox mark is taken off.
    EditorMakeLastActionOfTask(hedge, garden->task());
    hedge->setValue_forKey(NSNumber::numberWithBool(false).get(), TQMInInboxKey);
    settle();
    Ref<ActionEditor> editor = make<ActionEditor>();
    editor->setAction(hedge);
    editor->presentEditorAnimated(false);
    // Tag 1 is the Info tab, as the cast below relies on.
    editor->selectEditorTabWithTag_animated(1, false);
    endEvent();
    auto* tab = cast<ActionEditorInfoTab>(editor->editorTabWithTag(1));
    tab->goToProject(tab->goToProjectButton());
    UIActionSheet* sheet = tab->confirmGoToProjectActionSheet();
    ASSERT_NE(sheet, nullptr);
    tab->actionSheet_clickedButtonAtIndex(sheet, sheet->firstOtherButtonIndex());
    // The editor is dismissed with animation, so time has to pass before its visibility is
    // checked.
    host.advance(1);
    EXPECT_FALSE(editor->isEditorVisible());
    EXPECT_EQ(tab->confirmGoToProjectActionSheet(), nullptr);
}

// The Info tab of a new action and of quick entry, each beside an action being edited: which
// controls work, and where quick entry keeps the flag.
TEST_F(ActionEditorInfoTabGoToTest, ANewActionAndQuickEntryOfferOnlyWhatTheyCanKeep) {
    TQMContext* home = contextObject("Home");
    TQMProjectInfo* garden = project("Garden");
    TQMTask* hedge = task("Trim the hedge", {{TQMContextKey, home}});
    settle();
    EditorMakeLastActionOfTask(hedge, garden->task());
    hedge->setValue_forKey(NSNumber::numberWithBool(false).get(), TQMInInboxKey);
    // This action gets a context as well, so its context row is filled and a hidden go-to button
    // can only come from the action being new.
    Ref<TQMTask> fresh = TQMTask::createInboxInEditingContext(context());
    fresh->setValue_forKey(home, TQMContextKey);
    settle();
    vorn_test::clearQuickEntryParking();

    // The expected values below follow this order: {false, false, true, true} for a new action
    // means no go-to button, no move, both rows enabled and the context named.
    struct State {
        bool goToShown, moveEnabled, rowsEnabled, contextNamed;
        bool operator==(const State&) const = default;
    };
    const struct {
        const char* kind;
        std::function<Ref<ActionEditor>()> make;
        State expected;
    } cases[] = {
        {"an action", [&] { Ref<ActionEditor> made = make<ActionEditor>(); made->setAction(hedge); return made; },
         {true, true, true, true}},
        {"a new action", [&] { return ActionEditor::actionEditorForNewInboxTask(fresh); }, {false, false, true, true}},
        {"quick entry", [] { return Ref<ActionEditor>(QuickEntryEditor::quickEntryEditor()); },
         {false, false, false, false}},
    };
    // Each editor is made inside the loop, after the one before it was closed, so they do not
    // overlap on screen.
    for (const auto& c : cases) {
        Ref<ActionEditor> editor = c.make();
        editor->presentEditorAnimated(false);
        editor->selectEditorTabWithTag_animated(1, false);
        endEvent();
        auto* tab = cast<ActionEditorInfoTab>(editor->editorTabWithTag(1));
        ASSERT_NE(tab, nullptr) << c.kind;
        // Quick entry's four false values match what updateRow does while the database counts as
        // loading: rows disabled, titles blank and go-to buttons hidden.
        const State shown{!tab->goToContextButton()->isHidden(), tab->moveButton()->isEnabled(),
                          tab->projectButton()->isEnabled() && tab->contextButton()->isEnabled(),
                          tab->contextButton()->valueTitleForState(UIControlStateNormal) != nullptr};
        EXPECT_EQ(shown, c.expected) << c.kind;
        // Quick entry is closed by saving, since its name and flag are looked for afterwards; the
        // other editors are simply dismissed.
        if (auto* quick = cast<QuickEntryEditor>(editor.get())) {
            quick->nameEditField()->setText(NS("Call the plumber"));
            tab->toggleFlaggedStatus(nullptr);
            quick->save(nullptr);
        } else {
            editor->dismissEditorAnimated(false);
        }
        host.advance(1);
    }
    // The parked entry, flag and all, became an inbox action once quick entry closed.
    bool flagged = false;
    Ref<NSArray> inbox = controller->inboxTasks();
    // The action is found by its name. If it never reached the inbox, flagged stays false and the
    // check fails, just as it would for a lost flag.
    for (const id& task : *inbox)
        if (cast<NSString>(task->valueForKey(TQMNameKey))->isEqualToString(NS("Call the plumber")))
            flagged = cast<NSNumber>(task->valueForKey(TQMFlaggedKey))->boolValue();
    EXPECT_TRUE(flagged) << "the flag toggles in quick entry";
    // Cleared once more at the end, so that no parked entry is left for a later test.
    vorn_test::clearQuickEntryParking();
}

}  // namespace
