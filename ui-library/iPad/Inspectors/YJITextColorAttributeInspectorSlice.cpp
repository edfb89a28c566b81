/*
 * Lets a colour well read and write one attribute of a text span, going through the span's frame
 * and converting between the frame's CGColor and the inspector's HVColor. The name kept at
 * initialisation keys both reading and writing, so it must be set first; a span without a frame
 * reads as no colour and ignores a new one.
 */
#include "ui-library/iPad/Inspectors/YJITextColorAttributeInspectorSlice.h"

#include "platform/CoreGraphics/CGColor.h"
#include "ui-library/EditableFrame/YJEFTextSpan.h"

VORN_DEFINE_CLASS(YJITextColorAttributeInspectorSlice, YJIColorAttributeInspectorSlice)

void YJITextColorAttributeInspectorSlice::initWithLabel_attributeName(NSString* label, NSString* attributeName) {
    initWithLabel(label);
    _attributeName = attributeName ? NSString::stringWithString(attributeName) : nullptr;
}

bool YJITextColorAttributeInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return cast<YJEFTextSpan>(object) != nullptr;
}

Ref<HVColor> YJITextColorAttributeInspectorSlice::colorForObject(NSObject* object) {
    auto* span = cast<YJEFTextSpan>(object);
    if (!span || !span->frame())
        return nullptr;
    Ref<NSObject> value = span->frame()->attribute_inRange(_attributeName, span);
    // A value that is not a CGColor reads as no colour.
    auto* color = cast<CGColor>(value.get());
    return color ? HVColor::colorWithCGColor(color) : nullptr;
}

void YJITextColorAttributeInspectorSlice::setColor_forObject(HVColor* color, NSObject* object) {
    auto* span = cast<YJEFTextSpan>(object);
    if (!span || !span->frame())
        return;
    NSObject* value = color ? color->platformColor()->CGColor() : nullptr;
    span->frame()->setValue_forAttribute_inRange(value, _attributeName, span);
}
