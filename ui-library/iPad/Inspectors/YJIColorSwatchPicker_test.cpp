/*
 * Checks the swatch picker from outside: where swatches are placed, what taps send, which swatch
 * is marked, and what is written to and read from the user defaults. Layouts, marks and colour
 * lists are turned into short strings, so one comparison covers a whole row and a failure prints
 * it. Tests that send actions install a shared application and take it away again at the end.
 * Tests that store colours remove their keys, because stored defaults outlive a single test.
 */
#include "ui-library/iPad/Inspectors/YJIColorSwatchPicker.h"

#include <gtest/gtest.h>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "ui-library/iPad/Inspectors/TestSupport/ColorFixture.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"

using namespace color_test;

// Notes the swatch actions it is sent.
class SwatchActionRecorder : public NSObject {
    VORN_DECLARE_CLASS(SwatchActionRecorder)
public:
    // Kept in order of arrival, so a test can check the sequence as well as the names.
    std::vector<std::string> actions;
    void changeColor(NSObject* sender) {
        // The sender must be a swatch, as its colour becomes part of the record, for example
        // "changeColor:1 0 0".
        actions.push_back("changeColor:" + describe(cast<YJIColorSwatch>(sender)->color()));
    }
    void showDetails(NSObject*) { actions.push_back("showDetails:"); }
};
// The registrations that follow attach the two methods to this class under the selector names the
// picker sends.
VORN_DEFINE_CLASS(SwatchActionRecorder, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool swatchRecorderChangeRegistered =
    registerMethod<&SwatchActionRecorder::changeColor>(SwatchActionRecorder::classObject(), "changeColor:");
[[maybe_unused]] static const bool swatchRecorderDetailsRegistered =
    registerMethod<&SwatchActionRecorder::showDetails>(SwatchActionRecorder::classObject(), "showDetails:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Steps of a tenth keep the colours distinct: greys(3) gives 0, 0.1 and 0.2. Components stay
// within 1 up to a count of 11.
std::vector<Ref<HVColor>> greys(int count) {
    std::vector<Ref<HVColor>> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(rgbColor(float(i) / 10, float(i) / 10, float(i) / 10));
    return colors;
}

// Each swatch as "x,y" of its origin, "n" for the none swatch.
std::string layoutOf(YJIColorSwatchPicker* picker) {
    // Pending layout has to run first, or the swatches and frames read below could be out of date.
    picker->layoutIfNeeded();
    std::string text;
    for (const auto& swatch : picker->colorSwatches()) {
        const CGRect f = swatch->frame();
        // Coordinates are cut to whole numbers. A none swatch at the origin followed by one colour
        // reads "n0,0 47,0 ", with a space after each swatch.
        text += (swatch->color() ? "" : "n") + std::to_string(int(f.origin.x)) + "," + std::to_string(int(f.origin.y)) + " ";
    }
    // The button counts only while it is a subview of this picker, so one that exists but is not
    // shown leaves no ">" entry.
    if (picker->navigationButton() && picker->navigationButton()->superview() == picker) {
        const CGRect f = picker->navigationButton()->frame();
        text += ">" + std::to_string(int(f.origin.x)) + "," + std::to_string(int(f.origin.y));
    }
    return text;
}

// Reads the raw strings under the key, past the picker. The list stays empty unless the value is
// an array, and its elements must be strings.
std::vector<std::string> stored(NSString* key) {
    std::vector<std::string> strings;
    Ref<NSObject> value = NSUserDefaults::standardUserDefaults()->objectForKey(key);
    auto* array = cast<NSArray>(value.get());
    for (NSUInteger i = 0; array && i < array->count(); ++i)
        strings.push_back(cast<NSString>(array->objectAtIndex(i))->UTF8String());
    return strings;
}

}  // namespace

TEST(YJIColorSwatchPicker, RowsOfSwatchesWithNoneAndNavigationSwatches) {
    // Swatches start 47 apart across and 48 apart down. At width 200 they start at 0, 47, 94 and
    // 141; a fifth would start at 188 with just 12 left, so four fit in a row. The none and
    // navigation swatches use up places too, which is why five colours come down to three in the
    // first two cases.
    const struct {
        const char* what;
        CGFloat width;
        bool wraps, none, navigation;
        int colors;
        std::string layout;
        // How many colours the picker still holds afterwards. Without wrapping, colours that do
        // not fit are dropped from its list as well as from view.
        size_t kept;
    } cases[] = {
        {"one row cut to what fits beside the navigation swatch", 200, false, false, true, 5,
         "0,0 47,0 94,0 >141,0", 3},
        {"one row with the none swatch", 200, false, true, false, 5, "n0,0 47,0 94,0 141,0 ", 3},
        {"wrapping: the none swatch counts in the first row", 200, true, true, false, 5,
         "n0,0 47,0 94,0 141,0 0,48 47,48 ", 5},
        {"wrapping with the navigation swatch after the last", 200, true, false, true, 4, "0,0 47,0 94,0 141,0 >0,48", 4},
        // Narrower than a swatch: one a row, never none.
        {"narrower than a swatch, wrapping", 30, true, false, false, 3, "0,0 0,48 0,96 ", 3},
        {"narrower than a swatch, one row", 30, false, false, true, 3, "0,0 >47,0", 1},
    };
    for (const auto& c : cases) {
        Ref<YJIColorSwatchPicker> picker = make<YJIColorSwatchPicker>(CGRectMake(0, 0, c.width, 46));
        picker->setWraps(c.wraps);
        picker->setShowsNoneSwatch(c.none);
        picker->setShowsNavigationSwatch(c.navigation);
        picker->setColors(greys(c.colors));
        // This comes before the count below because layoutOf runs the layout.
        EXPECT_EQ(layoutOf(picker), c.layout) << c.what;
        EXPECT_EQ(picker->colors().size(), c.kept) << c.what;
    }
}

TEST(YJIColorSwatchPicker, SingleSwatchFillsTheViewAndOpensTheDetails) {
    // Control events reach their target through the shared application, so one must be in place
    // before the touch is sent.
    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application);
    Ref<SwatchActionRecorder> recorder = make<SwatchActionRecorder>();
    Ref<YJIColorSwatchPicker> picker = make<YJIColorSwatchPicker>(CGRectMake(0, 0, 100, 30));
    picker->setShowsSingleSwatch(true);
    picker->setTarget(recorder);
    // Three colours go in, but a single swatch has room for one, so one colour is kept.
    picker->setColors(greys(3));
    picker->layoutIfNeeded();
    ASSERT_EQ(picker->colorSwatches().size(), 1u);
    YJIColorSwatch* swatch = picker->colorSwatches()[0];
    // The swatch takes the picker's whole 100 by 30 bounds instead of the usual swatch size.
    EXPECT_TRUE(CGRectEqualToRect(swatch->frame(), CGRectMake(0, 0, 100, 30)));
    EXPECT_TRUE(swatch->showNavigationArrow());
    EXPECT_EQ(picker->colors().size(), 1u);
    swatch->sendActionsForControlEvents(UIControlEventTouchDown);
    // Comparing the whole list also proves that the touch does not send changeColor: in this mode.
    EXPECT_EQ(recorder->actions, (std::vector<std::string>{"showDetails:"}));
    // The application is owned by this test, so the shared pointer is cleared before it goes away.
    UIApplication::setSharedApplication(nullptr);
}

TEST(YJIColorSwatchPicker, TappedSwatchesSendTheirActionOrAreLogged) {
    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application);
    Ref<SwatchActionRecorder> recorder = make<SwatchActionRecorder>();
    Ref<YJIColorSwatchPicker> picker = make<YJIColorSwatchPicker>(CGRectMake(0, 0, 200, 46));
    picker->setShowsNavigationSwatch(true);
    picker->setTarget(recorder);
    picker->setColors({rgbColor(1, 0, 0)});
    picker->layoutIfNeeded();
    // The action is sent on touch down, without waiting for the finger to lift.
    picker->colorSwatches()[0]->sendActionsForControlEvents(UIControlEventTouchDown);
    picker->navigationButton()->sendActionsForControlEvents(UIControlEventTouchDown);
    EXPECT_EQ(recorder->actions, (std::vector<std::string>{"changeColor:1 0 0", "showDetails:"}));

    // With no target the taps must be reported on stderr. Capture starts after the successful
    // taps, so the log holds just the output of the two below.
    picker->setTarget(nullptr);
    testing::internal::CaptureStderr();
    picker->colorSwatches()[0]->sendActionsForControlEvents(UIControlEventTouchDown);
    picker->navigationButton()->sendActionsForControlEvents(UIControlEventTouchDown);
    // Fetching the text also ends the capture, so stderr works normally again for the checks.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Unable to find target for -changeColor: on color swatch tap."), std::string::npos) << log;
    EXPECT_NE(log.find("Unable to find target for -showDetails: on color swatch tap."), std::string::npos) << log;
    UIApplication::setSharedApplication(nullptr);
}

TEST(YJIColorSwatchPicker, SelectionMatchesColoursEqualAsRGB) {
    Ref<YJIColorSwatchPicker> picker = make<YJIColorSwatchPicker>(CGRectMake(0, 0, 320, 46));
    // The none swatch comes first, so the marks stand for none, white and red in that order.
    picker->setShowsNoneSwatch(true);
    // White is given here as a grey level and selected below as red, green and blue, so a match
    // needs a comparison across colour spaces.
    picker->setColors({HVColor::colorWithWhite_alpha(1, 1), rgbColor(1, 0, 0)});
    picker->layoutIfNeeded();
    // The swatches are fetched anew on each call, so the marks stay right after a layout has
    // rebuilt the row.
    const auto marks = [&] {
        std::string text;
        for (const auto& swatch : picker->colorSwatches())
            text += swatch->isSelected() ? 'x' : '.';
        return text;
    };
    picker->setSwatchSelectionColor(rgbColor(1, 1, 1));
    EXPECT_EQ(marks(), ".x.");
    EXPECT_TRUE(picker->hasSelectedSwatch());
    // Hue 0 at full saturation and brightness is red. It matches a colour in the list although
    // white is the one selected, so this question does not depend on the selection.
    EXPECT_TRUE(picker->hasMatchForColor(HVColor::colorWithHue_saturation_brightness_alpha(0, 1, 1, 1)));
    // Null means no colour, which marks the none swatch.
    picker->setSwatchSelectionColor(nullptr);
    EXPECT_EQ(marks(), "x..");
    // Green is not in the row, so no swatch is marked, not even the none swatch.
    picker->setSwatchSelectionColor(rgbColor(0, 1, 0));
    EXPECT_EQ(marks(), "...");
    EXPECT_FALSE(picker->hasSelectedSwatch());
    // A new layout marks the selection again.
    picker->setSwatchSelectionColor(rgbColor(1, 0, 0));
    picker->setNeedsLayout();
    // layoutOf carries out the layout just asked for; the leading "n" shows that the none swatch
    // is still first.
    EXPECT_EQ(layoutOf(picker).substr(0, 1), "n");
    EXPECT_EQ(marks(), "..x");
}

TEST(YJIColorSwatchPicker, RecentColoursAreStoredAsTheyShow) {
    NSString* key = NS("SwatchPickerTestColors");
    // A list left by an earlier run would make the check for an empty picker fail.
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(key);
    Ref<YJIColorSwatchPicker> picker = make<YJIColorSwatchPicker>(CGRectMake(0, 0, 200, 46));
    picker->setShowsNavigationSwatch(true);
    picker->setPalettePreferenceKey(key);
    EXPECT_TRUE(picker->colors().empty());

    // Replacing in an empty list inserts.
    picker->addColor_replacingRecentlyAdded(rgbColor(1, 0, 0), true);
    picker->addColor_replacingRecentlyAdded(rgbColor(0, 0.5, 1, 0.25), false);
    picker->addColor_replacingRecentlyAdded(rgbColor(0.2, 0.2, 0.2), false);
    picker->addColor_replacingRecentlyAdded(rgbColor(1, 1, 1), false);
    // Four colours were added, newest first, but beside the navigation swatch the row holds three,
    // so red falls off the end. Opacity is written as a fourth number only when it is not 1.
    EXPECT_EQ(stored(key), (std::vector<std::string>{"1 1 1", "0.2 0.2 0.2", "0 0.5 1 0.25"}));
    picker->addColor_replacingRecentlyAdded(rgbColor(0, 0, 0), true);
    // Black takes the place of white at the front; the other two keep their places and the count
    // stays at three.
    EXPECT_EQ(stored(key), (std::vector<std::string>{"0 0 0", "0.2 0.2 0.2", "0 0.5 1 0.25"}));

    // Another picker reading the key finds them.
    Ref<YJIColorSwatchPicker> reader = make<YJIColorSwatchPicker>(CGRectMake(0, 0, 200, 46));
    // This picker has no navigation swatch, so width 200 has room for four and the three stored
    // colours fit.
    reader->setPalettePreferenceKey(key);
    ASSERT_EQ(reader->colors().size(), 3u);
    EXPECT_EQ(describe(reader->colors()[2]), "0 0.5 1 0.25");
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(key);
}

TEST(YJIColorSwatchPicker, AStoredListIsOutsideInput) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    const struct {
        const char* what;
        // Null stands for a key with nothing stored under it.
        Ref<NSObject> value;
        // The colours expected to survive, in stored order. In the last case the number, the word
        // and the nested array are skipped, and the two valid strings around them are kept.
        std::vector<std::string> colors;
    } cases[] = {
        {"not an array", NS("1 0 0"), {}},
        {"a number", NSNumber::numberWithInt(3), {}},
        {"nothing stored", nullptr, {}},
        {"elements that are not colour strings", NSArray::arrayWithObjects({NSNumber::numberWithInt(1), NS("1 0 0"),
                                                   NS("red"), NSArray::arrayWithObjects({NS("0 1 0")}), NS("0 0 1 0.5")}),
         {"1 0 0", "0 0 1 0.5"}},
    };
    int round = 0;
    for (const auto& c : cases) {
        // A new key each time: an unchanged key is not read again.
        Ref<NSString> key = NSString::stringWithFormat(NS("SwatchPickerOutsideInput%d"), ++round);
        if (c.value)
            defaults->setObject_forKey(c.value, key);
        Ref<YJIColorSwatchPicker> picker = make<YJIColorSwatchPicker>(CGRectMake(0, 0, 320, 46));
        // Wrapping keeps the row width from cutting the list, so a missing colour can only come
        // from reading the stored value.
        picker->setWraps(true);
        picker->setPalettePreferenceKey(key);
        std::vector<std::string> colors;
        for (const auto& color : picker->colors())
            colors.push_back(describe(color));
        EXPECT_EQ(colors, c.colors) << c.what;
        defaults->removeObjectForKey(key);
    }
}

TEST(YJIColorSwatchPicker, SizesItsHeightToItsRows) {
    // The origin away from zero and the height of 0 let the last check show that sizing changes
    // the height and nothing else.
    Ref<YJIColorSwatchPicker> picker = make<YJIColorSwatchPicker>(CGRectMake(8, 30, 200, 0));
    picker->sizeHeightToFit();
    // A picker without colours still takes the height of one row.
    EXPECT_EQ(picker->frame().size.height, 46);
    picker->setWraps(true);
    picker->setColors(greys(6));
    picker->sizeHeightToFit();
    // Six greys at width 200 make a row of four and a row of two: the second starts at 48 and is
    // 46 high, which gives 94.
    EXPECT_TRUE(CGRectEqualToRect(picker->frame(), CGRectMake(8, 30, 200, 94)));
}
