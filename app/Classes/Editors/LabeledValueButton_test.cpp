// The labeled value button: per-state values with and without fallback, its layout, its
// corner-mask outlines, and the auxiliary button as a cell's accessory.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Classes/Editors/CornerMaskOutline.h"
#include "app/Classes/Editors/EditorsTestSupport.h"
#include "app/Classes/Editors/LabeledValueButton.h"
#include "app/Classes/Editors/RightFullAuxilliaryButton.h"
#include "platform/UIKit/UITableViewCell.h"

namespace {

using vorn_test::str;

// Supplies the button that the layout and drawing tests measure. The expected coordinates below
// derive from this frame and from the window it is added to.
class ValueButton : public vorn_test::EditorsFixture {
protected:
    // The default frame is 400 by 44 points, which the layout test's numbers rely on. Adding the
    // button to the window lets window->layoutIfNeeded() lay it out and render() draw it.
    Ref<LabeledValueButton> button(CGRect frame = CGRectMake(20, 100, 400, 44)) {
        Ref<LabeledValueButton> button = make<LabeledValueButton>(frame);
        button->setTitle_forState(NS("Due"), UIControlStateNormal);
        window->addSubview(button.get());
        return button;
    }
};

// Titles and detail texts stored for the normal state must show in each of the four states, while
// the red stored for normal must show in that state alone.
TEST_F(ValueButton, ValuesFallBackToTheNormalStateButColoursDoNot) {
    Ref<LabeledValueButton> button = this->button();
    button->setValueTitle_forState(NS("Tomorrow"), UIControlStateNormal);
    button->setValueTitleColor_forState(UIColor::redColor().get(), UIControlStateNormal);
    button->setDetailText_forState(NS("at noon"), UIControlStateNormal);
    // This colours the button's own title, not the value. The disabled case expects blue because
    // no value colour is stored for that state, so the value borrows the title's colour.
    button->setTitleColor_forState(UIColor::blueColor().get(), UIControlStateDisabled);
    const struct {
        const char* state;
        bool enabled, selected, highlighted;
        Ref<UIColor> valueColour, detailColour;
    } cases[] = {
        {"normal", true, false, false, UIColor::redColor(), UIColor::grayColor()},
        {"highlighted", true, false, true, UIColor::whiteColor(), UIColor::whiteColor()},
        {"selected", true, true, false, UIColor::blackColor(), UIColor::grayColor()},
        // Without a colour of its own a disabled value takes the button's title colour.
        {"disabled", false, false, false, UIColor::blueColor(), UIColor::lightGrayColor()},
    };
    // Each pass sets all three flags, so no case inherits a state left by the one before it.
    for (const auto& c : cases) {
        button->setEnabled(c.enabled);
        button->setSelected(c.selected);
        button->setHighlighted(c.highlighted);
        EXPECT_TRUE(button->currentValueTitle()->isEqual(NS("Tomorrow"))) << c.state;
        EXPECT_TRUE(button->currentDetailText()->isEqual(NS("at noon"))) << c.state;
        EXPECT_TRUE(button->currentValueTitleColor()->isEqual(c.valueColour.get())) << c.state;
        EXPECT_TRUE(button->currentDetailTextColor()->isEqual(c.detailColour.get())) << c.state;
    }
    // The exact-state getters never fall back.
    EXPECT_EQ(button->valueTitleForState(UIControlStateHighlighted), nullptr);
    // The normal title is still stored under its own state, so the null result for highlighted
    // means that nothing was copied there by the passes above.
    EXPECT_TRUE(button->valueTitleForState(UIControlStateNormal)->isEqual(NS("Tomorrow")));
}

// The button is disabled while still selected, so two states apply at once. The disabled value has
// to win, although the combined state has no key of its own.
TEST_F(ValueButton, ADisabledSelectedButtonTakesTheDisabledValues) {
    Ref<LabeledValueButton> button = this->button();
    button->setValueTitle_forState(NS("normal"), UIControlStateNormal);
    button->setValueTitle_forState(NS("selected"), UIControlStateSelected);
    button->setValueTitle_forState(NS("disabled"), UIControlStateDisabled);
    button->setSelected(true);
    EXPECT_TRUE(button->currentValueTitle()->isEqual(NS("selected")));
    button->setEnabled(false);
    EXPECT_TRUE(button->currentValueTitle()->isEqual(NS("disabled")));
    // Removing the disabled value falls back to the normal one.
    button->setValueTitle_forState(nullptr, UIControlStateDisabled);
    // The button is still selected here, yet the result is "normal" and not "selected": a missing
    // disabled value falls straight to the normal state without trying the selected one.
    EXPECT_TRUE(button->currentValueTitle()->isEqual(NS("normal")));
}

// Only the four exact states have keys of their own. A combination such as selected with
// highlighted gets the shared "other" key, so a value stored for one combination is also what
// another combination finds.
TEST_F(ValueButton, KeysNameTheValueAndTheState) {
    const struct {
        NSUInteger state;
        const char* key;
    } cases[] = {{UIControlStateNormal, "DetailText:normal"},
                 {UIControlStateHighlighted, "DetailText:highlighted"},
                 {UIControlStateDisabled, "DetailText:disabled"},
                 {UIControlStateSelected, "DetailText:selected"},
                 {UIControlStateSelected | UIControlStateHighlighted, "DetailText:other"},
                 {UIControlStateDisabled | UIControlStateSelected, "DetailText:other"}};
    // The returned string lives until the end of the full expression, and std::string copies its
    // characters before then, so the comparison does not read freed memory.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(LabeledValueButton::keyForValueName_controlState(NS("DetailText"), c.state)->UTF8String()),
                  c.key);
}

// A different width is set before each reset (120 before 0, 81 before -3), so a return to 80
// proves that the default was restored and not merely left alone. The 80.2 case separates rounding
// up, which gives 81, from rounding to nearest, which would give 80.
TEST_F(ValueButton, TitleWidthsAreWholePointsAndZeroRestoresTheDefault) {
    Ref<LabeledValueButton> button = this->button();
    EXPECT_EQ(button->titleWidth(), 80);
    button->setTitleWidth(120);
    EXPECT_EQ(button->titleWidth(), 120);
    button->setTitleWidth(0);
    EXPECT_EQ(button->titleWidth(), 80);
    button->setTitleWidth(80.2);
    EXPECT_EQ(button->titleWidth(), 81);
    button->setTitleWidth(-3);
    EXPECT_EQ(button->titleWidth(), 80);
}

// One button goes through each layout in turn, so later steps build on the values set earlier. The
// window must be laid out after each change and before any frame is read.
TEST_F(ValueButton, TheLayoutPlacesValueDetailAndClearButton) {
    vorn_test::ScopedIdiom pad(UIUserInterfaceIdiomPad);
    Ref<LabeledValueButton> button = this->button();
    button->setValueTitle_forState(NS("Tomorrow"), UIControlStateNormal);
    window->layoutIfNeeded();
    // Content 10...390 across; the title column 10...90, then the gap of 5.
    const CGFloat valueHeight = button->valueLabel()->sizeThatFits(CGSizeMake(380, 24)).height;
    // The content is inset by 10 points at the top and bottom, leaving 24 of the 44. A label 17
    // points high would start at floor(10 + 3.5) = 13.
    const CGFloat valueY = std::floor(10 + (24 - valueHeight) * 0.5);
    // The value starts at 10 + 80 + 5 = 95 and runs to the content's right edge at 390, hence the
    // width of 295. CGRectIntegral widens a fractional height to whole points, as the laid out
    // frame is expected to be.
    EXPECT_EQ(str(button->valueLabel()->frame()), str(CGRectIntegral(CGRectMake(95, valueY, 295, valueHeight))));
    EXPECT_TRUE(CGRectIsEmpty(button->detailLabel()->frame()));

    // A detail line lifts the value by 8 points and goes under it.
    button->setDetailText_forState(NS("at noon"), UIControlStateNormal);
    window->layoutIfNeeded();
    const CGRect value = button->valueLabel()->frame();
    // valueY is already a whole number, so the lift of 8 can be compared exactly.
    EXPECT_EQ(value.origin.y, valueY - 8);
    const CGRect detail = button->detailLabel()->frame();
    EXPECT_EQ(detail.origin.x, value.origin.x);
    EXPECT_EQ(detail.origin.y, CGRectGetMaxY(value));
    EXPECT_EQ(detail.size.width, value.size.width);
    // An empty detail text makes no detail rectangle.
    button->setDetailText_forState(NS(""), UIControlStateNormal);
    window->layoutIfNeeded();
    EXPECT_TRUE(CGRectIsEmpty(button->detailLabel()->frame()));
    EXPECT_EQ(button->valueLabel()->frame().origin.y, valueY);

    // The clear button is a square of the button's height at its right end; the value stops
    // a gap before it.
    button->setShowsClearButton(true);
    window->layoutIfNeeded();
    EXPECT_EQ(str(button->clearButton()->frame()), "356,0 44x44");
    // The square starts at 400 - 44 = 356, measured from the button's full width and not from the
    // inset content. The value then ends at 351, which leaves it 256 points wide.
    EXPECT_EQ(CGRectGetMaxX(button->valueLabel()->frame()), 356 - 5);
    button->setShowsClearButton(false);
    window->layoutIfNeeded();
    // Turning the clear button off hides it rather than discarding it.
    EXPECT_TRUE(button->clearButton()->isHidden());

    // A value image sits after the title column and pushes the value along.
    Ref<UIImage> image = UIImage::imageNamed(NS("GrayX.png"));
    button->setValueImage_forState(image.get(), UIControlStateNormal);
    window->layoutIfNeeded();
    const CGRect imageFrame = button->valueImageView()->frame();
    EXPECT_EQ(imageFrame.origin.x, 95);
    // The value moves right by the image's width plus one more gap. The size is read from the
    // image itself, so the test does not depend on the picture's dimensions.
    EXPECT_EQ(button->valueLabel()->frame().origin.x, 95 + image->size().width + 5);
}

// Masks 4, 8 and 12 share one byte, and some masks have no byte at all and give 0, among them 6
// and AllRectCorners. uint32_t(-9) has every bit set except the one worth 8, and it also gives 0.
TEST_F(ValueButton, PhoneMasksPassTheirCornerBytes) {
    const struct {
        uint32_t mask;
        uint8_t byte;
    } cases[] = {{1, 248}, {2, 244}, {3, 252}, {4, 243}, {8, 243}, {12, 243}, {5, 249}, {10, 246},
                 {0, 0},   {6, 0},   {AllRectCorners, 0}, {uint32_t(-9), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundedRectMaskByteForCornerMask(c.mask), c.byte) << c.mask;
}

// The mask uint32_t(-9) lacks only the bit worth 8, which stands for the bottom right corner.
// Three corners must therefore be cut away and one left square. The black window makes a cut
// corner distinguishable from the white shape.
TEST_F(ValueButton, TheCornerMaskRoundsOnlyItsCornersAndThePressedLookIsBlue) {
    vorn_test::ScopedIdiom pad(UIUserInterfaceIdiomPad);
    window->setBackgroundColor(UIColor::blackColor().get());
    Ref<LabeledValueButton> button = this->button(CGRectMake(20, 100, 200, 44));
    button->setCornerMask(uint32_t(-9));
    Ref<CGImage> picture = render();
    // The very corner pixels: rounded ones show the black window, the square one is white.
    EXPECT_EQ(rgb(picture.get(), 20, 100), 0x000000u) << "top left";
    // The frame covers x from 20 up to but not including 220 and y from 100 up to 144, so the last
    // pixels inside it are 219 and 143.
    EXPECT_EQ(rgb(picture.get(), 219, 100), 0x000000u) << "top right";
    EXPECT_EQ(rgb(picture.get(), 20, 143), 0x000000u) << "bottom left";
    EXPECT_EQ(rgb(picture.get(), 219, 143), 0xFFFFFFu) << "bottom right";

    button->setHighlighted(true);
    // The earlier picture is a snapshot, so the pressed look needs a new render.
    picture = render();
    // In window coordinates the title column ends at 20 + 10 + 80 = 110 and no value is set, so no
    // text should cover x = 120 and the sample shows the gradient alone.
    const uint32_t middle = rgb(picture.get(), 120, 120);
    EXPECT_GT(middle & 0xFF, 0xC0u) << "blue";
    EXPECT_LT(middle >> 16, 0x20u) << "little red";
    // The bottom strip of one point stays white.
    EXPECT_EQ(rgb(picture.get(), 120, 143), 0xFFFFFFu);
}

// Setting the highlight directly on an accessory must do nothing, while a touch on the accessory
// itself must light it. The same class outside a cell has to obey a direct request.
TEST_F(ValueButton, AnAccessoryAuxiliaryButtonLightsOnlyForItsOwnTouch) {
    Ref<UITableViewCell> row = make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    row->setFrame(CGRectMake(0, 200, 320, 44));
    window->addSubview(row.get());
    Ref<RightFullAuxilliaryButton> accessory = make<RightFullAuxilliaryButton>(CGRectMake(0, 0, 44, 44));
    row->setAccessoryView(accessory.get());
    EXPECT_TRUE(accessory->isTableCellAccessoryView());
    // 10 is 8 + 2, and the part worth 8 is the bottom right corner, as the corner test above
    // shows.
    EXPECT_EQ(accessory->cornerMask(), 10u);

    accessory->setHighlighted(true);
    EXPECT_FALSE(accessory->isHighlighted()) << "the row's selection does not light it";

    // The same point serves for the beginning and the end of the touch, so it ends where it
    // started and the button is released without a drag.
    const std::string point = at(accessory.get());
    run("touch 1 began " + point);
    EXPECT_TRUE(accessory->isHighlighted());
    EXPECT_TRUE(accessory->isTrackingTouch());
    run("touch 1 ended " + point);
    EXPECT_FALSE(accessory->isHighlighted());
    EXPECT_FALSE(accessory->isTrackingTouch());

    // Elsewhere it lights as asked.
    Ref<RightFullAuxilliaryButton> plain = make<RightFullAuxilliaryButton>(CGRectMake(0, 300, 44, 44));
    window->addSubview(plain.get());
    // Its superview is the window and not a cell, so the accessory rule must not apply.
    EXPECT_FALSE(plain->isTableCellAccessoryView());
    plain->setHighlighted(true);
    EXPECT_TRUE(plain->isHighlighted());
}

}  // namespace
