// The action editor as it floats over the split view, upright and turned: an action with
// children in a project and a context, so every row of the Info tab shows.
#include <gtest/gtest.h>

#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/TestSupport/EditorFixture.h"

namespace {

using vorn_test::EditorFixture;

class ActionEditorPictureTest : public EditorFixture {};

TEST_F(ActionEditorPictureTest, FloatsOverTheDimmedSidebarInBothOrientations) {
    TQMProjectInfo* garden = project("Garden");
    TQMTask* hedge = task("Trim the hedge", {{TQMFlaggedKey, NSNumber::numberWithBool(true).get()}});
    TQMTask* shears = task("Sharpen the shears");
    TQMContext* outside = contextObject("Outside");
    settle();
    EditorMakeLastActionOfTask(hedge, garden->task());
    EditorMakeLastActionOfTask(shears, hedge);
    hedge->setValue_forKey(outside, TQMContextKey);
    settle();

    ActionEditor* editor = ActionEditor::sharedActionEditor();
    editor->setAction(hedge);
    editor->presentEditorAnimated(false);
    editor->selectEditorTabWithTag_animated(1, false);
    host.advance(1);
    expectAppGolden("action-editor-portrait");
    run("rotate landscape-left\nadvance 1");
    expectAppGolden("action-editor-landscape");
    run("rotate portrait\nadvance 1");
}

}  // namespace
