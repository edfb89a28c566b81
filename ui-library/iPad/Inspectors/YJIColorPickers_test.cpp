/*
 * Checks the colour pickers and their component sliders at two depths. Bare pickers and sliders
 * are handed a selection or a value and then asked for fidelity, label text, side, size and
 * colour, track stops and knob colour; tests that read a label lay the slider out first. The drag
 * tests put an RGB picker into a window and play scripted touches at it, so a touch travels
 * through slider and picker to a recorder set as the target, while a host view supplies the undo
 * manager whose grouping is watched.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSUndoManager.h"
#include "styled-text/Color/TestSupport/OtherSpaceColor.h"
#include "ui-library/iPad/Inspectors/TestSupport/ColorFixture.h"
#include "ui-library/iPad/Inspectors/TestSupport/InspectorFixture.h"
#include "ui-library/iPad/Inspectors/YJIColorComponentSliderKnobLayer.h"
#include "ui-library/iPad/Inspectors/YJIGrayColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIHSVColorPicker.h"
#include "ui-library/iPad/Inspectors/YJINoneColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIRGBColorPicker.h"

using namespace color_test;
using namespace inspector_test;

// The pickers report by sending the selector "changeColor:", so the recorder's method has to be
// registered under exactly that name before a test makes it the target.
VORN_DEFINE_CLASS(ColorChangeRecorder, NSObject)
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool colorChangeRecorderRegistered =
    registerMethod<&ColorChangeRecorder::changeColor>(ColorChangeRecorder::classObject(), "changeColor:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Forces the pending layout before reading, so the text belongs to the value just set; a slider
// that has no label reads as an empty string.
std::string labelOf(YJIColorComponentSlider* slider) {
    slider->layoutIfNeeded();
    return slider->label() ? slider->label()->text()->UTF8String() : "";
}

// Writes the stops one after another with no separator. %g drops trailing zeros, so a stop of 0,
// 0.5, 0.75 and 1 reads "(0 0.5 0.75 1)", which is the form the expectations use.
std::string stops(CGGradient* gradient) {
    std::string text;
    for (const auto& stop : gradient->stops())
        text += NSString::stringWithFormat(NS("(%g %g %g %g)"), stop.rgba[0], stop.rgba[1], stop.rgba[2],
                                           stop.rgba[3])->UTF8String();
    return text;
}

// A view whose responders below it find an undo manager.
class UndoHostView : public UIView {
public:
    using UIView::UIView;
    NSUndoManager* undoManager() const override { return _undo; }
    // Each host owns a manager of its own, so a test's grouping level is not affected by groups
    // opened in another test.
    Ref<NSUndoManager> _undo = make<NSUndoManager>();
};

}  // namespace

// The expected numbers are the fidelity values: 2 for the picker's own space, 1 for a colour it
// must convert, 0 for one it cannot show. A colour in space 4 or 5 suits no picker here, and the
// none picker is exact for a missing colour and refuses the rest.
TEST(YJIColorPickers, FidelityFollowsTheColourSpace) {
    vorn_test::YJIUseSourceTreeResources();
    Ref<YJIGrayColorPicker> gray = make<YJIGrayColorPicker>();
    Ref<YJIHSVColorPicker> hsv = make<YJIHSVColorPicker>();
    Ref<YJIRGBColorPicker> rgbPicker = make<YJIRGBColorPicker>();
    Ref<YJINoneColorPicker> none = make<YJINoneColorPicker>();
    const struct {
        const char* what;
        Ref<HVColor> color;
        NSUInteger gray, hsv, rgb, none;
    } cases[] = {
        {"white space", HVColor::colorWithWhite_alpha(0.5, 1), 2, 1, 1, 0},
        {"HSV space", HVColor::colorWithHue_saturation_brightness_alpha(0.3, 1, 1, 1), 1, 2, 1, 0},
        {"RGB space", rgbColor(1, 0, 0), 1, 1, 2, 0},
        {"space 4", make<vorn_test::OtherSpaceColor>(4), 0, 0, 0, 0},
        {"space 5", make<vorn_test::OtherSpaceColor>(5), 0, 0, 0, 0},
        {"no colour", nullptr, 0, 0, 0, 2},
    };
    for (const auto& c : cases) {
        Ref<YJIInspectorSelectionValue> selection = selectionOf(c.color);
        EXPECT_EQ(gray->fidelityForSelectionValue(selection), c.gray) << c.what;
        EXPECT_EQ(hsv->fidelityForSelectionValue(selection), c.hsv) << c.what;
        EXPECT_EQ(rgbPicker->fidelityForSelectionValue(selection), c.rgb) << c.what;
        EXPECT_EQ(none->fidelityForSelectionValue(selection), c.none) << c.what;
    }
}

// The steps share one slider and depend on their order, since the side is remembered: 0.5 is left
// on the first layout but right once 0.40 has moved the label over. Both 0.45 and 0.55 still count
// as inside the band, so a label near the middle does not flicker from side to side.
TEST(YJIColorComponentSlider, TheLabelChangesSidesOnlyPastTheBand) {
    vorn_test::YJIUseSourceTreeResources();
    Ref<YJIColorComponentSlider> slider = make<YJIColorComponentSlider>(CGRectMake(0, 0, 304, 37));
    const struct {
        float value;
        YJIColorComponentSlider::LabelSide side;
    } steps[] = {
        {0.5f, YJIColorComponentSlider::LabelSideLeft},   // never laid out: left
        {0.40f, YJIColorComponentSlider::LabelSideRight}, // below the band
        {0.50f, YJIColorComponentSlider::LabelSideRight}, // in the band: stays
        {0.55f, YJIColorComponentSlider::LabelSideRight},
        {0.56f, YJIColorComponentSlider::LabelSideLeft},  // above the band
        {0.45f, YJIColorComponentSlider::LabelSideLeft},
    };
    for (const auto& step : steps) {
        slider->setValue(step.value);
        // Laying out at every step makes the side reached here the starting point of the next one;
        // skipping a layout would lose the crossing that the following step relies on.
        slider->layoutIfNeeded();
        EXPECT_EQ(slider->labelSide(), step.side) << step.value;
        const CGRect label = slider->label()->frame();
        if (step.side == YJIColorComponentSlider::LabelSideLeft)
            EXPECT_EQ(label.origin.x, 8) << step.value;
        else
            EXPECT_EQ(CGRectGetMaxX(label), 304 - 8) << step.value;
    }
}

// With range 1000 and format "%d", the value 0.001 shows as "1" and the value 1 as "1000", which
// gives a narrow and a wide text from the same slider.
TEST(YJIColorComponentSlider, TheLabelTakesTheSizeOfEachTextItShows) {
    vorn_test::YJIUseSourceTreeResources();
    Ref<YJIColorComponentSlider> slider = make<YJIColorComponentSlider>(CGRectMake(0, 0, 304, 37));
    slider->setRange(1000);
    slider->setFormatString(NS("%d"));
    auto expectFitted = [&](float value, const char* what) {
        slider->setValue(value);
        slider->layoutIfNeeded();
        UILabel* label = slider->label();
        // Measured afresh from the label's present text and font, so a frame left over from an
        // earlier text or font does not pass.
        const CGSize fitted = label->sizeThatFits(CGSizeZero);
        EXPECT_EQ(label->frame().size.width, fitted.width) << what;
        EXPECT_EQ(label->frame().size.height, fitted.height) << what;
    };
    expectFitted(0.001f, "one digit");
    const CGFloat narrow = slider->label()->frame().size.width;
    expectFitted(1, "four digits");
    EXPECT_GT(slider->label()->frame().size.width, narrow);
    // Returning to the short text catches a label that grows but never shrinks, and one that
    // reuses the size of the text before it.
    expectFitted(0.001f, "one digit again");
    EXPECT_EQ(slider->label()->frame().size.width, narrow);

    // Texts shown before in another font are measured again in the new one.
    slider->label()->setFont(UIFont::boldSystemFontOfSize(40));
    expectFitted(1, "four digits in a larger font");
    expectFitted(0.001f, "one digit in a larger font");
    EXPECT_GT(slider->label()->frame().size.width, narrow);
}

// A label shows the component scaled to its range and rounded: hue 1.0 times 360 is 360,
// saturation 0.25 times 100 is 25, and green 0.5 times 255 is 127.5, shown as 128. Truncating
// would give 127. Opacity is slider 3 in the HSV picker, after its three colour components.
TEST(YJIComponentColorPicker, LabelsShowTheValueTimesTheRange) {
    vorn_test::YJIUseSourceTreeResources();
    Ref<YJIHSVColorPicker> hsv = make<YJIHSVColorPicker>();
    hsv->setSelectionValue(selectionOf(HVColor::colorWithHue_saturation_brightness_alpha(1.0, 0.25, 0.5, 0.5)));
    EXPECT_EQ(labelOf(sliderOf(hsv, 0)), "Hue: 360\u00b0");
    EXPECT_EQ(labelOf(sliderOf(hsv, 1)), "Saturation: 25%");
    EXPECT_EQ(labelOf(sliderOf(hsv, 3)), "Opacity: 50%");

    Ref<YJIRGBColorPicker> rgbPicker = make<YJIRGBColorPicker>();
    rgbPicker->setSelectionValue(selectionOf(rgbColor(1, 0.5, 0)));
    EXPECT_EQ(labelOf(sliderOf(rgbPicker, 0)), "Red: 255");
    EXPECT_EQ(labelOf(sliderOf(rgbPicker, 1)), "Green: 128");
    EXPECT_EQ(labelOf(sliderOf(rgbPicker, 2)), "Blue: 0");

    Ref<YJIGrayColorPicker> gray = make<YJIGrayColorPicker>();
    gray->setSelectionValue(selectionOf(HVColor::colorWithWhite_alpha(0.3, 1)));
    EXPECT_EQ(labelOf(sliderOf(gray, 0)), "White: 30%");
}

// The text is judged against the track end it lies on, not against the selected colour: white text
// over a dark end, black over a light one. A disabled slider has black text without a shadow, even
// over the same dark end that gives the first case white text.
TEST(YJIComponentColorPicker, LabelColoursFollowTheLumaUnderThem) {
    vorn_test::YJIUseSourceTreeResources();
    const struct {
        const char* what;
        Ref<HVColor> color;
        NSUInteger slider;
        bool enabled;
        CGFloat textWhite;
        bool shadow;
    } cases[] = {
        // Red 0 puts the label right, over red 1 with green and blue 0: luma 0.3, dark.
        {"black, red slider", rgbColor(0, 0, 0), 0, true, 1, true},
        // Red 1 puts it left, over cyan: luma 0.7, light.
        {"white, red slider", rgbColor(1, 1, 1), 0, true, 0, true},
        // The opacity slider's left end is the checkerboard, counted light.
        {"opaque black, opacity slider", rgbColor(0, 0, 0), 3, true, 0, true},
        {"disabled", rgbColor(0, 0, 0), 0, false, 0, false},
    };
    for (const auto& c : cases) {
        Ref<YJIRGBColorPicker> picker = make<YJIRGBColorPicker>();
        picker->setSelectionValue(selectionOf(c.color));
        YJIColorComponentSlider* slider = sliderOf(picker, c.slider);
        slider->setEnabled(c.enabled);
        slider->layoutIfNeeded();
        // Component 0 is enough to tell black from white, whether the colour is stored as a gray
        // or as RGB.
        EXPECT_EQ(CGColorGetComponents(slider->label()->textColor()->CGColor())[0], c.textWhite) << c.what;
        EXPECT_EQ(slider->label()->shadowColor() != nullptr, c.shadow) << c.what;
    }
}

// A track runs its own component from 0 to 1 and holds the others at the selection. For (0.25,
// 0.5, 0.75) at alpha 0.5 the red track goes from (0, 0.5, 0.75) to (1, 0.5, 0.75). Alpha is
// forced to 1 there and varies on the opacity track alone.
TEST(YJIComponentColorPicker, TracksRunAlongTheirComponentOpaqueButForOpacity) {
    vorn_test::YJIUseSourceTreeResources();
    Ref<YJIRGBColorPicker> picker = make<YJIRGBColorPicker>();
    picker->setSelectionValue(selectionOf(rgbColor(0.25, 0.5, 0.75, 0.5)));
    EXPECT_EQ(stops(sliderOf(picker, 0)->gradient()), "(0 0.5 0.75 1)(1 0.5 0.75 1)");
    EXPECT_EQ(stops(sliderOf(picker, 2)->gradient()), "(0.25 0.5 0 1)(0.25 0.5 1 1)");
    EXPECT_EQ(stops(sliderOf(picker, 3)->gradient()), "(0.25 0.5 0.75 0)(0.25 0.5 0.75 1)");
    // The lumas are those of the track's two end colours, the values by which the label picks its
    // text colour, so they must follow the other components too.
    EXPECT_FLOAT_EQ(sliderOf(picker, 0)->leftLuma(), HVColorLuma(0, 0.5, 0.75));
    EXPECT_FLOAT_EQ(sliderOf(picker, 0)->rightLuma(), HVColorLuma(1, 0.5, 0.75));
    // The knob shows the colour opaque, but on the opacity slider.
    EXPECT_EQ(sliderOf(picker, 0)->knobLayer()->color()->alphaComponent(), 1);
    EXPECT_EQ(sliderOf(picker, 3)->knobLayer()->color()->alphaComponent(), 0.5);

    // The hue track is a function of the hue with the other components held.
    Ref<YJIHSVColorPicker> hsv = make<YJIHSVColorPicker>();
    hsv->setSelectionValue(selectionOf(HVColor::colorWithHue_saturation_brightness_alpha(0.1, 0.8, 0.6, 0.3)));
    YJIColorComponentSlider* hue = sliderOf(hsv, 0);
    // Two stops could not describe a run through the hues, so this slider has a shading function
    // in place of a gradient. The selection's own hue of 0.1 and alpha of 0.3 must not show in the
    // output: the hue comes from t and the alpha stays 1.
    EXPECT_FALSE(hue->gradient());
    ASSERT_TRUE(hue->shadingFunction());
    for (float t : {0.0f, 0.2f, 0.5f, 0.9f}) {
        const std::vector<CGFloat> out = hue->shadingFunction()->evaluate(t);
        const HVLinearRGBA expected = RKHSVToRGB(RKHSV{t, 0.8f, 0.6f, 1});
        EXPECT_NEAR(out[0], expected.r, 1e-6) << t;
        EXPECT_NEAR(out[1], expected.g, 1e-6) << t;
        EXPECT_NEAR(out[2], expected.b, 1e-6) << t;
        EXPECT_EQ(out[3], 1) << t;
    }
}

// Widths of zero, half a knob and one whole knob leave the knob no distance to travel, so a touch
// cannot be turned into a fraction of that distance. Touches left of, on and beyond the track must
// all give 0, not a division by zero or a clamped 1.
TEST(YJIColorComponentSlider, ATrackNoWiderThanItsKnobGivesZero) {
    vorn_test::YJIUseSourceTreeResources();
    const CGFloat knob = YJIColorComponentSliderKnobLayer::knobSize().width;
    // With a knob of width 0 the three widths below would be the same and the test would prove
    // little.
    ASSERT_GT(knob, 0);
    for (CGFloat width : {CGFloat(0), knob / 2, knob}) {
        Ref<YJIColorComponentSlider> slider = make<YJIColorComponentSlider>(CGRectMake(0, 0, width, 37));
        for (CGFloat x : {CGFloat(-5), CGFloat(0), knob, CGFloat(100)})
            EXPECT_EQ(slider->valueForTouchX(x), 0) << width << " at " << x;
    }
}

// The picker has no target and sits in no window, so nothing answers the message. An application
// is installed all the same, which makes this the case of a send that nobody takes, not of a
// missing application.
TEST(YJIColorPicker, AChangeNobodyTakesIsLogged) {
    Ref<YJIRGBColorPicker> picker = make<YJIRGBColorPicker>();
    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application);
    testing::internal::CaptureStderr();
    picker->changeColor(picker);
    const std::string log = testing::internal::GetCapturedStderr();
    // Taken down before the expectation, so the next test does not find this application whatever
    // the outcome here.
    UIApplication::setSharedApplication(nullptr);
    EXPECT_NE(log.find("Unable to find target for -changeColor: on color picker."), std::string::npos) << log;
}

namespace {

// An RGB picker in the window, in a view with an undo manager, reporting to a recorder. The red
// slider spans x 8 to 312 at y 108 to 145; its knob travels 270 points from x 25.
class DraggedPicker : public InspectorStage {
protected:
    // The members declared below are already built when this body runs. The picker's view is in
    // the window before render(), so the first touch meets the slider at the coordinates given
    // above. Setting the selection adds nothing to the recorder; the tests count on its list
    // starting empty.
    DraggedPicker() {
        host_view->addSubview(picker->view());
        window->addSubview(host_view);
        picker->setTarget(recorder);
        picker->setSelectionValue(selectionOf(rgbColor(0.5, 0.25, 0.75)));
        render();
    }
    YJIColorComponentSlider* red() { return sliderOf(picker, 0); }
    // Turns a slider value into a touch position at about mid-height of the red slider: 0.2 gives
    // "79 126", 0.5 gives "160 126" and 1 gives "295 126". The conversion to int cuts off
    // fractions, so the tests use values that fall on whole points.
    static std::string at(CGFloat value) { return std::to_string(int(25 + value * 270)) + " 126"; }

    Ref<UndoHostView> host_view = make<UndoHostView>(CGRectMake(0, 100, 320, 400));
    Ref<YJIRGBColorPicker> picker = make<YJIRGBColorPicker>();
    Ref<ColorChangeRecorder> recorder = make<ColorChangeRecorder>();
};

}  // namespace

// In the recorder's list "~" marks a continuous change and "=" the final one. The undo group opens
// with the touch and closes with its end, so the whole drag is undone in one step.
TEST_F(DraggedPicker, ADragIsContinuousChangesThenOneFinalChangeInOneUndoGroup) {
    run("touch 1 began " + at(0.2));
    EXPECT_TRUE(red()->inMiddleOfTouch());
    EXPECT_EQ(host_view->_undo->groupingLevel(), 1);
    // The move to x 600 is clamped to 1, which the slider already has, so it reports nothing. The
    // move to -50 is clamped to 0 and reported, and the end at the same place repeats 0 as the
    // final change.
    run("touch 1 moved " + at(1) + "\ntouch 1 moved 600 126\ntouch 1 moved -50 126\ntouch 1 ended -50 126");
    EXPECT_EQ(recorder->changes,
              (std::vector<std::string>{"~0.2 0.25 0.75", "~1 0.25 0.75", "~0 0.25 0.75", "=0 0.25 0.75"}));
    EXPECT_FALSE(red()->inMiddleOfTouch());
    EXPECT_EQ(host_view->_undo->groupingLevel(), 0);
    EXPECT_EQ(describe(picker->color()), "0 0.25 0.75");
    // The knob is at the left end, without waiting for an animation.
    EXPECT_EQ(red()->knobLayer()->position().x, 0);
}

// The touch at x 160 means 0.5, the value already set, so there is no "~" entry. The final change
// must still be sent and the group closed, or the undo manager would stay at level 1 after a plain
// tap.
TEST_F(DraggedPicker, ATapOnTheValueChangesNothingButStillEndsTheChange) {
    run("touch 1 began " + at(0.5));
    EXPECT_EQ(host_view->_undo->groupingLevel(), 1);
    run("touch 1 ended " + at(0.5));
    EXPECT_EQ(recorder->changes, (std::vector<std::string>{"=0.5 0.25 0.75"}));
    EXPECT_EQ(host_view->_undo->groupingLevel(), 0);
}

TEST_F(DraggedPicker, UpdatesLeaveTheDraggedSliderWhereTheFingerIs) {
    run("touch 1 began " + at(0.8));
    picker->setSelectionValue(selectionOf(rgbColor(0.1, 0.9, 0.3)));
    EXPECT_FLOAT_EQ(red()->value(), 0.8f);
    EXPECT_FLOAT_EQ(sliderOf(picker, 1)->value(), 0.9f);
    // Ends the touch so that neither the drag nor its undo group is still open when the fixture is
    // torn down.
    run("touch 1 ended " + at(0.8));
}
