#pragma once
// A range of an editor's text that the text inspector inspects: it reads and sets the colour,
// font and paragraph style of its characters through the editor. Equal only to spans of the same
// characters of the same editor.
#include "ui-library/EditableFrame/YJEFTextRange.h"
#include "ui-library/EditableFrame/YJEFTextSpanEditor.h"
#include "styled-text/Text/YJIInspection.h"

class YJEFTextSpan : public YJEFTextRange, public YJIColorInspection, public YJIFontInspection,
                     public YJIParagraphInspection {
    VORN_DECLARE_CLASS(YJEFTextSpan)
public:
    YJEFTextSpan(NSRange range, uint32_t generation, YJEFTextSpanEditor* editor);
    YJEFTextSpan(YJEFTextPosition* start, YJEFTextPosition* end, YJEFTextSpanEditor* editor);
    static Ref<YJEFTextSpan> initWithRange_generation_editor(NSRange range, uint32_t generation,
                                                             YJEFTextSpanEditor* editor) {
        return make<YJEFTextSpan>(range, generation, editor);
    }

    YJEFTextSpanEditor* frame() const { return _editor; }

    bool isEqual(NSObject* other) override;
    // The range's hash with the editor's identity.
    NSUInteger hash() override;

    Ref<HVColor> colorForInspectorSlice(YJIInspectorSlice* slice) override;
    void setColor_fromInspectorSlice(HVColor* color, YJIInspectorSlice* slice) override;
    Ref<NSString> preferenceKeyForInspectorSlice(YJIInspectorSlice* slice) override;

    Ref<WJFontDescriptor> fontDescriptorForInspectorSlice(YJIInspectorSlice* slice) override;
    void setFontDescriptor_fromInspectorSlice(WJFontDescriptor* descriptor, YJIInspectorSlice* slice) override;
    float fontSizeForInspectorSlice(YJIInspectorSlice* slice) override;
    void setFontSize_fromInspectorSlice(float size, YJIInspectorSlice* slice) override;
    NSInteger underlineStyleForInspectorSlice(YJIInspectorSlice* slice) override;
    void setUnderlineStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice* slice) override;
    NSInteger strikethroughStyleForInspectorSlice(YJIInspectorSlice* slice) override;
    void setStrikethroughStyle_fromInspectorSlice(NSInteger style, YJIInspectorSlice* slice) override;

    Ref<WJParagraphStyle> paragraphStyleForInspectorSlice(YJIInspectorSlice* slice) override;
    // Over the whole paragraphs the span touches.
    void setParagraphStyle_fromInspectorSlice(WJParagraphStyle* style, YJIInspectorSlice* slice) override;

protected:
    Ref<YJEFTextRange> rangeOfSameClass(YJEFTextPosition* start, YJEFTextPosition* end) override;

private:
    Ref<NSObject> attribute(NSString* name);
    void setAttribute(NSString* name, NSObject* value);
    Ref<YJEFTextRange> paragraphRange();

    Ref<NSObject> _editorObject;
    YJEFTextSpanEditor* _editor;
};
