/*
 * Shows an object's font name and size as one text and writes a new size to the appropriate
 * objects. Both directions use YJIFontInspection, whose presence the appropriateness test checks
 * before the unchecked casts.
 */
#include "ui-library/Inspectors/YJIFontInspectorSlice.h"

#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/YJIInspection.h"
#include "ui-library/Inspectors/YJIInspectorSliceSupport.h"

VORN_DEFINE_CLASS(YJIFontInspectorSlice, YJILabelledValueInspectorSlice)

bool YJIFontInspectorSlice::isAppropriateForInspectedObject(NSObject* object) {
    return YJIAnswersInspectionProtocol<YJIFontInspection>(object, this);
}

Ref<NSString> YJIFontInspectorSlice::valueTextForObject(NSObject* object) {
    auto* font = dynamic_cast<YJIFontInspection*>(object);
    Ref<WJFontDescriptor> descriptor = font->fontDescriptorForInspectorSlice(this);
    // A missing descriptor and a descriptor without a name both end up as "None". The %g format
    // drops trailing zeros, so size 12 reads "None 12".
    Ref<NSString> name = descriptor ? descriptor->fontName() : nullptr;
    return NSString::stringWithFormat(NS("%@ %g"), name ? name.get() : NS("None"),
                                      double(font->fontSizeForInspectorSlice(this)));
}

void YJIFontInspectorSlice::setFontSize(float size) {
    YJIChangeEachAppropriateObject(this, [&](NSObject* object) {
        dynamic_cast<YJIFontInspection*>(object)->setFontSize_fromInspectorSlice(size, this);
    });
}
