// Leaving the action editor for the action's project through the Info tab's go-to sheet.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Action/ActionEditorInfoTab.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/TestSupport/EditorFixture.h"

namespace {

using vorn_test::EditorFixture;

class ActionEditorInfoTabGoToTest : public EditorFixture {};

TEST_F(ActionEditorInfoTabGoToTest, ConfirmingGoToProjectClosesTheEditor) {
    TQMProjectInfo* garden = project("Garden");
    TQMTask* hedge = task("Trim the hedge");
    settle();
    EditorMakeLastActionOfTask(hedge, garden->task());
    hedge->setValue_forKey(NSNumber::numberWithBool(false).get(), TQMInInboxKey);
    settle();
    Ref<ActionEditor> editor = make<ActionEditor>();
    editor->setAction(hedge);
    editor->presentEditorAnimated(false);
    editor->selectEditorTabWithTag_animated(1, false);
    endEvent();
    auto* tab = cast<ActionEditorInfoTab>(editor->editorTabWithTag(1));
    tab->goToProject(tab->goToProjectButton());
    UIActionSheet* sheet = tab->confirmGoToProjectActionSheet();
    ASSERT_NE(sheet, nullptr);
    tab->actionSheet_clickedButtonAtIndex(sheet, sheet->firstOtherButtonIndex());
    host.advance(1);
    EXPECT_FALSE(editor->isEditorVisible());
    EXPECT_EQ(tab->confirmGoToProjectActionSheet(), nullptr);
}

}  // namespace
