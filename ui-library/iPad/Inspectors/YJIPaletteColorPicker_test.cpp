/*
 * Checks how palette themes are parsed and how the palette picker lays them out, marks a selection
 * and scrolls to it. The parsing test feeds good and malformed dictionaries to YJIPaletteTheme
 * directly. The layout and selection tests share a fixture that puts a picker with three known
 * themes in a window, so positions and offsets can be worked out from the picker's spacing. The
 * last test leaves the themes unset to reach the default file.
 */
#include "ui-library/iPad/Inspectors/YJIPaletteColorPicker.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "ui-library/iPad/Inspectors/TestSupport/ColorFixture.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"

using namespace color_test;
using inspector_test::stringOf;

namespace {

// A null argument leaves its key out, and the NSObject parameters let a case put a value of the
// wrong kind under either key.
Ref<NSDictionary> themeDictionary(NSObject* identifier, NSObject* colors) {
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    if (identifier)
        dictionary->setObject_forKey(identifier, NS("identifier"));
    if (colors)
        dictionary->setObject_forKey(colors, NS("colors"));
    return dictionary;
}

// Goes through the same checks as themes from a file, so malformed colours in the list are dropped
// here too.
Ref<YJIPaletteTheme> themeOf(const char* identifier, std::initializer_list<id> colors) {
    return YJIPaletteTheme::initWithDictionary_stringTable_bundle(
        themeDictionary(NSString::stringWithUTF8String(identifier), NSArray::arrayWithObjects(colors)),
        NS("YJIDefaultPaletteThemes"), NSBundle::mainBundle());
}

}  // namespace

TEST(YJIPaletteTheme, ThemesAreMadeOnlyFromWellFormedDictionaries) {
    vorn_test::YJIUseSourceTreeResources();
    // Two of the four entries survive: "bad" does not parse and the number is not a string. The
    // order of the rest is kept.
    Ref<YJIPaletteTheme> theme = themeOf("Mine", {NS("1 0 0"), NS("0 0 1 0.5"), NS("bad"), NSNumber::numberWithInt(1)});
    ASSERT_TRUE(theme);
    EXPECT_EQ(stringOf(theme->identifier()), "Mine");
    // No translation: the identifier itself.
    EXPECT_EQ(stringOf(theme->displayName()), "Mine");
    ASSERT_EQ(theme->colors().size(), 2u);
    EXPECT_EQ(describe(theme->colors()[0]), "1 0 0");
    EXPECT_EQ(describe(theme->colors()[1]), "0 0 1 0.5");
    // A translation names it.
    EXPECT_EQ(stringOf(themeOf("Earth", {NS("0 0 0")})->displayName()), "Earth Tones");

    Ref<NSArray> good = NSArray::arrayWithObjects({NS("1 1 1")});
    // Each case is tried twice: by itself, where the result must be null, and as a list element,
    // where it must add no theme and leave a log line.
    const struct {
        const char* what;
        Ref<NSObject> element;
    } rejected[] = {
        {"not a dictionary", NS("Basics")},
        {"no identifier", themeDictionary(nullptr, good)},
        {"identifier not a string", themeDictionary(NSNumber::numberWithInt(7), good)},
        {"empty identifier", themeDictionary(NS(""), good)},
        {"colors not an array", themeDictionary(NS("X"), NS("1 1 1"))},
        {"no colors", themeDictionary(NS("X"), nullptr)},
        {"only numbers and malformed strings",
         themeDictionary(NS("X"), NSArray::arrayWithObjects({NSNumber::numberWithInt(1), NS("1 0"), NS("")}))},
    };
    for (const auto& c : rejected) {
        EXPECT_FALSE(YJIPaletteTheme::initWithDictionary_stringTable_bundle(c.element, NS("YJIDefaultPaletteThemes"),
                                                                            NSBundle::mainBundle()))
            << c.what;
        // The log is read from standard error, so the capture has to be open around the list call
        // and closed before the checks.
        testing::internal::CaptureStderr();
        // The second element is an array of colour strings, not a theme dictionary, so it is
        // passed over as well and the expected count is 0.
        Ref<NSArray> themes = YJIPaletteTheme::themesFromPropertyList(NSArray::arrayWithObjects({c.element, good}),
                                                                      NS("YJIDefaultPaletteThemes"), NSBundle::mainBundle());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(themes->count(), 0u) << c.what;
        EXPECT_NE(log.find("cannot create theme from dict"), std::string::npos) << c.what << ": " << log;
    }
}

namespace {

// A palette picker 320 by 200 in the window over three themes; the third holds pure green.
class PalettePicker : public inspector_test::InspectorStage {
protected:
    PalettePicker() {
        // The themes are set before the first view() call, so loading builds these and not the
        // defaults.
        picker->setThemes(NSArray::arrayWithObjects(
            {themeOf("One", {NS("1 0 0"), NS("0 0 0"), NS("1 1 1"), NS("0.5 0.5 0.5"), NS("0 0 1"), NS("1 1 0"),
                             NS("0 1 1"), NS("1 0 1"), NS("0.2 0.2 0.2")}),
             themeOf("Two", {NS("0.1 0.2 0.3"), NS("0.3 0.2 0.1"), NS("0 0 0"), NS("0.4 0.4 0.4"), NS("0.6 0.6 0.6"),
                             NS("0.7 0.7 0.7"), NS("0.8 0.8 0.8")}),
             themeOf("Three", {NS("0 1 0"), NS("0.9 0.9 0.9")})}));
        picker->view()->setFrame(CGRectMake(0, 60, 320, 200));
        window->addSubview(picker->view());
        picker->view();
        // Loading has already laid the themes out in the initial 320 by 300 frame; this lays them
        // out again for the frame set above.
        picker->_rebuildThemesViews();
        render();
    }
    // Labels sit at even indexes and swatches at odd ones, so theme 2 is found at index 5.
    YJIColorSwatchPicker* swatchesOf(NSUInteger theme) {
        return cast<YJIColorSwatchPicker>(picker->themeViews()->objectAtIndex(theme * 2 + 1));
    }

    Ref<YJIPaletteColorPicker> picker = make<YJIPaletteColorPicker>();
};

}  // namespace

TEST_F(PalettePicker, ThemesStackAsTitledWrappingSwatches) {
    // Three themes give a label and a swatch picker each.
    ASSERT_EQ(picker->themeViews()->count(), 6u);
    auto* label = cast<UILabel>(picker->themeViews()->objectAtIndex(0));
    EXPECT_EQ(stringOf(label->text()), "One");
    // The 8 is ThemeInset and the 12 below is ThemeSpacing, measured from bounds that start at 0.
    EXPECT_EQ(label->frame().origin.x, 8);
    EXPECT_EQ(label->frame().origin.y, 12);
    // With swatches of 46 points and gaps of 2, six take 6 * 46 + 5 * 2 = 286 of the 312 points
    // and a seventh would need 334. Two rows are then 94 high.
    YJIColorSwatchPicker* first = swatchesOf(0);
    EXPECT_EQ(first->frame().origin.y, CGRectGetMaxY(label->frame()) + 5);
    // 312 points hold six swatches a row: nine colours make two rows.
    EXPECT_EQ(first->frame().size.height, 46 + 2 + 46);
    EXPECT_TRUE(first->wraps());
    auto* lastSwatches = swatchesOf(2);
    // The 12 is the ThemeSpacing added after the last block as well.
    EXPECT_EQ(picker->scrollView()->contentSize().height, CGRectGetMaxY(lastSwatches->frame()) + 12);
}

TEST_F(PalettePicker, ASelectionInTheThirdThemeIsMarkedEverywhereAndScrolledIntoView) {
    // Here 2 is YJIColorPickerFidelityExact and 0 is YJIColorPickerFidelityNone. Pure green is in
    // the third theme, the darker green is in none, and no colour counts as exact.
    EXPECT_EQ(picker->fidelityForSelectionValue(selectionOf(rgbColor(0, 1, 0))), 2u);
    EXPECT_EQ(picker->fidelityForSelectionValue(selectionOf(rgbColor(0, 0.5, 0))), 0u);
    EXPECT_EQ(picker->fidelityForSelectionValue(selectionOf(nullptr)), 2u);

    // Black is in the first two themes: both mark it, and the first is in view already.
    picker->setSelectionValue(selectionOf(HVColor::colorWithWhite_alpha(0, 1)));
    EXPECT_TRUE(swatchesOf(0)->hasSelectedSwatch());
    EXPECT_TRUE(swatchesOf(1)->hasSelectedSwatch());
    EXPECT_FALSE(swatchesOf(2)->hasSelectedSwatch());
    EXPECT_EQ(picker->scrollView()->contentOffset().y, 0);

    picker->setSelectionValue(selectionOf(rgbColor(0, 1, 0)));
    // The picker is in a window, so the scroll is animated and needs time to finish before the
    // offset is read.
    run("advance 1");
    // Black's marks are gone because a new selection is handed to every swatch picker, including
    // those without a match.
    EXPECT_FALSE(swatchesOf(0)->hasSelectedSwatch());
    EXPECT_TRUE(swatchesOf(2)->hasSelectedSwatch());
    // The theme's swatches and 16 points under them end at the bottom of the view, as far as the
    // content reaches.
    const CGFloat bottom = std::min(CGRectGetMaxY(swatchesOf(2)->frame()) + 16, picker->scrollView()->contentSize().height);
    // The content ends 12 points under the last swatches, less than the 16 asked for, so the
    // minimum picks the content height. The view is 200 high, which puts the offset 200 above
    // that.
    EXPECT_EQ(picker->scrollView()->contentOffset().y, bottom - 200);

    // No colour marks nothing and leaves the scroll where it is.
    picker->setSelectionValue(selectionOf(nullptr));
    run("advance 1");
    for (NSUInteger theme = 0; theme < 3; ++theme)
        EXPECT_FALSE(swatchesOf(theme)->hasSelectedSwatch()) << theme;
    EXPECT_EQ(picker->scrollView()->contentOffset().y, bottom - 200);
}

TEST(YJIPaletteColorPicker, WithoutThemesTheDefaultFileIsRead) {
    vorn_test::YJIUseSourceTreeResources();
    Ref<YJIPaletteColorPicker> picker = make<YJIPaletteColorPicker>();
    // Loading the view is what triggers the read; themes() is null until then.
    picker->view();
    ASSERT_TRUE(picker->themes());
    EXPECT_GT(picker->themes()->count(), 0u);
    // Holds as long as each default element is a theme, since a rebuild adds two views for each.
    EXPECT_EQ(picker->themeViews()->count(), picker->themes()->count() * 2);
}
