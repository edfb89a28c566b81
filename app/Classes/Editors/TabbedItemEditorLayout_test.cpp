// The tab buttons of a tabbed editor laid out in a column beside the panel and in a row over it.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/TestSupport/EditorFixture.h"

namespace {

using vorn_test::EditorFixture;

class TabbedItemEditorLayoutTest : public EditorFixture {};

TEST_F(TabbedItemEditorLayoutTest, ButtonsOverlapInAColumnAndInARow) {
    Ref<ActionEditor> editor = make<ActionEditor>();
    editor->view();
    UIView* container = editor->tabButtonContainerView();
    const struct {
        const char* layout;
        CGRect bounds;
        std::vector<CGRect> frames;
    } cases[] = {
        {"column", CGRectMake(0, 0, 104, 286),
         {CGRectMake(-4, -5, 112, 76), CGRectMake(-4, 55, 112, 76), CGRectMake(-4, 115, 112, 76),
          CGRectMake(-4, 175, 112, 76)}},
        {"row", CGRectMake(0, 0, 600, 44),
         {CGRectMake(8, 0, 147, 44), CGRectMake(154, 0, 147, 44), CGRectMake(300, 0, 147, 44),
          CGRectMake(446, 0, 147, 44)}},
    };
    for (const auto& c : cases) {
        container->setFrame(c.bounds);
        editor->layoutTabButtons();
        ASSERT_EQ(editor->tabButtons()->count(), c.frames.size());
        for (NSUInteger index = 0; index < c.frames.size(); ++index) {
            const CGRect frame = cast<UIView>(editor->tabButtons()->objectAtIndex(index))->frame();
            EXPECT_TRUE(CGRectEqualToRect(frame, c.frames[index]))
                << c.layout << " button " << index << ": " << frame.origin.x << "," << frame.origin.y << " "
                << frame.size.width << "x" << frame.size.height;
        }
        EXPECT_TRUE(container->clipsToBounds());
    }
}

}  // namespace
