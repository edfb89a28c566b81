// The editors of folders and projects opened from the lists: a tap on a folder's or a project's
// header opens its editor with the name field left alone, and a new folder or project made by
// the "+" menu opens its editor with the name field taking the keyboard.
#include "app/Controllers/ContainerEditorOpening.h"

#include <gtest/gtest.h>

#include <string>

#include "app/Classes/Editors/ItemEditorNameEditField.h"
#include "app/Controllers/OutlineController.h"
#include "app/Controllers/OutlineNode.h"
#include "app/Controllers/SectionHeaderView.h"
#include "app/TestSupport/EditorFixture.h"
#include "model/TQMFolder.h"

namespace {

class ContainerEditorOpeningTest : public vorn_test::EditorFixture {
protected:
    TQMFolder* folderObject(const char* key) {
        return cast<TQMFolder>(
            tqm_test::insertNamedTestObject(context(), TQMFolderEntityName, key, {{TQMStatusKey, TQMStatusActive}}));
    }
    // The editor on screen, "Class content" or "none"; the name field's part when it has the keyboard.
    std::string shownEditor(NSObject* expectedContent) {
        ItemEditor* editor = ItemEditor::currentItemEditor();
        if (!editor)
            return "none";
        std::string shown = editor->objectClass()->name();
        shown += editor->content() == expectedContent ? " of it" : " of another";
        if (editor->nameEditField() && editor->nameEditField()->isFirstResponder())
            shown += ", name first";
        return shown;
    }
    void closeEditor() {
        if (ItemEditor* editor = ItemEditor::currentItemEditor())
            editor->dismissEditorAnimated(false);
        host.advance(1);
    }

    Ref<OutlineController> list = make<OutlineController>();
};

TEST_F(ContainerEditorOpeningTest, ATappedFolderOrProjectHeaderOpensItsEditor) {
    TQMFolder* folder = folderObject("Home");
    TQMProjectInfo* work = project("Work");
    settle();
    const struct {
        NSObject* object;
        const char* expected;
    } cases[] = {{folder, "FolderEditor of it"}, {work, "ProjectEditor of it"}};
    for (const auto& c : cases) {
        Ref<SectionHeaderView> header = make<SectionHeaderView>(CGRectMake(0, 300, 703, 58));
        Ref<OutlineNode> node = make<OutlineNode>(list.get(), c.object, nullptr);
        header->setOutlineNode(node.get());
        controller->window()->addSubview(header.get());
        header->layoutIfNeeded();
        // On the title, away from the disclosure at the header's left.
        const std::string at = "350 320";
        run("touch 1 began " + at + "\ntouch 1 ended " + at + "\nadvance 1");
        EXPECT_EQ(shownEditor(c.object), c.expected);
        closeEditor();
        header->removeFromSuperview();
    }
}

TEST_F(ContainerEditorOpeningTest, ANewFolderOrProjectOpensItsEditorWithTheNameFieldFirst) {
    settle();
    list->newFolder(nullptr);
    host.advance(1);
    auto* folder = cast<TQMFolder>(ItemEditor::currentItemEditor() ? ItemEditor::currentItemEditor()->content() : nullptr);
    ASSERT_NE(folder, nullptr) << "the new folder's editor shows";
    EXPECT_EQ(shownEditor(folder), "FolderEditor of it, name first");
    closeEditor();

    list->newProject(nullptr);
    host.advance(1);
    ItemEditor* editor = ItemEditor::currentItemEditor();
    ASSERT_NE(editor, nullptr) << "the new project's editor shows";
    EXPECT_EQ(shownEditor(editor->content()), "ProjectEditor of it, name first");
}

}  // namespace
