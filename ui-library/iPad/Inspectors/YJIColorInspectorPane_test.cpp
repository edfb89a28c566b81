/*
 * Drives the colour pane and its slice through control events and touches, and checks picker
 * choice, announcements, change groups, recent colours and the default colour; two further parts
 * check the text attribute slice and the colour well. The pane tests share the ColorInspection
 * fixture: inspect presents the inspector for new painted things, openPane shows the slice's pane
 * and empties the notices, and the test then acts and advances the host before it looks at
 * results. Group marks and notices go into one list, so their relative order can be compared.
 */
#include "ui-library/iPad/Inspectors/YJIColorInspectorPane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "platform/CoreGraphics/CGColor.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "ui-library/EditableFrame/YJEFTextSpan.h"
#include "ui-library/iPad/Inspectors/TestSupport/ColorFixture.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorNotices.h"
#include "ui-library/iPad/Inspectors/YJIColorInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJINoneColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIPaletteColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIRGBColorPicker.h"
#include "ui-library/iPad/Inspectors/YJITextColorAttributeInspectorSlice.h"

using namespace color_test;
using namespace inspector_test;

namespace {

// The fixture removes this key before and after each test, so recent colours do not pass from one
// test to the next.
constexpr NSString* PaintedThingColors = NS("ColorPaneTestRecentColors");

// An inspected object with a colour of its own.
class PaintedThing : public NSObject, public YJIColorInspection {
public:
    explicit PaintedThing(HVColor* color) : color(color) {}
    Ref<HVColor> color;
    Ref<HVColor> colorForInspectorSlice(YJIInspectorSlice*) override { return color; }
    void setColor_fromInspectorSlice(HVColor* value, YJIInspectorSlice*) override { color = value; }
    Ref<NSString> preferenceKeyForInspectorSlice(YJIInspectorSlice*) override { return PaintedThingColors; }
};

// Notes the change groups among the will-begin and did-end notices.
class GroupingInspector : public YJIInspector {
public:
    using YJIInspector::YJIInspector;
    // Must be set before a change group begins, since both overrides write through it; the
    // fixture's constructor points it at the recorder's list.
    std::vector<std::string>* trace = nullptr;
    void beginChangeGroup() override { trace->push_back("("); }
    void endChangeGroup() override { trace->push_back(")"); }
};

// An inspector showing a colour slice for painted things, presented from the toolbar item.
class ColorInspection : public InspectorStage {
protected:
    ColorInspection() {
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(PaintedThingColors);
        inspector->trace = &recorder.notices;
        stacked->setAvailableSlices(arrayOf({slice.get()}));
    }
    ~ColorInspection() override {
        inspector->dismissAnimated(false);
        render();
        NSUserDefaults::standardUserDefaults()->removeObjectForKey(PaintedThingColors);
    }

    // A null colour makes a thing without one. The things are kept in the fixture so that a test
    // can read their colours after a change.
    void inspect(std::initializer_list<HVColor*> colors) {
        things.clear();
        std::vector<id> objects;
        for (HVColor* color : colors) {
            things.push_back(make<PaintedThing>(color));
            objects.push_back(things.back());
        }
        ASSERT_TRUE(inspector->inspectObjects_fromBarButtonItem(make<NSArray>(std::move(objects)), item));
        host.advance(1);
    }
    YJIColorInspectorPane* openPane() {
        slice->showDetails(nullptr);
        host.advance(1);
        recorder.notices.clear();
        return cast<YJIColorInspectorPane>(slice->detailPane());
    }
    std::string colorsOfThings() const {
        std::string text;
        for (const auto& thing : things)
            text += describe(thing->color) + ";";
        return text;
    }
    // Where a slider of the shown picker puts its value, in the window.
    std::string pointOn(YJIColorComponentSlider* slider, float value) {
        // The value runs between points 17 in from either end: on a slider 234 wide, 0 is at x 17,
        // 0.5 at 117 and 1 at 217. The point is then converted to the window and rounded to whole
        // numbers for the touch script.
        const CGFloat x = 17 + value * (slider->bounds().size.width - 34);
        const CGPoint point = slider->convertPoint_toView(CGPointMake(x, 18), window);
        return std::to_string(int(std::lround(point.x))) + " " + std::to_string(int(std::lround(point.y)));
    }

    Ref<YJIStackedSlicesInspectorPane> stacked = make<YJIStackedSlicesInspectorPane>();
    Ref<GroupingInspector> inspector = make<GroupingInspector>(stacked.get(), 500);
    InspectorNotices recorder{inspector};
    Ref<YJIColorInspectorSlice> slice = YJIInspectorSlice::slice<YJIColorInspectorSlice>();
    std::vector<Ref<PaintedThing>> things;
};

}  // namespace

TEST_F(ColorInspection, ThePaneShowsTheFirstMostFaithfulPicker) {
    // The text in what labels a failure. A null second means that a single thing is inspected, and
    // shown is the identifier expected of the picker.
    const struct {
        const char* what;
        Ref<HVColor> first, second;
        bool allowsNone;
        const char* shown;
    } cases[] = {
        {"no colour, none allowed", nullptr, nullptr, true, "none"},
        {"no colour, none not allowed", nullptr, nullptr, false, "palette"},
        {"a palette colour", rgbColor(1, 0, 0), nullptr, false, "palette"},
        {"an HSV colour no swatch equals", HVColor::colorWithHue_saturation_brightness_alpha(0.3, 0.7, 0.2, 1), nullptr,
         false, "hsv"},
        {"a grey of the white space", HVColor::colorWithWhite_alpha(0.37, 1), nullptr, true, "gray"},
        {"an RGB colour", rgbColor(0.3, 0.6, 0.1), nullptr, false, "rgb"},
        {"red and an RGB colour: red decides", rgbColor(1, 0, 0), rgbColor(0.3, 0.6, 0.1), false, "palette"},
    };
    for (const auto& c : cases) {
        // The pane decides on its none segment once, when its view loads, so each case gets a
        // fresh slice with allowsNone set before the pane opens.
        slice = YJIInspectorSlice::slice<YJIColorInspectorSlice>();
        slice->setAllowsNone(c.allowsNone);
        stacked->setAvailableSlices(arrayOf({slice.get()}));
        if (c.second)
            inspect({c.first, c.second});
        else
            inspect({c.first});
        // A thing without a colour adds no value, so the two cases with a null first expect 0.
        EXPECT_EQ(slice->selectionValue()->values()->count(), c.second ? 2u : c.first ? 1u : 0u) << c.what;
        YJIColorInspectorPane* pane = openPane();
        ASSERT_TRUE(pane->currentColorPicker()) << c.what;
        EXPECT_EQ(stringOf(pane->currentColorPicker()->identifier()), c.shown) << c.what;
        // This identifier is looked up from the index, so the check also proves that the index and
        // the current picker agree.
        EXPECT_EQ(stringOf(pane->selectedColorPickerIdentifier()), c.shown) << c.what;
        // The divider shows under the control with the palette only.
        EXPECT_EQ(pane->shadowDivider()->isHidden(), strcmp(c.shown, "palette") != 0) << c.what;
        inspector->dismissAnimated(false);
        render();
    }
}

TEST_F(ColorInspection, AColourTypeChangeIsAnnouncedOnlyOnScreen) {
    inspect({rgbColor(0.3, 0.6, 0.1)});
    Ref<YJIColorInspectorPane> pane = make<YJIColorInspectorPane>();
    slice->setDetailPane(pane);
    // Before the view loads, the identifier only chooses the index.
    pane->setSelectedColorPickerIdentifier(NS("gray"));
    EXPECT_FALSE(pane->isViewLoaded());
    // Without a none picker the order is palette 0, HSV 1, RGB 2, gray 3.
    EXPECT_EQ(pane->colorTypeIndex(), 3u);
    pane->setSelectedColorPickerIdentifier(NS("unknown"));
    EXPECT_EQ(pane->colorTypeIndex(), 3u);
    // Otherwise viewWillAppear would replace the stored index with the best match.
    pane->setDisableAutoPickingPanes(true);

    int announced = 0;
    Ref<NSObject> observer = make<NSObject>();
    // The observer hears this pane only. Its block counts into a local by reference, so it is
    // removed before the test ends.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        observer, [&](NSNotification*) { ++announced; }, YJIColorTypeChangeNotification, pane);
    slice->showDetails(nullptr);
    host.advance(1);
    // Kept, not chosen by fidelity (which would pick RGB).
    EXPECT_EQ(stringOf(pane->currentColorPicker()->identifier()), "gray");
    // The stored index is applied while the view loads, before the pane is visible, so nothing is
    // posted.
    EXPECT_EQ(announced, 0);

    pane->colorTypeSegmentedControl()->segmentAtIndex(2)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    host.advance(1);
    EXPECT_EQ(stringOf(pane->currentColorPicker()->identifier()), "rgb");
    EXPECT_EQ(announced, 1);
    // The old picker let go of its selection when the switch ended.
    EXPECT_FALSE(pane->grayColorPicker()->selectionValue());
    // isViewLoaded is asked first because view() would load a view that is not there yet.
    EXPECT_FALSE(pane->grayColorPicker()->isViewLoaded() && pane->grayColorPicker()->view()->superview());
    NSNotificationCenter::defaultCenter()->removeObserver(observer);
}

TEST_F(ColorInspection, DraggingASliderIsOneBracketOfChangeGroups) {
    inspect({rgbColor(0.5, 0.25, 0.75), rgbColor(0, 0, 0)});
    YJIColorInspectorPane* pane = openPane();
    ASSERT_EQ(stringOf(pane->currentColorPicker()->identifier()), "rgb");
    auto* picker = cast<YJIRGBColorPicker>(pane->currentColorPicker());
    YJIColorComponentSlider* green = cast<YJIColorComponentSlider>(picker->componentSliders()->objectAtIndex(1));

    run("touch 1 began " + pointOn(green, 0.2f));
    run("touch 1 moved " + pointOn(green, 0.5f));
    run("touch 1 moved " + pointOn(green, 1));
    run("touch 1 ended " + pointOn(green, 1));
    host.advance(1);
    // One pair for each of the four touch steps, inside a single will and did: the whole drag
    // counts as one continuous change.
    EXPECT_EQ(recorder.notices, (std::vector<std::string>{"will", "(", ")", "(", ")", "(", ")", "(", ")", "did"}));
    // Only green is dragged, from 0.25 to 1. Red 0.5 and blue 0.75 come from the first thing, and
    // the whole colour is given to both, so the black one changes in every component.
    EXPECT_EQ(colorsOfThings(), "0.5 1 0.75;0.5 1 0.75;");
    EXPECT_FALSE(slice->inContinuousChange());
    EXPECT_EQ(describe(cast<HVColor>(slice->selectionValue()->firstValue())), "0.5 1 0.75");
    // The drag added one recent colour, which followed it.
    ASSERT_EQ(slice->swatchPicker()->colors().size(), 1u);
    EXPECT_EQ(describe(slice->swatchPicker()->colors()[0]), "0.5 1 0.75");
}

TEST_F(ColorInspection, APaletteSwatchIsAFinalChangeAndRecentColoursKeepOneAVisit) {
    inspect({rgbColor(0.3, 0.6, 0.1)});
    YJIColorInspectorPane* pane = openPane();
    auto* palette = cast<YJIPaletteColorPicker>(pane->paletteColorPicker());
    // RGB is the picker on show, so the palette's view is loaded by hand. Its swatches still reach
    // the slice because the pane is the target of all its pickers.
    palette->view();
    auto* swatches = cast<YJIColorSwatchPicker>(palette->themeViews()->objectAtIndex(1));
    const auto tap = [&](size_t index) {
        swatches->colorSwatches()[index]->sendActionsForControlEvents(UIControlEventTouchDown);
        host.advance(1);
    };
    tap(4);
    // There is no will here: a tap is a complete change, not the start of a continuous one.
    EXPECT_EQ(recorder.notices, (std::vector<std::string>{"(", ")", "did"}));
    EXPECT_EQ(colorsOfThings(), describe(swatches->colors()[4]) + ";");
    tap(5);
    tap(6);
    std::vector<std::string> recent;
    for (const auto& color : slice->swatchPicker()->colors())
        recent.push_back(describe(color));
    // Taps 4, 5 and 6 fall in one visit, so each replaces the recent colour of the one before and
    // only 6 remains.
    EXPECT_EQ(recent, (std::vector<std::string>{describe(swatches->colors()[6])}));

    // A new visit puts its first colour in front; a colour already in the row adds nothing.
    inspector->navigationController()->popViewControllerAnimated(false);
    openPane();
    // Swatch 7 is new and goes in front of 6; tapping 6 afterwards leaves the row as 7, 6.
    tap(7);
    tap(6);
    recent.clear();
    for (const auto& color : slice->swatchPicker()->colors())
        recent.push_back(describe(color));
    EXPECT_EQ(recent, (std::vector<std::string>{describe(swatches->colors()[7]), describe(swatches->colors()[6])}));
    Ref<NSObject> value = NSUserDefaults::standardUserDefaults()->objectForKey(PaintedThingColors);
    auto* stored = cast<NSArray>(value.get());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count(), 2u);
}

TEST_F(ColorInspection, LeavingNoColourHandsOutTheDefaultColour) {
    const struct {
        const char* what;
        Ref<HVColor> defaultColor;
        std::string after;
    } cases[] = {
        {"the slice's default", rgbColor(0, 0, 1), "0 0 1;"},
        {"white without one", nullptr, "1 1 1;"},
    };
    for (const auto& c : cases) {
        slice = YJIInspectorSlice::slice<YJIColorInspectorSlice>();
        slice->setAllowsNone(true);
        slice->setDefaultColor(c.defaultColor);
        stacked->setAvailableSlices(arrayOf({slice.get()}));
        inspect({rgbColor(1, 0, 0)});
        YJIColorInspectorPane* pane = openPane();
        YJIInspectorSegmentedControl* control = pane->colorTypeSegmentedControl();
        // With none allowed the order is none 0, palette 1, HSV 2, RGB 3, so the two taps choose
        // none and then RGB. The first takes the colour away and the second hands out the default.
        control->segmentAtIndex(0)->sendActionsForControlEvents(UIControlEventTouchUpInside);
        host.advance(1);
        EXPECT_EQ(colorsOfThings(), "none;") << c.what;
        control->segmentAtIndex(3)->sendActionsForControlEvents(UIControlEventTouchUpInside);
        host.advance(1);
        EXPECT_EQ(colorsOfThings(), c.after) << c.what;
        EXPECT_EQ(stringOf(pane->currentColorPicker()->identifier()), "rgb") << c.what;
        inspector->dismissAnimated(false);
        render();
    }
}

namespace {

// Attribute values by name, whatever the range.
class AttributeEditor : public NSObject, public YJEFTextSpanEditor {
public:
    std::map<std::string, Ref<NSObject>> values;
    NSObject* spanEditorObject() override { return this; }
    Ref<NSObject> attribute_inRange(NSString* name, YJEFTextRange*) override {
        const auto found = values.find(name->UTF8String());
        return found == values.end() ? nullptr : found->second;
    }
    // A null value erases the entry, so a removed attribute leaves no key behind for count to
    // find.
    void setValue_forAttribute_inRange(NSObject* value, NSString* name, YJEFTextRange*) override {
        if (value)
            values[name->UTF8String()] = value;
        else
            values.erase(name->UTF8String());
    }
    UITextInputStringTokenizer* tokenizer() override { return nullptr; }
};

}  // namespace

TEST(YJITextColorAttributeInspectorSlice, ReadsAndWritesTheAttributeAsACGColor) {
    Ref<AttributeEditor> editor = make<AttributeEditor>();
    Ref<YJEFTextSpan> span = YJEFTextSpan::initWithRange_generation_editor(NSMakeRange(0, 3), 0, editor.get());
    Ref<YJITextColorAttributeInspectorSlice> slice = make<YJITextColorAttributeInspectorSlice>();
    slice->initWithLabel_attributeName(NS("Highlight"), NS("BackgroundColor"));
    EXPECT_TRUE(slice->isAppropriateForInspectedObject(span));
    EXPECT_FALSE(slice->isAppropriateForInspectedObject(NS("text")));
    EXPECT_FALSE(slice->colorForObject(span));

    slice->setColor_forObject(rgbColor(1, 0.5, 0, 0.5), span);
    ASSERT_TRUE(cast<CGColor>(editor->values["BackgroundColor"].get()));
    EXPECT_EQ(describe(slice->colorForObject(span)), "1 0.5 0 0.5");
    slice->setColor_forObject(nullptr, span);
    // count is used here because operator[] would add the missing key.
    EXPECT_EQ(editor->values.count("BackgroundColor"), 0u);
}

namespace {

// A colour well 200 by 46 at the top left of the window.
class ColorWell : public InspectorStage {
protected:
    // The well covers x 0 to 200 and y 100 to 146, which the sample points below rely on.
    ColorWell() { window->addSubview(well); }
    Ref<YJIColorAttributeInspectorWell> well = make<YJIColorAttributeInspectorWell>(CGRectMake(0, 100, 200, 46));
};

}  // namespace

TEST_F(ColorWell, ATranslucentColourShowsOverAWhiteAndLightGreyChecker) {
    // Black at half opacity over light grey (0.85) and over white, within a level.
    const auto level = [&](CGImageRef picture, size_t x, size_t y) { return int(rgb(picture, x, y) & 0xff); };
    const auto expectChecker = [&](const char* what, std::initializer_list<std::pair<CGPoint, int>> samples) {
        render();
        Ref<CGImage> picture = render();
        for (const auto& [at, expected] : samples)
            EXPECT_NEAR(level(picture, size_t(at.x), size_t(at.y)), expected, 1) << what << " at " << at.x << "," << at.y;
    };
    // Half-opaque black halves the level beneath it: 0.85 * 255 / 2 is about 108, and 255 / 2
    // rounds to 128. The tolerance of 1 covers the rounding.
    constexpr int Grey = 108, White = 128;
    // The square spans x 155 to 200, so 165 and 190 fall in its left and right halves; 110 and 135
    // lie above and below the middle at y 123.
    well->setColor(rgbColor(0, 0, 0, 0.5));
    // The square at the right end, 45 wide: light grey at top left and bottom right.
    expectChecker("square", {{{165, 110}, Grey}, {{190, 110}, White}, {{165, 135}, White}, {{190, 135}, Grey}});
    // Filling the whole well.
    well->setSingleSwatch(true);
    // The point at x 20 lies outside the former square, so a checker level there shows that the
    // swatch now fills the well.
    expectChecker("whole well", {{{20, 110}, Grey}, {{150, 135}, Grey}, {{150, 110}, White}});
}
