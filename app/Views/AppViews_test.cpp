// The application's drawn views and view helpers: the count badge, the progress bar, vertically
// centred text and composited images, in one gallery golden, with their geometry checked.
#include <gtest/gtest.h>

#include "app/TestSupport/AppFixture.h"
#include "app/UIKit-Extensions/NSString+Extensions.h"
#include "app/UIKit-Extensions/UIButton+Extensions.h"
#include "app/UIKit-Extensions/UIColor+VornExtensions.h"
#include "app/UIKit-Extensions/UIImage+VornExtensions.h"
#include "app/UIKit-Extensions/UIView+VornExtensions.h"
#include "app/Views/ProgressIndicatorView.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UITableView.h"

// A row that draws a count badge at its right edge and remembers the width it took.
class TestBadgeRow : public UIView {
    VORN_DECLARE_CLASS(TestBadgeRow)
public:
    NSInteger number = 0;
    Ref<UIColor> colour;
    // Holds the result of the latest drawRect, so it stays 0 until the row has been drawn.
    CGFloat taken = 0;
    void drawRect(CGRect) override { taken = drawIndicatorNumber_inColor(this, number, colour.get()); }
};
VORN_DEFINE_CLASS(TestBadgeRow, UIView)

// Text drawn centred in its bounds by shrinking the font.
class TestCentredText : public UIView {
    VORN_DECLARE_CLASS(TestCentredText)
public:
    Ref<NSString> text;
    Ref<UIFont> font;
    // The rectangle the drawing call answered, in the view's own coordinates.
    CGRect drawn = CGRectZero;
    void drawRect(CGRect) override {
        UIColor::blackColor()->setFill();
        // The font goes in by address, so the call can replace it with a smaller one. The tests
        // read the font afterwards to learn whether the text was shrunk; 8 is passed as the
        // smallest size.
        drawn = drawVerticallyCenteredInRect_withFont_minFontSize(text.get(), bounds(), &font, 8);
    }
};
VORN_DEFINE_CLASS(TestCentredText, UIView)

// Takes first responder when asked.
class TestResponderView : public UIView {
    VORN_DECLARE_CLASS(TestResponderView)
public:
    using UIView::UIView;
    // A plain UIView refuses first responder, so without this override becomeFirstResponder would
    // fail.
    bool canBecomeFirstResponder() override { return true; }
};
VORN_DEFINE_CLASS(TestResponderView, UIView)

namespace {

class AppViews : public vorn_test::AppFixture {
protected:
    // Adds a badge row from x 20 to 320 on white, so that in a scan across the row only the pill
    // and its number can show as ink. The caller keeps the row to read the width it took once it
    // is drawn.
    Ref<TestBadgeRow> badge(CGFloat y, NSInteger number, Ref<UIColor> colour) {
        Ref<TestBadgeRow> row = make<TestBadgeRow>();
        row->setFrame(CGRectMake(20, y, 300, 40));
        row->setBackgroundColor(UIColor::whiteColor().get());
        row->number = number;
        row->colour = colour;
        window->addSubview(row.get());
        return row;
    }
    // The leftmost and rightmost columns of the picture's row at y that are not white.
    static std::pair<int, int> inkedColumns(CGImageRef picture, size_t y, size_t from, size_t to) {
        // The picture is copied into a bitmap of the same pixel size, whose pixels can be read one
        // by one whatever the layout of the picture itself.
        vorn_test::RGBABitmap bitmap(CGImageGetWidth(picture), CGImageGetHeight(picture));
        CGContextDrawImage(bitmap.context(),
                           CGRectMake(0, 0, CGFloat(CGImageGetWidth(picture)), CGFloat(CGImageGetHeight(picture))),
                           picture);
        // Both stay -1 when the whole range is white.
        int left = -1, right = -1;
        // The range is half open: with 20 and 320 the last column looked at is 319. A pixel counts
        // as ink as soon as one channel is below 255, so the blended pixels at the pill's edge
        // count too. The pill's white shadow on the white row does not.
        for (size_t x = from; x < to; ++x)
            if (const vorn_test::RGBA p = bitmap.at(x, y); p.r + p.g + p.b < 3 * 255) {
                if (left < 0)
                    left = int(x);
                right = int(x);
            }
        return {left, right};
    }
};

TEST_F(AppViews, Gallery) {
    // The rows are 40 high and start at 20, 70 and 120, so their middles lie at 40, 90 and 140.
    // The column scans further down rely on the first and the last of these. A negative number
    // covers the minus sign in the badge.
    Ref<TestBadgeRow> zero = badge(20, 0, UIColor_VornExtensions::normalBadgeColor());
    Ref<TestBadgeRow> negative = badge(70, -5, UIColor_VornExtensions::urgentBadgeColor());
    Ref<TestBadgeRow> wide = badge(120, 12345, UIColor_VornExtensions::overdueBadgeColor());

    Ref<UIView> dark = make<UIView>(CGRectMake(340, 20, 300, 170));
    dark->setBackgroundColor(UIColor_VornExtensions::shieldingViewBackgroundColor().get());
    window->addSubview(dark.get());
    // Both ends and a value between them: 0 shows the track alone, 1 the longest bar.
    const CGFloat progresses[] = {0, 0.35, 1};
    for (size_t i = 0; i < std::size(progresses); ++i) {
        // The bars start at 20, 70 and 120 and are 30 high, so the last ends at 150, inside the
        // dark view's 170.
        Ref<ProgressIndicatorView> bar = make<ProgressIndicatorView>(CGRectMake(20, 20 + CGFloat(i) * 50, 260, 30));
        bar->setProgress(progresses[i]);
        dark->addSubview(bar.get());
    }

    Ref<TestCentredText> fits = make<TestCentredText>();
    // 80 points of height leave room for this text at 17 points; the second view has half that
    // height and a longer text, which forces a smaller font.
    fits->setFrame(CGRectMake(20, 220, 200, 80));
    fits->text = NS("Fits at its own size");
    fits->font = UIFont::systemFontOfSize(17);
    Ref<TestCentredText> shrinks = make<TestCentredText>();
    shrinks->setFrame(CGRectMake(240, 220, 200, 40));
    shrinks->text = NS("A longer text that needs smaller type to fit in two lines");
    shrinks->font = UIFont::systemFontOfSize(17);
    for (UIView* view : {static_cast<UIView*>(fits.get()), static_cast<UIView*>(shrinks.get())}) {
        view->setBackgroundColor(UIColor_VornExtensions::grayPopoverBackgroundColor().get());
        window->addSubview(view);
    }

    Ref<NSMutableArray> images = make<NSMutableArray>();
    for (NSString* name : {NS("YJIToolbarButtonFauxHighlight.png"), NS("YJIToolbarButton-Blue-Normal.png")})
        images->addObject(UIImage::imageNamed(name).get());
    Ref<UIImage> composite = UIImage_VornExtensions::imageByCompositingImages(images.get());
    Ref<UIImageView> compositeView = make<UIImageView>(composite.get());
    compositeView->setFrame(CGRectMake(480, 220, composite->size().width, composite->size().height));
    window->addSubview(compositeView.get());

    expectAppGolden("app-views");
    // The checks below depend on drawing having taken place, because the taken width, the drawn
    // rectangle and the shrunk font are all set in drawRect.
    Ref<CGImage> picture = render();

    // The badge answers the width from the right edge to its text; a wider number moves the
    // pill's left edge, never its right edge, which stays 7 points in.
    for (TestBadgeRow* row : {zero.get(), negative.get(), wide.get()}) {
        Ref<NSString> text = NSString::stringWithFormat(NS("%d"), row->number);
        // The size 16 here and the 7 below are written out and not taken from the badge constants,
        // so a change to either constant makes this test fail.
        const CGSize size = sizeWithFont(text.get(), UIFont::boldSystemFontOfSize(16).get());
        EXPECT_DOUBLE_EQ(row->taken, size.width + size.height / 2 + 7) << row->number;
    }
    // The scans run along the middle of the first and third rows, where the half circles reach
    // furthest out, so they measure the pill's full width.
    const auto [zeroLeft, zeroRight] = inkedColumns(picture.get(), 40, 20, 320);
    const auto [wideLeft, wideRight] = inkedColumns(picture.get(), 140, 20, 320);
    // The row ends at 320, so the pill should end at 313; the tolerance of 1 allows for the
    // blended edge column.
    EXPECT_NEAR(zeroRight, 320 - 7, 1);
    EXPECT_NEAR(wideRight, zeroRight, 1);
    // Five digits against one must push the left edge more than 20 columns further out.
    EXPECT_LT(wideLeft, zeroLeft - 20);

    // Centred: the text that fits keeps its font, the long one shrinks and fills the height.
    EXPECT_EQ(fits->font->pointSize(), 17);
    // The view is 80 high, so its middle is at 40 in its own coordinates, wherever the view lies
    // in the window.
    EXPECT_NEAR(CGRectGetMidY(fits->drawn), 40, 0.5);
    EXPECT_LT(shrinks->font->pointSize(), 17);
    // 40 is the full height of the second view, so the shrunk text must not spill out of it.
    EXPECT_LE(shrinks->drawn.size.height, 40);
    EXPECT_EQ(composite->size().width, 40);
    EXPECT_EQ(composite->size().height, 40);
}

TEST_F(AppViews, ProgressIsClampedAndRedrawnOnlyWhenItChanges) {
    Ref<ProgressIndicatorView> bar = make<ProgressIndicatorView>(CGRectMake(0, 0, 100, 20));
    window->addSubview(bar.get());
    EXPECT_FALSE(bar->isOpaque());
    EXPECT_EQ(bar->progress(), 0);
    // The steps run in order on one bar, each starting from the value the one before left. 1.7 is
    // stored as 1 and redraws; setting 1 then changes nothing; -0.2 is stored as 0 and redraws;
    // the second 0.5 is again no change.
    const struct {
        CGFloat set, stored;
        bool redraws;
    } steps[] = {{1.7, 1, true}, {1, 1, false}, {-0.2, 0, true}, {0.5, 0.5, true}, {0.5, 0.5, false}};
    for (const auto& step : steps) {
        // Rendering clears the display flag left by the step before. The assertion makes sure of
        // that, so a flag found set afterwards can only come from this setProgress.
        render();
        ASSERT_FALSE(bar->layer()->needsDisplay());
        bar->setProgress(step.set);
        EXPECT_EQ(bar->progress(), step.stored) << step.set;
        EXPECT_EQ(bar->layer()->needsDisplay(), step.redraws) << step.set;
    }
}

TEST_F(AppViews, ViewHelpersFindTheirViews) {
    EXPECT_EQ(UIView_VornExtensions::findFirstResponderStartingAtView(nullptr), nullptr);
    Ref<UIView> outer = make<UIView>(CGRectMake(0, 0, 100, 100));
    window->addSubview(outer.get());
    Ref<UIView> plain = make<UIView>(CGRectMake(0, 0, 10, 10));
    // The responder sits two levels below the outer view, so finding it takes a recursion through
    // the plain view.
    Ref<TestResponderView> responder = make<TestResponderView>(CGRectMake(0, 0, 10, 10));
    outer->addSubview(plain.get());
    plain->addSubview(responder.get());
    // Being able to become first responder is not enough: until the view has taken the role, the
    // search finds nothing.
    EXPECT_EQ(UIView_VornExtensions::findFirstResponderStartingAtView(outer.get()), nullptr);
    // This needs the tree to be in a window, which is why the outer view was added to one first.
    ASSERT_TRUE(responder->becomeFirstResponder());
    EXPECT_EQ(UIView_VornExtensions::findFirstResponderStartingAtView(outer.get()), responder.get());
    responder->resignFirstResponder();

    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, NS("cell"));
    Ref<UIView> inside = make<UIView>(CGRectMake(0, 0, 5, 5));
    // The view goes into the content view, so the search has to climb past that view before it
    // meets the cell.
    cell->contentView()->addSubview(inside.get());
    EXPECT_EQ(enclosingTableViewCell(inside.get()), cell.get());
    // The search begins at the superview, so a cell does not count as its own enclosing cell.
    EXPECT_EQ(enclosingTableViewCell(cell.get()), nullptr);

    addGroupTableViewBackground(outer.get());
    // The outer view already had a subview at index 0, so finding the table there shows that it
    // went behind the existing content.
    auto* background = cast<UITableView>(outer->subviews()->objectAtIndex(0));
    ASSERT_TRUE(background);
    EXPECT_EQ(background->style(), UITableViewStyleGrouped);
    EXPECT_FALSE(background->isUserInteractionEnabled());
    // Only the outer frame is set. The table follows from 100 by 100 to 200 by 150 through its
    // flexible width and height.
    outer->setFrame(CGRectMake(0, 0, 200, 150));
    EXPECT_TRUE(CGRectEqualToRect(background->frame(), CGRectMake(0, 0, 200, 150)));

    Ref<UIButton> button = make<UIButton>();
    Ref<UIFont> font = UIFont::boldSystemFontOfSize(13);
    setTitleLabelFont(button.get(), font.get());
    setTitleLabelShadowOffset(button.get(), CGSizeMake(0, 2));
    EXPECT_EQ(titleLabelFont(button.get()), font.get());
    EXPECT_EQ(titleLabelShadowOffset(button.get()).height, 2);
    // A null button gives a null font instead of failing.
    EXPECT_EQ(titleLabelFont(nullptr), nullptr);
}

TEST_F(AppViews, SnapshotsAndCompositesTakeTheirScaleAndSize) {
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, 30, 20));
    view->setBackgroundColor(UIColor::redColor().get());
    // The view has no window yet, and its snapshot comes out at scale 1, so 30 points give 30
    // pixels. Once it is in the window, the snapshot takes the main screen's scale.
    Ref<UIImage> loose = ImageSnapshotOfView(view.get());
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->scale(), 1);
    EXPECT_EQ(CGImageGetWidth(loose->CGImage()), 30u);
    window->addSubview(view.get());
    EXPECT_EQ(ImageSnapshotOfView(view.get())->scale(), UIScreen::mainScreen()->scale());

    Ref<NSMutableArray> images = make<NSMutableArray>();
    images->addObject(loose.get());
    // The red picture is 30 by 20 in a frame of 50 by 40, so it covers columns 10 to 39 and rows
    // 10 to 29. The pixel read below is its corner, where an offset one too large would already
    // show.
    Ref<UIImage> framed = UIImage_VornExtensions::imageByCompositingImages_imageSize(images.get(), CGSizeMake(50, 40));
    EXPECT_EQ(framed->size().width, 50);
    // Centred at floor(25 - 15), floor(20 - 10): red there, clear outside.
    EXPECT_EQ(rgb(framed->CGImage(), 10, 10), 0xFF0000u);
    // With no images there is nothing to take a size from, and the answer is null.
    EXPECT_FALSE(UIImage_VornExtensions::imageByCompositingImages(make<NSArray>().get()));
}

}  // namespace
