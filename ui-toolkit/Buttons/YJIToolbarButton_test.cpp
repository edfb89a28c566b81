/*
 * Checks the toolbar button, the bar button item built on it and the theming of plain items. Looks
 * are compared through insets, caps and the underlying CGImage, and sizes through frames after
 * fitting. One test plays a tap through the window to follow an action to its target, and the last
 * one lays out a gallery of types and states for a picture check.
 */
#include "ui-toolkit/Buttons/YJIToolbarButton.h"

#include <gtest/gtest.h>

#include "platform/UIKit/UIToolbar.h"
#include "ui-toolkit/Buttons/UIBarButtonItem+YJITheming.h"
#include "ui-toolkit/Buttons/UIColor+YJIExtensions.h"
#include "ui-toolkit/Buttons/YJIBarButtonItem.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

// Counts its measurements, to see when the possible titles are measured.
class TestCountingToolbarButton : public YJIToolbarButton {
    VORN_DECLARE_CLASS(TestCountingToolbarButton)
public:
    // Set back to zero by the test once the first set has been measured.
    int measurements = 0;
    // Counts and then defers to the real method, so the widths are those of an ordinary button.
    CGSize sizeThatFits(CGSize size) override {
        ++measurements;
        return YJIToolbarButton::sizeThatFits(size);
    }
};
VORN_DEFINE_CLASS(TestCountingToolbarButton, YJIToolbarButton)

namespace {

using vorn_test::ToolkitFixture;

// Spells insets in the order top, left, bottom, right. %g drops trailing zeros, so 9.0 reads as 9
// and the tables below can hold plain text.
std::string spell(UIEdgeInsets i) {
    char text[64];
    std::snprintf(text, sizeof text, "%g %g %g %g", i.top, i.left, i.bottom, i.right);
    return text;
}

Ref<NSSet> titles(std::initializer_list<NSString*> strings) {
    // A mutable set, so the button is given something it has to copy. Repeated strings collapse
    // into one.
    Ref<NSMutableSet> set = make<NSMutableSet>();
    for (NSString* s : strings)
        set->addObject(s);
    return set;
}

using YJIToolbarButtonTest = ToolkitFixture;

TEST_F(YJIToolbarButtonTest, BackgroundTypesChooseImagesCapsAndInsets) {
    // One row for each type, with the expected left cap and insets. Types 6 and -1 lie just beyond
    // either end of the range.
    const struct {
        NSInteger type;
        bool images;
        NSInteger cap;
        const char* insets;
    } cases[] = {
        {0, false, 0, "1 0 0 0"}, {1, true, 9, "1 9 0 9"}, {2, true, 9, "1 9 0 9"}, {3, true, 9, "1 9 0 9"},
        {4, true, 9, "1 9 0 9"},  {5, true, 20, "1 20 0 20"},
        // Out of range: the black images, unstretched.
        {6, true, 0, "1 0 0 0"},  {-1, true, 0, "1 0 0 0"},
    };
    for (const auto& c : cases) {
        // Every button starts with the black images and 9 point insets, so the row for type 0 also
        // proves that configuring clears them.
        Ref<YJIToolbarButton> button = make<YJIToolbarButton>();
        button->configureForBackgroundType(c.type);
        EXPECT_EQ(spell(button->contentEdgeInsets()), c.insets) << c.type;
        Ref<UIImage> normal = button->backgroundImageForState(UIControlStateNormal);
        Ref<UIImage> highlighted = button->backgroundImageForState(UIControlStateHighlighted);
        // An assertion that stops the test, because the checks below dereference both images.
        ASSERT_EQ(bool(normal), c.images) << c.type;
        ASSERT_EQ(bool(highlighted), c.images) << c.type;
        if (c.images) {
            EXPECT_EQ(normal->leftCapWidth(), c.cap) << c.type;
            EXPECT_EQ(highlighted->leftCapWidth(), c.cap) << c.type;
            // A pressed button must look different, so the two states may not share one picture.
            EXPECT_NE(normal->CGImage(), highlighted->CGImage()) << c.type;
        }
    }
    // Out of range gives the very images of type 1.
    Ref<YJIToolbarButton> black = make<YJIToolbarButton>(), outside = make<YJIToolbarButton>();
    black->configureForBackgroundType(1);
    outside->configureForBackgroundType(9);
    // The two UIImages differ, one stretchable and one not, so the pictures beneath them are
    // compared.
    EXPECT_EQ(black->backgroundImageForState(UIControlStateNormal)->CGImage(),
              outside->backgroundImageForState(UIControlStateNormal)->CGImage());

    // Blue alone lightens the disabled title, to white 0.9.
    auto disabledTitle = [](NSInteger type) {
        // A fresh button for each call, so the colour of one type cannot carry over to the next.
        Ref<YJIToolbarButton> button = make<YJIToolbarButton>();
        button->configureForBackgroundType(type);
        return button->titleColorForState(UIControlStateDisabled);
    };
    // Red stands for the types that keep the light gray given at construction.
    EXPECT_TRUE(CGColorEqualToColor(disabledTitle(2)->CGColor(), UIColor::lightGrayColor()->CGColor()));
    EXPECT_TRUE(CGColorEqualToColor(disabledTitle(3)->CGColor(), UIColor::colorWithWhite_alpha(0.9, 1)->CGColor()));
}

TEST_F(YJIToolbarButtonTest, PossibleTitlesKeepOneWidthAndANewSetIsMeasuredAfresh) {
    // An origin away from zero shows that measuring does not move the button, and the size of 10
    // by 10 that it has to change it.
    Ref<YJIToolbarButton> button = make<YJIToolbarButton>(CGRectMake(40, 50, 10, 10));
    button->setTitle_forState(NS("Done"), UIControlStateNormal);
    button->setPossibleTitles(titles({NS("Edit"), NS("Cancel"), NS("Done")}).get());
    const CGRect wide = button->frame();
    EXPECT_EQ(wide.origin.x, 40);
    EXPECT_EQ(wide.origin.y, 50);
    EXPECT_EQ(wide.size.height, 30);
    // Measuring put each possible title on the button in turn; the original must be back
    // afterwards.
    EXPECT_EQ(button->titleForState(UIControlStateNormal)->UTF8String(), "Done");
    // Whichever title is showing, fitting must give the width measured for the widest of the
    // three.
    for (NSString* title : {NS("Edit"), NS("Cancel"), NS("Done")}) {
        button->setTitle_forState(title, UIControlStateNormal);
        button->sizeToFit();
        EXPECT_EQ(button->frame().size.width, wide.size.width) << title->UTF8String();
        EXPECT_EQ(button->frame().size.height, 30);
    }

    // A narrower set makes the button narrower.
    button->setPossibleTitles(titles({NS("Edit"), NS("Done")}).get());
    // Without Cancel the widest title is shorter. A stored width carried over from the first set
    // would keep the button as wide as before.
    EXPECT_LT(button->frame().size.width, wide.size.width);
    // A button without possible titles gives the natural width of each title. Both buttons are
    // black, so their insets are equal and the widths can be compared.
    Ref<YJIToolbarButton> plain = make<YJIToolbarButton>();
    plain->setTitle_forState(NS("Edit"), UIControlStateNormal);
    plain->sizeToFit();
    const CGFloat edit = plain->frame().size.width;
    plain->setTitle_forState(NS("Done"), UIControlStateNormal);
    plain->sizeToFit();
    // The stored width is exactly the wider of the two, with nothing added.
    EXPECT_EQ(button->frame().size.width, std::max(edit, plain->frame().size.width));
}

TEST_F(YJIToolbarButtonTest, AnEqualSetOfPossibleTitlesMeasuresNothing) {
    Ref<TestCountingToolbarButton> button = make<TestCountingToolbarButton>();
    button->setPossibleTitles(titles({NS("Edit"), NS("Cancel")}).get());
    // Proves that the first set was measured and counted; otherwise the zero expected below would
    // mean nothing.
    ASSERT_GT(button->measurements, 0);
    button->measurements = 0;
    // A different set object with the same titles in another order is caught by isEqual; the next
    // call passes the button's own set and is caught by identity.
    button->setPossibleTitles(titles({NS("Cancel"), NS("Edit")}).get());
    button->setPossibleTitles(button->possibleTitles());
    EXPECT_EQ(button->measurements, 0);
}

using YJIBarButtonItemTest = ToolkitFixture;

TEST_F(YJIBarButtonItemTest, InitializersChooseTypesAndRefuseWhatTheyCannotShow) {
    const struct {
        UIBarButtonSystemItem item;
        const char* title;
        const char* insets;
        bool blue;
    } systemItems[] = {
        {UIBarButtonSystemItemEdit, "Edit", "1 9 0 9", false},
        {UIBarButtonSystemItemCancel, "Cancel", "1 9 0 9", false},
        {UIBarButtonSystemItemDone, "Done", "1 9 0 9", true},
    };
    // Tells Done from the others: its button must share this picture, and those of Edit and Cancel
    // must not.
    Ref<UIImage> blueNormal = UIImage::imageNamed(NS("YJIToolbarButton-Blue-Normal.png"));
    for (const auto& c : systemItems) {
        Ref<YJIBarButtonItem> item = YJIBarButtonItem::itemWithBarButtonSystemItem_target_action(c.item, nullptr, "");
        // Everything below reaches through the button, so the test stops here if there is none.
        ASSERT_TRUE(item->button());
        EXPECT_EQ(item->customView(), item->button());
        EXPECT_EQ(item->button()->titleForState(UIControlStateNormal)->UTF8String(), c.title);
        // Shows that the item passed its titles on to the button and did not only keep them
        // itself.
        EXPECT_TRUE(item->button()->possibleTitles()->isEqual(YJIBarButtonItem::possibleTitlesForEditBarButtonItems()));
        EXPECT_EQ(item->button()->frame().size.height, 30);
        EXPECT_EQ(item->button()->backgroundImageForState(UIControlStateNormal)->CGImage() == blueNormal->CGImage(),
                  c.blue)
            << c.title;
    }
    // Edit, Cancel and Done keep one width.
    EXPECT_EQ(YJIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemEdit, nullptr, "")
                  ->button()->frame().size.width,
              YJIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemCancel, nullptr, "")
                  ->button()->frame().size.width);

    // The blue picture serves as an ordinary icon here. The plain style must still leave the
    // background empty and rely on the glow.
    Ref<YJIBarButtonItem> plainImage =
        YJIBarButtonItem::itemWithImage_style_target_action(blueNormal.get(), UIBarButtonItemStylePlain, nullptr, "");
    EXPECT_FALSE(plainImage->button()->backgroundImageForState(UIControlStateNormal));
    EXPECT_TRUE(plainImage->button()->showsTouchWhenHighlighted());

    // Trash has no title of its own in the set-up, so it takes the raising branch of the switch.
    EXPECT_EQ(vorn_test::raisedExceptionName([] {
                  YJIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemTrash, nullptr, "");
              }),
              "KZUnusedImplementation");
    // An image may be plain, as above, but a title may not.
    EXPECT_EQ(vorn_test::raisedExceptionName([] {
                  YJIBarButtonItem::itemWithTitle_style_target_action(NS("Go"), UIBarButtonItemStylePlain, nullptr, "");
              }),
              "KZUnusedImplementation");
    // Null will do, since the refusal comes before the view is looked at.
    EXPECT_EQ(vorn_test::raisedExceptionName([] { YJIBarButtonItem::itemWithCustomView(nullptr); }),
              "KZUnusedImplementation");
}

// Receives the item's action.
class TestActionTarget : public NSObject {
    VORN_DECLARE_CLASS(TestActionTarget)
public:
    // Bare pointers, compared while the test still holds the item. The count shows how often the
    // action arrived.
    std::vector<NSObject*> senders;
    void act(NSObject* sender) { senders.push_back(sender); }
};

}  // namespace

// Registering the method under "act:" is what lets an action sent by that name reach act(); the
// test passes the same name.
VORN_DEFINE_CLASS(TestActionTarget, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool actRegistered =
    registerMethod<&TestActionTarget::act>(TestActionTarget::classObject(), "act:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

TEST_F(YJIBarButtonItemTest, ATapSendsTheItemsActionWithTheItemAsSender) {
    Ref<TestActionTarget> target = make<TestActionTarget>();
    Ref<YJIBarButtonItem> item = make<YJIBarButtonItem>();
    item->initWithTitle_style_target_action(NS("Go"), UIBarButtonItemStyleBordered, target.get(), "act:");
    // The item is on no toolbar here, so its button is given a frame and put straight into the
    // window.
    item->button()->setFrame(CGRectMake(100, 100, 60, 30));
    window->addSubview(item->button());
    // The button covers x from 100 to 160 and y from 100 to 130, so the finger goes down and comes
    // up inside it, which counts as one tap.
    run("touch 1 began 120 110\ntouch 1 ended 120 110");
    // Exactly one call: the action must not arrive twice, once from the button and once from the
    // item.
    ASSERT_EQ(target->senders.size(), 1u);
    // The sender is the item, not the button that was touched.
    EXPECT_EQ(target->senders[0], item.get());
}

TEST_F(YJIBarButtonItemTest, ThemingSetsTheItemsOwnBackgrounds) {
    // Types 1 and 3 fill the ordinary background with a left cap of 7, type 5 the back button's
    // with 14, and type 6 neither.
    const struct {
        NSInteger type;
        bool backgrounds, backButton;
        CGFloat leftCap;
    } cases[] = {{1, true, false, 7}, {3, true, false, 7}, {5, false, true, 14}, {6, false, false, 0}};
    for (const auto& c : cases) {
        Ref<UIBarButtonItem> item =
            UIBarButtonItem::itemWithTitle_style_target_action(NS("Go"), UIBarButtonItemStyleBordered, nullptr, "");
        applyAppearanceWithBackgroundType(item.get(), c.type);
        // One kind is read highlighted and the other normal, so the table touches both states.
        Ref<UIImage> background = item->backgroundImageForState_barMetrics(UIControlStateHighlighted, UIBarMetricsDefault);
        Ref<UIImage> back = item->backButtonBackgroundImageForState_barMetrics(UIControlStateNormal, UIBarMetricsDefault);
        EXPECT_EQ(bool(background), c.backgrounds) << c.type;
        EXPECT_EQ(bool(back), c.backButton) << c.type;
        // Takes whichever kind was set. Type 6 has none, and the cap checks are skipped for it.
        if (UIImage* image = background ? background.get() : back.get()) {
            EXPECT_EQ(image->capInsets().left, c.leftCap) << c.type;
            EXPECT_EQ(image->capInsets().right, 7) << c.type;
        }
    }
    // Type 0 leaves what the item had.
    Ref<UIBarButtonItem> item =
        UIBarButtonItem::itemWithTitle_style_target_action(NS("Go"), UIBarButtonItemStyleBordered, nullptr, "");
    // Red goes on first, so that type 0 has something to leave in place.
    applyAppearanceWithBackgroundType(item.get(), 2);
    applyAppearanceWithBackgroundType(item.get(), 0);
    EXPECT_TRUE(item->backgroundImageForState_barMetrics(UIControlStateNormal, UIBarMetricsDefault));
    // The same pointer twice: the colour is made once and shared.
    EXPECT_EQ(UIColor_YJIExtensions::tabViewBackgroundColor(), UIColor_YJIExtensions::tabViewBackgroundColor());
}

// Every background type, enabled, highlighted and disabled, on a dark toolbar.
TEST_F(YJIBarButtonItemTest, Gallery) {
    // The top row holds an item of each type in its normal state, on a bar 44 points high.
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
    toolbar->setBarStyle(UIBarStyleBlack);
    window->addSubview(toolbar.get());
    Ref<NSMutableArray> items = make<NSMutableArray>();
    const char* names[] = {"None", "Black", "Red", "Blue", "Clear", "Back"};
    // The type is also the index into the names, so the two must stay in the same order.
    for (NSInteger type = 0; type <= 5; ++type) {
        Ref<YJIBarButtonItem> item = make<YJIBarButtonItem>();
        item->initWithBackgroundType_image_title_target_action(type, nullptr, NSString::stringWithUTF8String(names[type]).get(),
                                                               nullptr, "");
        items->addObject(item.get());
    }
    toolbar->setItems(items.get());

    // The second row shows states that a bar item does not take on by itself: black and blue
    // pressed, then black, blue and red disabled. Blue matters here because its disabled title is
    // lighter.
    const struct {
        NSInteger type;
        bool highlighted, enabled;
    } states[] = {{1, true, true}, {3, true, true}, {1, false, false}, {3, false, false}, {2, false, false}};
    CGFloat x = 20;
    for (const auto& s : states) {
        Ref<YJIToolbarButton> button = make<YJIToolbarButton>();
        button->configureForBackgroundType(s.type);
        button->setTitle_forState(s.highlighted ? NS("Pressed") : NS("Disabled"), UIControlStateNormal);
        // Configuring does not resize, so the button is fitted once its type and title are in
        // place; the frame below then keeps that size and only moves it.
        button->sizeToFit();
        button->setFrame(CGRectMake(x, 70, button->frame().size.width, button->frame().size.height));
        button->setHighlighted(s.highlighted);
        button->setEnabled(s.enabled);
        window->addSubview(button.get());
        // Leaves a gap of 12 points: after a button 60 wide at 20, the next one starts at 92.
        x += button->frame().size.width + 12;
    }
    Ref<UIView> backdrop = make<UIView>(CGRectMake(0, 60, 768, 50));
    backdrop->setBackgroundColor(UIColor::darkGrayColor().get());
    // Index 0 puts the backdrop behind the buttons already added. It spans y from 60 to 110, and
    // the buttons from 70 to 100 lie within it.
    window->insertSubview_atIndex(backdrop.get(), 0);
    expectToolkitGolden("toolbar-buttons");
}

}  // namespace
