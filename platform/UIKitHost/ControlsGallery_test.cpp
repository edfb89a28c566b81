/*
 * Draws the controls in many states into one window and compares the picture with a stored golden,
 * once at scale 1 and once at scale 2. buildGallery lays everything out in fixed rows from top to
 * bottom: labels, images, buttons, switches, sliders and progress bars, segments, spinners and
 * finally bars. One small picture, drawn by framedImage at the window's scale, is reused wherever
 * a control takes an image. Nothing is tapped, so states are set directly and bar items have no
 * target. Moving or restyling anything changes both goldens.
 */
#include <gtest/gtest.h>

#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

// A small framed picture to stretch: a dark frame, a light inside and a dot in the middle.
Ref<UIImage> framedImage(CGFloat scale) {
    // The size is in points, so scale 2 gives 40 by 40 pixels. The drawing calls go to this
    // current context until it is ended.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(20, 20), false, scale);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 0.2, 0.3, 0.5, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 20, 20));
    CGContextSetRGBFillColor(c, 0.85, 0.9, 1, 1);
    // Leaves a frame 3 points wide on each side; the dot below covers 9 to 11, the exact middle of
    // 20.
    CGContextFillRect(c, CGRectMake(3, 3, 14, 14));
    CGContextSetRGBFillColor(c, 0.9, 0.3, 0.2, 1);
    CGContextFillRect(c, CGRectMake(9, 9, 2, 2));
    // Must be taken before the context ends, as it reads the current one.
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

Ref<UILabel> addLabel(UIView* parent, CGRect frame, const char* text) {
    auto label = make<UILabel>(frame);
    label->setText(NSString::stringWithUTF8String(text).get());
    // The grey ground shows the label's bounds, so alignment and truncation can be judged against
    // its edges.
    label->setBackgroundColor(UIColor::colorWithWhite_alpha(0.93, 1).get());
    parent->addSubview(label.get());
    return label;
}

// Every neutral control in its states on one window.
void buildGallery(UIWindow* window, CGFloat scale) {
    // The same text goes into five labels of equal size, so they differ only in how they deal with
    // the lack of room.
    const char* sentence = "Call the plumber about the kitchen tap";
    addLabel(window, CGRectMake(20, 20, 220, 24), sentence);
    addLabel(window, CGRectMake(20, 50, 220, 24), sentence)->setLineBreakMode(NSLineBreakByTruncatingMiddle);
    addLabel(window, CGRectMake(20, 80, 220, 24), sentence)->setLineBreakMode(NSLineBreakByTruncatingHead);
    addLabel(window, CGRectMake(20, 110, 220, 24), sentence)->setLineBreakMode(NSLineBreakByClipping);
    auto shrunk = addLabel(window, CGRectMake(20, 140, 220, 24), sentence);
    // Shrinks the font to make the sentence fit, but not below the 9 points set next.
    shrunk->setAdjustsFontSizeToFitWidth(true);
    shrunk->setMinimumFontSize(9);
    auto centred = addLabel(window, CGRectMake(260, 20, 220, 24), "Centred");
    centred->setTextAlignment(NSTextAlignmentCenter);
    auto right = addLabel(window, CGRectMake(260, 50, 220, 24), "Right, shadowed");
    right->setTextAlignment(NSTextAlignmentRight);
    right->setShadowColor(UIColor::colorWithWhite_alpha(1, 1).get());
    right->setShadowOffset(CGSizeMake(0, 1));
    right->setTextColor(UIColor::colorWithRed_green_blue_alpha(0.2, 0.3, 0.5, 1).get());
    auto highlighted = addLabel(window, CGRectMake(260, 80, 220, 24), "Highlighted");
    highlighted->setHighlightedTextColor(UIColor::redColor().get());
    highlighted->setHighlighted(true);
    addLabel(window, CGRectMake(260, 110, 220, 24), "Disabled")->setEnabled(false);
    auto lines = addLabel(window, CGRectMake(500, 20, 240, 70),
                          "Two lines at most: pick up the dry cleaning, buy stamps and post the parcel");
    lines->setNumberOfLines(2);
    lines->setFont(UIFont::systemFontOfSize(14).get());
    auto all = addLabel(window, CGRectMake(500, 100, 240, 70), "As many lines as fit: pick up the dry cleaning");
    all->setNumberOfLines(0);
    all->setTextAlignment(NSTextAlignmentCenter);

    // Made at the scale of the window, so that one image pixel meets one screen pixel where it is
    // not stretched.
    Ref<UIImage> framed = framedImage(scale);
    auto plainImage = make<UIImageView>(framed.get());
    plainImage->setFrame(CGRectMake(20, 190, 20, 20));
    window->addSubview(plainImage.get());
    // Caps of 4 hold the 3 point frame and one point of the inside, so the frame keeps its width.
    // The middle 12 by 12 points fill the remaining 112 by 32.
    auto stretched = make<UIImageView>(framed->resizableImageWithCapInsets(UIEdgeInsetsMake(4, 4, 4, 4)).get());
    stretched->setFrame(CGRectMake(60, 190, 120, 40));
    window->addSubview(stretched.get());
    // Caps larger than the image are cut to it.
    auto overCapped = make<UIImageView>(framed->resizableImageWithCapInsets(UIEdgeInsetsMake(30, 30, 30, 30)).get());
    overCapped->setFrame(CGRectMake(200, 190, 120, 40));
    window->addSubview(overCapped.get());
    auto aspect = make<UIImageView>(framed.get());
    // Draws the picture at its own size, which leaves 20 points of grey at the left and right and
    // 10 above and below.
    aspect->setContentMode(UIViewContentModeCenter);
    aspect->setBackgroundColor(UIColor::lightGrayColor().get());
    aspect->setFrame(CGRectMake(340, 190, 60, 40));
    window->addSubview(aspect.get());

    // One column for each entry: normal, highlighted, disabled and selected. The columns start at
    // x 20, 200, 380 and 560.
    const struct {
        bool highlighted, enabled, selected;
    } states[] = {{false, true, false}, {true, true, false}, {false, false, false}, {false, true, true}};
    CGFloat x = 20;
    for (const auto& s : states) {
        auto rounded = UIButton::buttonWithType(UIButtonTypeRoundedRect);
        rounded->setTitle_forState(NS("Rounded"), UIControlStateNormal);
        rounded->setFrame(CGRectMake(x, 250, 100, 37));
        rounded->setHighlighted(s.highlighted);
        rounded->setEnabled(s.enabled);
        rounded->setSelected(s.selected);
        window->addSubview(rounded.get());

        // Combines a title, an image and a stretched background. It does not take the selected
        // flag, so its fourth column repeats the first.
        auto custom = UIButton::buttonWithType(UIButtonTypeCustom);
        custom->setTitle_forState(NS("Custom"), UIControlStateNormal);
        custom->setTitleColor_forState(UIColor::colorWithWhite_alpha(0.1, 1).get(), UIControlStateNormal);
        custom->setBackgroundImage_forState(framed->resizableImageWithCapInsets(UIEdgeInsetsMake(4, 4, 4, 4)).get(),
                                            UIControlStateNormal);
        custom->setImage_forState(framed.get(), UIControlStateNormal);
        custom->setShowsTouchWhenHighlighted(true);
        custom->setFrame(CGRectMake(x, 300, 110, 40));
        custom->setHighlighted(s.highlighted);
        custom->setEnabled(s.enabled);
        window->addSubview(custom.get());

        auto disclosure = UIButton::buttonWithType(UIButtonTypeDetailDisclosure);
        // Only the centre is set, as the button brings its own size. It falls between the end of
        // the custom button at x + 110 and the next column at x + 180.
        disclosure->setCenter(CGPointMake(x + 140, 320));
        disclosure->setHighlighted(s.highlighted);
        window->addSubview(disclosure.get());
        x += 180;
    }

    // Back to the left edge, since the loop above has moved x past the last column.
    x = 20;
    for (const auto& s : states) {
        // The zero size leaves the switch to its own dimensions, so only the origin counts.
        auto off = make<UISwitch>(CGRectMake(x, 370, 0, 0));
        off->setHighlighted(s.highlighted);
        off->setEnabled(s.enabled);
        window->addSubview(off.get());
        // Follows the enabled flag but not the highlighted one, so its second column looks like
        // the first.
        auto on = make<UISwitch>(CGRectMake(x + 90, 370, 0, 0));
        on->setOn(true);
        on->setEnabled(s.enabled);
        window->addSubview(on.get());

        auto slider = make<UISlider>(CGRectMake(x, 420, 160, 23));
        // The selected flag has no meaning of its own for a slider here; it picks a variant at
        // full value with an image at each end.
        slider->setValue(s.selected ? 1 : 0.3f);
        slider->setHighlighted(s.highlighted);
        slider->setEnabled(s.enabled);
        if (s.selected) {
            slider->setMinimumValueImage(framed.get());
            slider->setMaximumValueImage(framed.get());
        }
        window->addSubview(slider.get());

        auto progress = make<UIProgressView>(s.selected ? UIProgressViewStyleBar : UIProgressViewStyleDefault);
        // The height is read back from the view, because it depends on the style given when it was
        // made.
        progress->setFrame(CGRectMake(x, 460, 160, progress->bounds().size.height));
        // Gives 0.4 in the normal column, 1 in the highlighted, 0 in the disabled and 0.4 again in
        // the last, which has the bar style.
        progress->setProgress(s.highlighted ? 1 : s.enabled ? 0.4f : 0);
        window->addSubview(progress.get());
        x += 180;
    }

    // Mixes titles with an image, and the last title is long for a share of 400 points. That one,
    // index 3, is also disabled.
    auto segments = UISegmentedControl::segmentedControlWithItems(
        NSArray::arrayWithObjects({NS("Inbox"), NS("Projects"), framed, NS("A rather long title")}).get());
    segments->setFrame(CGRectMake(20, 490, 400, 44));
    segments->setSelectedSegmentIndex(1);
    segments->setEnabled_forSegmentAtIndex(false, 3);
    window->addSubview(segments.get());
    auto bar = UISegmentedControl::segmentedControlWithItems(NSArray::arrayWithObjects({NS("Day"), NS("Week")}).get());
    bar->setSegmentedControlStyle(UISegmentedControlStyleBar);
    bar->setFrame(CGRectMake(440, 497, 140, 30));
    // Fixes the first segment at 50 of the 140 points, so the two come out unequal.
    bar->setWidth_forSegmentAtIndex(50, 0);
    window->addSubview(bar.get());
    // No segment is selected, which shows how the control looks before a first choice.
    auto none = UISegmentedControl::segmentedControlWithItems(NSArray::arrayWithObjects({NS("One"), NS("Two")}).get());
    none->setFrame(CGRectMake(600, 490, 150, 44));
    window->addSubview(none.get());

    // A dark panel from y 550 to 610, without which the white indicators would be hard to see.
    auto dark = make<UIView>(CGRectMake(20, 550, 200, 60));
    dark->setBackgroundColor(UIColor::darkGrayColor().get());
    window->addSubview(dark.get());
    const UIActivityIndicatorViewStyle styles[] = {UIActivityIndicatorViewStyleWhiteLarge,
                                                   UIActivityIndicatorViewStyleWhite, UIActivityIndicatorViewStyleGray};
    x = 50;
    for (UIActivityIndicatorViewStyle style : styles) {
        auto spinner = make<UIActivityIndicatorView>(style);
        // The two white styles sit in the panel's middle line, at x 50 and 110; the grey one goes
        // below it, at x 170 and y 650.
        spinner->setCenter(CGPointMake(x, style == UIActivityIndicatorViewStyleGray ? 650 : 580));
        spinner->startAnimating();
        window->addSubview(spinner.get());
        x += 60;
    }

    auto item = [](UIBarButtonSystemItem system) {
        return UIBarButtonItem::itemWithBarButtonSystemItem_target_action(system, nullptr, "");
    };
    const UIBarStyle barStyles[] = {UIBarStyleDefault, UIBarStyleBlack};
    CGFloat y = 680;
    // The items are built anew for each toolbar, so no item or custom view is shared between the
    // two.
    for (UIBarStyle style : barStyles) {
        auto toolbar = make<UIToolbar>(CGRectMake(0, y, 768, 44));
        toolbar->setBarStyle(style);
        auto disabled = item(UIBarButtonSystemItemCancel);
        disabled->setEnabled(false);
        auto plain = UIBarButtonItem::itemWithTitle_style_target_action(NS("Plain"), UIBarButtonItemStylePlain, nullptr, "");
        auto pictured = UIBarButtonItem::itemWithImage_style_target_action(framed.get(), UIBarButtonItemStyleBordered,
                                                                           nullptr, "");
        auto custom = UIBarButtonItem::itemWithCustomView(make<UISwitch>().get());
        // The flexible space takes up the spare width, pushing the four items before it to the
        // left and the six after it to the right.
        toolbar->setItems(NSArray::arrayWithObjects({item(UIBarButtonSystemItemEdit), disabled, plain, pictured,
                                                     item(UIBarButtonSystemItemFlexibleSpace), custom,
                                                     item(UIBarButtonSystemItemAction), item(UIBarButtonSystemItemRefresh),
                                                     item(UIBarButtonSystemItemStop), item(UIBarButtonSystemItemAdd),
                                                     item(UIBarButtonSystemItemDone)})
                              .get());
        window->addSubview(toolbar.get());
        y += 54;
    }
    // After two toolbars y is 788, so this bar ends at 832 and the prompted one runs from 842 to
    // 916.
    auto navigation = make<UINavigationBar>(CGRectMake(0, y, 768, 44));
    auto root = make<UINavigationItem>(NS("Projects"));
    auto top = make<UINavigationItem>(NS("Errands for the weekend"));
    top->setRightBarButtonItem(item(UIBarButtonSystemItemAdd).get());
    // The last item is the one on show; the one under it gives the back button its title,
    // "Projects".
    navigation->setItems(NSArray::arrayWithObjects({root, top}).get());
    window->addSubview(navigation.get());
    // The extra 30 points over the plain bar's 44 make room for the prompt above the title.
    auto prompted = make<UINavigationBar>(CGRectMake(0, y + 54, 768, 74));
    prompted->setBarStyle(UIBarStyleBlack);
    auto asking = make<UINavigationItem>(NS("Move"));
    asking->setPrompt(NS("Choose the folder to move the project to"));
    asking->setLeftBarButtonItem(item(UIBarButtonSystemItemCancel).get());
    asking->setRightBarButtonItem(item(UIBarButtonSystemItemSave).get());
    prompted->setItems(NSArray::arrayWithObjects({asking}).get());
    window->addSubview(prompted.get());
}

struct ControlsGallery : vorn_test::ApplicationFixture {};
struct ControlsGalleryAtScaleTwo : vorn_test::ApplicationFixture {
    // Passes the scale to the fixture; the test must give buildGallery the same number, or the
    // framed picture would be resampled.
    ControlsGalleryAtScaleTwo() : ApplicationFixture(2) {}
};

TEST_F(ControlsGallery, EveryControlInEveryStateDrawsAsTheGolden) {
    buildGallery(window.get(), 1);
    expectGolden("controls-gallery");
}

// Hairlines, thumbs and stretched caps fall on other pixels at scale 2.
TEST_F(ControlsGalleryAtScaleTwo, EveryControlInEveryStateDrawsAsTheGolden) {
    buildGallery(window.get(), 2);
    // Has a golden of its own, as the picture has twice as many pixels each way.
    expectGolden("controls-gallery@2x");
}

}  // namespace
