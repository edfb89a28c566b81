/*
 * Connects one named colour attribute of text spans to the colour slice's reading and writing
 * hooks, and shows the result as text in a well. Each access goes from the span to its frame,
 * converting between CGColor and HVColor on the way. The label and attribute name have to be set
 * through the init method first, as without a name reads give null and writes do nothing.
 */
#include "ui-library/Inspectors/YJITextColorAttributeInspectorSlice.h"

#include "ui-library/EditableFrame/YJEFTextSpan.h"
#include "ui-library/Inspectors/YJIInspectorSliceSupport.h"

VORN_DEFINE_CLASS(YJITextColorAttributeInspectorSlice, YJIColorAttributeInspectorSlice)

void YJITextColorAttributeInspectorSlice::initWithLabel_attributeName(NSString* label, NSString* attributeName) {
    initWithLabel(label);
    // Copied, so that a mutable string changed later by the caller cannot redirect the slice to
    // another attribute.
    _attributeName = attributeName ? cast<NSString>(attributeName->copy()) : nullptr;
}

bool YJITextColorAttributeInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return cast<YJEFTextSpan>(object) != nullptr;
}

Ref<HVColor> YJITextColorAttributeInspectorSlice::colorForObject(NSObject* object) {
    auto* span = cast<YJEFTextSpan>(object);
    // These are checked again although the filter takes spans only: a span may have no frame, and
    // the slice may have no attribute name.
    if (!span || !span->frame() || !_attributeName)
        return nullptr;
    Ref<NSObject> value = span->frame()->attribute_inRange(_attributeName, span);
    // A value of another type is treated like a missing one and gives no colour.
    auto* color = cast<CGColor>(value.get());
    return color ? HVColor::colorWithCGColor(color) : nullptr;
}

void YJITextColorAttributeInspectorSlice::setColor_forObject(HVColor* color, NSObject* object) {
    auto* span = cast<YJEFTextSpan>(object);
    if (!span || !span->frame() || !_attributeName)
        return;
    // The UIColor is held in a local while its CGColor is in use. A null colour travels on as a
    // null attribute value.
    Ref<UIColor> platformColor = color ? color->toColor() : nullptr;
    span->frame()->setValue_forAttribute_inRange(platformColor ? platformColor->CGColor() : nullptr, _attributeName,
                                                 span);
}

void YJITextColorAttributeInspectorSlice::loadView() {
    // The well takes its label from the slice, so initWithLabel_attributeName must come before the
    // view loads.
    _colorWell = YJIMakeLabelledValueWell(label());
    setView(_colorWell);
}

void YJITextColorAttributeInspectorSlice::viewDidUnload() {
    _colorWell = nullptr;
    YJIColorAttributeInspectorSlice::viewDidUnload();
}

void YJITextColorAttributeInspectorSlice::updateInterfaceFromInspectedObjects(NSUInteger reason) {
    // The base class updates its own state first; the well's text is then read from the spans
    // themselves.
    YJIColorAttributeInspectorSlice::updateInterfaceFromInspectedObjects(reason);
    if (_colorWell)
        _colorWell->setText(YJISharedValueText(this, [&](NSObject* object) -> Ref<NSString> {
                                Ref<HVColor> color = colorForObject(object);
                                // A missing colour gets a text of its own so that it takes part in
                                // the comparison: uncoloured spans alone show "None", while a red
                                // one beside an uncoloured one shows "Multiple".
                                return color ? color->rgbaString() : Ref<NSString>(NS("None"));
                            }).get());
}
