// The project editor's Info tab and the folder editor as they float over the split view.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Project/FolderEditor.h"
#include "app/Classes/Editors/Project/ProjectEditor.h"
#include "app/TestSupport/EditorFixture.h"
#include "model/TQMFolder.h"

namespace {

using vorn_test::EditorFixture;

class ProjectAndFolderEditorsPictureTest : public EditorFixture {};

// Both objects are given values other than the plain active ones, so the pictures show an on-hold,
// sequential project with a context and a dropped folder.
TEST_F(ProjectAndFolderEditorsPictureTest, TheProjectInfoTabAndTheFolderEditor) {
    TQMProjectInfo* garden = project("Garden");
    garden->setValue_forKey(TQMStatusInactive, TQMStatusKey);
    garden->task()->setValue_forKey(NSNumber::numberWithBool(true).get(), TQMSequentialKey);
    garden->task()->setValue_forKey(contextObject("Outside"), TQMContextKey);
    auto* folder = cast<TQMFolder>(
        tqm_test::insertNamedTestObject(context(), TQMFolderEntityName, "Home", {{TQMStatusKey, TQMStatusDropped}}));
    // The inserted and changed objects are settled before an editor reads them.
    settle();

    Ref<ProjectEditor> projectEditor = ProjectEditor::projectEditorWithProject(garden);
    projectEditor->presentEditorAnimated(false);
    // Tag 1 is the Info tab. It is selected explicitly so that the picture does not depend on
    // which tab the editor opens with.
    projectEditor->selectEditorTabWithTag_animated(1, false);
    host.advance(1);
    expectAppGolden("project-editor-info-tab");
    // The project editor is dismissed and given time to go before the folder editor is presented,
    // so the second picture does not catch it still closing.
    projectEditor->done(nullptr);
    host.advance(1);

    Ref<FolderEditor> folderEditor = FolderEditor::folderEditorWithFolder(folder);
    folderEditor->presentEditorAnimated(false);
    host.advance(1);
    expectAppGolden("folder-editor");
}

}  // namespace
