// One step of a colour slider drag: the touch moved, the value set, the slider laid out, its knob
// redrawn, and the new colour sent through the picker and the colour slice to 10 inspected
// objects as a continuous change; beside Cairo drawing the same track gradient and knob picture
// directly, and Pango measuring the value label's text whenever its number changes, as laying
// the slider out does. A step must stay well inside the 16 ms of a frame.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "bench/RatioReporter.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIWindow.h"
#include "styled-text/Text/YJIInspection.h"
#include "ui-library/iPad/Inspectors/YJIColorInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIColorComponentSliderKnobLayer.h"
#include "ui-library/iPad/Inspectors/YJIRGBColorPicker.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

namespace {

// Only the baseline draws at this size; our slider takes its size from the picker's layout.
constexpr int TrackWidth = 304, TrackHeight = 37;
// Where the drag's finger runs on the track: the picker puts its sliders 8 points in.
constexpr int FingerStart = 30 - 8, FingerTravel = 250;

// About the least an inspected object can be: it keeps one colour and replaces it when told, so a
// step's time goes to the controls and the slice rather than to a model.
class BenchPaint : public NSObject, public YJIColorInspection {
public:
    // The green and blue here are the ones the baseline paints with, so both sides show the same
    // colours as red changes.
    Ref<HVColor> color = HVColor::colorWithRed_green_blue_alpha(0.2f, 0.4f, 0.6f, 1);
    Ref<HVColor> colorForInspectorSlice(YJIInspectorSlice*) override { return color; }
    void setColor_fromInspectorSlice(HVColor* value, YJIInspectorSlice*) override { color = value; }
    Ref<NSString> preferenceKeyForInspectorSlice(YJIInspectorSlice*) override { return nullptr; }
};

// The images come from the source tree, wherever the program is started. This has to run before
// the views are made, and the baseline reads its knob picture from the same folder.
void useSourceTreeResources() {
    NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
}

// Wires ten objects to a slice and the slice to a picker as its target, then drives the red slider
// by calling its touch methods directly. Only the moves are timed; building the interface, the
// first touch and the lift stay outside the loop.
void ColorSliderDragStepOurs(benchmark::State& state) {
    useSourceTreeResources();
    Ref<UIApplication> application = make<UIApplication>();
    UIApplication::setSharedApplication(application);
    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    Ref<YJIInspector> inspector = make<YJIInspector>(pane.get(), 500);
    Ref<YJIColorInspectorSlice> slice = YJIInspectorSlice::slice<YJIColorInspectorSlice>();
    pane->setAvailableSlices(NSArray::arrayWithObjects({slice}));
    std::vector<id> objects;
    for (int i = 0; i < 10; ++i)
        objects.push_back(make<BenchPaint>());
    // Taken before the vector is moved into the array below, which leaves it without its elements.
    Ref<BenchPaint> last = cast<BenchPaint>(objects.back().get());
    YJIWithoutAnimating([&] {
        pane->setInspectedObjects(make<NSArray>(std::move(objects)));
        inspector->updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
    });
    Ref<YJIRGBColorPicker> picker = make<YJIRGBColorPicker>();
    picker->setTarget(slice);
    // The picker starts from the slice's selection, so the pane is given its objects first.
    picker->setSelectionValue(slice->selectionValue());
    Ref<UIWindow> window = make<UIWindow>(CGRectMake(0, 0, 768, 1024));
    window->addSubview(picker->view());
    // The first slider is the red one, which is why the check after the loop reads the red
    // component.
    auto* slider = cast<YJIColorComponentSlider>(picker->componentSliders()->objectAtIndex(0));
    const CGFloat y = CGRectGetMidY(slider->frame());

    // A finger down on the red track, then moving along it: each step is one move of the drag.
    Ref<UITouch> touch = make<UITouch>();
    touch->setWindow(window);
    touch->setView(slider);
    // One set serves the whole drag: the touch inside it is changed in place, so the loop builds
    // no new touches.
    Ref<NSSet> touches = NSSet::setWithObject(touch);
    touch->setPhase_location_timestamp(UITouchPhaseBegan, CGPointMake(30, y), 0);
    slider->touchesBegan_withEvent(touches, nullptr);
    int step = 0;
    for (auto _ : state) {
        ++step;
        // The finger runs from 30 to 279 and jumps back: step 249 is at 279, step 250 at 30 again.
        // Moves are a sixtieth of a second apart by their timestamps. The baseline's FingerStart
        // and FingerTravel must follow these numbers.
        touch->setPhase_location_timestamp(UITouchPhaseMoved, CGPointMake(30 + step % 250, y), step / 60.0);
        slider->touchesMoved_withEvent(touches, nullptr);
    }
    // Checked before the finger lifts, so the colour must have arrived with the moves themselves
    // and not with the end of the drag.
    if (last->color->redComponent() != slider->value())
        state.SkipWithError("the drag did not reach the inspected objects");
    touch->setPhase_location_timestamp(UITouchPhaseEnded, CGPointMake(30, y), step / 60.0);
    slider->touchesEnded_withEvent(touches, nullptr);
    UIApplication::setSharedApplication(nullptr);
}

void ColorSliderDragStepBaseline(benchmark::State& state) {
    const std::string knobPath = VORNIX_SOURCE_DIR "/resources/YJIColorComponentSliderKnob.png";
    cairo_surface_t* knob = cairo_image_surface_create_from_png(knobPath.c_str());
    cairo_surface_t* track = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, TrackWidth, TrackHeight);
    cairo_surface_t* knobLayer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(knob),
                                                            cairo_image_surface_get_height(knob));
    PangoContext* context = vorn_text::newContext();
    PangoLayout* label = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string("Helvetica Bold");
    // An absolute size is in Pango units per device unit, so the text is 14 pixels high whatever
    // the resolution.
    pango_font_description_set_absolute_size(font, 14 * PANGO_SCALE);
    pango_layout_set_font_description(label, font);
    const int knobWidth = cairo_image_surface_get_width(knob);
    const double h = TrackHeight / 2.0;
    // No colour number is -1, so the first step always measures the label.
    int step = 0, shown = -1, labelWidth = 0;
    for (auto _ : state) {
        ++step;
        const double x = FingerStart + step % FingerTravel;
        // The knob's centre can't come nearer the ends than half its width, so the value runs over
        // what remains. With a knob 40 wide, step 100 puts x at 122, and (122 - 20) / 264 is about
        // 0.386, shown as "Red: 99".
        const double red = std::clamp((x - std::ceil(knobWidth / 2.0)) / (TrackWidth - knobWidth), 0.0, 1.0);
        if (const int number = int(std::rint(red * 255)); number != shown) {
            shown = number;
            const std::string text = "Red: " + std::to_string(number);
            pango_layout_set_text(label, text.data(), int(text.size()));
            pango_layout_get_pixel_size(label, &labelWidth, nullptr);
        }
        cairo_t* cr = cairo_create(track);
        cairo_rectangle(cr, 1, 1, TrackWidth - 2, TrackHeight - 3);
        // The gradient runs from 18.5 to 285.5, half the track's height in from each end; padding
        // carries the end colours over the rest.
        cairo_pattern_t* gradient = cairo_pattern_create_linear(h, 0, TrackWidth - h, 0);
        cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
        cairo_pattern_add_color_stop_rgba(gradient, 0, 0, 0.4, 0.6, 1);
        cairo_pattern_add_color_stop_rgba(gradient, 1, 1, 0.4, 0.6, 1);
        cairo_set_source(cr, gradient);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
        cairo_destroy(cr);
        cr = cairo_create(knobLayer);
        // The layer is reused, so the last step's knob is wiped first; otherwise its translucent
        // pixels would build up. The operator then goes back to OVER for the fill and the picture.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        // The colour goes under the picture, 6 pixels in from each edge, and shows wherever the
        // picture lets it through.
        cairo_rectangle(cr, 6, 6, cairo_image_surface_get_width(knob) - 12, cairo_image_surface_get_height(knob) - 12);
        cairo_set_source_rgba(cr, red, 0.4, 0.6, 1);
        cairo_fill(cr);
        cairo_set_source_surface(cr, knob, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(track);
        cairo_surface_flush(knobLayer);
    }
    benchmark::DoNotOptimize(labelWidth);
    pango_font_description_free(font);
    g_object_unref(label);
    g_object_unref(context);
    cairo_surface_destroy(knobLayer);
    cairo_surface_destroy(track);
    cairo_surface_destroy(knob);
}

}  // namespace

BENCHMARK(ColorSliderDragStepOurs)->Name("ColorSliderDragStep/Vornix")->Unit(benchmark::kMicrosecond);
BENCHMARK(ColorSliderDragStepBaseline)->Name("ColorSliderDragStep/Baseline")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    vorn_bench::initializeInterleaved(argc, argv);
    // Ours is named first, then the baseline. Both must match the registered names above, so
    // renaming a benchmark means changing it here too.
    vorn_bench::RatioReporter reporter({
        {"one step of a colour slider drag against Cairo drawing its track and knob and Pango measuring its label",
         "ColorSliderDragStep/Vornix", "ColorSliderDragStep/Baseline", "Cairo", 2},
    });
    return vorn_bench::runRegistered(reporter);
}
