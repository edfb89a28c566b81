/*
 * Turns the selected colour into slider positions and track pictures, and slider moves back into a
 * colour. Subclasses supply the colour space, the sliders and the conversions; one index has to
 * mean the same component in the slider array, the float arrays and the converter, with opacity
 * last. A new selection is stored and then spread over the sliders, while a slider event rebuilds
 * the colour, stores it and reports it with the picker as sender. Sliders exist from loadView to
 * viewDidUnload, and outside that time their count is zero.
 */
#include "ui-library/iPad/Inspectors/YJIComponentColorPicker.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/UIKit/UIView.h"

VORN_DEFINE_CLASS(YJIComponentColorPicker, YJIColorPicker)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool componentSliderChangedRegistered =
    registerMethod<&YJIComponentColorPicker::_componentSliderValueChanged>(YJIComponentColorPicker::classObject(),
                                                                          "_componentSliderValueChanged:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr CGFloat SliderMargin = 8;
// The gap between the bottom of one slider and the top of the next.
constexpr CGFloat SliderSpacing = 27;
// The ends of a touch report as well as the moves, so a listener waiting for a drag to finish
// hears from the picker again when the finger lifts.
constexpr NSUInteger SliderEvents = UIControlEventTouchUpInside | UIControlEventTouchUpOutside |
                                    UIControlEventTouchCancel | UIControlEventValueChanged;

// What a track's shading function evaluates: the picker's components with one of them running
// along the track. The function owns it.
struct TrackShading {
    YJIRGBAComponentConverter converter;
    // The entry at index is overwritten on each evaluation; the others keep the values they were
    // made with.
    std::vector<float> components;
    size_t index;
};

// Core Graphics passes one position along the track and takes four channels back. With components
// {0.2, 0, 0.4, 1}, index 1 and input 0.5, the converter sees {0.2, 0.5, 0.4, 1}.
void evaluateTrackShading(void* info, const CGFloat* inputs, CGFloat* outputs) {
    auto* shading = static_cast<TrackShading*>(info);
    shading->components[shading->index] = static_cast<float>(inputs[0]);
    const HVLinearRGBA rgba = shading->converter(shading->components.data());
    outputs[0] = rgba.r;
    outputs[1] = rgba.g;
    outputs[2] = rgba.b;
    outputs[3] = rgba.a;
}

// Runs when Core Graphics frees the function, and balances the new in makeTrackShadingFunction.
void releaseTrackShading(void* info) {
    delete static_cast<TrackShading*>(info);
}

Ref<CGFunction> makeTrackShadingFunction(YJIRGBAComponentConverter converter, std::vector<float> components,
                                         size_t index) {
    static const CGFloat domain[] = {0, 1};
    // One pair of limits for each of the four outputs; Core Graphics clamps the channels to them.
    static const CGFloat range[] = {0, 1, 0, 1, 0, 1, 0, 1};
    static const CGFunctionCallbacks callbacks = {0, evaluateTrackShading, releaseTrackShading};
    auto* info = new TrackShading{converter, std::move(components), index};
    return CGFunctionCreate(info, 1, domain, 4, range, &callbacks);
}

// Two stops give a straight blend between the track's ends, which suits components whose colour
// changes linearly. Sliders that answer needsShading get the function above instead, evaluated
// along the track. The components are a copy, so the caller's values stay as they are.
Ref<CGGradient> makeTrackGradient(YJIRGBAComponentConverter converter, std::vector<float> components, size_t index) {
    components[index] = 0;
    const HVLinearRGBA from = converter(components.data());
    components[index] = 1;
    const HVLinearRGBA to = converter(components.data());
    const CGFloat stops[] = {from.r, from.g, from.b, from.a, to.r, to.g, to.b, to.a};
    // Null locations spread the two stops evenly, at the start and the end of the track.
    return CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceRGB(), stops, nullptr, 2);
}

float lumaOf(HVLinearRGBA rgba) {
    return HVColorLuma(rgba.r, rgba.g, rgba.b);
}

}  // namespace

Ref<YJIColorComponentSlider> YJIComponentColorPicker::makeSlider(NSString* formatKey, NSString* defaultFormat,
                                                                 float range) {
    Ref<YJIColorComponentSlider> slider = YJIColorComponentSlider::slider();
    slider->setRange(range);
    // The default format is used when the table has no text for the key.
    slider->setFormatString(
        NSBundle::mainBundle()->localizedStringForKey_value_table(formatKey, defaultFormat, NS("YJIInspectors")));
    return slider;
}

Ref<YJIColorComponentSlider> YJIComponentColorPicker::makeOpacitySlider() {
    Ref<YJIColorComponentSlider> slider = makeSlider(NS("<alpha title+value>"), NS("Opacity: %d%%"), 100);
    // This mark stops updateSliderValuesFromColor from making the track opaque, so opacity can run
    // from 0 to 1 along it.
    slider->setRepresentsAlpha(true);
    return slider;
}

HVColorSpace YJIComponentColorPicker::colorSpace() const {
    KZRaiseAbstract(const_cast<YJIComponentColorPicker*>(this), "colorSpace");
}

Ref<NSArray> YJIComponentColorPicker::makeComponentSliders() {
    KZRaiseAbstract(this, "makeComponentSliders");
}

void YJIComponentColorPicker::extractComponents_fromColor(float*, HVColor*) {
    KZRaiseAbstract(this, "extractComponents:fromColor:");
}

Ref<HVColor> YJIComponentColorPicker::makeColorWithComponents(const float*) {
    KZRaiseAbstract(this, "makeColorWithComponents:");
}

YJIRGBAComponentConverter YJIComponentColorPicker::rgbaComponentConverter() const {
    KZRaiseAbstract(const_cast<YJIComponentColorPicker*>(this), "rgbaComponentConverter");
}

size_t YJIComponentColorPicker::sliderCount() const {
    return _componentSliders ? _componentSliders->count() : 0;
}

// Needs a loaded slider array and an index below sliderCount.
YJIColorComponentSlider* YJIComponentColorPicker::sliderAt(size_t index) const {
    return cast<YJIColorComponentSlider>(_componentSliders->objectAtIndex(NSUIntegerFromSize(index)));
}

bool YJIComponentColorPicker::isContinuousColorChange() const {
    for (size_t i = 0; i < sliderCount(); ++i)
        if (sliderAt(i)->inMiddleOfTouch())
            return true;
    return false;
}

// A missing value or one that is not a colour gives no fidelity. A colour in the picker's own
// space is exact, and one from another space the sliders can reach counts as converted.
NSUInteger YJIComponentColorPicker::fidelityForSelectionValue(YJIInspectorSelectionValue* value) {
    auto* color = value ? cast<HVColor>(value->firstValue()) : nullptr;
    if (!color)
        return YJIColorPickerFidelityNone;
    const int32_t space = color->colorSpace();
    // Spaces the sliders cannot reach.
    if (space == 4 || space == 5)
        return YJIColorPickerFidelityNone;
    return space == colorSpace() ? YJIColorPickerFidelityExact : YJIColorPickerFidelityConverted;
}

void YJIComponentColorPicker::setSelectionValue(YJIInspectorSelectionValue* value) {
    // The base class stores the value first, because the slider update reads it back through
    // selectionColor.
    YJIColorPicker::setSelectionValue(value);
    if (isViewLoaded()) {
        // Slider changes and the layout they cause sit inside one animation block, so they move
        // together.
        UIView::beginAnimations_context(NS("color slider"), nullptr);
        updateSliderValuesFromColor();
        view()->layoutIfNeeded();
        UIView::commitAnimations();
    } else {
        // Asking for the view loads it, which sets the sliders from the colour.
        view()->layoutIfNeeded();
    }
}

void YJIComponentColorPicker::loadView() {
    Ref<UIView> view = make<UIView>(CGRectMake(0, 0, 320, 100));
    view->setAutoresizingMask(UIViewAutoresizingFlexibleHeight);
    // The array has to be set before the loop, since sliderCount and sliderAt read it.
    _componentSliders = NSArray::arrayWithArray(makeComponentSliders());

    const CGRect frame = view->frame();
    // Two sliders 30 high lie at 8 to 38 and 65 to 95, and the lower margin makes the view 103
    // high. Without sliders the two margins leave 16.
    CGFloat y = CGRectGetMinY(frame) + SliderMargin;
    CGFloat bottom = y;
    for (size_t i = 0; i < sliderCount(); ++i) {
        YJIColorComponentSlider* slider = sliderAt(i);
        const CGSize size = slider->sizeThatFits(CGSizeMake(frame.size.width - 2 * SliderMargin, 0));
        slider->setFrame(CGRectMake(CGRectGetMinX(frame) + SliderMargin, y, size.width, size.height));
        view->addSubview(slider);
        slider->addTarget_action_forControlEvents(this, "_componentSliderValueChanged:", SliderEvents);
        bottom = CGRectGetMaxY(slider->frame());
        y = bottom + SliderSpacing;
    }
    CGRect sized = view->frame();
    sized.size.height = bottom - CGRectGetMinY(frame) + SliderMargin;
    view->setFrame(sized);
    // This works before setView because it uses the sliders and not the view.
    updateSliderValuesFromColor();
    setView(view);
}

void YJIComponentColorPicker::viewDidUnload() {
    _componentSliders = nullptr;
    YJIColorPicker::viewDidUnload();
}

void YJIComponentColorPicker::updateSliderValuesFromColor() {
    HVColor* color = selectionColor();
    const size_t n = sliderCount();
    // Without a colour the sliders keep what they last showed.
    if (!color || n == 0)
        return;
    std::vector<float> components(n);
    extractComponents_fromColor(components.data(), color);
    const YJIRGBAComponentConverter converter = rgbaComponentConverter();
    Ref<HVColor> shown = color->colorUsingColorSpace(colorSpace());

    for (size_t i = 0; i < n; ++i) {
        YJIColorComponentSlider* slider = sliderAt(i);
        // The tracked slider gets the colour too, but skips the value, luma and track updates
        // below.
        slider->setColor(shown);
        // The value under the user's finger stays where the finger put it.
        if (slider->isTracking())
            continue;
        slider->setValue(components[i]);

        // A new copy for each slider keeps its end values out of the next slider's track. For
        // {0.2, 0.6, 0.4, 0.5} and index 0, the ends are {0, 0.6, 0.4, 0.5} and {1, 0.6, 0.4,
        // 0.5}.
        std::vector<float> track = components;
        track[i] = 0;
        slider->setLeftLuma(lumaOf(converter(track.data())));
        track[i] = 1;
        slider->setRightLuma(lumaOf(converter(track.data())));
        // A colour slider's track is drawn opaque.
        if (!slider->representsAlpha())
            track[n - 1] = 1;

        if (slider->needsShading())
            slider->updateBackgroundShadingUsingFunction(makeTrackShadingFunction(converter, track, i));
        else
            slider->updateBackgroundShadingUsingGradient(makeTrackGradient(converter, track, i));
    }
}

void YJIComponentColorPicker::_componentSliderValueChanged(NSObject* sender) {
    HVColor* color = selectionColor();
    const size_t n = sliderCount();
    if (!color || n == 0)
        return;
    // A sender that is not in the array gives an index beyond n, so no component is replaced,
    // though the colour is still rebuilt and reported.
    const NSUInteger index = _componentSliders->indexOfObjectIdenticalTo(sender);
    std::vector<float> components(n);
    // Starts from the stored colour, not the other sliders. With {0.2, 0.6, 0.4, 1} and slider 1
    // moved to 0.9, the result is {0.2, 0.9, 0.4, 1}.
    extractComponents_fromColor(components.data(), color);
    if (index < n)
        components[index] = cast<YJIColorComponentSlider>(sender)->value();
    Ref<HVColor> changed = makeColorWithComponents(components.data());
    // Calls the base version directly, so the slider update and animation of this class's override
    // do not run in the middle of a drag. The colour must be stored before the report, as
    // receivers read it through color().
    YJIColorPicker::setSelectionValue(YJIInspectorSelectionValue::selectionValueWithValue(changed));
    YJIColorPicker::changeColor(this);
}
