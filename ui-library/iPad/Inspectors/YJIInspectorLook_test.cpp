/*
 * Checks the inspector's drawing helpers together with the background view, the table cell helpers
 * and the scroll notifier. Most tests build real views, call one function and compare properties,
 * often by running a table of cases through one loop with the case's key streamed into the failure
 * message. Colours are compared as rounded text, images and fonts by identity where the same
 * object is expected. The notifier test listens on the default notification centre and has to take
 * its observer away again.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorLook.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/QuartzCore/CAGradientLayer.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImageView.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/YJIInspectorBackgroundView.h"
#include "ui-library/iPad/Inspectors/YJIInspectorTableFunctions.h"
#include "ui-library/iPad/Inspectors/YJIInspectorWell.h"
#include "ui-library/iPad/Inspectors/YJIMinimalScrollNotifierImplementation.h"

using namespace inspector_test;

namespace {

// Out of 255, to one decimal.
std::string rgb255(const CGFloat* components) {
    // One decimal hides floating-point noise, so that colours can be compared as text; three
    // values up to 255 fit easily.
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", components[0] * 255, components[1] * 255, components[2] * 255);
    return text;
}

std::string gradientStop(YJIInspectorBackgroundView* view, NSUInteger index) {
    // Neither cast is checked: the view's layer must be a gradient layer and its colours must have
    // at least three components, as rgb255 reads three.
    NSArray* colors = static_cast<CAGradientLayer*>(view->layer())->colors();
    return rgb255(CGColorGetComponents(static_cast<CGColor*>(colors->objectAtIndex(index))));
}

// A view that paints with the background's colours and counts their changes.
class ColourFollowingView : public UIView, public YJIInspectorBackgroundColorsObserver {
public:
    using UIView::UIView;
    // Counts the calls, so a test can tell that the view was told at all.
    int changes = 0;
    void containingInspectorBackgroundViewColorsChanged() override { ++changes; }
};

}  // namespace

// The nested view covers the upper half of the outer one, so its gradient must start with the
// outer top colour and end halfway: red (228 + 197) / 2 = 212.5, green (231 + 200) / 2 = 215.5,
// blue (235 + 207) / 2 = 221.
TEST(YJIInspectorBackgroundView, ANestedViewContinuesTheOuterGradient) {
    Ref<YJIInspectorBackgroundView> outer = make<YJIInspectorBackgroundView>(CGRectMake(0, 0, 320, 400));
    Ref<YJIInspectorBackgroundView> topHalf = make<YJIInspectorBackgroundView>(CGRectMake(0, 0, 320, 200));
    Ref<ColourFollowingView> follower = make<ColourFollowingView>(CGRectMake(0, 0, 10, 10));
    outer->addSubview(topHalf);
    topHalf->addSubview(follower);
    // Both views are laid out before their gradient stops are read.
    outer->layoutIfNeeded();
    topHalf->layoutIfNeeded();

    EXPECT_EQ(gradientStop(outer, 0), "228.0 231.0 235.0");
    EXPECT_EQ(gradientStop(outer, 1), "197.0 200.0 207.0");
    EXPECT_EQ(gradientStop(topHalf, 0), "228.0 231.0 235.0");
    EXPECT_EQ(gradientStop(topHalf, 1), "212.5 215.5 221.0");
    // At least one notice is required; how many the two layouts cause is left open.
    EXPECT_GE(follower->changes, 1);

    const struct {
        CGFloat y;
        UIView* in;
        const char* colour;
    } samples[] = {
        {0, outer, "228.0 231.0 235.0"},
        {400, outer, "197.0 200.0 207.0"},
        {200, outer, "212.5 215.5 221.0"},
        // 100 points down the follower, which lies 100 points down the outer view.
        {100, nullptr, "212.5 215.5 221.0"},
    };
    // The follower sits at 100 in the nested view, whose origin is the outer view's. Its own y of
    // 100 is therefore 200 in the outer view, the middle of the gradient.
    follower->setFrame(CGRectMake(0, 100, 10, 10));
    for (const auto& s : samples) {
        // A null view in the table stands for the follower.
        const YJIInspectorGradientColor colour = outer->gradientColorForYPosition_inView(s.y, s.in ? s.in : follower.get());
        const CGFloat components[] = {colour.red, colour.green, colour.blue};
        EXPECT_EQ(rgb255(components), s.colour) << s.y;
    }
}

// The third case, style 2, is neither bold nor regular: colours, shadow and opacity must still be
// set while the font stays.
TEST(YJIInspectorLook, ApplyingAStyleSetsTheColoursAndTheFontOfKnownStylesOnly) {
    const struct {
        NSInteger style;
        const char* font;
        CGFloat size;
    } cases[] = {
        {YJILabelStyleBold, "HelveticaNeue-Bold", 17},
        {YJILabelStyleRegular, "HelveticaNeue", 16},
        {2, nullptr, 0},
    };
    for (const auto& c : cases) {
        Ref<UILabel> label = make<UILabel>(CGRectMake(0, 0, 100, 20));
        // A font that neither style sets, so a kept font cannot be mistaken for an applied one.
        Ref<UIFont> kept = UIFont::systemFontOfSize(11);
        label->setFont(kept);
        applyStyle(label, c.style);
        if (c.font) {
            EXPECT_EQ(std::string(label->font()->fontName()->UTF8String()), c.font) << c.style;
            EXPECT_EQ(label->font()->pointSize(), c.size) << c.style;
        } else {
            // Compares pointers: the label must still hold the very font it was given.
            EXPECT_EQ(label->font(), kept.get()) << c.style;
        }
        EXPECT_TRUE(label->textColor()->isEqual(YJIInspectorWell::classTextColor())) << c.style;
        EXPECT_TRUE(label->shadowColor()->isEqual(YJIEmbossShadowColor(true))) << c.style;
        EXPECT_TRUE(CGSizeEqualToSize(label->shadowOffset(), CGSizeMake(0, 1))) << c.style;
        EXPECT_FALSE(label->isOpaque()) << c.style;
    }
}

TEST(YJIInspectorLook, TheEmbossFallsBelowWhenLightAndAboveWhenDark) {
    vorn_test::YJIUseSourceTreeResources();
    EXPECT_TRUE(CGSizeEqualToSize(YJIEmbossShadowOffset(true), CGSizeMake(0, 1)));
    EXPECT_TRUE(CGSizeEqualToSize(YJIEmbossShadowOffset(false), CGSizeMake(0, -1)));
    EXPECT_TRUE(CGRectEqualToRect(YJIEmbossShadowRect(CGRectMake(0, 10, 5, 5), true), CGRectMake(0, 9, 5, 5)));
    EXPECT_TRUE(CGRectEqualToRect(YJIEmbossShadowRect(CGRectMake(0, 10, 5, 5), false), CGRectMake(0, 11, 5, 5)));
    // 0.5 has an exact binary form, so plain equality holds.
    EXPECT_EQ(CGColorGetAlpha(YJIEmbossShadowColor(false)->CGColor()), 0.5);

    EXPECT_FALSE(YJIMakeEmbossedImage(nullptr, true));
    Ref<UIImage> image = UIImage::imageNamed(NS("YJIToolbarInfo.png"));
    ASSERT_TRUE(image) << "the placeholder artwork";
    Ref<UIImage> embossed = YJIMakeEmbossedImage(image, false);
    ASSERT_TRUE(embossed);
    // The picture is 20 by 20, and embossing adds two points to the height alone.
    EXPECT_TRUE(CGSizeEqualToSize(embossed->size(), CGSizeMake(20, 22)));
}

TEST(YJIInspectorLook, GroupedTablesHaveBorderInsetsAndOtherViewsNone) {
    Ref<UITableView> grouped = make<UITableView>(CGRectMake(0, 0, 300, 200), UITableViewStyleGrouped);
    Ref<UITableView> plain = make<UITableView>(CGRectMake(0, 0, 300, 200), UITableViewStylePlain);
    Ref<YJIInspectorWell> well = make<YJIInspectorWell>(CGRectMake(0, 0, 100, 40));
    // Top and left run together before the slash, bottom and right after it, with fractions cut
    // off: "00/10" for the well is a bottom inset of 1 and zero for the others.
    auto text = [](UIEdgeInsets i) { return std::to_string(int(i.top)) + std::to_string(int(i.left)) + "/" +
                                            std::to_string(int(i.bottom)) + std::to_string(int(i.right)); };
    EXPECT_EQ(text(YJIViewBorderEdgeInsets(grouped)), "109/118");
    EXPECT_EQ(text(YJIViewBorderEdgeInsets(plain)), "00/00");
    EXPECT_EQ(text(YJIViewBorderEdgeInsets(well)), "00/10");
    EXPECT_EQ(text(YJIViewBorderEdgeInsets(nullptr)), "00/00");
}

// A checkmark cell shows its choice through the accessory, a dots cell through its image, and in
// both styles the selected accessibility trait must follow the choice. Only a chosen dots cell has
// a highlighted image.
TEST(YJIInspectorLook, CellsShowTheirSelectionInTheirStyle) {
    vorn_test::YJIUseSourceTreeResources();
    const struct {
        NSInteger style;
        bool chosen;
        UITableViewCellAccessoryType accessory;
        const char* image;
        bool highlightedImage;
        bool selectedTrait;
    } cases[] = {
        {YJITableViewCellSelectionStyleCheckmark, true, UITableViewCellAccessoryCheckmark, nullptr, false, true},
        {YJITableViewCellSelectionStyleCheckmark, false, UITableViewCellAccessoryNone, nullptr, false, false},
        {YJITableViewCellSelectionStyleDots, true, UITableViewCellAccessoryNone, "YJITableViewItemSelection-Selected.png",
         true, true},
        {YJITableViewCellSelectionStyleDots, false, UITableViewCellAccessoryNone, "YJITableViewItemSelection-Normal.png",
         false, false},
    };
    for (const auto& c : cases) {
        // A fresh cell for each case, so nothing carries over from the one before.
        Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, NS("cell"));
        YJITableViewCellShowSelection(cell, c.style, c.chosen);
        EXPECT_EQ(cell->accessoryType(), c.accessory);
        UIImage* image = cell->imageView()->image();
        // Compared by identity, which relies on imageNamed returning the same cached object for
        // the same name.
        EXPECT_EQ(image, c.image ? UIImage::imageNamed(NSString::stringWithUTF8String(c.image)).get() : nullptr);
        EXPECT_EQ(cell->imageView()->highlightedImage() != nullptr, c.highlightedImage);
        // Masks out the one trait, so other traits on the cell do not matter.
        EXPECT_EQ((cell->accessibilityTraits() & UIAccessibilityTraitSelected) != 0, c.selectedTrait);
    }
    // Another style changes nothing.
    Ref<UITableViewCell> cell = make<UITableViewCell>(UITableViewCellStyleDefault, NS("cell"));
    // Starts from a checkmark and then asks for "not chosen", so a style wrongly handled as
    // checkmark would clear it and be noticed.
    cell->setAccessoryType(UITableViewCellAccessoryCheckmark);
    YJITableViewCellShowSelection(cell, 7, false);
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryCheckmark);

    // The three hues differ, 0 for a plain cell, 0.5 for a selected and 0.25 for a highlighted
    // one, so the colour returned tells which state was picked.
    const YJITableViewCellBackgroundColors colours{{0, 0, 1, 1}, {0.5, 1, 1, 1}, {0.25, 1, 1, 1}};
    EXPECT_TRUE(YJITableViewCellBackgroundColorForState(colours, cell)
                    ->isEqual(UIColor::colorWithHue_saturation_brightness_alpha(0, 0, 1, 1)));
    cell->setSelected(true);
    EXPECT_TRUE(YJITableViewCellBackgroundColorForState(colours, cell)
                    ->isEqual(UIColor::colorWithHue_saturation_brightness_alpha(0.5, 1, 1, 1)));
    // The cell is still selected here: the highlighted colour must win over the selected one.
    cell->setHighlighted(true);
    EXPECT_TRUE(YJITableViewCellBackgroundColorForState(colours, cell)
                    ->isEqual(UIColor::colorWithHue_saturation_brightness_alpha(0.25, 1, 1, 1)));
}

// The cases run in order on one notifier. A drag that goes on to decelerate posts nothing until
// the deceleration ends, while a drag ending at rest posts the end at once.
TEST(YJIMinimalScrollNotifierImplementation, AnnouncesTheStartAndTheRestOfScrolling) {
    Ref<UIScrollView> scrollView = make<UIScrollView>(CGRectMake(0, 0, 100, 100));
    Ref<YJIMinimalScrollNotifierImplementation> notifier = make<YJIMinimalScrollNotifierImplementation>();
    std::vector<std::string> posted;
    Ref<NSObject> observer = make<NSObject>();
    for (NSString* name : {YJIScrollingWillBeginNotification, YJIScrollingDidEndNotification}) {
        // Registered for this scroll view as the sender, so notices posted for other objects are
        // not recorded.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer, [&](NSNotification* n) { posted.push_back(n->name()->UTF8String()); }, name, scrollView);
    }
    const struct {
        const char* what;
        std::function<void()> call;
        const char* notice;
    } cases[] = {
        {"drag begins", [&] { notifier->scrollViewWillBeginDragging(scrollView); }, "YJIScrollingWillBeginNotification"},
        {"drag ends to decelerate", [&] { notifier->scrollViewDidEndDragging_willDecelerate(scrollView, true); }, nullptr},
        {"deceleration ends", [&] { notifier->scrollViewDidEndDecelerating(scrollView); }, "YJIScrollingDidEndNotification"},
        {"drag ends at rest", [&] { notifier->scrollViewDidEndDragging_willDecelerate(scrollView, false); },
         "YJIScrollingDidEndNotification"},
        {"scroll to top asked", [&] { EXPECT_TRUE(notifier->scrollViewShouldScrollToTop(scrollView)); },
         "YJIScrollingWillBeginNotification"},
        {"scroll to top done", [&] { notifier->scrollViewDidScrollToTop(scrollView); }, "YJIScrollingDidEndNotification"},
    };
    for (const auto& c : cases) {
        // Each case must see only its own notices.
        posted.clear();
        c.call();
        // Comparing whole lists also catches a notice posted twice or an extra one beside the
        // expected.
        EXPECT_EQ(posted, c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{}) << c.what;
    }
    // The default centre outlives the test and the callback writes to a local vector, so the
    // observer must go before that vector does.
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}
