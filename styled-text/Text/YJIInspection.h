#pragma once
// What the inspectors' slices ask of the objects they inspect: a colour, a font (descriptor,
// size, underline and strikethrough) and a paragraph style, each read and set through the slice
// that asks. The values are this library's, so the protocols live beside them: styles and the
// editor's text spans answer them, and the inspectors above call them.
#include "platform/Foundation/NSString.h"

class HVColor;
class WJFontDescriptor;
class WJParagraphStyle;
class YJIInspectorSlice;

class YJIColorInspection {
public:
    virtual ~YJIColorInspection() = default;
    // Null for no colour.
    virtual Ref<HVColor> colorForInspectorSlice(YJIInspectorSlice* slice) = 0;
    virtual void setColor_fromInspectorSlice(HVColor* color, YJIInspectorSlice* slice) = 0;
    // The preference that keeps the slice's palette; null for none.
    virtual Ref<NSString> preferenceKeyForInspectorSlice(YJIInspectorSlice* slice) = 0;
};

class YJIFontInspection {
public:
    virtual ~YJIFontInspection() = default;
    virtual Ref<WJFontDescriptor> fontDescriptorForInspectorSlice(YJIInspectorSlice* slice) = 0;
    virtual void setFontDescriptor_fromInspectorSlice(WJFontDescriptor* descriptor, YJIInspectorSlice* slice) = 0;
    virtual float fontSizeForInspectorSlice(YJIInspectorSlice* slice) = 0;
    virtual void setFontSize_fromInspectorSlice(float size, YJIInspectorSlice* slice) = 0;
    virtual NSInteger underlineStyleForInspectorSlice(YJIInspectorSlice* slice) = 0;
    virtual void setUnderlineStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice* slice) = 0;
    virtual NSInteger strikethroughStyleForInspectorSlice(YJIInspectorSlice* slice) = 0;
    virtual void setStrikethroughStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice* slice) = 0;
};

class YJIParagraphInspection {
public:
    virtual ~YJIParagraphInspection() = default;
    virtual Ref<WJParagraphStyle> paragraphStyleForInspectorSlice(YJIInspectorSlice* slice) = 0;
    virtual void setParagraphStyle_fromInspectorSlice(WJParagraphStyle* style, YJIInspectorSlice* slice) = 0;
};
