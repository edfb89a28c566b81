/*
 * Checks how the informative view measures itself and places its label, using a table 540 points
 * wide and one sentence of text. Expected heights are not fixed numbers: the label is asked what
 * it needs at the width left between the insets, and the insets are added, so the checks do not
 * depend on font metrics. The other tests cover a frame too narrow for the insets and the
 * separation between the class's measuring and a view in use.
 */
#include "app/Sync/SetUpInformativeHeaderFooterView.h"

#include "app/TestSupport/AppFixture.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableView.h"

namespace {

class SetUpInformativeHeaderFooterViewTest : public vorn_test::AppFixture {
protected:
    Ref<UITableView> table = make<UITableView>(CGRectMake(0, 0, 540, 600), UITableViewStyleGrouped);
    Ref<NSString> text = NS("Reminders you add to the list appear in your inbox the next time Vornix opens.");
};

// The view needs the label's height plus the layout insets and the label insets, above and below.
TEST_F(SetUpInformativeHeaderFooterViewTest, TheHeightAddsBothInsetsToTheLabelsHeight) {
    // The extra is the top plus the bottom of both insets: on the tablet 10 + 10 = 20, or 35 with
    // label insets of 10 and 5; on the phone 3 + 3 = 6, and then 21.
    const struct {
        UIUserInterfaceIdiom idiom;
        UIEdgeInsets insets;
        CGFloat extra;
    } cases[] = {
        {UIUserInterfaceIdiomPad, {0, 0, 0, 0}, 20},
        {UIUserInterfaceIdiomPad, {10, 0, 5, 0}, 35},
        {UIUserInterfaceIdiomPhone, {0, 0, 0, 0}, 6},
        {UIUserInterfaceIdiomPhone, {10, 0, 5, 0}, 21},
    };
    for (const auto& c : cases) {
        UIDeviceProfile::shared().setIdiom(c.idiom);
        Ref<SetUpInformativeHeaderFooterView> view = make<SetUpInformativeHeaderFooterView>(nullptr);
        view->setLabelText(text.get());
        view->setLabelInsets(c.insets);
        const UIEdgeInsets layout = SetUpInformativeHeaderFooterView::labelLayoutInsets();
        // With no label insets this leaves 540 - 120 = 420 points on the tablet and 540 - 30 = 510
        // on the phone.
        const CGFloat labelWidth = 540 - layout.left - layout.right - c.insets.left - c.insets.right;
        const CGFloat labelHeight = view->informativeTextLabel()->sizeThatFits(CGSizeMake(labelWidth, 100000)).height;
        EXPECT_EQ(view->heightForUseInTableView(table.get()), labelHeight + c.extra) << c.idiom;
        // The sizing view is made once, in the idiom of the device.
        if (c.idiom == UIUserInterfaceIdiomPad)
            EXPECT_EQ(SetUpInformativeHeaderFooterView::heightForInformativeHeaderFooterViewWithLabelText_insets_inTableView(
                          text.get(), c.insets, table.get()),
                      labelHeight + c.extra);

        // Sized for the table, the view takes the label's fitted size and both insets around it.
        view->sizeForUseInTableView(table.get());
        const CGRect label = view->informativeTextLabel()->frame();
        EXPECT_EQ(label.origin.x, layout.left + c.insets.left);
        EXPECT_EQ(label.origin.y, layout.top + c.insets.top);
        // The fitted width may be less than the width offered, so it is bounded here and the
        // view's width is checked against the label's actual width.
        EXPECT_GT(label.size.width, 0);
        EXPECT_LE(label.size.width, labelWidth);
        EXPECT_EQ(view->frame().size.width, label.size.width + layout.left + layout.right + c.insets.left + c.insets.right);
        EXPECT_EQ(view->frame().size.height, labelHeight + c.extra);
    }
}

TEST_F(SetUpInformativeHeaderFooterViewTest, ATableNarrowerThanTheInsetsGivesTheLabelNoWidth) {
    Ref<SetUpInformativeHeaderFooterView> view = make<SetUpInformativeHeaderFooterView>(nullptr);
    view->setLabelText(text.get());
    view->setFrame(CGRectMake(0, 0, 100, 80));
    view->layoutIfNeeded();
    // Side insets of 60 and 60 would leave 100 - 120 = -20, which must come out as zero; the
    // height loses 10 and 10, so 80 gives 60.
    EXPECT_EQ(view->informativeTextLabel()->frame().size.width, 0);
    EXPECT_EQ(view->informativeTextLabel()->frame().size.height, 60);
}

TEST_F(SetUpInformativeHeaderFooterViewTest, MeasuringLeavesAVisibleViewAloneAndReuseClearsTheText) {
    Ref<SetUpInformativeHeaderFooterView> shown =
        make<SetUpInformativeHeaderFooterView>(SetUpInformativeHeaderFooterView::reuseIdentifier_().get());
    EXPECT_EQ(shown->reuseIdentifier()->UTF8String(), "SetUpInformativeHeaderFooterView");
    shown->setLabelText(text.get());
    shown->setLabelInsets(UIEdgeInsetsMake(10, 0, 5, 0));
    // Measured with insets unlike those of the shown view, so shared state would show up in the
    // next two checks.
    SetUpInformativeHeaderFooterView::heightForInformativeHeaderFooterViewWithLabelText_insets_inTableView(
        text.get(), UIEdgeInsetsMake(0, 0, 0, 0), table.get());
    EXPECT_TRUE(shown->labelText()->isEqual(text.get()));
    EXPECT_EQ(shown->labelInsets().top, 10);

    shown->prepareForReuse();
    EXPECT_EQ(shown->labelText(), nullptr);
}

}  // namespace
