// A style as the inspectors' font and paragraph slices see it: whole font descriptors and
// paragraph styles, the font size, and the underline and strikethrough kinds as numbers.
#include "platform/Foundation/NSString.h"
#include "styled-text/Style/RKStandardTextStyleAttributes.h"
#include "styled-text/Style/RKStyle.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "styled-text/Text/WJMutableParagraphStyle.h"

namespace {

// Reads the value through valueForAttribute, not just the style's own, so a style with nothing set
// still answers a number: 0 for an untouched underline.
NSInteger effectiveEnumValue(RKStyle* style, RKEnumStyleAttribute* attribute) {
    return attribute->enumTable()->enumForName(cast<NSString>(style->valueForAttribute(attribute)));
}

// The number is turned into its name before the style is touched. A number the table has no name
// for raises, and the old value stays.
void setEnumValue(RKStyle* style, RKEnumStyleAttribute* attribute, NSInteger value) {
    style->setValue_forAttribute(attribute->enumTable()->nameForEnum(value), attribute);
}

} // namespace

// The slice goes unused here and in the methods below, so every slice gets the same answer and
// null will do.
Ref<WJFontDescriptor> RKStyle::fontDescriptorForInspectorSlice(YJIInspectorSlice*) { return newFontDescriptor(); }

void RKStyle::setFontDescriptor_fromInspectorSlice(WJFontDescriptor* descriptor, YJIInspectorSlice*) {
    setFontDescriptor(descriptor);
}

float RKStyle::fontSizeForInspectorSlice(YJIInspectorSlice*) { return fontSize(); }

// The size read back can differ from the one given, since the style clamps it: 0 comes back as 1.
void RKStyle::setFontSize_fromInspectorSlice(float size, YJIInspectorSlice*) { setFontSize(size); }

NSInteger RKStyle::underlineStyleForInspectorSlice(YJIInspectorSlice*) {
    return effectiveEnumValue(this, RKUnderlineStyleStyleAttribute);
}

void RKStyle::setUnderlineStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice*) {
    setEnumValue(this, RKUnderlineStyleStyleAttribute, style);
}

NSInteger RKStyle::strikethroughStyleForInspectorSlice(YJIInspectorSlice*) {
    return effectiveEnumValue(this, RKStrikethroughStyleStyleAttribute);
}

void RKStyle::setStrikethroughStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice*) {
    setEnumValue(this, RKStrikethroughStyleStyleAttribute, style);
}

Ref<WJParagraphStyle> RKStyle::paragraphStyleForInspectorSlice(YJIInspectorSlice*) { return newParagraphStyle(); }

// Takes the whole paragraph style at once; setParagraphStyle turns it into attribute values, such
// as alignment 2 into "center".
void RKStyle::setParagraphStyle_fromInspectorSlice(WJParagraphStyle* style, YJIInspectorSlice*) {
    setParagraphStyle(style);
}
