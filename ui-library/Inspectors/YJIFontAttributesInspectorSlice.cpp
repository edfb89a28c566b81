/*
 * Describes an object's underline and strikethrough in words and writes either style to the
 * appropriate objects. Reading and writing both go through YJIFontInspection, and the
 * appropriateness test is what keeps other objects away from the casts.
 */
#include "ui-library/Inspectors/YJIFontAttributesInspectorSlice.h"

#include "styled-text/Text/YJIInspection.h"
#include "ui-library/Inspectors/YJIInspectorSliceSupport.h"

VORN_DEFINE_CLASS(YJIFontAttributesInspectorSlice, YJILabelledValueInspectorSlice)

bool YJIFontAttributesInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return YJIAnswersInspectionProtocol<YJIFontInspection>(object, this);
}

Ref<NSString> YJIFontAttributesInspectorSlice::valueTextForObject(NSObject* object) {
    // The cast is used unchecked, so callers may pass only objects that
    // isAppropriateForInspectedObject accepts.
    auto* font = dynamic_cast<YJIFontInspection*>(object);
    // Any style other than 0 counts as on, so different kinds of underline read the same.
    const bool underline = font->underlineStyleForInspectorSlice(this) != 0;
    const bool strikethrough = font->strikethroughStyleForInspectorSlice(this) != 0;
    if (underline && strikethrough)
        return NS("Underline, Strikethrough");
    if (underline || strikethrough)
        return underline ? NS("Underline") : NS("Strikethrough");
    return NS("Plain");
}

void YJIFontAttributesInspectorSlice::setUnderlineStyle(NSInteger style) {
    YJIChangeEachAppropriateObject(this, [&](NSObject* object) {
        dynamic_cast<YJIFontInspection*>(object)->setUnderlineStyle_fromInspectorSlice(style, this);
    });
}

void YJIFontAttributesInspectorSlice::setStrikethroughStyle(NSInteger style) {
    YJIChangeEachAppropriateObject(this, [&](NSObject* object) {
        dynamic_cast<YJIFontInspection*>(object)->setStrikethroughStyle_fromInspectorSlice(style, this);
    });
}
