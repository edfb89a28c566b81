// The views of outline tables: where a footer view puts its folder edges and footer strip, its
// unanimated first frame, and which subviews an outline table keeps in front of its header band.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Controllers/FooterCell.h"
#include "app/Controllers/OutlineHeaderView.h"
#include "app/Controllers/OutlineTableView.h"
#include "app/Controllers/SectionLabel.h"
#include "app/TestSupport/AppFixture.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIImageView.h"

namespace {

class OutlineViews : public vorn_test::AppFixture {};

// Collects the x of each edge in subview order, so comparing the result with a list checks the
// number and the order of the edges as well as their places. A view without edges gives an empty
// list.
std::vector<CGFloat> edgeXs(FooterView* view) {
    std::vector<CGFloat> xs;
    Ref<NSArray> edges = view->backgroundView()->subviews();
    for (const id& edge : edges->objects())
        xs.push_back(static_cast<UIView*>(edge.get())->frame().origin.x);
    return xs;
}

// Each indent level is 32 points wide and starts after a margin of 20. An indented strip begins at
// 20 + 32 * indent, so indent 2 gives 84 and indent 3 gives 116. The edges stand at the levels
// below that, from 1 to indent - 1: indent 3 has them at 52 and 84, indent 1 has none. An expanded
// project footer keeps its edges but starts its strip at the margin, 20.
TEST_F(OutlineViews, FooterViewPlacesEdgesAndStripByIndent) {
    const struct {
        const char* name;
        bool folder, cap, expanded;
        NSInteger indent;
        std::vector<CGFloat> edges;
        CGFloat stripX;  // -1: no strip shown
    } cases[] = {
        {"expanded project footer ignores the indent", false, false, true, 2, {52}, 20},
        {"collapsed project footer is indented", false, false, false, 2, {52}, 84},
        {"folder footer is indented even when expanded", true, false, true, 1, {}, 52},
        // A cap row at indent 1 is shown at indent 2 by its cell.
        {"cap row shows only the background", true, true, false, 2, {52}, -1},
        {"three levels", false, false, false, 3, {52, 84}, 116},
    };
    // A new view for each case, so no setting or subview is carried over from the case before.
    for (const auto& c : cases) {
        Ref<FooterView> view = make<FooterView>(CGRectMake(0, 0, 703, 26));
        view->setShowFolderBackground(true);
        view->setIsFolder(c.folder);
        view->setIsCap(c.cap);
        view->setExpanded(c.expanded);
        view->setIndent(c.indent);
        view->redisplay();
        view->layoutIfNeeded();
        // Bringing the background in asks once more; after that a layout asks for none, or the
        // footer would lay out (and the window be drawn) on every frame.
        view->layoutIfNeeded();
        EXPECT_FALSE(view->layer()->needsLayout()) << c.name;
        EXPECT_EQ(edgeXs(view), c.edges) << c.name;
        EXPECT_EQ(view->backgroundView()->superview(), view.get()) << c.name;
        // A strip that isn't shown is taken out of the view, so its superview tells whether it is
        // there; its frame is only checked when it is.
        bool stripShown = view->footerImageView()->superview() == view.get();
        EXPECT_EQ(stripShown, c.stripX >= 0) << c.name;
        if (stripShown) {
            CGRect strip = view->footerImageView()->frame();
            EXPECT_EQ(strip.origin.x, c.stripX) << c.name;
            // The strip ends 20 points before the right edge: at x 84 it is 703 - 84 - 20 = 599
            // wide.
            EXPECT_EQ(strip.size.width, 703 - c.stripX - 20) << c.name;
            EXPECT_EQ(strip.size.height, 26) << c.name;
        }
    }
}

// Indent 3 would bring two edges with a folder background. With the background left off, its view
// isn't added at all, while the strip still gets an image as high as the view.
TEST_F(OutlineViews, FooterViewWithoutFolderBackgroundShowsOnlyTheStrip) {
    Ref<FooterView> view = make<FooterView>(CGRectMake(0, 0, 300, 26));
    view->setIndent(3);
    view->layoutIfNeeded();
    EXPECT_EQ(view->backgroundView()->superview(), nullptr);
    EXPECT_EQ(view->footerImageView()->image()->size().height, 26);
}

TEST_F(OutlineViews, FooterViewTakesAFrameFromOrToNoHeightWithoutAnimation) {
    Ref<FooterView> view = make<FooterView>(CGRectMake(0, 0, 300, 0));
    window->addSubview(view);
    // The layer may give null instead of an empty array when nothing is animated, so null counts
    // as 0.
    auto animatedKeys = [&] { return view->layer()->animationKeys() ? view->layer()->animationKeys()->count() : 0; };
    // The height goes from 0 to 26 inside an animation block, which would normally animate it; the
    // view has to take the new frame at once.
    UIView::animateWithDuration_animations(0.3, [&] { view->setFrame(CGRectMake(0, 0, 300, 26)); });
    EXPECT_EQ(animatedKeys(), 0u) << "growing from no height";
    // Only y changes here and the height stays 26, so the animation must go through. This shows
    // that the check above passes because of the height and not because the view never animates.
    UIView::animateWithDuration_animations(0.3, [&] { view->setFrame(CGRectMake(0, 40, 300, 26)); });
    EXPECT_GT(animatedKeys(), 0u) << "an ordinary move animates";
    // The switch for animations is shared by all views. If the view turns it off for its own frame
    // change, it has to turn it on again, or later changes elsewhere would jump too.
    EXPECT_TRUE(UIView::areAnimationsEnabled());
}

TEST_F(OutlineViews, SectionLabelPutsItsTextTenPointsAfterItsTypeImage) {
    Ref<SectionLabel> label = make<SectionLabel>(CGRectMake(0, 0, 400, 64));
    label->setText(NS("Errands"));
    // Kept as a copy from before the image is set, because the checks below expect the text to
    // move but to keep this width.
    const CGRect text = label->textLabel()->frame();
    EXPECT_EQ(text.origin.x, 10) << "no image yet";
    EXPECT_GT(text.size.width, 0);
    EXPECT_EQ(text.size.height, 64);

    Ref<UIImage> image = UIImage::imageNamed(NS("Context.png"));
    ASSERT_NE(image, nullptr);
    const CGFloat imageWidth = image->size().width;
    label->setTypeImage(image);
    // Set twice on purpose: the count of 2 below is the text label and one image view, and a
    // leftover image view would make it 3.
    label->setTypeImage(image);
    EXPECT_EQ(label->subviews()->count(), 2u) << "each image replaces the image view before it";
    EXPECT_TRUE(CGRectEqualToRect(label->imageView()->frame(), CGRectMake(0, 0, imageWidth, 64)));
    // Centering keeps the image at its own size in a frame that is as high as the whole label.
    EXPECT_EQ(label->imageView()->contentMode(), UIViewContentModeCenter);
    EXPECT_TRUE(CGRectEqualToRect(label->textLabel()->frame(), CGRectMake(imageWidth + 10, 0, text.size.width, 64)));
    // The label's width ends with its text: an image 30 wide and a text 50 wide would give 30 + 10
    // + 50 = 90.
    EXPECT_EQ(label->labelWidth(), imageWidth + 10 + text.size.width);
}

// The cell is a thin layer over its footer view: what is set on the cell is read back from the
// view. Being a cap row takes the strip away even though no layout has run here.
TEST_F(OutlineViews, FooterCellPassesSettingsToItsView) {
    Ref<FooterCell> cell = make<FooterCell>(UITableViewCellStyleDefault, NS("footer"));
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleNone);
    cell->setIsFolder(true);
    cell->setIndent(2);
    cell->setIsCap(true);
    EXPECT_TRUE(cell->footerView()->isFolder());
    EXPECT_EQ(cell->footerView()->indent(), 2);
    EXPECT_EQ(cell->footerView()->footerImageView()->superview(), nullptr);
    // The table test below relies on this: its rows are footer cells, and none of them may be in
    // front of the band.
    EXPECT_FALSE(cell->shouldFloatAboveOutlineHeaderView());
}

// A table of a few rows, each section with a footer view as its header.
class FourRowSource : public UITableViewDataSource, public UITableViewDelegate {
public:
    NSInteger numberOfSectionsInTableView(UITableView*) override { return 3; }
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return 4; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath*) override {
        return make<FooterCell>(UITableViewCellStyleDefault, NS("footer"));
    }
    CGFloat tableView_heightForHeaderInSection(UITableView*, NSInteger) override { return 26; }
    Ref<UIView> tableView_viewForHeaderInSection(UITableView*, NSInteger) override { return make<FooterView>(); }
};

// Scrolls a table by 60 points and checks that the band moves along to y 60, the top of the
// visible part, and that it lies in front of the cells but behind the section headers.
TEST_F(OutlineViews, OutlineTableKeepsItsBandPinnedWithHeadersInFront) {
    FourRowSource rows;
    Ref<OutlineTableView> table = make<OutlineTableView>(CGRectMake(0, 0, 703, 400), UITableViewStylePlain);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    window->addSubview(table);
    table->setContentOffset(CGPointMake(0, 60));
    table->layoutIfNeeded();

    OutlineHeaderView* band = table->outlineHeaderView();
    EXPECT_EQ(band->frame().origin.y, 60);
    EXPECT_EQ(band->frame().size.height, 58);
    // Subviews are ordered from back to front, so a higher index means nearer to the viewer.
    Ref<NSArray> subviews = table->subviews();
    NSUInteger bandIndex = subviews->indexOfObjectIdenticalTo(band);
    // Stops here when the band isn't found, since every index would then be below it and the
    // counts would mean nothing.
    ASSERT_NE(bandIndex, NSUInteger(NSNotFound));
    int headersBelow = 0, cellsAbove = 0, headers = 0;
    for (NSUInteger i = 0; i < subviews->count(); ++i) {
        NSObject* view = subviews->objectAtIndex(i);
        if (cast<FooterView>(view)) {
            ++headers;
            headersBelow += i < bandIndex;
        }
        if (cast<FooterCell>(view))
            cellsAbove += i > bandIndex;
    }
    // Without at least one header the next check would pass with nothing tested.
    EXPECT_GT(headers, 0);
    EXPECT_EQ(headersBelow, 0);
    EXPECT_EQ(cellsAbove, 0);
    // The window still holds the table after this test's own reference is gone, while the source
    // lives on the stack. Clearing both pointers keeps the table from calling a destroyed object.
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

TEST_F(OutlineViews, HeaderBandRepeatsTheTopOfItsBackground) {
    Ref<OutlineHeaderView> band = make<OutlineHeaderView>(CGRectMake(0, 0, 703, 58));
    Ref<UIImage> background = UIImage::imageNamed(NS("FolderBackgroundStrip.png"));
    ASSERT_TRUE(background);
    band->setBackgroundImage(background);
    ASSERT_TRUE(band->image());
    EXPECT_EQ(band->image()->size().width, background->size().width);
    EXPECT_EQ(band->image()->size().height, 58);

    // A list built again takes the band already drawn; one of another height gets its own.
    Ref<OutlineHeaderView> same = make<OutlineHeaderView>(CGRectMake(0, 0, 703, 58));
    same->setBackgroundImage(background);
    // Compares the image objects themselves, not their sizes: both bands have to share one image.
    EXPECT_EQ(same->image(), band->image());
    // Only the height differs from the bands above, so the height has to count when a drawn image
    // is looked up.
    Ref<OutlineHeaderView> higher = make<OutlineHeaderView>(CGRectMake(0, 0, 703, 102));
    higher->setBackgroundImage(background);
    ASSERT_TRUE(higher->image());
    EXPECT_EQ(higher->image()->size().height, 102);
}

}  // namespace
