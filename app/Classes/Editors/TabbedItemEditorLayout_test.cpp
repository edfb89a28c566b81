// The tab buttons of a tabbed editor laid out in a column beside the panel and in a row over it;
// and the editor of a new action as a person meets it over the inbox: tabs with backgrounds that
// hide the list behind them, its name typed where the placeholder stood, and Info in front.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/OutlineController.h"
#include "app/TestSupport/DesktopAppRun.h"
#include "app/TestSupport/EditorFixture.h"
#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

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

// The pixel of the picture at a point of the window, at scale 1.
vorn_test::RGBA pixelAt(CGImage* picture, CGPoint point) {
    const size_t width = CGImageGetWidth(picture), height = CGImageGetHeight(picture);
    vorn_test::RGBABitmap bitmap(width, height);
    CGContextDrawImage(bitmap.context(), CGRectMake(0, 0, CGFloat(width), CGFloat(height)), picture);
    return bitmap.at(size_t(point.x), size_t(point.y));
}

TEST(TabbedItemEditorOverTheInbox, TabsHideTheListNameStartsWherePlaceholderStoodAndANewActionOpensOnInfo) {
    vorn_test::YJIUseSourceTreeResources();
    vorn_test::TemporaryFolder container("new-action-editor-home");
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_HOME", container.root().c_str());
    vorn_test::makePackageThroughFirstRun();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    vorn_test::DesktopAppRun run;
    HeadlessHost host(&run.bridge, 1000);
    run.openHeadless(host, true);
    auto press = [&](CGPoint point) {
        const std::string at = vorn_test::pointWords(point);
        ASSERT_TRUE(host.runScript_baseFolder_error(
            NSString::stringWithUTF8String("touch 1 began " + at + "\nadvance 0.1\ntouch 1 ended " + at + "\nadvance 2").get(),
            nullptr, nullptr));
    };
    auto plus = [&] {
        auto* list = cast<OutlineController>(run.controller->contentViewController()->topViewController());
        ASSERT_NE(list, nullptr);
        press(vorn_test::centreInWindow(list->plusItem()->customView()));
    };
    plus();
    auto* editor = cast<ActionEditor>(ItemEditor::currentItemEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isEditingNewAction());
    EXPECT_EQ(editor->selectedEditorTab()->tag(), 1);

    // Every tab button has its background, and the top of the tab column shows the first tab, not
    // a white strip.
    for (const id& object : *editor->tabButtons())
        EXPECT_NE(cast<UIButton>(object.get())->currentBackgroundImage(), nullptr) << cast<UIButton>(object.get())->tag();
    UIView* column = editor->tabButtonContainerView();
    const CGRect top = column->convertRect_toView(column->bounds(), nullptr);
    const vorn_test::RGBA strip = pixelAt(host.renderWindow().get(), CGPointMake(CGRectGetMidX(top), top.origin.y + 5));
    EXPECT_FALSE(strip.r == 255 && strip.g == 255 && strip.b == 255) << "a white sliver under the name field";

    // The placeholder and the typed name start at the same place.
    ItemEditorNameEditField* name = editor->nameEditField();
    EXPECT_EQ(name->placeholderRectForBounds(name->bounds()).origin.x, name->editingRectForBounds(name->bounds()).origin.x);

    // Another tab chosen and the editor cancelled: the next new action opens on Info again.
    press(vorn_test::editorTabButtonCentre(2));
    ASSERT_EQ(editor->selectedEditorTab()->tag(), 2);
    editor->cancel(nullptr);
    ASSERT_TRUE(host.runScript_baseFolder_error(NS("advance 2"), nullptr, nullptr));
    plus();
    auto* next = cast<ActionEditor>(ItemEditor::currentItemEditor());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->selectedEditorTab()->tag(), 1);
}

}  // namespace
