/*
 * Checks the button through its subviews: which title, colour and image they show in each state,
 * where layout puts them, and how large the button makes itself. State changes reach the subviews
 * at once, while frames are read only after layoutIfNeeded has run.
 */
#include <gtest/gtest.h>

#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIGraphics.h"

// Puts the image to the right of the title, as some screens' buttons do.
class TestImageRightButton : public UIButton {
    VORN_DECLARE_CLASS(TestImageRightButton)
public:
    using UIButton::UIButton;
    // Only x changes; the size and the vertical place still come from the base method. The title's
    // rectangle is not overridden, so it stays where the base puts it.
    CGRect imageRectForContentRect(CGRect content) override {
        CGRect rect = UIButton::imageRectForContentRect(content);
        rect.origin.x = CGRectGetMaxX(content) - rect.size.width;
        return rect;
    }
};
VORN_DEFINE_CLASS(TestImageRightButton, UIButton)

namespace {

// A blank image at scale 1, so its points equal its pixels. Each call makes a new object, which
// lets the tests tell images apart by pointer.
Ref<UIImage> square(CGFloat side) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(side, side), false, 1);
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

TEST(UIButton, ShowsEachStatesValuesFallingBackToTheNormalStates) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTitle_forState(NS("Save"), UIControlStateNormal);
    button->setTitle_forState(NS("Saving"), UIControlStateHighlighted);
    button->setTitleColor_forState(UIColor::redColor().get(), UIControlStateNormal);
    Ref<UIImage> normal = square(10), selected = square(12);
    button->setImage_forState(normal.get(), UIControlStateNormal);
    button->setImage_forState(selected.get(), UIControlStateSelected);
    // The highlighted row has its own title but the normal image, and the selected row the
    // reverse, so each table has to fall back by itself.
    const struct {
        bool highlighted, selected, enabled;
        const char* title;
        UIImage* image;
    } cases[] = {
        {false, false, true, "Save", normal.get()},
        {true, false, true, "Saving", normal.get()},
        {false, true, true, "Save", selected.get()},
        {false, false, false, "Save", normal.get()},
    };
    for (const auto& c : cases) {
        button->setHighlighted(c.highlighted);
        button->setSelected(c.selected);
        button->setEnabled(c.enabled);
        // The first check reads the stored values, the second what the label was given.
        EXPECT_TRUE(button->currentTitle()->isEqualToString(NSString::stringWithUTF8String(c.title).get())) << c.title;
        EXPECT_TRUE(button->titleLabel()->text()->isEqualToString(NSString::stringWithUTF8String(c.title).get()));
        EXPECT_EQ(button->imageView()->image(), c.image) << c.title;
        EXPECT_TRUE(button->titleLabel()->textColor()->isEqual(UIColor::redColor().get()));
    }
    // Removing a state's own value shows the normal one again.
    button->setSelected(true);
    // The setter refreshes the image view itself, so no change of state is needed before the
    // check.
    button->setImage_forState(nullptr, UIControlStateSelected);
    EXPECT_EQ(button->imageView()->image(), normal.get());
}

TEST(UIButton, PlacesImageAndTitleTogetherInTheContentAndLetsSubclassesMoveThem) {
    auto button = make<UIButton>(CGRectMake(0, 0, 200, 40));
    button->setTitle_forState(NS("Go"), UIControlStateNormal);
    Ref<UIImage> image = square(20);
    button->setImage_forState(image.get(), UIControlStateNormal);
    // The insets run top, left, bottom, right, so the content starts at x 10 and is 190 wide. A
    // title 30 wide would put the pair at 10 + (190 - 50) / 2 = 80, with the image ending and the
    // title starting at 100.
    button->setContentEdgeInsets(UIEdgeInsetsMake(0, 10, 0, 0));
    button->layoutIfNeeded();
    const CGRect imageFrame = button->imageView()->frame(), titleFrame = button->titleLabel()->frame();
    EXPECT_EQ(imageFrame.size.width, 20);
    EXPECT_EQ(CGRectGetMaxX(imageFrame), titleFrame.origin.x);
    // Centred together in the 190 points right of the inset.
    EXPECT_NEAR(imageFrame.origin.x - 10, 200 - CGRectGetMaxX(titleFrame), 1);
    // A 20 point image in a height of 40 starts at y 10, so its middle is at 20.
    EXPECT_NEAR(CGRectGetMidY(imageFrame), 20, 0.5);

    // Without a title the base method would centre the image at x 90; the override moves it to
    // 180, so that it ends at the right edge.
    auto right = make<TestImageRightButton>(CGRectMake(0, 0, 200, 40));
    right->setImage_forState(image.get(), UIControlStateNormal);
    right->layoutIfNeeded();
    EXPECT_EQ(CGRectGetMaxX(right->imageView()->frame()), 200);
}

TEST(UIButton, RoundedRectAndDisclosureButtonsDrawAndSizeThemselves) {
    auto rounded = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    rounded->setTitle_forState(NS("Done"), UIControlStateNormal);
    rounded->sizeToFit();
    const CGSize title = rounded->titleLabel()->sizeThatFits(CGSizeZero);
    // The 12 repeats the button's horizontal bezel padding, which is private to its source file,
    // so the two have to change together.
    EXPECT_EQ(rounded->bounds().size.width, title.width + 2 * 12);
    EXPECT_TRUE(rounded->drawsContent());
    auto disclosure = UIButton::buttonWithType(UIButtonTypeDetailDisclosure);
    EXPECT_TRUE(CGSizeEqualToSize(disclosure->bounds().size, CGSizeMake(22, 22)));
    EXPECT_TRUE(disclosure->showsTouchWhenHighlighted());
}

}  // namespace
